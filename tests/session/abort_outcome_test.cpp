// What "Przerwij" leaves behind: an upload it reaches fails, whatever the server answers, and
// no after-transfer action follows it; a download whose retrieve completed counts as fetched
// although the press came during its turn; the re-download after a press shows one box.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <atomic>

#include "LogList.h"
#include "Progress.h"
#include "ProgressDoubles.h"
#include "QueueEditor.h"
#include "ResumeNotice.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using Transfer = ScriptedFtpServer::Transfer;
using testsupport::BoxIcon;
using testsupport::BoxKind;

const QString kAbortBox = QStringLiteral("Ściąganie plików przerwane przez użytkownika");

// The box of "Przerwij" itself.
void expectAbortBox(const testsupport::Box& b) {
  EXPECT_EQ(b.kind, BoxKind::MessageBox);
  EXPECT_EQ(b.icon, BoxIcon::Stop);
  EXPECT_EQ(b.title, QStringLiteral("Orbeline - FTP"));
  EXPECT_EQ(b.text, kAbortBox);
}

class AbortOutcome : public TransferTest {
 protected:
  void open(int resume = 0) {
    settings(1, true, resume);
    makeWindow();
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
  }
  void connect() {
    connectTo(server.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 3000;
  }
  // "Przerwij" waits in the queue; the client's next wait presses it.
  void pressSoon() {
    if (pressed) return;
    pressed = true;
    QMetaObject::invokeMethod(win->anuluj, &QPushButton::click, Qt::QueuedConnection);
  }
  std::vector<std::string> linesSince(size_t from) const {
    const std::vector<std::string> all = server.lines();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
  }

  // The first SIZE after `holdSize` is answered only with the reply to ABOR: "Przerwij" is
  // pressed while the client waits for it, no data moving.
  void holdNextSizeUntilAbort() {
    server.handler([this](const std::string& line, ScriptedFtpServer::Reply& reply) {
      const std::string word = QByteArray::fromStdString(line.substr(0, line.find(' '))).toUpper().toStdString();
      if (word == "SIZE" && holdSize && !aborSeen && !sizeHeld) {
        sizeHeld = true;
        reply.bytes.clear();
        return true;
      }
      if (word == "ABOR") {
        aborSeen = true;
        reply.bytes = sizeHeld ? "213 3\r\n225 ABOR command successful.\r\n" : "225 No transfer to abort.\r\n";
        return true;
      }
      return false;
    });
  }

  ScriptedFtpServer server;
  testsupport::PowerDouble power;
  bool pressed = false;
  std::atomic<bool> holdSize{false};
  std::atomic<bool> aborSeen{false}, sizeHeld{false};  // written by the server
};

// ---- Uploads

// The whole file sits in the socket buffers; "Przerwij" comes while the store's final reply is
// awaited, and the server confirms the store all the same.
TEST_F(AbortOutcome, StoppedUploadEndsWithTheFailureBoxAndNoAfterTransferAction) {
  struct Case {
    const char* what;
    bool folder;
    std::string abortAnswer;  // the held final reply of the store, then the answer to ABOR
  };
  const Case cases[] = {
      {"files, 426 then 226", false, "426 Transfer aborted.\r\n226 ABOR command successful.\r\n"},
      {"files, 226 alone", false, "226 Transfer complete.\r\n226 ABOR command successful.\r\n"},
      {"folder, 426 then 226", true, "426 Transfer aborted.\r\n226 ABOR command successful.\r\n"},
      {"folder, 226 alone", true, "226 Transfer complete.\r\n226 ABOR command successful.\r\n"},
  };
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("dir")));
  writeFile(at(QStringLiteral("a.txt")), "AAA");
  writeFile(at(QStringLiteral("b.txt")), "BBB");
  writeFile(at(QStringLiteral("dir/a.txt")), "AAA");
  writeFile(at(QStringLiteral("dir/b.txt")), "BBB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    s.scriptLogin();
    s.passive();
    s.onTransfer("list", Transfer{});
    s.on("MKD", "257 \"/dir\" created\r\n");
    Transfer store;
    store.receive = true;
    store.final = "";  // held: it comes with the answer to ABOR
    s.onTransfer("STOR", store);
    Transfer plain;
    plain.receive = true;
    s.onTransfer("STOR", plain);
    s.on("ABOR", c.abortAnswer);
    open();
    connectTo(s.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 3000;
    pressed = false;
    power.requests.clear();
    form->FTP->OnWorkBegin = [&](TIdComponent* snd, TWorkMode m, std::int64_t max) {
      form->FTPWorkBegin(snd, m, max);
      // The user chooses to shut the computer down at the end.
      if (m == wmWrite && win->cl_win->isEnabled()) win->cl_win->setChecked(true);
    };
    form->FTP->OnWorkEnd = [&](TIdComponent* snd, TWorkMode m) {
      form->FTPWorkEnd(snd, m);
      if (m == wmWrite) pressSoon();
    };
    boxes.answer(plat::IDOK).answer(plat::mrOk);
    const size_t before = s.lines().size();
    if (c.folder) {
      form->katalog->reread();
      int row = -1;
      for (int i = form->katalog->firstSubfolderRow(); i < form->katalog->count(); ++i)
        if (form->katalog->entryName(i) == QStringLiteral("dir")) row = i;
      ASSERT_GE(row, 0);
      form->katalog->setCurrentRow(row);
      form->kat_wyslijClick();
    } else {
      form->pliki->reread();
      selectLocalFiles(*form, {QStringLiteral("a.txt"), QStringLiteral("b.txt")});
      form->w_plikClick();
    }
    ASSERT_TRUE(pressed);
    // The whole first file reached the server.
    EXPECT_EQ(s.dataReceived(), "AAA");
    // No after-transfer action: still connected, nothing asked of the power seam.
    EXPECT_TRUE(power.requests.isEmpty()) << power.requests.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(form->FTP->Connected());
    EXPECT_FALSE(plat::terminated());
    // The press's box, then the failure box.
    EXPECT_EQ(boxes.count(), 2) << testsupport::describe(boxes.last()).toStdString();
    if (boxes.count() == 2) {
      expectAbortBox(boxes.boxes()[0]);
      EXPECT_EQ(boxes.boxes()[1].kind, BoxKind::MessageDlg);
      EXPECT_EQ(boxes.boxes()[1].type, plat::DlgType::Error);
      EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać plik"));
    }
    const auto after = s.lines();
    const std::vector<std::string> since(after.begin() + std::ptrdiff_t(before), after.end());
    EXPECT_EQ(countLines(since, "STOR"), 1);  // the second file is not sent
    EXPECT_EQ(countLines(since, "ABOR"), 1);
    EXPECT_EQ(countLines(since, "LIST"), c.folder ? 1 : 0);  // the folder's own listing only
    if (!c.folder) {
      EXPECT_EQ(form->spr2->text(), QStringLiteral("3"));
    }
    if (form->FTP->Connected()) {
      EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");  // in step
    }
    EXPECT_TRUE(form->komenda->isEnabled());
    boxes.clear();
    boxes.forgetScript();
    plat::resetTerminated();
    form->roz2Click();
    form.reset();
  }
}

// ---- Downloads: the retrieve completed, the file is fetched

TEST_F(AbortOutcome, QueueFileWhoseRetrieveCompletedAfterAPressDuringItsSizeIsFetched) {
  server.scriptLogin();
  holdNextSizeUntilAbort();
  server.on("SIZE", "213 3\r\n");
  server.passive();
  Transfer list;
  list.data = fileLine("a.txt") + fileLine("b.txt");
  server.onTransfer("list", list);
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", data("BBB"));
  open();
  new TForm21(form.get());
  connect();
  form->menuItem(QStringLiteral("wlacz_bufor"))->trigger();
  ASSERT_TRUE(form->buffer_mode);
  for (const char* name : {"a.txt", "b.txt"})
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->text(i, 0) == QLatin1String(name)) form->queueAddStep(i, true);
  ASSERT_EQ(form->queueEntries().size(), 2u);
  // Pressed once the first file's directory is listed, before its size is answered.
  form->FTP->OnWorkEnd = [&](TIdComponent* snd, TWorkMode m) {
    form->FTPWorkEnd(snd, m);
    if (win->isVisible() && !pressed) {
      holdSize = true;
      pressSoon();
    }
  };
  boxes.answer(plat::IDOK);
  const size_t before = server.lines().size();
  form->l3->setCurrentRow(0);
  form->s_plikClick();
  ASSERT_TRUE(pressed);
  ASSERT_TRUE(sizeHeld);
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_EQ(readAll(at(QStringLiteral("b.txt"))), QByteArray("BBB"));
  // Only the press's own box: no file is named as not downloaded.
  ASSERT_EQ(boxes.count(), 1) << testsupport::describe(boxes.last()).toStdString();
  expectAbortBox(boxes.last());
  EXPECT_TRUE(form->memo1->lines().filter(QStringLiteral("Nie ściągnięto pliku:")).isEmpty());
  EXPECT_EQ(linesOf(linesSince(before), "RETR"), (std::vector<std::string>{"RETR a.txt", "RETR b.txt"}));
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");  // in step
  form->roz2Click();
}

// The re-download at start: the record of the broken file, in the root of a scripted server.
class ResumeAbort : public AbortOutcome {
 protected:
  void SetUp() override {
    AbortOutcome::SetUp();
    open(/*resume=*/1);
    new TForm20(form.get());
  }
  // Writes the record and shows the main window as at start; the re-download runs once the
  // window is on the screen.
  void start() {
    ASSERT_TRUE(plat::writeLines(file(QStringLiteral("error.dat")),
                                 {plat::toCp1250(localDir), "127.0.0.1", "jan", "tajne", "/", "a.txt",
                                  QByteArray::number(server.port())},
                                 true));
    writeFile(at(QStringLiteral("a.txt")), "par");
    form->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->windowHandle() && form->windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
    ASSERT_TRUE(pressed);
    EXPECT_FALSE(win->isVisible());
  }
  bool recordKept() const { return QFile::exists(file(QStringLiteral("error.dat"))); }
};

TEST_F(ResumeAbort, FileWhoseRetrieveCompletedAfterAPressDuringItsSizeIsFetchedAndTheRecordGoes) {
  server.scriptLogin();
  holdNextSizeUntilAbort();
  server.on("SIZE", "213 3\r\n");
  server.passive();
  server.onTransfer("list", Transfer{});
  server.onTransfer("retr", data("ABC"));
  // Pressed once the recorded directory is listed again, before the file's size is answered.
  form->FTP->OnWorkEnd = [this](TIdComponent* snd, TWorkMode m) {
    form->FTPWorkEnd(snd, m);
    if (win->isVisible() && !pressed) {
      holdSize = true;
      pressSoon();
    }
  };
  boxes.answer(plat::IDOK);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(sizeHeld);
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("ABC"));
  ASSERT_EQ(boxes.count(), 1) << testsupport::describe(boxes.last()).toStdString();
  expectAbortBox(boxes.last());
  // Complete on disk: the next start has nothing to fetch again.
  EXPECT_FALSE(recordKept());
  EXPECT_EQ(countLines(server.lines(), "RETR a.txt"), 1);
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
  form->roz2Click();
}

TEST_F(ResumeAbort, PressThatCutsTheRetrieveShowsItsOwnBoxAlone) {
  server.scriptLogin();
  server.on("SIZE", "213 1000000\r\n");
  server.on("ABOR", "225 ABOR command successful.\r\n");
  server.passive();
  server.onTransfer("list", Transfer{});
  Transfer big = data(std::string(1000000, 'b'));
  big.holdOpen = true;
  server.onTransfer("retr", big);
  form->FTP->OnWork = [this](TIdComponent* snd, TWorkMode m, std::int64_t n) {
    if (win->isVisible() && m == wmRead && n > 0) pressSoon();
    form->FTPWork(snd, m, n);
  };
  boxes.answer(plat::IDOK);
  ASSERT_NO_FATAL_FAILURE(start());
  // The press's box, once; the broken file is named in the log only.
  ASSERT_EQ(boxes.count(), 1) << testsupport::describe(boxes.last()).toStdString();
  expectAbortBox(boxes.last());
  EXPECT_EQ(form->memo1->lines().filter(QStringLiteral("Nie ściągnięto pliku: a.txt")).size(), 1);
  // Not whole: the record stays for the next start.
  EXPECT_TRUE(recordKept());
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
  EXPECT_TRUE(form->FTP->Connected());
  form->roz2Click();
}

}  // namespace
