// The main window: creation from the settings file, start category, activation, close, layout
// handlers.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimer>
#include <QTreeWidget>

#include "Colors.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "RemoteListView.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"
#include "StartChooser.h"
#include "StartDialogs.h"
#include "Texts.h"

namespace {

using testsupport::BoxIcon;
using testsupport::BoxKind;

QString caption(TForm1& f, const char* name) {
  if (QAction* a = f.menuItem(QString::fromLatin1(name))) return a->text();
  QObject* o = f.findChild<QObject*>(QString::fromLatin1(name));
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* p = qobject_cast<TPanel*>(o)) return p->caption();
  return QStringLiteral("<no control %1>").arg(QLatin1String(name));
}

bool checked(TForm1& f, const char* item) { return f.menuItem(QString::fromLatin1(item))->isChecked(); }

const char* const kCategoryItems[] = {"Panstwa", "Miasta",   "szkoly",      "Programy",       "Muzyka",
                                      "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};

// ---- Start without and with the settings file

TEST_F(ShellTest, StartWithoutSettingsFileKeepsDesignAndOpensFirmy) {
  auto form = makeForm();
  const QStringList notice = {
      QStringLiteral("   BRAK PLIKU KONFIGURACYJNEGO NA TWOIM DYSKU"),
      QStringLiteral("   W oknie USTAWIENIA w zakładce INNE wciśnij przycisk: ZASTOSUJ USTAWIENIA WBUDOWANE."),
      QStringLiteral("   I uruchom program ponownie"),
      QStringLiteral("   **** ENGLISH****"),
      QStringLiteral("   I CANNOT FIND CONFIG FILE ON YOUR DISK"),
      QStringLiteral("   Enter Button: LOAD BUILDED OPTIONS in The Page OTHER from window OPTIONS."),
      QStringLiteral("   And run program again"),
  };
  EXPECT_EQ(form->memo1->lines(), notice);
  // Index 0 is not checked: the settings are used from 1 to 10, one per line of the file.
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(form->settings[i], 0) << i;
  // Design captions, not the Polish set.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbeline 2.5.5 - Klient FTP"));
  EXPECT_EQ(caption(*form, "Polacz1"), QStringLiteral("Połącz do serwera FTP"));
  EXPECT_EQ(caption(*form, "OdwiedstronWWW1"), QStringLiteral("Odwiedź stronę WWW "));
  EXPECT_EQ(form->StatusBar1->panelText(1), QStringLiteral("Data:"));
  EXPECT_EQ(form->windowState(), Qt::WindowMaximized);
  // FIRMY opened.
  EXPECT_TRUE(form->f2->marked());
  EXPECT_TRUE(checked(*form, "Panstwa"));
  EXPECT_FALSE(form->all_servers_view);
  EXPECT_EQ(form->StatusBar1->panelText(2), QStringLiteral("Otwarta kategoria: FIRMY"));
  EXPECT_TRUE(shown.isEmpty());
  EXPECT_TRUE(form->IdLogDebug1->Active);
  EXPECT_EQ(form->platform_id, 2);
  // Timer1 is set up as a 500 ms single shot but is not started by the creation itself.
  EXPECT_FALSE(form->Timer1->isActive());
  EXPECT_EQ(form->Timer1->interval(), 500);
  EXPECT_TRUE(form->Timer1->isSingleShot());
  EXPECT_EQ(form->edit_port->text(), QStringLiteral("21"));
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
  EXPECT_EQ(form->CurrentDirEdit->text(), QStringLiteral("/"));
  EXPECT_EQ(form->Password2->echoMode(), QLineEdit::Password);
  EXPECT_TRUE(form->Password2->isReadOnly());
  EXPECT_FALSE(form->stop->isEnabled());
}

// Builds a start folder holding two files and one subfolder, so the counts in the status bars
// after Statusy() can be predicted.
TEST_F(ShellTest, StartAppliesEverySettingInTheFile) {
  QDir(folder()).mkpath(QStringLiteral("start/sub"));
  QFile(file(QStringLiteral("start/a.txt"))).open(QIODevice::WriteOnly);
  QFile(file(QStringLiteral("start/b.txt"))).open(QIODevice::WriteOnly);
  const QString start = file(QStringLiteral("start"));
  // maximized, passive, both lists, trace off, Polish, red on blue, category PROGRAMY.
  writeSettings({1, 1, 0, 0, 1, 255, 16711680, 1, 3, 0}, {start});
  auto form = makeForm();

  EXPECT_EQ(form->windowState(), Qt::WindowMaximized);
  EXPECT_TRUE(form->pasywny->isChecked());
  EXPECT_FALSE(form->l3->isHidden());
  EXPECT_FALSE(form->Splitter3->isHidden());
  EXPECT_FALSE(form->trasa->isChecked());
  EXPECT_EQ(form->Panel3Align(), TAlign::alClient);
  EXPECT_EQ(caption(*form, "Polacz1"), QStringLiteral("Połącz do serwera FTP  [F5]"));
  EXPECT_EQ(form->StatusBar1->panelText(1), datePanelText(TextSet::Polish));
  EXPECT_EQ(form->katalog->directory(), start);
  // The colour values keep red in the low byte: 255 gives red for the fields and 16711680
  // (0xFF0000) gives blue for the list text.
  EXPECT_EQ(form->UserID->palette().color(QPalette::Base), QColor(255, 0, 0));
  EXPECT_EQ(form->l3->palette().color(QPalette::Text), QColor(0, 0, 255));
  EXPECT_TRUE(form->p2->marked());
  EXPECT_EQ(form->StatusBar1->panelText(2), QStringLiteral("Otwarta kategoria: PROGRAMY"));
  EXPECT_TRUE(form->memo1->lines().isEmpty());

  form->Statusy();
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Plików: 2"));
  // The path from the root down to "start" plus its one subfolder, minus one.
  const int depth = int(start.split(QLatin1Char('/'), Qt::SkipEmptyParts).size());
  EXPECT_EQ(form->Status_kat->panelText(0), QStringLiteral("Katalogów: %1").arg(depth + 1));
  EXPECT_EQ(form->status_ftp->panelText(0), QStringLiteral("Zapisanych serwerów: 0"));
  EXPECT_EQ(form->status_ftp->panelText(1), QStringLiteral("Plików/katalogów na FTP: 0"));
}

// Value 1 in the third setting hides the local list and its splitter, leaving only the server
// list, and value 1 in the fourth turns the trace on.
TEST_F(ShellTest, NormalWindowServersOnlyLayoutAndTraceOn) {
  // The sixth value has its top bit set, so it picks a palette role rather than an RGB colour;
  // here it is the tooltip base colour checked below.
  writeSettings({0, 0, 1, 1, 0, -2147483624, 0, 1, 0, 0});
  auto form = makeForm();
  EXPECT_EQ(form->windowState(), Qt::WindowNoState);
  EXPECT_FALSE(form->pasywny->isChecked());
  EXPECT_FALSE(form->ftp_lista->isHidden());
  EXPECT_TRUE(form->Splitter3->isHidden());
  EXPECT_TRUE(form->l3->isHidden());
  EXPECT_TRUE(form->trasa->isChecked());
  EXPECT_EQ(form->Panel3Align(), TAlign::alBottom);
  EXPECT_EQ(form->ftp_lista->palette().color(QPalette::Base), QApplication::palette().color(QPalette::ToolTipBase));
  form->Statusy();
  // The fifth setting is 0 here, so the status text comes from the English set.
  EXPECT_EQ(form->status_ftp->panelText(0), QStringLiteral("Saved servers: 0"));
}

TEST_F(ShellTest, ShortFileLeavesTheRestAtZero) {
  write(QStringLiteral("konf.dat"), {"1", "0", "1", "1", "1"});
  auto form = makeForm();
  const QString before = QDir::currentPath();
  for (int i = 6; i <= 10; ++i) EXPECT_EQ(form->settings[i], 0) << i;
  // Black on black, as the file says.
  EXPECT_EQ(form->UserID->palette().color(QPalette::Base), QColor(0, 0, 0));
  EXPECT_EQ(form->UserID->palette().color(QPalette::Text), QColor(0, 0, 0));
  // With no folder lines after the ten settings, the folder pane opens the current directory.
  EXPECT_EQ(form->katalog->directory(), QDir::cleanPath(before));
  EXPECT_TRUE(form->f2->marked());
}

// Only the last folder line counts: the nonexistent first path raises no box because y, which
// exists, replaces it.
TEST_F(ShellTest, LastOfTheFolderLinesWins) {
  QDir(folder()).mkpath(QStringLiteral("x"));
  QDir(folder()).mkpath(QStringLiteral("y"));
  writeSettings(polishSettings(), {file(QStringLiteral("nothere")), file(QStringLiteral("x")), file(QStringLiteral("y"))});
  auto form = makeForm();
  EXPECT_EQ(form->katalog->directory(), file(QStringLiteral("y")));
}

// A missing start folder gives one information box, and the folder pane falls back to the root
// instead.
TEST_F(ShellTest, MissingStartFolderSaysSoAndOpensTheRoot) {
  writeSettings(polishSettings(), {file(QStringLiteral("gone"))});
  boxes.answer(plat::IDOK);
  auto form = makeForm();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Brak na dysku katalogu domyślnego"));
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
  EXPECT_EQ(form->katalog->directory(), QStringLiteral("/"));
}

// A line 1 to 10 that is no integer: the conversion error, and nothing of the file is taken.
TEST_F(ShellTest, MalformedLineIsReportedAndNothingIsApplied) {
  // Each case rejects one line; the settings stay all 0 afterwards, so the whole file is taken or
  // none of it.
  struct Case {
    QList<QByteArray> lines;
    QString error;
  } cases[] = {
      {{"1", "1", "abc", "1", "1", "0", "0", "1", "3", "0"}, QStringLiteral("'abc' is not a valid integer value")},
      {{"1", "1", "1", "1", "1 ", "0", "0", "1", "3", "0"}, QStringLiteral("'1 ' is not a valid integer value")},
      {{"1", "", "1"}, QStringLiteral("'' is not a valid integer value")},
      {{"1", "1", "1", "1", "1", "0", "0", "1", "3", "2147483648"},
       QStringLiteral("'2147483648' is not a valid integer value")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.toStdString());
    write(QStringLiteral("konf.dat"), c.lines);
    // The error box is answered in advance, since creation shows it modally.
    boxes.acceptError();
    auto form = makeForm();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().kind, BoxKind::Error);
    EXPECT_EQ(boxes.last().text, c.error);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(form->settings[i], 0) << i;
    EXPECT_EQ(caption(*form, "Polacz1"), QStringLiteral("Połącz do serwera FTP"));  // design caption
    EXPECT_FALSE(form->pasywny->isChecked());
    EXPECT_TRUE(form->memo1->lines().isEmpty());  // the file is there: no missing-file notice
    EXPECT_TRUE(form->f2->marked());              // the creation goes on: FIRMY
    boxes.clear();
  }
}

// Only plain decimal text is accepted: leading spaces and a plus sign pass, while trailing spaces,
// an empty string, a lone minus sign, an exponent, hex and digits outside ASCII give nullopt.
TEST(SettingsIntegers, DecimalTextOnly) {
  struct Case {
    const char* text;
    std::optional<int> value;
  } cases[] = {
      {"0", 0},        {"12", 12},  {"  12", 12}, {"+7", 7},         {"-2147483624", -2147483624},
      {"2147483647", 2147483647},   {"-2147483648", std::numeric_limits<int>::min()},
      {"2147483648", std::nullopt}, {"12 ", std::nullopt}, {"", std::nullopt}, {"-", std::nullopt},
      {"1e3", std::nullopt},        {"0x10", std::nullopt}, {"١٢", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(orb::toInteger(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Values without the top bit are colours with red in the low byte, so 0x00336699 gives (0x99,
// 0x66, 0x33); values with the top bit set name a palette role, and an index with no known role
// falls back to Base.
TEST(SettingsColours, ValuesMapToColours) {
  const QPalette pal = QApplication::palette();
  struct Case {
    std::int32_t value;
    QColor colour;
  } cases[] = {
      {0, QColor(0, 0, 0)},
      {255, QColor(255, 0, 0)},
      {0x00FF00, QColor(0, 255, 0)},
      {16711680, QColor(0, 0, 255)},
      {0x00336699, QColor(0x99, 0x66, 0x33)},
      {-2147483624, pal.color(QPalette::Active, QPalette::ToolTipBase)},
      {std::int32_t(0x80000005u), pal.color(QPalette::Active, QPalette::Base)},
      {std::int32_t(0x80000008u), pal.color(QPalette::Active, QPalette::Text)},
      {std::int32_t(0x8000000Fu), pal.color(QPalette::Active, QPalette::Button)},
      {std::int32_t(0x800000FFu), pal.color(QPalette::Active, QPalette::Base)},  // unknown index
  };
  for (const Case& c : cases) EXPECT_EQ(colourFromValue(c.value), c.colour) << c.value;
}

// ---- Start category

TEST_F(ShellTest, StartCategoryTable) {
  // One row per start category: categories 0 to 8 each mark their own toolbar button and tick
  // their own menu item, and only 8 turns on the all-servers view.
  struct Case {
    int category;
    int marked;            // toolbar button marked after the start, -1 none of 0..7
    QList<int> ticked;     // ticked items of the category menu
    QString panel2;
    bool allServers;
    QStringList dialogs;
  };
  // Categories outside 0 to 8 leave the date panel's "Kategoria:" prefix in panel 2, because no
  // category text replaces it.
  const QString kat = QStringLiteral("Kategoria:");  // what the Polish set leaves
  const Case cases[] = {
      {0, 0, {0}, QStringLiteral("Otwarta kategoria: FIRMY"), false, {}},
      {1, 1, {1}, QStringLiteral("Otwarta kategoria: MIASTA"), false, {}},
      {2, 2, {2}, QStringLiteral("Otwarta kategoria: SZKOŁY - UCZELNIE"), false, {}},
      {3, 3, {3}, QStringLiteral("Otwarta kategoria: PROGRAMY"), false, {}},
      {4, 4, {4}, QStringLiteral("Otwarta kategoria: MUZYKA"), false, {}},
      {5, 5, {5}, QStringLiteral("Otwarta kategoria: ULUBIONE"), false, {}},
      {6, 6, {6}, QStringLiteral("Otwarta kategoria: PRYWATNE"), false, {}},
      {7, 7, {7}, QStringLiteral("Kategoria: INNE"), false, {}},
      {8, 8, {8}, QStringLiteral("Otwarta kategoria: WSZYSTKIE SERWERY"), true, {}},
      {9, 8, {}, kat, false, {QStringLiteral("F_kreator")}},
      {12, 8, {}, kat, false, {}},
      {-1, 8, {}, kat, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    writeSettings(polishSettings(c.category));
    shown.clear();
    auto form = makeForm();
    // All nine buttons and menu items are checked in each case, so a stray mark on any other
    // category fails the test.
    for (int i = 0; i < 9; ++i) {
      EXPECT_EQ(form->categoryButton(i)->marked(), i == c.marked) << "button " << i;
      EXPECT_EQ(checked(*form, kCategoryItems[i]), c.ticked.contains(i)) << kCategoryItems[i];
    }
    EXPECT_EQ(form->StatusBar1->panelText(2), c.panel2);
    EXPECT_EQ(form->all_servers_view, c.allServers);
    EXPECT_EQ(shown, c.dialogs);
  }
}

// The upper-case PAS.DAT name is found as well, and the password prompt Form14 comes before the
// chooser for category 9.
TEST_F(ShellTest, StartPasswordIsAskedBeforeTheChooserOnce) {
  write(QStringLiteral("PAS.DAT"), {"$argon2id$v=19$..."});
  writeSettings(polishSettings(9));
  acceptStartPassword();
  auto form = makeForm();
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form14"), QStringLiteral("F_kreator")}));
  // The prompt is released after its one use; the chooser lives on.
  EXPECT_EQ(form->findChild<QDialog*>(QStringLiteral("Form14")), nullptr);
  EXPECT_NE(form->findChild<QDialog*>(QStringLiteral("F_kreator")), nullptr);
}

// With a password file and category 5, only the prompt is shown, and then ULUBIONE opens as usual.
TEST_F(ShellTest, StartPasswordThenTheStartCategory) {
  write(QStringLiteral("pas.dat"), {"secret"});
  writeSettings(polishSettings(5));
  acceptStartPassword();
  auto form = makeForm();
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form14")}));
  EXPECT_TRUE(form->U2->marked());
}

TEST_F(ShellTest, PromptThatEndsTheProgramStopsTheCreation) {
  write(QStringLiteral("pas.dat"), {"secret"});
  writeSettings(polishSettings(9));
  // Ending the program from inside the prompt stops the rest of the creation, so the chooser for
  // category 9 is never shown.
  onModal[QStringLiteral("Form14")] = [] { plat::terminate(); };
  auto form = makeForm();
  EXPECT_TRUE(plat::terminated());
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form14")}));  // no chooser after it
}

// ---- Activation and the panel width

TEST_F(ShellTest, ActivationRestoresTheStoredWidth) {
  // Showing the window runs the activation, which reads roz.dat and sets Panel2 to 280 and Panel6
  // to half of that minus 15, which is 125.
  write(QStringLiteral("roz.dat"), {"280"});
  auto form = makeForm();
  createStartDialogs(form.get());
  form->show();
  EXPECT_EQ(form->Panel2->width(), 280);
  EXPECT_EQ(form->Panel6->width(), 125);
  EXPECT_EQ(form->saved_panel_width, 280);

  // A splitter move updates saved_panel_width right away, along with the panel.
  form->Splitter1->moveTo(400);
  EXPECT_EQ(form->saved_panel_width, 400);
  EXPECT_EQ(form->Panel2->width(), 400);

  form->UserID->setText(QStringLiteral("jan"));
  form->FTpServer->setText(QStringLiteral("ftp.example.org"));
  form->Password2->setText(QStringLiteral("x"));
  // Coming back from a dialog runs the activation again: the stored 280 replaces the dragged 400,
  // and the login fields are emptied.
  form->Ustawienia2Click();  // any dialog of ours returning to the window
  EXPECT_EQ(shown, QStringList({QStringLiteral("Ustawienia")}));
  EXPECT_EQ(form->Panel2->width(), 280);
  EXPECT_EQ(form->saved_panel_width, 280);
  EXPECT_TRUE(form->UserID->text().isEmpty());
  EXPECT_TRUE(form->FTpServer->text().isEmpty());
  EXPECT_TRUE(form->Password2->text().isEmpty());
  EXPECT_EQ(readFirstLine(QStringLiteral("roz.dat")), QByteArray("280"));  // only the close command writes it
}

// A non-integer width shows the conversion error and leaves both the design width and
// saved_panel_width of 0 as they were.
TEST_F(ShellTest, BadWidthFileIsReportedAndChangesNothing) {
  write(QStringLiteral("roz.dat"), {"wide"});
  auto form = makeForm();
  boxes.acceptError();
  form->FormActivate();
  EXPECT_EQ(boxes.last().text, QStringLiteral("'wide' is not a valid integer value"));
  EXPECT_EQ(form->Panel2->width(), orb::kDesignPanelWidth);
  EXPECT_EQ(form->saved_panel_width, 0);
}

// A width file that could not be read is not replaced by a zero width at close.
TEST_F(ShellTest, CloseAfterABadWidthFileWritesTheDesignWidth) {
  // A lone minus sign cannot be read, yet closing still writes 337, the design width, rather than
  // the 0 left in saved_panel_width.
  write(QStringLiteral("roz.dat"), {"-"});
  auto form = makeForm();
  boxes.acceptError();
  form->FormActivate();
  form->zamknijClick();
  EXPECT_EQ(readFirstLine(QStringLiteral("roz.dat")), QByteArray("337"));
}

// Each click on kont toggles between collapsed (caption >>>) and restored (caption <<<), and
// resizes Panel6 and the columns of both lists for each state.
TEST_F(ShellTest, KontCollapsesAndRestores) {
  write(QStringLiteral("roz.dat"), {"300"});
  auto form = makeForm();
  form->FormActivate();

  form->kont->click();
  EXPECT_EQ(form->kont->text(), QStringLiteral(">>>"));
  EXPECT_EQ(form->Panel6->width(), 15);
  // 35 pixels beside the folder pane, or what the category buttons' captions need.
  EXPECT_GE(form->Panel2->width(), 50);
  EXPECT_GE(form->ToolBar2->width(), form->kont->fontMetrics().horizontalAdvance(QStringLiteral(">>>")));
  EXPECT_EQ(form->ftp_lista->columnWidth(0), 495);
  EXPECT_EQ(form->ftp_lista->columnWidth(2), 120);
  EXPECT_EQ(form->l3->columnWidth(0), 620);
  EXPECT_EQ(form->l3->columnWidth(1), 90);

  form->kont->click();
  EXPECT_EQ(form->kont->text(), QStringLiteral("<<<"));
  EXPECT_EQ(form->Panel2->width(), 300);
  // On restore, Panel2 takes the stored 300, and Panel6 takes 300 / 2 - 15 = 135.
  EXPECT_EQ(form->Panel6->width(), 135);
  EXPECT_EQ(form->ftp_lista->columnWidth(0), 265);
  EXPECT_EQ(form->ftp_lista->columnWidth(2), 90);
  EXPECT_EQ(form->l3->columnWidth(0), 350);
  EXPECT_EQ(form->l3->columnWidth(1), 90);
}

// No width file and no splitter move yet: the panel comes back at its design width, not at 0.
TEST_F(ShellTest, KontRestoresTheDesignWidthWhenNothingWasStored) {
  auto form = makeForm();
  form->kont->click();
  form->kont->click();
  EXPECT_EQ(form->Panel2->width(), orb::kDesignPanelWidth);
  EXPECT_EQ(form->Panel6->width(), orb::kDesignPanelWidth / 2 - 15);
}

TEST_F(ShellTest, KontHintFollowsTheLanguage) {
  for (int language : {1, 0}) {
    auto form = makeForm();
    // The language is changed after creation, so the hint is chosen when the mouse moves and not
    // at build time.
    form->settings[orb::language] = language;
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->kont, &move);
    EXPECT_EQ(form->kont->toolTip(), language == 1 ? QStringLiteral("Schowaj - pokaż pliki/katalogi")
                                                   : QStringLiteral("Hide - Show files/directories"));
  }
}

// A double click shows memo1 again; a single click also takes it back from another parent and puts
// it first in Panel3's layout.
TEST_F(ShellTest, LogPanelBringsTheLogListBack) {
  auto form = makeForm();
  form->memo1->hide();
  form->Panel3DblClick();
  EXPECT_FALSE(form->memo1->isHidden());

  QWidget elsewhere;
  form->memo1->setParent(&elsewhere);
  form->Panel3Click();
  EXPECT_EQ(form->memo1->parentWidget(), form->Panel3);
  EXPECT_FALSE(form->memo1->isHidden());
  EXPECT_EQ(form->Panel3->layout()->indexOf(form->memo1), 0);  // above the status bar
}

TEST_F(ShellTest, WholeNameSearchBoxEmptiesTheSearch) {
  auto form = makeForm();
  form->szukaj->setText(QStringLiteral("ftp"));
  form->szukaj_cale->click();
  EXPECT_TRUE(form->szukaj->text().isEmpty());
}

// ---- Close command and close query

TEST_F(ShellTest, CloseCommandNotConnectedWritesTheWidthFileAndEnds) {
  // plat::terminated() only records the end request, so the same form can be closed again after
  // resetTerminated().
  auto form = makeForm();
  // The first close still writes 337 even after the splitter move, while the second close writes
  // the kept 410.
  form->Splitter1->moveTo(410);
  form->zamknijClick();
  EXPECT_TRUE(plat::terminated());
  EXPECT_EQ(readFirstLine(QStringLiteral("roz.dat")), QByteArray("337"));  // created: the design width

  plat::resetTerminated();
  form->zamknijClick();
  EXPECT_EQ(readFirstLine(QStringLiteral("roz.dat")), QByteArray("410"));  // rewritten: the kept width
}

// An existing upper-case ROZ.DAT is rewritten in place, and no second, lower-case file appears.
TEST_F(ShellTest, CloseCommandKeepsTheLetterCaseOfTheWidthFile) {
  write(QStringLiteral("ROZ.DAT"), {"200"});
  auto form = makeForm();
  form->FormActivate();
  form->zamknijClick();
  EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList({QStringLiteral("ROZ.DAT")}));
  EXPECT_EQ(readFirstLine(QStringLiteral("ROZ.DAT")), QByteArray("200"));
}

TEST_F(ShellTest, CloseCommandWhileConnectedAsksFirst) {
  for (int language : {1, 0}) {
    auto form = makeForm();
    form->settings[orb::language] = language;
    FakeFtp* ftp = fakeFtp(*form);
    ftp->up = true;

    // Answering No keeps the connection, does not end the program and writes no width file; Yes
    // disconnects once, ends the program and writes the width.
    boxes.answer(plat::mrNo);
    form->zamknijClick();
    EXPECT_EQ(boxes.last().kind, BoxKind::MessageDlg);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes.last().buttons, plat::mbYes | plat::mbNo);
    EXPECT_EQ(boxes.last().text,
              language == 1 ? QStringLiteral("Jesteś aktualnie połączony z serwerem FTP. Czy napewno chcesz się "
                                             "rozłączyć i zamknąć program?")
                            : QStringLiteral("You are connect now with FTP server. Do you want disconnect and close "
                                             "application?"));
    EXPECT_TRUE(ftp->up);
    EXPECT_FALSE(plat::terminated());
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("roz.dat"))));

    boxes.answer(plat::mrYes);
    form->zamknijClick();
    EXPECT_EQ(ftp->disconnects, 1);
    EXPECT_TRUE(plat::terminated());
    EXPECT_EQ(readFirstLine(QStringLiteral("roz.dat")), QByteArray("337"));
    // The width file and the end flag are cleared so that the second language starts from the same
    // state.
    QFile::remove(file(QStringLiteral("roz.dat")));
    plat::resetTerminated();
  }
}

// Closing the window itself, as against the close command, is allowed while connected only when
// the last log line holds a 4xx or 5xx reply; a 226 reply, an empty line or "Disconnected." refuse
// it; without a connection it is always allowed.
TEST_F(ShellTest, CloseQueryByLastReplyCode) {
  struct Case {
    const char* lastLine;
    bool connected;
    bool allowed;
  } cases[] = {
      {"Recv: 421 Timeout.<EOL>", true, true},
      {"Recv: 500 Unknown command.<EOL>", true, true},
      {"Recv: 550 No such file.<EOL>", true, true},
      {"Recv: 226 Transfer complete.<EOL>", true, false},
      {"", true, false},
      {"Disconnected.", true, false},
      {"Recv: 226 Transfer complete.<EOL>", false, true},
      {"", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lastLine) + (c.connected ? " connected" : ""));
    auto form = makeForm();
    FakeFtp* ftp = fakeFtp(*form);
    ftp->up = c.connected;
    form->last_log_line = QString::fromLatin1(c.lastLine);
    form->show();
    // A refused close shows a box, so one answer is queued only in those cases.
    if (!c.allowed) boxes.answer(plat::mrOk);
    EXPECT_EQ(form->close(), c.allowed);
    EXPECT_EQ(form->isVisible(), !c.allowed);
    EXPECT_EQ(plat::terminated(), c.allowed);
    EXPECT_EQ(ftp->disconnects, 0);  // closing this way sends nothing
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("roz.dat"))));
    plat::resetTerminated();
  }
}

TEST_F(ShellTest, TwoRefusedClosesLeaveTheProgramUsable) {
  auto form = makeForm();
  createStartDialogs(form.get());
  FakeFtp* ftp = fakeFtp(*form);
  ftp->up = true;
  form->last_log_line = QStringLiteral("Recv: 226 Transfer complete.<EOL>");
  form->show();
  // answer() returns the box recorder, so both replies can be queued in one chain.
  boxes.answer(plat::mrOk).answer(plat::mrOk);
  EXPECT_FALSE(form->close());
  EXPECT_FALSE(form->close());
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().text,
            QStringLiteral("Error: You cannot close application, becose You connecting with FTP server\r\n"
                           "Close connect then You can exit"));
  EXPECT_EQ(boxes.last().buttons, plat::mbOK);
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(plat::terminated());
  EXPECT_TRUE(ftp->up);
  // Every window is still there and the window still answers.
  EXPECT_NE(Ustawienia, nullptr);
  EXPECT_NE(F_kreator, nullptr);
  EXPECT_NE(Form18, nullptr);
  form->Ustawienia2Click();
  EXPECT_EQ(shown, QStringList({QStringLiteral("Ustawienia")}));
  form->kont->click();
  EXPECT_EQ(form->kont->text(), QStringLiteral(">>>"));
}

TEST_F(ShellTest, RefusedCloseInPolish) {
  // With the Polish settings, the refusal uses the Polish text, which ends with a space after
  // "program".
  writeSettings(polishSettings());
  auto form = makeForm();
  fakeFtp(*form)->up = true;
  form->show();
  boxes.answer(plat::mrOk);
  EXPECT_FALSE(form->close());
  EXPECT_EQ(boxes.last().text,
            QStringLiteral("Nie możesz teraz zamknąć programu, ponieważ jesteś połączony z serwerem FTP\r\n"
                           "Rozłącz się, wtedy możesz zamknąć program "));
  EXPECT_EQ(boxes.last().icon, BoxIcon::Exclamation);
}

}  // namespace
