// Stopping a connect from the main window ("Rozłącz", closing the program) while the name
// lookup or the TCP connect waits; a connect the busy client refuses; a listing past the
// client's ceiling.
#include <QCoreApplication>
#include <QLineEdit>
#include <QTimer>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "App.h"
#include "IdIdle.h"
#include "LogList.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "SilentHost.h"

namespace {

class ConnectStop : public ShellTest {
 protected:
  void TearDown() override {
    plat::installIdleHook();
    form.reset();
    ShellTest::TearDown();
  }
  void open(int language = 1) {
    auto s = polishSettings(0);
    s[1] = 1;  // passive
    s[4] = language;
    writeSettings(s);
    form = makeForm();
  }
  void fill(const QString& host, int port) {
    form->FTpServer->setText(host);
    form->edit_port->setText(QString::number(port));
    form->UserID->setText(QStringLiteral("jan"));
    form->Password2->setText(QStringLiteral("tajne"));
  }
  // The programs' idle hook, counting its calls; `at` runs once at the third.
  void countIdles(std::function<void()> at) {
    netpack::SetIdleHook([this, at] {
      if (++idles == 3) {
        stoppedAt = idles;
        at();
      }
      QCoreApplication::processEvents();
    });
  }
  std::unique_ptr<TForm1> form;
  int idles = 0, stoppedAt = -1;
};

TEST_F(ConnectStop, RozlaczOrClosingEndsALookupOrAConnectAtOnce) {
  SilentListener silent;
  ASSERT_TRUE(silent.silent()) << "the accept queue could not be filled";
  for (bool lookup : {true, false}) {
    for (bool close : {false, true}) {
      SCOPED_TRACE(std::string(lookup ? "lookup" : "connect") + (close ? ", close" : ", Rozłącz"));
      open();
      std::unique_ptr<HeldNameLookup> held;
      if (lookup) held = std::make_unique<HeldNameLookup>();
      fill(lookup ? QStringLiteral("held.lookup.test") : QStringLiteral("127.0.0.1"), silent.port());
      idles = 0;
      stoppedAt = -1;
      TForm1* f = form.get();
      countIdles([f, close] {
        // Pressed as the user does: the click waits in the queue the hook pumps.
        if (close) QMetaObject::invokeMethod(f, &QWidget::close, Qt::QueuedConnection);
        else QMetaObject::invokeMethod(f->roz2, &QToolButton::click, Qt::QueuedConnection);
      });
      if (!close) boxes.answer(plat::mrOk);  // the failed attempt's box
      form->pol2Click();
      plat::installIdleHook();
      EXPECT_EQ(stoppedAt, 3);
      EXPECT_LE(idles - stoppedAt, 2);  // slices of 50 ms
      EXPECT_FALSE(form->FTP->Connected());
      EXPECT_FALSE(form->FTP->Connecting());
      if (close) {
        EXPECT_TRUE(plat::terminated());
        EXPECT_EQ(boxes.count(), 0);
        plat::resetTerminated();
      } else {
        EXPECT_EQ(boxes.count(), 1);
        EXPECT_TRUE(form->pol2->isEnabled());
        EXPECT_FALSE(form->roz2->isEnabled());
        // Nothing connected: the panel no longer reads "Resolving ..." or "Connecting to ...".
        EXPECT_EQ(form->StatusBar1->panelText(0), QStringLiteral("Rozłączono..."));
      }
      boxes.clear();
      held.reset();
      form.reset();
    }
  }
}

// A server that floods blank lines in place of the greeting or of the CWD reply, for longer than
// the client's owed-reply limit: the hook keeps pumping, so "Rozłącz" ends it at once. (Closing
// the window while connected is refused with its box, as ever.)
TEST_F(ConnectStop, RozlaczEndsAFloodOfBlankLinesAtOnce) {
  for (bool greeting : {true, false}) {
    SCOPED_TRACE(greeting ? "greeting" : "CWD reply");
    ScriptedFtpServer server;
    ScriptedFtpServer::Login login;
    login.pwd.clear();
    server.scriptLogin(login);
    ScriptedFtpServer::Reply flood;
    flood.flood = "\r\n";
    flood.floodEveryMs = 2;
    flood.floodForMs = 3000;
    if (greeting) server.greeting(flood);
    else server.handler([flood](const std::string& line, ScriptedFtpServer::Reply& r) {
      if (line.rfind("CWD", 0) != 0) return false;
      r = flood;
      return true;
    });
    open();
    form->FTP->OwedReplyTimeoutMs = 300;
    fill(QStringLiteral("127.0.0.1"), server.port());
    idles = 0;
    stoppedAt = -1;
    TForm1* f = form.get();
    netpack::SetIdleHook([&, f] {
      // Counted once the flood runs.
      if (server.connections() > 0 && (greeting || server.waitForLine("CWD /", 0)) && ++idles == 3) {
        stoppedAt = idles;
        QMetaObject::invokeMethod(f->roz2, &QToolButton::click, Qt::QueuedConnection);
      }
      QCoreApplication::processEvents();
    });
    boxes.answer(plat::mrOk);  // the failed attempt's box, or the failed change's
    form->pol2Click();
    plat::installIdleHook();
    ASSERT_EQ(stoppedAt, 3);
    // At once: at most one idle call after the one that pressed it (counted in calls, not in time
    // a busy machine may stretch).
    EXPECT_LE(idles - stoppedAt, 1);
    EXPECT_FALSE(form->FTP->Connected());
    EXPECT_FALSE(form->roz2->isEnabled());
    EXPECT_TRUE(form->pol2->isEnabled());
    EXPECT_TRUE(server.waitForClientClose(5000));
    EXPECT_EQ(boxes.count(), 1);
    boxes.clear();
    form.reset();
  }
}

TEST_F(ConnectStop, AConnectTheBusyClientRefusesChangesNothing) {
  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  server.onTransfer("list", {});
  server.on("SIZE", "");  // held until the session goes
  open();
  fill(QStringLiteral("127.0.0.1"), server.port());
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  const QString status = form->StatusBar1->panelText(0);
  bool ran = false;
  netpack::SetIdleHook([&] {
    if (ran || !server.waitForLine("SIZE f", 0)) return;
    ran = true;
    form->FTpServer->setText(QStringLiteral("localhost"));
    form->edit_port->setText(QStringLiteral("2121"));
    form->UserID->setText(QStringLiteral("other"));
    form->Password2->setText(QStringLiteral("inne"));
    const bool pol2 = form->pol2->isEnabled(), roz2 = form->roz2->isEnabled();
    form->pol2Click();
    EXPECT_EQ(form->StatusBar1->panelText(0), status);
    EXPECT_EQ(form->kopia_haslo->text(), QStringLiteral("tajne"));
    EXPECT_EQ(form->FTP->User, "jan");
    EXPECT_EQ(form->FTP->Password, "tajne");
    EXPECT_EQ(form->FTP->Host, "127.0.0.1");
    EXPECT_EQ(form->FTP->Port, server.port());
    EXPECT_EQ(form->pol2->isEnabled(), pol2);
    EXPECT_EQ(form->roz2->isEnabled(), roz2);
    form->FTP->Disconnect();  // ends the held command
  });
  EXPECT_THROW(form->FTP->QueryFileSize("f"), EIdException);
  plat::installIdleHook();
  EXPECT_TRUE(ran);
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ConnectStop, ListingPastTheCeilingShowsTheBoxAndKeepsTheSession) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    ScriptedFtpServer server;
    server.scriptLogin();
    server.passive();
    server.on("ABOR", "226 ABOR successful.\r\n");
    ScriptedFtpServer::Transfer first;
    first.data = "-rw-r--r-- 1 0 0 3 Dec 15 02:19 a.txt\r\n";
    server.onTransfer("list", first);
    ScriptedFtpServer::Transfer endless;
    for (int i = 0; i < 5000; ++i) endless.data += "-rw-r--r-- 1 0 0 3 Dec 15 02:19 f" + std::to_string(i) + "\r\n";
    server.onTransfer("list", endless);
    open(language);
    fill(QStringLiteral("127.0.0.1"), server.port());
    form->pol2Click();
    ASSERT_TRUE(form->FTP->Connected());
    ASSERT_EQ(form->l3->topLevelItemCount(), 1);
    form->FTP->MaxListingLines = 1000;
    boxes.answer(plat::IDOK);
    form->Odwie1Click();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, language == 1 ? QStringLiteral("Lista plików na serwerze jest za duża")
                                               : QStringLiteral("The server's file list is too large"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Stop);
    EXPECT_EQ(form->l3->topLevelItemCount(), 0);
    EXPECT_EQ(form->ListBox1->count(), 0);
    EXPECT_TRUE(form->FTP->Connected());
    EXPECT_FALSE(form->Timer1->isActive());  // no reset follows
    EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");  // in step
    boxes.clear();
    form.reset();
  }
}

// A window whose construction fails lets its remote list go without anything hearing it (the
// sanitizer build reports a handler of the half-destroyed window).
TEST_F(ConnectStop, AWindowWhoseConstructionFailsGoesQuietly) {
  writeSettings(polishSettings(0));
  write(QStringLiteral("pas.dat"), {"secret"});
  onModal[QStringLiteral("Form14")] = [] { throw std::runtime_error("the prompt failed"); };
  EXPECT_THROW(makeForm(), std::runtime_error);
  EXPECT_EQ(Form1, nullptr);
}

}  // namespace
