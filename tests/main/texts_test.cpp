// The three text sets of the main window.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "Texts.h"

namespace {

// Picks the source by kind. Form1 gives the window title, column >= 0 a header label of the tree
// view, then a menu item, button, label or TPanel caption. Anything else gives "<missing>".
QString textOf(TForm1& f, const QString& name, int column) {
  if (name == QLatin1String("Form1")) return f.windowTitle();
  // Header text comes from the view's model for the horizontal orientation.
  if (column >= 0) return f.findChild<QTreeView*>(name)->model()->headerData(column, Qt::Horizontal).toString();
  if (QAction* a = f.menuItem(name)) return a->text();
  QObject* o = f.findChild<QObject*>(name);
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* p = qobject_cast<TPanel*>(o)) return p->caption();
  return QStringLiteral("<missing>");
}

// Texts of one control: design is as built, polish after jezyk_pol() and english after
// jezyk_ang(). Design and Polish differ for some entries, e.g. Polacz1 gains "  [F5]" only after
// jezyk_pol().
struct Spot {
  const char* name;
  int column;  // -1: not a list column
  const char* design;
  const char* polish;
  const char* english;
};

// Spot checks, written out here independently of the table in the code.
const Spot kSpots[] = {
    {"Form1", -1, "Orbeline 2.5.5 - Klient FTP", "Orbeline 2.5.5 - Klient FTP", "Orbeline 2.5.5 - FTP Client"},
    {"Label1", -1, "Jesteś w katalogu:", "Jesteś w katalogu:", "You are in directory::"},
    {"Panel8", -1, " Lokalny komputer", " Lokalny komputer", " Local host"},
    {"Panel5", -1, " Lista serwerów FTP", " Lista serwerów FTP", " FTP server list"},
    {"ftp_lista", 2, "Hasło zapisane", "Hasło zapisane", "Save password"},
    {"l3", 1, "Atrybuty", "Atrybuty", "Attribute"},
    {"Polacz1", -1, "Połącz do serwera FTP", "Połącz do serwera FTP  [F5]", "Connect to FTP server  [F5]"},
    {"Edycjadanychserwera1", -1, "Edycja danych serwera  [F4]", "Edycja danych serwera  [F3]", "Edit server  [F3]"},
    {"kat1", -1, "Kategorie serwerów", "Kategorie", "Caterory"},
    {"OdwiedstronWWW1", -1, "Odwiedź stronę WWW ", "Odwiedź stonę WWW", "Go to WWW page"},
    {"sciagnij_n_s", -1, "Ściągnij plik(i) - Ososbna sesja", "Ściągnij plik(i) - Osobna sesia",
     "Dowland file(s) - New session"},
    {"MenuItem2", -1, "Ściągnij plik(i) - Ososbna sesja", "Ściągnij lik(i) - Osobna sesja",
     "Dowland file(s) - New session"},
    {"ftp_nic", -1, "Odznacz wszystkie...", "Odznacz wszystkie...", "Unselect All.."},
    {"MenuItem16", -1, "Włącz buforowanie", "Włącz buforowanie plików", "Enabled buffor files"},
    {"ran", -1, "Uruchom/Otwórz plik  [F3]", "Otwórz/Uruchom plik  [F4]", "Open/Run file  [F4]"},
    {"odswiez", -1, "Odswież...", "Odśwież", "Refresh..."},
    {"pl_read", -1, "Tylko do odczytu", "Tylko do odczytu", "Read Only"},
    {"logi", -1, "Czyść listę logów", "Czyść logi", "Clear logs"},
    {"Pomoc2", -1, "Pomoc", "Pomoc", "Help  [F1]"},
    {"mail_www", -1, "Otwórz WWW / Wyślij e-mail", "Otwórz stronę WWW / Wyślij e-mail", "Open WWW page / Sent e-mail"},
    {"Tray_zamknij", -1, "Zamknij program", "Zamknij program", "Close program"},
};

// Design texts are checked on the fresh window first. English comes before Polish, which shows
// that jezyk_pol() sets its own set rather than restoring the design texts.
TEST_F(ShellTest, EachSetPutsItsTexts) {
  auto form = makeForm();
  for (const Spot& s : kSpots)
    EXPECT_EQ(textOf(*form, QString::fromLatin1(s.name), s.column), QString::fromUtf8(s.design)) << s.name;
  form->jezyk_ang();
  for (const Spot& s : kSpots)
    EXPECT_EQ(textOf(*form, QString::fromLatin1(s.name), s.column), QString::fromUtf8(s.english)) << s.name;
  form->jezyk_pol();
  for (const Spot& s : kSpots)
    EXPECT_EQ(textOf(*form, QString::fromLatin1(s.name), s.column), QString::fromUtf8(s.polish)) << s.name;
  // Hints other than the WWW button's stay Polish, and STOP / FTP keep their design text.
  form->jezyk_ang();
  // After jezyk_ang(), every tooltip checked here except statystyka's stays Polish, and stop and
  // SpeedButton4 keep their design captions.
  EXPECT_EQ(form->pol2->toolTip(), QStringLiteral("Połącz do serwera FTP  [F5]"));
  EXPECT_EQ(form->statystyka->toolTip(), QStringLiteral("Open WWW page / Sent e-mail"));
  EXPECT_EQ(form->stop->text(), QStringLiteral("STOP"));
  EXPECT_EQ(form->SpeedButton4->text(), QStringLiteral("FTP"));
  EXPECT_EQ(form->f2->toolTip(), QStringLiteral("Kategoria: FIRMY"));
}

TEST_F(ShellTest, EveryTableEntryHasItsControl) {
  auto form = makeForm();
  // Each table entry is checked by its target. A menu item must exist, a column index must be
  // below the model's column count, a Window entry must be the form's own name, and any other
  // entry must be a child widget.
  for (const TextEntry& e : mainWindowTexts()) {
    const QString name = QString::fromLatin1(e.name);
    switch (e.target) {
      case TextEntry::MenuItem: EXPECT_NE(form->menuItem(name), nullptr) << e.name; break;
      case TextEntry::Column:
        ASSERT_NE(form->findChild<QTreeView*>(name), nullptr) << e.name;
        EXPECT_LT(e.column, form->findChild<QTreeView*>(name)->model()->columnCount()) << e.name;
        break;
      case TextEntry::Window: EXPECT_EQ(name, form->objectName()); break;
      default: EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << e.name; break;
    }
  }
  // Items inside submenus sit in their submenu.
  auto* kat1 = form->findChild<QMenu*>(QStringLiteral("kat1"));
  ASSERT_NE(kat1, nullptr);
  // pokaz_wszystkie sits inside kat1, and kat1 sits inside menu_servery.
  EXPECT_TRUE(kat1->actions().contains(form->menuItem(QStringLiteral("pokaz_wszystkie"))));
  EXPECT_TRUE(form->menu_servery->actions().contains(kat1->menuAction()));
}

TEST_F(ShellTest, StatusPanelsOfTheTwoSets) {
  auto form = makeForm();
  // Panel 2 is set beforehand to show what each set does to it.
  form->StatusBar1->setPanelText(2, QStringLiteral("Otwarta kategoria: FIRMY"));
  setShowHints(false);
  form->jezyk_ang();
  // English sets only the date panel and leaves panel 2 and the hint setting as they were.
  EXPECT_EQ(form->StatusBar1->panelText(1), datePanelText(TextSet::English));
  EXPECT_TRUE(form->StatusBar1->panelText(1).startsWith(QStringLiteral("Date: [")));
  EXPECT_EQ(form->StatusBar1->panelText(2), QStringLiteral("Otwarta kategoria: FIRMY"));  // left alone
  EXPECT_FALSE(showHints());
  // Polish resets panel 2 to "Kategoria:" and turns hints back on.
  form->jezyk_pol();
  EXPECT_TRUE(form->StatusBar1->panelText(1).startsWith(QStringLiteral("Data: [")));
  EXPECT_TRUE(form->StatusBar1->panelText(1).endsWith(QLatin1Char(']')));
  EXPECT_EQ(form->StatusBar1->panelText(2), QStringLiteral("Kategoria:"));
  EXPECT_TRUE(showHints());
}

TEST_F(ShellTest, LanguageOtherThanOneIsEnglish) {
  // Index 4 holds language 2. Any value other than 1 gives English texts when the window is built.
  writeSettings({0, 0, 1, 1, 2, -2147483624, 0, 1, 0, 0});
  auto form = makeForm();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbeline 2.5.5 - FTP Client"));
  EXPECT_EQ(form->menuItem(QStringLiteral("Oprogramie2"))->text(), QStringLiteral("About..."));
}

}  // namespace
