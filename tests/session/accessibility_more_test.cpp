// The remaining windows for a screen reader and the keyboard: every shown control has a name in
// the window's language, Tab reaches every shown control and nothing hidden, Enter presses the
// focused button, the queue editor takes the focus and gives it back, and focus is visible.
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

#include "AccessibleWalk.h"
#include "CaseDialog.h"
#include "Controls.h"
#include "ExportImport.h"
#include "FolderPicker.h"
#include "ListingViewer.h"
#include "NetworkChooser.h"
#include "Powiekszenie.h"
#include "Progress.h"
#include "QueueEditor.h"
#include "ResumeNotice.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"
#include "ShownForm.h"
#include "StartChooser.h"
#include "StartPassword.h"
#include "UrlMailDialog.h"

namespace {

using testsupport::accessibleName;

class MoreAccessibility : public ShownFormTest {
 protected:
  // The main window, shown and active, in Polish (1) or English (0).
  void open(int language = 1) { openForm(language, true); }
  // Shows `w` as a window of its own with the focus.
  static void showActive(QWidget* w) {
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::processEvents();
  }
  static bool hasWindowFocus(QWidget* w) { return QGuiApplication::focusWindow() == w->window()->windowHandle(); }
};

// Object names of the widgets that Tab gives the focus to, from `start`, one round.
QStringList tabRound(QWidget* start, int limit = 30) {
  start->setFocus(Qt::TabFocusReason);
  QStringList out;
  QWidget* now = QApplication::focusWidget();
  if (!now) return out;
  out << now->objectName();
  for (int i = 0; i < limit; ++i) {
    QTest::keyClick(now, Qt::Key_Tab);
    now = QApplication::focusWidget();
    if (!now || now == start) break;
    out << now->objectName();
  }
  return out;
}

struct WindowCase {
  const char* name;
  std::function<QWidget*(TForm1*)> make;
};

TPowiekszenie* logViewer(TForm1* f) {
  auto* v = new TPowiekszenie(f);
  v->context = [f] {
    LogViewerContext c;
    c.language = f->settings[orb::language];
    return c;
  };
  return v;
}

const WindowCase kWindows[] = {
    {"export / import", [](TForm1* f) -> QWidget* { return new TForm17(f); }},
    {"folder picker", [](TForm1* f) -> QWidget* { return new TFormy(f); }},
    {"url / e-mail, web", [](TForm1* f) -> QWidget* { return new TForm8(f); }},
    {"url / e-mail, mail",
     [](TForm1* f) -> QWidget* {
       auto* d = new TForm8(f);
       d->mailMode();
       return d;
     }},
    {"letter case", [](TForm1* f) -> QWidget* { return new TForm15(f); }},
    {"listing viewer", [](TForm1* f) -> QWidget* { return new TForm16(f); }},
    {"log viewer", [](TForm1* f) -> QWidget* { return logViewer(f); }},
    {"queue editor", [](TForm1* f) -> QWidget* { return new TForm21(f); }},
    {"resume notice", [](TForm1* f) -> QWidget* { return new TForm20(f); }},
    {"network chooser", [](TForm1* f) -> QWidget* { return new Tfrm_siec(f); }},
    {"start-up chooser", [](TForm1* f) -> QWidget* { return new TF_kreator(f); }},
    {"start password", [](TForm1* f) -> QWidget* { return new TForm14(f); }},
};

TEST_F(MoreAccessibility, EveryWindowNamesItsControlsInBothLanguages) {
  for (int language : {1, 0}) {
    open(language);
    for (const WindowCase& c : kWindows) {
      SCOPED_TRACE(std::string(c.name) + (language ? " (Polish)" : " (English)"));
      QWidget* w = c.make(form.get());
      w->show();
      QApplication::processEvents();
      EXPECT_EQ(testsupport::unnamedControls(w).join(QStringLiteral(", ")).toStdString(), "");
      // A tool bar is read as a group of its buttons: it needs a name too.
      for (QToolBar* bar : w->findChildren<QToolBar*>()) EXPECT_FALSE(accessibleName(bar).isEmpty());
      w->hide();
      delete w;
    }
    form.reset();
  }
}

// The names come from what the window shows and follow its language.
TEST_F(MoreAccessibility, NamesFollowTheWindowsLanguage) {
  struct Case {
    const char* window;
    const char* control;  // empty: the window itself
    const char* polish;
    const char* english;
  };
  const Case cases[] = {
      {"export / import", "lista", "Kategorie serwerów", "Server categories"},
      {"export / import", "import_edit", "Wybrany katalog", "Selected directory"},
      {"folder picker", "katalog", "Katalogi", "Directories"},
      {"url / e-mail, web", "edit_www", "Otwórz stronę internetową...", "Open internet page..."},
      {"url / e-mail, mail", "cmb_adres", "Wyślij wiadomość e-mail (Wpisz adresata)", "Sent e-mail message (Write Address)"},
      {"url / e-mail, mail", "subject", "Temat:", "Subject:"},
      {"url / e-mail, mail", "Memo1", "Treść listu", "Body:"},
      {"letter case", "pas", "Postęp zmiany nazw", "Progress of renaming"},
      {"listing viewer", "memo1", "Szczegóły katalogów i plików", "Details of directories and files"},
      {"listing viewer", "ToolBar1", "Pasek narzędzi", "Tool bar"},
      {"log viewer", "edytor", "Lista logów", "Logs list"},
      {"log viewer", "ToolBar1", "Pasek narzędzi", "Tool bar"},
      {"queue editor", "ListBox1", "Zabuforowane pliki", "Buffered files"},
      {"queue editor", "ListBox2", "Rozmiary plików", "Files sizes"},
      {"resume notice", "", "Ostatnie ściąganie plików z serwera FTP zostało przerwane!",
       "The last dowlanding file from FTP server break!"},
      {"network chooser", "cmb_siec", "Zaznacz na liście zasób sieciowy...", "Zaznacz na liście zasób sieciowy..."},
      {"network chooser", "Edit1", "Wybrany zasób sieciowy...", "Wybrany zasób sieciowy..."},
      {"start-up chooser", "lista", "Kategorie serwerów", "Server categories"},
      {"start-up chooser", "Memo1", "Opis kategorii", "Category description"},
      {"start password", "haslo", "Wpisz hasło dostępu:", "Write access password:"},
  };
  for (int language : {1, 0}) {
    open(language);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.window) + " " + c.control + (language ? " (Polish)" : " (English)"));
      const auto* wc = std::find_if(std::begin(kWindows), std::end(kWindows),
                                    [&](const WindowCase& k) { return std::string(k.name) == c.window; });
      ASSERT_NE(wc, std::end(kWindows));
      QWidget* w = wc->make(form.get());
      w->show();
      QApplication::processEvents();
      QWidget* control = *c.control ? w->findChild<QWidget*>(QString::fromLatin1(c.control)) : w;
      ASSERT_TRUE(control);
      EXPECT_EQ(accessibleName(control).toStdString(), language ? c.polish : c.english);
      w->hide();
      delete w;
    }
    form.reset();
  }
}

// The resume notice, frameless, is read as a dialog under its headline.
TEST_F(MoreAccessibility, ResumeNoticeIsANamedDialog) {
  open();
  auto* notice = new TForm20(form.get());
  notice->show();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(notice);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->role(), QAccessible::Dialog);
  EXPECT_EQ(a->text(QAccessible::Name), notice->Label2->text());
  delete notice;
}

// ---- URL / E-MAIL: Tab goes round the shown controls and never into the hidden ones

TEST_F(MoreAccessibility, UrlMailTabCyclesThroughTheShownControlsOnly) {
  open();
  auto* d = new TForm8(form.get());
  showActive(d);
  if (!hasWindowFocus(d)) GTEST_SKIP() << "no window focus on this platform";
  // Web mode: the mail part is out of view and takes no focus.
  EXPECT_FALSE(d->Memo1->isVisible());
  EXPECT_FALSE(d->subject->isVisible());
  // The two choices are one stop, the arrows move between them.
  const QStringList web = tabRound(d->edit_www);
  EXPECT_EQ(web.join(QLatin1Char(' ')).toStdString(), "edit_www ok Zamknij Lista r_www");
  // Mail mode: the subject and the body join the round, and Tab leaves the body.
  d->r_mail->setChecked(true);
  QApplication::processEvents();
  const QStringList mail = tabRound(d->cmb_adres);
  EXPECT_EQ(mail.join(QLatin1Char(' ')).toStdString(), "cmb_adres subject Memo1 ok Zamknij Lista r_www");
  EXPECT_TRUE(d->Memo1->toPlainText().isEmpty());
  // Ctrl+Tab types a tab character into the body, and the focus stays.
  d->Memo1->setFocus(Qt::TabFocusReason);
  QTest::keyClicks(d->Memo1, QStringLiteral("a"));
  QTest::keyClick(d->Memo1, Qt::Key_Tab, Qt::ControlModifier);
  QTest::keyClicks(d->Memo1, QStringLiteral("b"));
  EXPECT_EQ(d->Memo1->toPlainText().toStdString(), "a\tb");
  EXPECT_EQ(QApplication::focusWidget(), d->Memo1);
  // Back in web mode the mail part is hidden again.
  d->r_www->setChecked(true);
  EXPECT_FALSE(d->Memo1->isVisible());
  delete d;
}

// ---- Enter presses the focused button

TEST_F(MoreAccessibility, ProgressWindowPressesTheFocusedButtonOnEnter) {
  open();
  new TForm13(form.get());
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Ściąganie"));
  QApplication::processEvents();
  if (QApplication::focusWidget() != Form13->anuluj) GTEST_SKIP() << "no window focus on this platform";
  // "W tle": Enter presses it, as Space does.
  for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
    QSignalSpy pressed(Form13->Button1, &QPushButton::clicked);
    Form13->Button1->setFocus(Qt::TabFocusReason);
    QTest::keyClick(Form13->Button1, key);
    EXPECT_EQ(pressed.count(), 1) << key;
  }
  // Enter on an option ticks nothing and aborts nothing.
  Form13->roz->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Form13->roz, Qt::Key_Return);
  EXPECT_FALSE(Form13->abortedByUser());
  EXPECT_EQ(boxes.count(), 0);
  // "Przerwij!": Enter asks and aborts.
  boxes.answer(plat::IDOK);
  Form13->anuluj->setFocus(Qt::TabFocusReason);
  QTest::keyClick(Form13->anuluj, Qt::Key_Return);
  EXPECT_TRUE(Form13->abortedByUser());
  EXPECT_FALSE(Form13->isVisible());
}

// ---- Tab reaches the viewers' tool bars

TEST_F(MoreAccessibility, ViewersToolBarsAreReachedByTab) {
  open();
  const std::function<TextViewer*(TForm1*)> viewers[] = {
      [](TForm1* f) -> TextViewer* { return new TForm16(f); },
      [](TForm1* f) -> TextViewer* { return logViewer(f); },
  };
  for (const auto& make : viewers) {
    TextViewer* v = make(form.get());
    SCOPED_TRACE(v->objectName().toStdString());
    showActive(v);
    if (!hasWindowFocus(v)) GTEST_SKIP() << "no window focus on this platform";
    QTextEdit* text = v->findChild<QTextEdit*>();
    ASSERT_TRUE(text);
    const QString before = text->toPlainText();
    const QStringList round = tabRound(text);
    EXPECT_EQ(round.join(QLatin1Char(' ')).toStdString(), text->objectName().toStdString() + " zapisz drukuj czcionka czysc zamknij");
    EXPECT_EQ(text->toPlainText(), before);  // no tab character went in
    for (QToolButton* b : {v->zapisz, v->drukuj, v->czcionka, v->czysc, v->zamknij})
      EXPECT_TRUE(focusShows(b)) << b->objectName().toStdString();
    v->hide();
    delete v;
  }
}

// ---- The queue editor takes the focus and gives it back

TEST_F(MoreAccessibility, QueueEditorTakesTheFocusWhenShownAndGivesItBack) {
  open();
  auto* editor = new TForm21(form.get());
  form->pliki->setFocus();
  QApplication::processEvents();
  if (!hasWindowFocus(form.get())) GTEST_SKIP() << "no window focus on this platform";
  form->edycja_buforClick();
  QApplication::processEvents();
  ASSERT_TRUE(editor->isVisible());
  EXPECT_TRUE(hasWindowFocus(editor));
  EXPECT_EQ(QApplication::focusWidget(), editor->ListBox1);
  // Tab goes on to the other list and the buttons.
  const QStringList round = tabRound(editor->ListBox1);
  EXPECT_TRUE(round.contains(QStringLiteral("ListBox2"))) << round.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(round.contains(QStringLiteral("usun_wszystkie"))) << round.join(QLatin1Char(' ')).toStdString();
  EXPECT_TRUE(round.contains(QStringLiteral("zamknij"))) << round.join(QLatin1Char(' ')).toStdString();
  for (TToolButton* b : {editor->usun_wszystkie, editor->zamknij})
    EXPECT_TRUE(focusShows(b)) << b->objectName().toStdString();
  // "Zamknij" by keyboard: the focus goes back where it was.
  editor->zamknij->setFocus(Qt::TabFocusReason);
  QTest::keyClick(editor->zamknij, Qt::Key_Space);
  QApplication::processEvents();
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(hasWindowFocus(form.get()));
  EXPECT_EQ(QApplication::focusWidget(), form->pliki);
}

// ---- Focus marks where the style draws none

TEST_F(MoreAccessibility, DefaultButtonReadOnlyMemoAndStopButtonShowTheFocus) {
  open();
  auto* settings = new TUstawienia(form.get());
  showActive(settings);
  EXPECT_TRUE(focusShows(settings->Zastosuj));
  delete settings;
  auto* chooser = new TF_kreator(form.get());
  showActive(chooser);
  chooser->lista->setCurrentRow(1);
  EXPECT_TRUE(chooser->Memo1->focusPolicy() & Qt::TabFocus);
  EXPECT_TRUE(focusShows(chooser->Memo1));
  delete chooser;
  auto* notice = new TForm20(form.get());
  showActive(notice);
  EXPECT_TRUE(focusShows(notice->zatrzymaj));
  delete notice;
}

}  // namespace
