// The ad-hoc connection dialog against the real server in both modes and the scripted one.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "AdHocConnect.h"
#include "AppDialogs.h"
#include "LogList.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "StartedWindowFixture.h"
#include "Texts.h"

namespace {

// Fixture for the dialog tests. open() must run first, because dialog stays null until open()
// takes it from Form10 after starting the main window in the chosen language.
class AdHoc : public StartedWindowTest {
 protected:
  // FormActivate is called directly instead of showing the dialog, so the texts and defaults are
  // set as they are at each opening. Language 1 gives the Polish texts, 0 the English ones.
  void open(int language = 1) {
    start(language);
    dialog = Form10;
    dialog->FormActivate();
  }
  // Writes the four fields straight into the widgets, with no clicks or key presses. The port goes
  // through the spin box, which holds it within its range of 1 to 65535.
  void fill(const QString& host, const QString& user, const QString& pass, int port) {
    dialog->adres->setText(host);
    dialog->uzytkownik->setText(user);
    dialog->haslo->setText(pass);
    dialog->port->setValue(port);
  }
  TForm10* dialog = nullptr;
};

// Runs the same checks in Polish (1) and then English (0): the captions; port 21 within 1..65535;
// passive off and trace on; the masked password. It also checks that checking the anonymous box
// fills in the user and password and changes the password label, and that unchecking empties both
// fields.
TEST_F(AdHoc, TextsDefaultsAndTheAnonymousBox) {
  for (int language : {1, 0}) {
    open(language);
    const bool pl = language == 1;
    EXPECT_EQ(dialog->windowTitle(), pl ? QStringLiteral("Dynamiczne łączenie z serwerem FTP")
                                        : QStringLiteral("Dynamic connecting with FTP server"));
    EXPECT_EQ(dialog->lbl_port->text(), pl ? QStringLiteral("Port serwera FTP") : QStringLiteral("FTP server port"));
    EXPECT_EQ(dialog->trasa->text(), pl ? QStringLiteral("Pokazuj trasę routingu") : QStringLiteral("Show routing trace"));
    EXPECT_EQ(dialog->Label2->text(), pl ? QStringLiteral("danego serwera zapisanego w bazie można w ten sposób sprawdzać")
                                         : QStringLiteral("in situactions where not have writen server on The data base"));
    EXPECT_EQ(dialog->port->value(), 21);
    EXPECT_EQ(dialog->port->minimum(), 1);
    EXPECT_EQ(dialog->port->maximum(), 65535);
    EXPECT_FALSE(dialog->pas->isChecked());
    EXPECT_TRUE(dialog->trasa->isChecked());
    EXPECT_EQ(dialog->haslo->echoMode(), QLineEdit::Password);
    // Signals are not blocked here, so the box's handler runs and fills in the fields checked
    // next.
    dialog->anonimowy->setChecked(true);
    EXPECT_EQ(dialog->uzytkownik->text(), QStringLiteral("anonymous"));
    EXPECT_EQ(dialog->haslo->text(), QString::fromLatin1(kAnonymousPassword));
    EXPECT_EQ(dialog->Label7->text(), pl ? QStringLiteral("Jako hasło wpisz adres e-mail")
                                         : QStringLiteral("Password you must write e-mail address"));
    dialog->anonimowy->setChecked(false);
    EXPECT_TRUE(dialog->uzytkownik->text().isEmpty());
    EXPECT_TRUE(dialog->haslo->text().isEmpty());
    EXPECT_EQ(dialog->Label7->text(), pl ? QStringLiteral("Twoje hasło użytkownika") : QStringLiteral("Password"));
    // Drops the main window, so the next pass's open() starts again from nothing in the other
    // language.
    form.reset();
  }
}

// The cases follow the order in which the checks are met: empty host, then empty user, then empty
// password with the anonymous box checked and unchecked. Each must show an information box, move
// focus to the offending field and leave the dialog visible.
TEST_F(AdHoc, MissingFieldsAreRefusedInOrderBeforeAnythingIsCopied) {
  struct Case {
    const char *host, *user, *pass;
    bool anonymous;
    const char* text;
    const char* field;
  };
  open();
  dialog->show();
  // A marker value: if anything were copied into the main window before the checks refused the
  // input, this text would change.
  form->FTpServer->setText(QStringLiteral("kept"));
  for (const Case& c :
       {Case{"", "u", "p", false, "Pole: Adres serwera FTP nie może być puste", "adres"},
        Case{"h", "", "", false, "Pole: Użytkownik nie może być puste", "uzytkownik"},
        Case{"h", "u", "", true, "Pole: Hasło nie może być puste. W trybie anonimowym wpisz Swój adres e-amil", "haslo"},
        Case{"h", "u", "", false, "Pole: Hasło nie może być puste. Wpisz Swoje hasło użytkownika", "haslo"}}) {
    // Blocked so that setting the box does not run its handler, which would overwrite the user and
    // password with the anonymous values and spoil the case's fields.
    dialog->anonimowy->blockSignals(true);
    dialog->anonimowy->setChecked(c.anonymous);
    dialog->anonimowy->blockSignals(false);
    fill(QString::fromUtf8(c.host), QString::fromUtf8(c.user), QString::fromUtf8(c.pass), 21);
    // Queues the answer for the one box this click is expected to show.
    boxes.answer(plat::IDOK);
    dialog->PolaczClick();
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Information);
    // An empty name stands for no focused widget, which never matches a field name.
    EXPECT_EQ(dialog->focusWidget() ? dialog->focusWidget()->objectName() : QString(), QLatin1String(c.field));
    EXPECT_EQ(form->FTpServer->text(), QStringLiteral("kept"));
    EXPECT_TRUE(dialog->isVisible());
  }
  // Esc closes without connecting; the values stay for the next opening.
  QTest::keyClick(dialog->adres, Qt::Key_Escape);
  // Esc hides the dialog, but the last case's host "h" is still in its field.
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(dialog->adres->text(), QStringLiteral("h"));
}

// The parameter is the passive flag: true runs the test in passive mode, false in active mode.
class AdHocReal : public AdHoc, public testing::WithParamInterface<bool> {};

// Trace is off and the mode comes from the parameter. Once connected to the local RealFtpServer,
// the mode, the trace choice, the port and the login fields must all reach the main window,
// replacing the kopia_ values set just before.
TEST_P(AdHocReal, ConnectsAnUnlistedServerAndKeepsItsModeAndTrace) {
  ASSERT_TRUE(RealFtpServer::available());
  QTemporaryDir root;
  RealFtpServer real(root.path().toStdString());
  open();
  const bool passive = GetParam();
  form->kopia_ftp->setText(QStringLiteral("picked.example.org"));
  form->kopia_ures->setText(QStringLiteral("picked"));
  fill(QStringLiteral("127.0.0.1"), QString::fromStdString(real.user()), QString::fromStdString(real.password()),
       real.port());
  dialog->pas->setChecked(passive);
  dialog->trasa->setChecked(false);
  dialog->show();
  QString captionWhileConnecting;
  // A zero-delay timer fires only when the event loop runs, which happens inside the click's
  // connect. So it records the caption shown while connecting, not the one before or after.
  QTimer::singleShot(0, dialog, [&] { captionWhileConnecting = dialog->windowTitle(); });
  // Goes through the button's click signal, as a user's click does.
  dialog->Polacz->click();
  ASSERT_TRUE(form->FTP->Connected());
  EXPECT_EQ(captionWhileConnecting, QStringLiteral("Łączenie..."));
  EXPECT_FALSE(dialog->isVisible());
  EXPECT_EQ(form->FTP->Passive, passive);
  EXPECT_EQ(form->pasywny->isChecked(), passive);
  EXPECT_FALSE(form->trasa->isChecked());
  // The trace off: no protocol line in the log.
  for (const QString& l : form->memo1->lines()) EXPECT_FALSE(l.startsWith(QLatin1String("Recv:"))) << l.toStdString();
  EXPECT_EQ(form->edit_port->text(), QString::number(real.port()));
  EXPECT_EQ(form->kopia_ftp->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(form->kopia_ures->text(), QString::fromStdString(real.user()));
  EXPECT_EQ(form->kopia_haslo->text(), QString::fromStdString(real.password()));
  // The caption comes back at the next activation.
  dialog->FormActivate();
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Dynamiczne łączenie z serwerem FTP"));
  // Ends the session before the server goes out of scope.
  form->roz2Click();
}

INSTANTIATE_TEST_SUITE_P(Modes, AdHocReal, testing::Values(true, false),
                         [](const auto& i) { return i.param ? "Passive" : "Active"; });

// The scripted server refuses the login. A second PolaczClick is run from a zero-delay timer
// inside the first click's connect, and it must add neither a second connection nor a second box.
TEST_F(AdHoc, RefusedLoginIsReportedByTheConnectStepAndASecondClickWaits) {
  ScriptedFtpServer server;
  server.scriptLogin(ScriptedFtpServer::Login::refused());
  open();
  form->kopia_ftp->setText(QStringLiteral("picked.example.org"));
  fill(QStringLiteral("127.0.0.1"), QStringLiteral("jan"), QStringLiteral("zle"), server.port());
  dialog->show();
  // Clicked again while its connect runs: nothing happens.
  bool clickedAgain = false;
  QTimer::singleShot(0, dialog, [&] {
    clickedAgain = true;
    dialog->PolaczClick();
  });
  // mrOk answers the one warning about the failed connect.
  boxes.answer(plat::mrOk);
  dialog->PolaczClick();
  EXPECT_TRUE(clickedAgain);
  // A single connection shows that the re-entered click returned without connecting.
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Błąd połączenia na serwer: ")));
  EXPECT_FALSE(form->FTP->Connected());
  EXPECT_FALSE(dialog->isVisible());
  // After the failed connect, kopia_ftp still holds the picked host, so nothing was copied.
  EXPECT_EQ(form->kopia_ftp->text(), QStringLiteral("picked.example.org"));
}

}  // namespace
