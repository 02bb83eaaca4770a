// Sendora's window for a screen reader and the keyboard: a frame under its title with every
// shown control named, Enter pressing the focused button, and the batch's button taking the
// focus once logged in.
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QPushButton>
#include <QTemporaryDir>

#include "AccessibleWalk.h"
#include "Gauge.h"
#include "Handoff.h"
#include "ScriptedFtpServer.h"
#include "SeamTest.h"
#include "SendoraForm.h"
#include "SendoraStart.h"
#include "TestFiles.h"
#include "TextFile.h"

namespace {

// Each test scripts its own transfers on top of the passive mode, login and QUIT set here, and
// does so before calling start.
class SendoraAccessibility : public testsupport::SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    ASSERT_TRUE(local.isValid());
    server.passive();
    server.scriptLogin();
    server.on("QUIT", "221 Bye\r\n");
  }
  void TearDown() override {
    form.reset();
    SeamTest::TearDown();
  }
  // Hands over a download of `name` and lets the start connect.
  void start(const QByteArray& name) { start(sendoratest::downloadHandoff(server.port(), localFolder() + '/', {name})); }
  void start(const plat::SessionHandoff& h) {
    QList<QByteArray> lines;
    // The hand-off is encoded and written before the window is made, because the window's start is
    // what reads it.
    ASSERT_TRUE(plat::encodeHandoff(h, &lines));
    ASSERT_TRUE(plat::writeLines(file(QString::fromLatin1(plat::kHandoffFileName)), lines, true));
    form = std::make_unique<TForm1>();
    sendoratest::showUntilStarted(*form);
    ASSERT_TRUE(form->activated());
    // Button2 enabled is the sign that the start reached the point where the batch can run. Every
    // test below presses Button2 or Button3 from there.
    ASSERT_TRUE(form->Button2->isEnabled());
  }
  QByteArray localFolder() const { return QFile::encodeName(QDir::cleanPath(local.path())); }
  // Focus is given with a tab reason first, so the key reaches a widget that holds the focus as it
  // would from the keyboard.
  static void press(QWidget* w, Qt::Key key) {
    w->setFocus(Qt::TabFocusReason);
    send(w, key);
  }
  // Both a press and a release are delivered synchronously to the widget itself. A button can act
  // on either, so sending both covers Enter, Return and Space alike.
  static void send(QWidget* w, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
  }

  QTemporaryDir local;
  ScriptedFtpServer server;
  std::unique_ptr<TForm1> form;
};

TEST_F(SendoraAccessibility, WindowIsAFrameUnderItsTitleWithItsControlsNamed) {
  start("a.txt");
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_FALSE(form->windowTitle().isEmpty());
  EXPECT_EQ(window->text(QAccessible::Name), form->windowTitle());
  // The unnamed controls are joined into one string so that a failure prints their names. The
  // empty string means every shown control has a name.
  EXPECT_EQ(testsupport::unnamedControls(form.get()).join(QStringLiteral(", ")).toStdString(), "");
  EXPECT_EQ(testsupport::accessibleName(form->pasek), QStringLiteral("Postęp bieżącego pliku"));
  // Button3 ends the session, so the window does not stay connected into teardown.
  form->Button3->click();
}

// Enter and Space press the focused button: "Ściągnij" runs the batch, "Anuluj" ends the session.
struct KeyCase {
  Qt::Key key;
  bool download;  // "Ściągnij", else "Anuluj"
};

class SendoraKeys : public SendoraAccessibility, public testing::WithParamInterface<KeyCase> {};

// One SIZE reply and one retr transfer are scripted for the download case. The cancel case never
// asks for them.
TEST_P(SendoraKeys, TheKeyPressesTheFocusedButton) {
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", testsupport::data("AAA"));
  start("a.txt");
  // In both directions the program must terminate and send Quit. a.txt exists afterwards only when
  // the download button got the key.
  press(GetParam().download ? form->Button2 : form->Button3, GetParam().key);
  EXPECT_TRUE(plat::terminated());
  EXPECT_TRUE(server.waitForLine("Quit", 5000));
  const QString fetched = local.filePath(QStringLiteral("a.txt"));
  if (GetParam().download) {
    EXPECT_EQ(testsupport::readAll(fetched), QByteArray("AAA"));
  } else {
    EXPECT_FALSE(QFile::exists(fetched));
  }
}

// The six cases are each of the three keys on each of the two buttons. The name generator turns,
// for example, {Key_Enter, false} into "EnterOnCancel".
INSTANTIATE_TEST_SUITE_P(EnterReturnSpace, SendoraKeys,
                         testing::Values(KeyCase{Qt::Key_Return, true}, KeyCase{Qt::Key_Enter, true},
                                         KeyCase{Qt::Key_Space, true}, KeyCase{Qt::Key_Return, false},
                                         KeyCase{Qt::Key_Enter, false}, KeyCase{Qt::Key_Space, false}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                           const char* key = info.param.key == Qt::Key_Return  ? "Return"
                                             : info.param.key == Qt::Key_Enter ? "Enter"
                                                                               : "Space";
                           return std::string(key) + (info.param.download ? "OnDownload" : "OnCancel");
                         });

// Once logged in, the batch's button has the focus: a first Enter starts the batch rather than
// "Anuluj" ending the session.
class SendoraFirstEnter : public SendoraAccessibility, public testing::WithParamInterface<bool> {};

// Both directions are scripted up front, a retr of "AAA" and a receiving STOR, and the parameter
// picks which one the hand-off asks for.
TEST_P(SendoraFirstEnter, StartsTheBatch) {
  const bool download = GetParam();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", testsupport::data("AAA"));
  ScriptedFtpServer::Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  const QString file = local.filePath(QStringLiteral("a.txt"));
  plat::SessionHandoff h = sendoratest::downloadHandoff(server.port(), localFolder() + '/', {"a.txt"});
  // An upload reuses the download hand-off but switches the mode. It clears the local folder and
  // names the local file by its full encoded path, which is written with "BBB" first.
  if (!download) {
    testsupport::writeFile(file, "BBB");
    h.mode = plat::SessionHandoff::Upload;
    h.localFolder.clear();
    h.entries = {QFile::encodeName(file)};
  }
  start(h);
  // The focus widget is meaningful only while the window is active, so without activation the
  // check is skipped rather than failed.
  if (!form->isActiveWindow()) GTEST_SKIP() << "no window focus on this platform";
  EXPECT_EQ(form->Button2->text(), download ? QStringLiteral("Ściągnij") : QStringLiteral("Wyślij"));
  QWidget* focused = QApplication::focusWidget();
  ASSERT_TRUE(focused);
  EXPECT_EQ(focused, form->Button2);
  // Return goes straight to whatever holds the focus, with no setFocus call. The test therefore
  // checks the focus the start itself left.
  send(focused, Qt::Key_Return);
  EXPECT_TRUE(plat::terminated());
  EXPECT_TRUE(server.waitForLine("Quit", 5000));
  if (download) {
    EXPECT_EQ(testsupport::readAll(file), QByteArray("AAA"));
  } else {
    EXPECT_EQ(server.dataReceived(), "BBB");
  }
}

INSTANTIATE_TEST_SUITE_P(DownloadAndUpload, SendoraFirstEnter, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Download" : "Upload");
                         });

}  // namespace
