// What a screen reader finds in each window, in both languages, and what the keyboard alone
// reaches: every focusable control and every edit, list and combo box has a name, Tab follows
// the layout, the progress window and the server list answer keys, and focus is visible.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>
#include <functional>

#include "AboutBox.h"
#include "AccessibleWalk.h"
#include "AdHocConnect.h"
#include "AddressEditor.h"
#include "CommandDialog.h"
#include "Gauge.h"
#include "LogList.h"
#include "LocalProperties.h"
#include "NewAddress.h"
#include "Progress.h"
#include "Protect.h"
#include "RealFtpServer.h"
#include "RemoteProperties.h"
#include "ServerEntryDialogs.h"
#include "SettingsDialog.h"
#include "ShellDouble.h"
#include "ShellFixture.h"
#include "ShownForm.h"
#include "ShortcutList.h"
#include "TextFile.h"

namespace {

using testsupport::accessibleName;
using testsupport::tabChain;

// Each test builds its main window through open; the tests that try both languages call
// form.reset() between passes, so every pass starts from a window made in that language.
class Accessibility : public ShownFormTest {
 protected:
  // The main window, shown, in Polish (1) or English (0).
  void open(int language = 1) { openForm(language, false); }
};

// One window under test: name labels the SCOPED_TRACE output, and make builds the window with the
// main form as its parent.
struct WindowCase {
  const char* name;
  std::function<QWidget*(TForm1*)> make;
};

// The windows are made fresh for each language pass. The "main window" entry hands back the
// fixture's own form, not a new widget, so callers must not delete that one.
const WindowCase kWindows[] = {
    {"main window", [](TForm1* f) -> QWidget* { return f; }},
    {"settings", [](TForm1* f) -> QWidget* { return new TUstawienia(f); }},
    {"F2", [](TForm1* f) -> QWidget* { return new TForm6(f); }},
    {"F3", [](TForm1* f) -> QWidget* { return new TForm4(f); }},
    {"ad-hoc", [](TForm1* f) -> QWidget* { return new TForm10(f); }},
    {"command line", [](TForm1* f) -> QWidget* { return new TForm9(f); }},
    {"remote properties", [](TForm1* f) -> QWidget* { return new TForm11(f); }},
    {"local properties", [](TForm1* f) -> QWidget* { return new TForm12(f); }},
    {"progress", [](TForm1* f) -> QWidget* { return new TForm13(f); }},
    {"about box", [](TForm1* f) -> QWidget* { return new TForm2(f); }},
    {"new address", [](TForm1* f) -> QWidget* { return new TAdresy_nowy(f); }},
    {"address list", [](TForm1* f) -> QWidget* { return new TAdresy_edycja(f); }},
    {"shortcut list", [](TForm1* f) -> QWidget* { return new TSkroty(f); }},
};

// Every page of a tab widget is walked, not only the one shown.
QStringList unnamedOnEveryPage(QWidget* w) {
  // The first walk covers the page shown on entry, taken to be page 0. Controls outside the tab
  // widget are walked again on every page, so one unnamed control there appears once per page in
  // the list.
  QStringList out = testsupport::unnamedControls(w);
  // Only the first QTabWidget that findChild returns is walked page by page.
  if (auto* pages = w->findChild<QTabWidget*>()) {
    // Starts at 1 because page 0 was walked above. With three pages it walks 0, then 1 and 2, then
    // sets page 0 again.
    for (int i = 1; i < pages->count(); ++i) {
      pages->setCurrentIndex(i);
      out << testsupport::unnamedControls(w);
    }
    // Restores page 0 so the window is left as it was opened for the later checks.
    pages->setCurrentIndex(0);
  }
  return out;
}

TEST_F(Accessibility, EveryWindowNamesItsControlsInBothLanguages) {
  for (int language : {1, 0}) {
    open(language);
    // The search edit and the remote list are shown when they are used.
    form->SpeedButton1Click();
    form->l3->show();
    for (const WindowCase& c : kWindows) {
      SCOPED_TRACE(std::string(c.name) + (language ? " (Polish)" : " (English)"));
      QWidget* w = c.make(form.get());
      w->show();
      QApplication::processEvents();
      EXPECT_EQ(unnamedOnEveryPage(w).join(QStringLiteral(", ")).toStdString(), "");
      // The main window belongs to the fixture, which frees it at form.reset(); deleting it here
      // as well would free it twice.
      if (w != form.get()) {
        w->hide();
        delete w;
      }
    }
    // Drops the form so the next open builds it again in the other language.
    form.reset();
  }
}

// The names come from the labels beside the controls and follow the language.
TEST_F(Accessibility, NamesFollowTheLabelsAndTheLanguage) {
  struct Case {
    const char* control;
    const char* polish;
    const char* english;
  };
  const Case main[] = {
      {"FTpServer", "Nazwa serwera FTP:", "FTP server name:"},
      {"UserID", "Użytkownik/Konto:", "User/Accont:"},
      {"Password2", "Hasło:", "Password:"},
      {"CurrentDirEdit", "Jesteś w katalogu:", "You are in directory::"},
      {"ftp_lista", "Lista serwerów FTP", "FTP server list"},
      {"CButton", "Ukryj w zasobniku", "Hide in tray"},
  };
  for (int language : {1, 0}) {
    open(language);
    for (const Case& c : main) {
      // The controls are found by object name; the ASSERT stops the pass at once if one is
      // renamed, rather than dereferencing null.
      auto* w = form->findChild<QWidget*>(QString::fromLatin1(c.control));
      ASSERT_TRUE(w) << c.control;
      // fromUtf8 is needed because the Polish literals hold UTF-8 bytes; the comparison is exact,
      // so the strings must match what the window sets, character for character.
      EXPECT_EQ(accessibleName(w), QString::fromUtf8(language ? c.polish : c.english)) << c.control;
    }
    auto* f2 = new TForm6(form.get());
    f2->show();
    // The port spin box is read as the port, not as its group's title.
    EXPECT_EQ(accessibleName(f2->port), f2->findChild<QLabel*>(QStringLiteral("lbl_port"))->text());
    EXPECT_EQ(accessibleName(f2->nazwa), f2->Label2->text());
    delete f2;
    auto* cmd = new TForm9(form.get());
    cmd->show();
    EXPECT_EQ(accessibleName(cmd->Edit1), QString::fromUtf8(language ? "Tu wpisz komendę FTP..." : "Here write FTP command..."));
    delete cmd;
    form.reset();
  }
}

TEST_F(Accessibility, NamesSayWhatTheControlsAreFor) {
  for (int language : {1, 0}) {
    open(language);
    const bool pl = language == 1;
    {
      auto* props = new TForm11(form.get());
      props->show();
      QStringList groups;
      for (const char* g : {"wlasciciel", "grupa", "inni"})
        groups << accessibleName(props->findChild<QGroupBox*>(QString::fromLatin1(g)));
      EXPECT_EQ(groups, pl ? QStringList({QStringLiteral("Właściciel"), QStringLiteral("Grupa"), QStringLiteral("Publiczny/Inni")})
                           : QStringList({QStringLiteral("Owner"), QStringLiteral("Group"), QStringLiteral("Public/Other")}));
      delete props;
    }
    {
      auto* settings = new TUstawienia(form.get());
      settings->show();
      const QString okno = accessibleName(settings->findChild<QWidget*>(QStringLiteral("zmiana_okno")));
      const QString text = accessibleName(settings->findChild<QWidget*>(QStringLiteral("zmiana_text")));
      EXPECT_EQ(okno, QString::fromUtf8(pl ? "Zmień kolor kontrolek" : "Change color of controls"));
      EXPECT_EQ(text, QString::fromUtf8(pl ? "Zmień kolor tekstu" : "Change color of text"));
      // The two labels must not share a name, or a screen reader could not tell them apart.
      EXPECT_NE(accessibleName(settings->findChild<QWidget*>(QStringLiteral("lbl_edit"))),
                accessibleName(settings->findChild<QWidget*>(QStringLiteral("lbl_text"))));
      // The two language choices stand in a named group.
      auto* polski = settings->findChild<QRadioButton*>(QStringLiteral("r_polski2"));
      // The parent of the radio button's interface is the group that holds both language choices;
      // it is checked for null before its role is read.
      QAccessibleInterface* group = QAccessible::queryAccessibleInterface(polski)->parent();
      ASSERT_TRUE(group);
      EXPECT_EQ(group->role(), QAccessible::Grouping);
      EXPECT_EQ(group->text(QAccessible::Name), QString::fromUtf8(pl ? "Język programu" : "Program language"));
      delete settings;
    }
    {
      auto* progress = new TForm13(form.get());
      progress->show();
      EXPECT_EQ(accessibleName(progress), QString::fromUtf8(pl ? "Postęp operacji na plikach" : "Progress of file operations"));
      // Only a non-empty name is required for the bar, not a set wording.
      EXPECT_FALSE(accessibleName(progress->Progressbar1).isEmpty());
      delete progress;
    }
    form.reset();
  }
}

// The gauge is read as a percentage of the transfer, whatever its internal steps.
TEST_F(Accessibility, GaugeValueIsReadAsAPercentage) {
  TGauge gauge;
  // The maximum, 3<<32 = 12884901888, does not fit a 32-bit int, and the position, 3<<31, is
  // exactly half of it, so the reader must get 50%, not a truncated raw step count.
  gauge.setMax(std::int64_t(3) << 32);
  gauge.setPosition(std::int64_t(3) << 31);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(&gauge);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::ProgressBar);
  EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("50%"));
  QAccessibleValueInterface* v = a->valueInterface();
  ASSERT_TRUE(v);
  EXPECT_EQ(v->currentValue().toInt(), 50);
  // The value interface reports the 0..100 percent range, not the gauge's own steps.
  EXPECT_EQ(v->maximumValue().toInt(), 100);
  // At the maximum the text reaches 100%.
  gauge.setPosition(std::int64_t(3) << 32);
  EXPECT_EQ(a->text(QAccessible::Value), QStringLiteral("100%"));
}

// ---- Tab order

TEST_F(Accessibility, TabFollowsTheLayout) {
  open();
  {
    auto* f2 = new TForm6(form.get());
    f2->show();
    // With check_ftp ticked the port field is hidden and so is left out of the chain.
    EXPECT_EQ(tabChain(f2, f2->nazwa).join(QLatin1Char(' ')),
              QStringLiteral("nazwa adres uzytkownik haslo anonimowy zapisz_h check_ftp cmb_kat Zapisz Anuluj"));
    f2->check_ftp->setChecked(false);  // the port field shows after the box that opens it
    EXPECT_EQ(tabChain(f2, f2->nazwa).join(QLatin1Char(' ')),
              QStringLiteral("nazwa adres uzytkownik haslo anonimowy zapisz_h check_ftp port cmb_kat Zapisz Anuluj"));
    delete f2;
  }
  {
    auto* cmd = new TForm9(form.get());
    cmd->show();
    EXPECT_EQ(tabChain(cmd, cmd->cmb_komenda).join(QLatin1Char(' ')), QStringLiteral("cmb_komenda Edit1 wykonaj Anuluj"));
    delete cmd;
  }
  {
    auto* about = new TForm2(form.get());
    about->show();
    // The about box's link labels take Tab focus, so they stand in the chain before the button.
    EXPECT_EQ(tabChain(about, about->Label10).join(QLatin1Char(' ')), QStringLiteral("Label10 Label6 Label7 Label2 Button1"));
    delete about;
  }
  // The main window: the remote panel's buttons follow its title bar, before the lists and
  // the log, which comes last.
  form->SpeedButton1Click();
  form->l3->show();
  // The chain starts at pol2. mid(at) compares everything from Cofnij to the end, so memo1 must be
  // the very last stop and nothing may follow it.
  const QStringList chain = tabChain(form.get(), form->pol2);
  const QStringList remote = {QStringLiteral("Cofnij"), QStringLiteral("filtr2"), QStringLiteral("sciagnij_ftp"),
                              QStringLiteral("run_ftp"), QStringLiteral("n_dir"), QStringLiteral("usun_ftp"),
                              QStringLiteral("n_serwer"), QStringLiteral("komenda"), QStringLiteral("zamien"),
                              QStringLiteral("szukaj"), QStringLiteral("szukaj_cale"), QStringLiteral("SpeedButton1"),
                              QStringLiteral("ftp_lista"), QStringLiteral("l3"), QStringLiteral("memo1")};
  const int at = chain.indexOf(QStringLiteral("Cofnij"));
  ASSERT_GE(at, 0) << chain.join(QLatin1Char(' ')).toStdString();
  EXPECT_EQ(chain.mid(at), remote) << chain.join(QLatin1Char(' ')).toStdString();
  // The server fields come before the local list, which comes before the remote panel.
  EXPECT_LT(chain.indexOf(QStringLiteral("FTpServer")), chain.indexOf(QStringLiteral("pliki")));
  EXPECT_LT(chain.indexOf(QStringLiteral("pliki")), at);
}

// ---- Visible focus

TEST_F(Accessibility, FlatButtonsAndLinksShowTheFocus) {
  open();
  auto* settings = new TUstawienia(form.get());
  settings->show();
  settings->activateWindow();
  QApplication::processEvents();
  // Each button sits on a settings page; making its parent page current shows it, since focusShows
  // needs a shown button.
  for (const char* name : {"zmien_katalog", "zmiana_okno", "zmiana_text", "domyslne", "usun_error"}) {
    auto* b = settings->findChild<QPushButton*>(QString::fromLatin1(name));
    ASSERT_TRUE(b) << name;
    settings->PageControl1->setCurrentWidget(b->parentWidget());
    EXPECT_TRUE(focusShows(b)) << name;
  }
  delete settings;
  auto* about = new TForm2(form.get());
  about->show();
  about->activateWindow();
  QApplication::processEvents();
  for (QLabel* link : {about->Label6, about->Label7, about->Label2, about->Label10}) {
    EXPECT_TRUE(link->focusPolicy() & Qt::TabFocus) << link->objectName().toStdString();
    EXPECT_TRUE(focusShows(link)) << link->objectName().toStdString();
  }
  delete about;
}

// A link with the focus answers Enter and Space as a click; Enter elsewhere is still OK.
TEST_F(Accessibility, AboutBoxLinksAnswerKeys) {
  open();
  // The shell double records each call instead of opening anything; one Enter and one Space must
  // give exactly two calls, and the box stays open.
  testsupport::ShellDouble shell;
  auto* about = new TForm2(form.get());
  about->show();
  QApplication::processEvents();
  about->Label2->setFocus();
  QTest::keyClick(about->Label2, Qt::Key_Return);
  about->Label6->setFocus();
  QTest::keyClick(about->Label6, Qt::Key_Space);
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_TRUE(about->isVisible());
  delete about;
}

// ---- The progress window by keyboard

TEST_F(Accessibility, ProgressWindowTakesTheFocusAndGivesItBack) {
  open();
  new TForm13(form.get());
  form->activateWindow();
  QApplication::processEvents();
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Wysyłanie"));
  QApplication::processEvents();
  // Without a focus window, as on some headless platforms, the focus checks cannot hold, so the
  // test is skipped rather than failed.
  if (QGuiApplication::focusWindow() != Form13->windowHandle()) GTEST_SKIP() << "no window focus on this platform";
  EXPECT_EQ(QApplication::focusWidget(), Form13->anuluj);
  EXPECT_TRUE(Form13->roz->isEnabled());
  // Tab reaches "W tle" and the options; Space ticks one.
  QTest::keyClick(Form13->anuluj, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form13->Button1);
  QTest::keyClick(Form13->Button1, Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), Form13->roz);
  QTest::keyClick(Form13->roz, Qt::Key_Space);
  EXPECT_TRUE(Form13->roz->isChecked());
  // Ticking the option in the progress window sets the main window's spr2 field to "1".
  EXPECT_EQ(form->spr2->text(), QStringLiteral("1"));
  form->progressBatchClose();
  QApplication::processEvents();
  // Closing the batch gives the focus back to the main window.
  EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
}

TEST_F(Accessibility, ProgressWindowAbortsBySpace) {
  open();
  // fakeFtp is called for its effect on the form; the returned pointer is not used, and the void
  // cast keeps the compiler quiet about it.
  auto* fake = fakeFtp(*form);
  (void)fake;
  new TForm13(form.get());
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Ściąganie"));
  QApplication::processEvents();
  if (QApplication::focusWidget() != Form13->anuluj) GTEST_SKIP() << "no window focus on this platform";
  boxes.answer(plat::IDOK);
  // The IDOK queued above answers the confirmation box that the press raises.
  QTest::keyClick(Form13->anuluj, Qt::Key_Space);
  EXPECT_TRUE(Form13->abortedByUser());
  EXPECT_FALSE(Form13->isVisible());
}

// ---- A saved server by keyboard

class ServerListKeys : public Accessibility, public testing::WithParamInterface<Qt::Key> {};

TEST_P(ServerListKeys, ArrowsTakeTheRowAndTheKeyConnectsToIt) {
  // A real FTP server process is needed; without pyftpdlib the test is skipped.
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  RealFtpServer server(root.path().toStdString());
  // The saved line holds the password in its protected form, as the list file keeps it.
  const QByteArray saved = plat::protectPassword(QString::fromStdString(server.password()));
  const QByteArray other = "Inny*0*nikt*127.0.0.2*haslo*21*4*";
  const QByteArray line = "Lokalny*0*" + QByteArray::fromStdString(server.user()) + "*127.0.0.1*" + saved + "*" +
                          QByteArray::number(server.port()) + "*4*";
  // The other server is written first, so row 0 is not the live server and only moving down
  // reaches it.
  write(QStringLiteral("mu.dat"), {other, line});
  auto s = polishSettings(4);
  writeSettings(s);
  form = makeForm();
  form->resize(1000, 700);
  form->show();
  ASSERT_EQ(form->ftp_lista->topLevelItemCount(), 2);
  form->activateWindow();
  form->ftp_lista->setFocus();
  // A row made current by code fills nothing.
  form->ftp_lista->setCurrentItem(form->ftp_lista->topLevelItem(0));
  EXPECT_TRUE(form->FTpServer->text().isEmpty());
  QTest::keyClick(form->ftp_lista, Qt::Key_Down);
  EXPECT_EQ(form->FTpServer->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(form->edit_port->text(), QString::number(server.port()));
  EXPECT_EQ(form->kopia_ftp->text(), QStringLiteral("127.0.0.1"));
  // A key of its own: the window's key preview takes a second key built at the same address
  // for the first one passed on, and drops it.
  auto key = std::make_unique<QKeyEvent>(QEvent::KeyPress, GetParam(), Qt::NoModifier);
  // sendEvent delivers the key synchronously, so the connection has already run by the next line;
  // the log is printed if it failed.
  QApplication::sendEvent(form->ftp_lista, key.get());
  EXPECT_TRUE(form->FTP->Connected()) << form->memo1->lines().join(QLatin1Char('\n')).toStdString();
  // The remote list takes the server list's place and its focus, and gives it back.
  EXPECT_EQ(QApplication::focusWidget(), form->l3);
  // After roz2Click the server list takes its focus back from the remote list.
  form->roz2Click();
  EXPECT_EQ(QApplication::focusWidget(), form->ftp_lista);
}

// Runs the same test twice, once with F5 and once with Return.
INSTANTIATE_TEST_SUITE_P(F5AndEnter, ServerListKeys, testing::Values(Qt::Key_F5, Qt::Key_Return));

}  // namespace
