// What the server says before it closes the session reaches the user: an idle session that the
// server ends with "421" shows the box of a timed-out connection at the next command, with the
// scripted server and with a real server's own idle timeout. And a modal window left open while
// a reply is awaited costs the session nothing.
#include <QDialog>
#include <QFileDialog>
#include <QTimer>
#include <QTreeWidget>

#include <chrono>
#include <thread>

#include "IdIdle.h"
#include "RealFtpServer.h"
#include "SteadyClockShift.h"
#include "TransferTestUtil.h"
#include "engine/EngineSession.h"

namespace {

using namespace transfertest;
using S = ScriptedFtpServer;

const char* const kTimedOut = "Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)";

// Waits until the client has the server's notice and its close behind it.
bool noticeAndCloseArrived(TIdFTP& ftp) {
  for (int i = 0; i < 4000; ++i) {
    if (ftp.InputWaiting() && ftp.PeerClosed()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

class ServerNotice : public TransferTest {
 protected:
  // Connected to the server with the protocol log on; "pub" is the listed folder.
  void open(int port, const std::string& user, const std::string& pass) {
    settings(1, true, 0);
    makeWindow();
    form->trasa->setChecked(true);
    connectTo(port, user, pass, true);
  }
  int row(const QString& caption) const {
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->text(i, 0) == caption) return i;
    return -1;
  }
  // Double-clicks the folder row and checks the box of a timed-out connection, and that the
  // window is disconnected.
  void openFolderAndExpectTheTimeOutBox() {
    const int pub = row(QStringLiteral("pub"));
    ASSERT_GE(pub, 0);
    form->l3->setCurrentRow(pub, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    boxes.answer(plat::IDOK);
    form->l3DblClick();
    ASSERT_EQ(boxes.count(), 1) << testsupport::describe(boxes.last()).toStdString();
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(kTimedOut));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Exclamation);
    EXPECT_FALSE(form->FTP->Connected());
  }
};

TEST_F(ServerNotice, IdleTimeoutOfTheServerShowsItsOwnBoxAtTheNextCommand) {
  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  S::Transfer list;
  list.data = dirLine("pub") + fileLine("a.txt");
  server.onTransfer("list", list);
  server.on("NOOP", S::Reply{"200 NOOP ok\r\n" + S::pause(50) + "421 Timeout (30 seconds): closing control connection.\r\n",
                             S::After::Close});
  open(server.port(), "jan", "tajne");
  // The server speaks once more, then ends the idle session with its notice.
  form->FTP->SendCmd("NOOP", {200});
  ASSERT_TRUE(noticeAndCloseArrived(*form->FTP));
  openFolderAndExpectTheTimeOutBox();
  for (const std::string& l : server.lines()) EXPECT_NE(l, "CWD pub");
}

TEST_F(ServerNotice, RealServersOwnIdleTimeoutShowsItsBoxAtTheNextCommand) {
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("pub")));
  RealFtpServer server(root.path().toStdString(), "tester", "secret", false, /*idleTimeoutS=*/1);
  open(server.port(), server.user(), server.password());
  ASSERT_TRUE(noticeAndCloseArrived(*form->FTP));
  openFolderAndExpectTheTimeOutBox();
}

// ---- Modal windows and the reply clock

class ModalTime : public ::testing::TestWithParam<const char*> {
 protected:
  void TearDown() override { netpack::SetIdleHook(nullptr); }
};

INSTANTIATE_TEST_SUITE_P(Windows, ModalTime, ::testing::Values("dialog", "file dialog"),
                         [](const auto& info) { return std::string(info.param) == "dialog" ? "Dialog" : "FileDialog"; });

// "STOP" is answered 300 ms late; meanwhile the user keeps a dialog open for 12 s (the clock is
// moved on while it is open), more than the 10 s an owed reply is awaited.
TEST_P(ModalTime, AWindowLeftOpenWhileAReplyIsAwaitedCostsTheSessionNothing) {
  ScriptedFtpServer server;
  server.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
  server.on("ABOR", S::pause(300) + "225 ABOR command successful\r\n");
  TIdFTP ftp;
  enginetest::logIn(ftp, server, true);
  ftp.OwedReplyTimeoutMs = 10000;
  testsupport::SteadyClockShift clock;
  ftp.AbortTransfer();
  bool opened = false;
  netpack::SetIdleHook([&] {
    if (std::exchange(opened, true)) return;
    std::unique_ptr<QDialog> window;
    if (std::string(GetParam()) == "dialog") {
      window = std::make_unique<QDialog>();
    } else {
      auto files = std::make_unique<QFileDialog>();
      files->setOption(QFileDialog::DontUseNativeDialog);
      window = std::move(files);
    }
    QTimer::singleShot(0, window.get(), [&] {
      clock.pass(12000);
      window->reject();
    });
    window->exec();
  });
  EXPECT_EQ(ftp.QueryCurrentDirectory(), "/home");
  netpack::SetIdleHook(nullptr);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(ftp.Connected());
}

}  // namespace
