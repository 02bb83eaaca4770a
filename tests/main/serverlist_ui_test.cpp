// The server list in the main window: loading categories and the all-servers view, selecting an
// entry with the mouse, sorting, the deletes, and the commands while connected.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>

#include "LogList.h"
#include "Powiekszenie.h"
#include "Protect.h"
#include "StartDialogs.h"
#include "DirectoryFixture.h"

namespace {

using testsupport::BoxIcon;
using testsupport::BoxKind;

// Tests drive the main window TForm1 through its server list and check the tree ftp_lista, the
// parallel ListBox2, the server_list record, the status panels, the menu enablement and the
// category files on disk. Each test writes raw category files into the fixture's folder, opens the
// form with a starting category (and sometimes a language), then acts through buttons, menu items,
// synthetic mouse and key events or direct handler calls. Message-box answers in boxes are queued
// before the call that shows the box. kItems holds the nine category menu item names in index
// order: 0 to 7 for the files and 8 for the all-servers view, the same indexes categoryButton(i)
// takes.
const char* const kItems[] = {"Panstwa", "Miasta",   "szkoly",      "Programy",       "Muzyka",
                              "Ulubione", "Prywatne", "wszystkie_s", "pokaz_wszystkie"};

// Fixture on DirectoryTest whose static helpers read the form's state or feed it mouse events;
// each entry line has the layout name*kind*user*host*password*port*category*.
class ServerListUi : public DirectoryTest {
 protected:
  // Passes each line through cp and ends it with CR LF, so crlf({"A*0*a*a*^*21*0*"}) gives that
  // line's cp bytes plus "\r\n"; an empty list gives an empty array.
  static QByteArray crlf(std::initializer_list<const char*> utf8Lines) {
    QByteArray out;
    for (const char* l : utf8Lines) out += cp(l) + "\r\n";
    return out;
  }

  // Reads one column of every top-level row in display order; column 0 holds the name, 1 the kind
  // text and 2 the password flag (TAK/NIE or YES/NO).
  static QStringList captions(TForm1& f, int column = 0) {
    QStringList out;
    for (int i = 0; i < f.ftp_lista->topLevelItemCount(); ++i) out << f.ftp_lista->topLevelItem(i)->text(column);
    return out;
  }
  // Row i of the list, item i of ListBox2 and row i of the record belong to one entry.
  static void expectPaired(TForm1& f) {
    // The counts are checked first so the loop below may index all three; an ASSERT failing here
    // returns from this helper only.
    ASSERT_EQ(f.ftp_lista->topLevelItemCount(), f.server_list.count());
    ASSERT_EQ(f.ListBox2->count(), f.server_list.count());
    for (int i = 0; i < f.server_list.count(); ++i) {
      const orb::ServerEntry& row = f.server_list.rows()[i];
      EXPECT_EQ(f.ftp_lista->topLevelItem(i)->text(0), row.name) << i;
      // The item's UserRole data keeps the file's raw bytes, while its text is their cp1250
      // decoding.
      EXPECT_EQ(f.ListBox2->item(i)->data(Qt::UserRole).toByteArray(), row.raw) << i;
      EXPECT_EQ(f.ListBox2->item(i)->text(), plat::fromCp1250(row.raw)) << i;
    }
  }

  static void mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button, QPoint at) {
    // Qt reports no held buttons on a release and the pressed button on a press or double click,
    // so the synthetic events match real ones.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    // The global position is mapped from the widget so handlers that read either coordinate see
    // the same point.
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // Centre of the row's rectangle in viewport coordinates; the row must exist.
  static QPoint rowCentre(TForm1& f, int row) {
    return f.ftp_lista->visualItemRect(f.ftp_lista->topLevelItem(row)).center();
  }
  // Press and release go to the viewport, which is where QTreeWidget receives mouse input.
  static void click(TForm1& f, int row) {
    const QPoint at = rowCentre(f, row);
    mouse(f.ftp_lista->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(f.ftp_lista->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, at);
  }
  // Same event sequence Qt produces for a real double click: press, release, double click,
  // release.
  static void doubleClick(TForm1& f, int row) {
    const QPoint at = rowCentre(f, row);
    QWidget* vp = f.ftp_lista->viewport();
    mouse(vp, QEvent::MouseButtonPress, Qt::LeftButton, at);
    mouse(vp, QEvent::MouseButtonRelease, Qt::LeftButton, at);
    mouse(vp, QEvent::MouseButtonDblClick, Qt::LeftButton, at);
    mouse(vp, QEvent::MouseButtonRelease, Qt::LeftButton, at);
  }
  // Right press and release at the row's centre, without any left button event.
  static void rightPress(TForm1& f, int row) {
    const QPoint at = rowCentre(f, row);
    mouse(f.ftp_lista->viewport(), QEvent::MouseButtonPress, Qt::RightButton, at);
    mouse(f.ftp_lista->viewport(), QEvent::MouseButtonRelease, Qt::RightButton, at);
  }
  // Menu items are looked up by object name, given here as Latin-1 text.
  static bool enabled(TForm1& f, const char* item) { return f.menuItem(QString::fromLatin1(item))->isEnabled(); }
  // Forces the four entry commands on or off, so the next action can be checked for the state it
  // sets.
  static void setEntryItems(TForm1& f, bool on) {
    for (const char* n : {"nowy2", "Edycjadanychserwera1", "Usun1", "usun_all"})
      f.menuItem(QString::fromLatin1(n))->setEnabled(on);
  }
  // Index of the one marked category button, -1 if none is marked and 99 if more than one is; only
  // button 3 marked gives 3, buttons 3 and 5 give 99.
  static int marked(TForm1& f) {
    int m = -1;
    for (int i = 0; i < 9; ++i)
      if (f.categoryButton(i)->marked()) m = m < 0 ? i : 99;
    return m;
  }
  // Same rule as marked, applied to the checked state of the nine category menu items.
  static int ticked(TForm1& f) {
    int t = -1;
    for (int i = 0; i < 9; ++i)
      if (f.menuItem(QString::fromLatin1(kItems[i]))->isChecked()) t = t < 0 ? i : 99;
    return t;
  }
  // The password label counts as red when its style sheet mentions "red"; the tests expect this
  // exactly when the password edit is empty.
  static bool red(TForm1& f) { return f.lbl_haslo->styleSheet().contains(QLatin1String("red")); }

  // Two entries in each category's file: an anonymous one without a password, a user with one.
  void writeEveryCategory() {
    // For c = 2 the file gets "K2a*1*anonymous*host2a*^*21*2*" and
    // "K2b*0*user2*host2b*haslo*2121*2*": kind 1 with "^" as password, then kind 0 with a
    // password.
    for (int c = 0; c < 8; ++c) {
      const QByteArray d = QByteArray::number(c);
      writeRaw(orb::categoryFileName(c), "K" + d + "a*1*anonymous*host" + d + "a*^*21*" + d + "*\r\n" + "K" + d +
                                             "b*0*user" + d + "*host" + d + "b*haslo*2121*" + d + "*\r\n");
    }
  }

};

// ---- Loading

TEST_F(ServerListUi, EachCategoryCommandLoadsItsOwnFile) {
  // Every category file holds two rows whose last field is its own index.
  writeEveryCategory();
  auto f = open(0);
  for (int c = 0; c < 8; ++c) {
    SCOPED_TRACE(c);
    // The edits are filled so the test can see that the category command clears them.
    f->UserID->setText(QStringLiteral("x"));
    f->FTpServer->setText(QStringLiteral("x"));
    f->Password2->setText(QStringLiteral("x"));
    // The entry commands are turned off so the test can see that the category command turns them
    // back on.
    setEntryItems(*f, false);
    // The toolbar button and the menu item run the same command.
    if (c % 2 == 0)
      f->categoryButton(c)->click();
    else
      f->menuItem(QString::fromLatin1(kItems[c]))->trigger();
    const QString d = QString::number(c);
    // Rows come in file order; kind 1 with "^" shows Anonimowy/NIE, kind 0 with a password shows
    // Użytkownik/TAK.
    EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("K%1a").arg(d), QStringLiteral("K%1b").arg(d)}));
    EXPECT_EQ(captions(*f, 1), (QStringList{QStringLiteral("Anonimowy"), QStringLiteral("Użytkownik")}));
    EXPECT_EQ(captions(*f, 2), (QStringList{QStringLiteral("NIE"), QStringLiteral("TAK")}));
    expectPaired(*f);
    EXPECT_EQ(f->server_list.rows()[1].sourceCategory, c);
    // Exactly one button and one menu item carry the opened category.
    EXPECT_EQ(marked(*f), c);
    EXPECT_EQ(ticked(*f), c);
    EXPECT_EQ(f->StatusBar1->panelText(2), orb::openedCategoryText(c));
    EXPECT_EQ(f->settings[orb::current_category], c);
    EXPECT_FALSE(f->all_servers_view);
    // The first panel counts the rows just loaded.
    EXPECT_EQ(f->status_ftp->panelText(0), QStringLiteral("Zapisanych serwerów: 2"));
    for (const char* n : {"nowy2", "Edycjadanychserwera1", "Usun1", "usun_all"}) EXPECT_TRUE(enabled(*f, n)) << n;
    EXPECT_TRUE(f->UserID->text().isEmpty());
    EXPECT_TRUE(f->FTpServer->text().isEmpty());
    EXPECT_TRUE(f->Password2->text().isEmpty());
    EXPECT_EQ(f->categoryButton(c)->toolTip(), QStringLiteral("Kategoria: ") + orb::categoryName(c));
  }
  EXPECT_EQ(f->W2->toolTip(), QStringLiteral("Kategoria: WSZYSTKIE SERWERY"));
}

// Only p.dat exists, so switching to another category finds no file.
TEST_F(ServerListUi, MissingFileGivesAnEmptyListWithoutAMessage) {
  writeRaw(QStringLiteral("p.dat"), crlf({"A*0*a*a*^*21*0*"}));
  auto f = open(0);
  ASSERT_EQ(f->ftp_lista->topLevelItemCount(), 1);
  // The list empties, no box appears and the button is still marked.
  f->MuzykaClick();
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
  EXPECT_EQ(f->ListBox2->count(), 0);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(f->mu2->marked());
}

// Markup characters in the name stay literal in the tree and in the rich-text viewer.
TEST_F(ServerListUi, FileTextIsShownAsPlainText) {
  writeRaw(QStringLiteral("p.dat"), crlf({"<b>Gruby</b> &amp;*0*a*a*^*21*0*"}));
  auto f = open(0);
  EXPECT_EQ(captions(*f), QStringList{QStringLiteral("<b>Gruby</b> &amp;")});
  expectPaired(*f);
  // The rich-text log viewer names the selected entry: its markup shows as typed.
  click(*f, 0);
  QString shownInViewer;
  // The hook runs when the modal dialog with this name opens; FormActivate fills edytor before its
  // text is read.
  onModal[QStringLiteral("Powiekszenie")] = [&] {
    Powiekszenie->FormActivate();
    shownInViewer = Powiekszenie->edytor->toPlainText();
  };
  // Creates the dialogs that powiekszenie1Click opens.
  createStartDialogs(f.get());
  f->powiekszenie1Click();
  EXPECT_TRUE(shownInViewer.contains(QStringLiteral("<b>Gruby</b> &amp;"))) << shownInViewer.toStdString();
}

TEST_F(ServerListUi, AllServersViewListsFirmyFirstAndInneLast) {
  writeEveryCategory();
  QFile::remove(file(QStringLiteral("u.dat")));  // a missing category is simply left out
  auto f = open(0);
  setEntryItems(*f, false);
  f->W2->click();
  QStringList expected;
  // Category 5 is absent, so 7 files give 14 rows, each file's rows in file order and the files in
  // category order.
  for (int c : {0, 1, 2, 3, 4, 6, 7}) expected << QStringLiteral("K%1a").arg(c) << QStringLiteral("K%1b").arg(c);
  EXPECT_EQ(captions(*f), expected);
  expectPaired(*f);
  EXPECT_TRUE(f->all_servers_view);
  // The all-servers view stores 8 as the current category.
  EXPECT_EQ(f->settings[orb::current_category], 8);
  EXPECT_EQ(marked(*f), 8);
  EXPECT_EQ(ticked(*f), 8);
  EXPECT_EQ(f->StatusBar1->panelText(2), QStringLiteral("Otwarta kategoria: WSZYSTKIE SERWERY"));
  EXPECT_EQ(f->StatusBar1->panelText(3), QStringLiteral("Wybrany z Kat: BRAK"));
  EXPECT_FALSE(enabled(*f, "Usun1"));
  EXPECT_FALSE(enabled(*f, "usun_all"));
  EXPECT_FALSE(enabled(*f, "nowy2"));  // kept as it was
  EXPECT_FALSE(enabled(*f, "Edycjadanychserwera1"));
  EXPECT_EQ(f->status_ftp->panelText(0), QStringLiteral("Zapisanych serwerów: 14"));

  // Selecting takes the entry's category; the view stays.
  click(*f, 7);
  // Row 7 is K3b: rows 0–1 come from category 0, 2–3 from 1, 4–5 from 2, 6–7 from 3.
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("host3b"));
  EXPECT_EQ(f->settings[orb::current_category], 3);
  EXPECT_TRUE(f->all_servers_view);
  EXPECT_EQ(f->StatusBar1->panelText(3), QStringLiteral("Wybrany serwer z Kategorii: PROGRAMY"));
  // A selection enables the new and edit commands, while both deletes stay off in this view.
  EXPECT_TRUE(enabled(*f, "nowy2"));
  EXPECT_TRUE(enabled(*f, "Edycjadanychserwera1"));
  EXPECT_FALSE(enabled(*f, "Usun1"));
  EXPECT_FALSE(enabled(*f, "usun_all"));
}

// Rows are loaded in Polish; changing the language setting afterwards does not change their column
// texts until the next reload.
TEST_F(ServerListUi, ColumnTextsKeepTheLanguageOfTheirLoad) {
  writeRaw(QStringLiteral("p.dat"), crlf({"A*1*a*a*^*21*0*", "B*0*b*b*x*21*0*", "C*7*c*c*y*21*0*"}));
  auto f = open(0);
  f->settings[orb::language] = 0;
  // Row 0 is A, the only kind 1 entry, so deleting it leaves B (kind 0) and C (kind 7), both shown
  // as Użytkownik.
  click(*f, 0);
  boxes.answer(plat::IDYES);
  f->Usun1Click();
  EXPECT_EQ(captions(*f, 1), (QStringList{QStringLiteral("Użytkownik"), QStringLiteral("Użytkownik")}));
  // The rows are listed again after the header click, but the texts from the Polish load stay.
  f->ftp_listaColumnClick(0);
  EXPECT_EQ(captions(*f, 2), (QStringList{QStringLiteral("TAK"), QStringLiteral("TAK")}));
  // Reloading the category builds the texts in the current language, English.
  f->PanstwaClick();
  EXPECT_EQ(captions(*f, 1), (QStringList{QStringLiteral("User"), QStringLiteral("User")}));
  EXPECT_EQ(captions(*f, 2), (QStringList{QStringLiteral("YES"), QStringLiteral("YES")}));
}

TEST_F(ServerListUi, ReadFailuresAreReported) {
  writeEveryCategory();
  auto f = open(0);
  // A category file that exists but cannot be read as one.
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("m.dat"))));
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("m.dat"))));
  boxes.answer(plat::mrOk);
  f->MiastaClick();
  // The failure shows a MessageDlg error box with a single OK button.
  EXPECT_EQ(boxes.last().kind, BoxKind::MessageDlg);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(boxes.last().buttons, plat::mbOK);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Brak katalogu źródłowego na dysku lokalnym.\n"
                                              "Zmień domyślną ścieżkę lokalną uruchamiania programu (Menu: Ustawienia)"));
  // The command still marks its button, and the tree, ListBox2 and record stay paired.
  EXPECT_TRUE(f->M2->marked());
  expectPaired(*f);

  // In the read check of the all-servers load: the load ends before marking W2.
  boxes.answer(plat::mrOk);
  f->pokaz_wszystkieClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Brak na dysku domyślnego katalogu skąd mam ładować program\n"
                                              "Ustaw inną domyślną ścieżkę uruchamiania programu"));
  // The button marked before stays marked, and the list is left empty.
  EXPECT_TRUE(f->M2->marked());
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
  expectPaired(*f);

  // MUZYKA is outside the check: its own message, and the load goes on.
  ASSERT_TRUE(QDir().rmdir(file(QStringLiteral("m.dat"))));
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("mu.dat"))));
  ASSERT_TRUE(QDir().mkpath(file(QStringLiteral("mu.dat"))));
  f->settings[orb::language] = 0;
  boxes.answer(plat::mrOk);
  f->pokaz_wszystkieClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Error: Not found directory on the local disk.\n"
                                              "Change default local path (Menu: Options)"));
  // 8 files minus the missing m.dat and the unreadable mu.dat leave 6 files of two rows each, 12
  // rows.
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 12);
  EXPECT_TRUE(f->W2->marked());
  expectPaired(*f);
}

// ---- Selection

TEST_F(ServerListUi, ClickFillsTheEditsFromTheLineAlone) {
  // protectPassword produces this password, so a click must show zaq12wsx again.
  const QByteArray own = plat::protectPassword(QStringLiteral("zaq12wsx"));
  ASSERT_FALSE(own.isEmpty());
  // Eight lines cover a full entry, a line after a stray CR, two protected passwords, a line cut
  // after the host, one without a port and two with odd categories.
  QByteArray bytes = cp("Pełny*0*jan*ftp.lodz.pl*tajne*2121*0*") + "\r\n";
  bytes += "\r" + cp("Nowy z CR*1*anonymous*ftp.example.org*^*21*1*") + "\r\n";
  bytes += cp("Obcy klucz*0*ewa*other.example*~OBL1~q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJCrze8SNFZ4kA==*21*3*") +
           "\r\n";
  bytes += cp("Chroniony*0*ola*secure.example*") + own + "*990*2*\r\n";
  bytes += cp("Krótki*0*ola*short.example.pl*") + "\r\n";
  bytes += cp("Bez portu*0*ewa*noport.example.pl*^*2121") + "\r\n";
  bytes += cp("Ósemka*0*u*h8.example*^*21*8*") + "\r\n";
  bytes += cp("Zła kategoria*0*u*h.example*^*21*x*") + "\r\n";
  writeRaw(QStringLiteral("p.dat"), bytes);
  auto f = open(0);
  ASSERT_EQ(f->ftp_lista->topLevelItemCount(), 8);
  expectPaired(*f);
  EXPECT_EQ(captions(*f).at(1), QStringLiteral("Nowy z CR"));
  // TAK appears for each password field other than "^", protected or not; the short line has no
  // password field and shows NIE.
  EXPECT_EQ(captions(*f, 2), (QStringList{"TAK", "NIE", "TAK", "TAK", "NIE", "NIE", "NIE", "NIE"}));
  // No row is taken yet, so the panel names no category.
  EXPECT_EQ(f->StatusBar1->panelText(3), QStringLiteral("Wybrany serwer z Kategorii: BRAK"));
  EXPECT_FALSE(enabled(*f, "powiekszenie1"));

  // Expected edits, panel and optional error box for each row, checked in file order.
  const struct {
    const char* user;
    const char* host;
    const char* port;
    const char* password;
    bool readOnly;
    int category;
    const char* panel3;
    const char* error;  // conversion error shown, or nullptr
  } cases[] = {
      {"jan", "ftp.lodz.pl", "2121", "tajne", true, 0, "FIRMY", nullptr},
      {"anonymous", "ftp.example.org", "21", "", false, 1, "MIASTA", nullptr},
      {"ewa", "other.example", "21", "", false, 3, "PROGRAMY", nullptr},  // does not open here
      {"ola", "secure.example", "990", "zaq12wsx", true, 2, "SZKOŁY - UCZELNIE", nullptr},
      // No password and no port: "^" and "21", not the previous entry's; the category stays.
      {"ola", "short.example.pl", "21", "", false, 2, "SZKOŁY - UCZELNIE", "'l' is not a valid integer value"},
      {"ewa", "noport.example.pl", "21", "", false, 2, "SZKOŁY - UCZELNIE", nullptr},
      {"u", "h8.example", "21", "", false, 8, "SZKOŁY - UCZELNIE", nullptr},
      {"u", "h.example", "21", "", false, 8, "SZKOŁY - UCZELNIE", "'x' is not a valid integer value"},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const auto& c = cases[i];
    // The error box opens during the click, so its acceptance is queued first.
    if (c.error) boxes.acceptError();
    click(*f, i);
    if (c.error) {
      EXPECT_EQ(boxes.last().kind, BoxKind::Error);
      EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.error));
    }
    EXPECT_EQ(f->UserID->text(), QString::fromUtf8(c.user));
    EXPECT_EQ(f->FTpServer->text(), QString::fromUtf8(c.host));
    EXPECT_EQ(f->edit_port->text(), QString::fromUtf8(c.port));
    EXPECT_EQ(f->Password2->text(), QString::fromUtf8(c.password));
    EXPECT_EQ(f->Password2->isReadOnly(), c.readOnly);
    // The label is red exactly when the password edit is empty.
    EXPECT_EQ(red(*f), *c.password == 0);
    EXPECT_EQ(f->settings[orb::current_category], c.category);
    // Category 8 sets current_category to 8 but leaves the panel showing the name of the previous
    // category.
    EXPECT_EQ(f->StatusBar1->panelText(3), QStringLiteral("Wybrany serwer z Kategorii: ") + QString::fromUtf8(c.panel3));
    // The copies go with the edits.
    EXPECT_EQ(f->kopia_ftp->text(), f->FTpServer->text());
    EXPECT_EQ(f->kopia_ures->text(), f->UserID->text());
    EXPECT_EQ(f->kopia_haslo->text(), f->Password2->text());
    // The directory copy is "/" for every entry.
    EXPECT_EQ(f->kopia_dir->text(), QStringLiteral("/"));
    // No protected marker text reaches the edit.
    EXPECT_FALSE(f->Password2->text().contains(QLatin1String(plat::kProtectedMarker)));
    EXPECT_TRUE(enabled(*f, "powiekszenie1"));
  }
  // Every queued answer was used.
  EXPECT_EQ(boxes.pending(), 0);
}

TEST_F(ServerListUi, UndecryptablePasswordIsTypedNotSent) {
  writeRaw(QStringLiteral("p.dat"), crlf({"Obcy*0*ewa*127.0.0.1*~OBL1~AAAA*21*0*"}));
  auto f = open(0);
  // A double click connects; with no password to send, the connect command refuses.
  boxes.answer(plat::IDOK);
  doubleClick(*f, 0);
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("BŁĄD: Aby wejść na serwer FTP:")));
  EXPECT_FALSE(f->FTP->Connected());
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("127.0.0.1"));
  // The password that cannot be opened leaves an empty, editable password field, while the row
  // still shows TAK.
  EXPECT_TRUE(f->Password2->text().isEmpty());
  EXPECT_FALSE(f->Password2->isReadOnly());
  EXPECT_TRUE(f->kopia_haslo->text().isEmpty());
  EXPECT_EQ(f->ftp_lista->topLevelItem(0)->text(2), QStringLiteral("TAK"));
  // The log never shows the protected text.
  for (const QString& l : f->memo1->lines()) EXPECT_FALSE(l.contains(QLatin1String("OBL1"))) << l.toStdString();
}

// A row made current by a key is taken as a click takes it; one made current by code is not.
TEST_F(ServerListUi, KeyboardMovesTakeTheEntryAsAClickDoes) {
  writeRaw(QStringLiteral("p.dat"), crlf({"A*0*a*ha*^*21*0*", "B*0*b*hb*^*21*1*"}));
  auto f = open(0);
  // The click makes row 0 current and takes it, so the key moves to row 1.
  click(*f, 0);
  f->ftp_lista->setFocus();
  QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
  QApplication::sendEvent(f->ftp_lista, &down);
  ASSERT_EQ(f->selectedServerRow(), 1);
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hb"));
  EXPECT_EQ(f->kopia_ftp->text(), QStringLiteral("hb"));
  EXPECT_EQ(f->settings[orb::current_category], 1);
  // Once the key has been handled, the setCurrentItem below counts as a change made by code.
  QCoreApplication::processEvents();  // the key is over
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  ASSERT_EQ(f->selectedServerRow(), 0);
  // Row 0 is current again, but the edits keep B's host.
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hb"));
}

TEST_F(ServerListUi, RightPressSetsTheCommandsWithoutSelectingTheEntry) {
  writeRaw(QStringLiteral("p.dat"), crlf({"A*0*a*ha*^*21*0*", "B*0*b*hb*^*21*1*"}));
  auto f = open(0);
  click(*f, 0);
  // The commands are turned off so the right press can be seen turning them on.
  setEntryItems(*f, false);
  rightPress(*f, 1);
  for (const char* n : {"nowy2", "Edycjadanychserwera1", "Usun1", "usun_all"}) EXPECT_TRUE(enabled(*f, n)) << n;
  // The right press moves the current row to B, yet the edits and the category stay A's.
  EXPECT_EQ(f->selectedServerRow(), 1);  // the popup's commands act on this row
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("ha"));
  EXPECT_EQ(f->settings[orb::current_category], 0);

  f->pokaz_wszystkieClick();
  setEntryItems(*f, false);
  // In the all-servers view, a right press on a row enables only the edit command.
  rightPress(*f, 0);
  EXPECT_FALSE(enabled(*f, "nowy2"));
  EXPECT_TRUE(enabled(*f, "Edycjadanychserwera1"));
  EXPECT_FALSE(enabled(*f, "Usun1"));
  EXPECT_FALSE(enabled(*f, "usun_all"));

  // A click away from every row still sets the commands of the view.
  setEntryItems(*f, false);
  // With two rows in the view, a point 2 pixels above the viewport's bottom lies below every row.
  const QPoint below(10, f->ftp_lista->viewport()->height() - 2);
  mouse(f->ftp_lista->viewport(), QEvent::MouseButtonPress, Qt::LeftButton, below);
  mouse(f->ftp_lista->viewport(), QEvent::MouseButtonRelease, Qt::LeftButton, below);
  // The click clears the current row, enables new and edit, and leaves delete off.
  EXPECT_EQ(f->selectedServerRow(), -1);
  EXPECT_TRUE(enabled(*f, "nowy2"));
  EXPECT_TRUE(enabled(*f, "Edycjadanychserwera1"));
  EXPECT_FALSE(enabled(*f, "Usun1"));
}

// ---- Sorting

TEST_F(ServerListUi, TwoHeaderClicksSortAndGiveFileOrderBack) {
  // All three rows belong to category 3, the one opened at start.
  writeRaw(QStringLiteral("pr.dat"), crlf({"zeta*0*z*hz*^*21*3*", "Alfa*0*a*ha*^*21*3*", "beta*0*b*hb*^*21*3*"}));
  auto f = open(3);
  // Emitting the header signal runs the same handler as a click on that header section.
  emit f->ftp_lista->header()->sectionClicked(2);
  EXPECT_EQ(captions(*f), (QStringList{"Alfa", "beta", "zeta"}));
  expectPaired(*f);
  // Row 1 gives beta's host, so the record was reordered along with the tree.
  click(*f, 1);
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hb"));
  // Sorted mode outlives a change of category.
  f->PanstwaClick();
  f->ProgramyClick();
  EXPECT_EQ(captions(*f), (QStringList{"Alfa", "beta", "zeta"}));

  // The second click returns the rows to file order and clears the current row.
  emit f->ftp_lista->header()->sectionClicked(0);
  EXPECT_EQ(captions(*f), (QStringList{"zeta", "Alfa", "beta"}));
  expectPaired(*f);
  EXPECT_EQ(f->selectedServerRow(), -1);
  EXPECT_TRUE(f->p2->marked());
}

TEST_F(ServerListUi, SecondHeaderClickInTheAllServersViewReadsEveryCategoryAgain) {
  writeRaw(QStringLiteral("p.dat"), crlf({"b*0*b*hb*^*21*0*"}));
  // Two files, category 0 and category 7, are shown together from the start in the all-servers
  // view.
  writeRaw(QStringLiteral("S_list.dat"), crlf({"a*0*a*ha*^*21*7*"}));
  auto f = open(8);
  f->ftp_listaColumnClick(0);
  EXPECT_EQ(captions(*f), (QStringList{"a", "b"}));
  // Taking row a sets current_category to 7, but the view stays.
  click(*f, 0);  // current_category becomes 7
  writeRaw(QStringLiteral("m.dat"), crlf({"c*0*c*hc*^*21*1*"}));
  f->ftp_listaColumnClick(0);
  // The second click reads every file again in category order, so the new m.dat row c appears
  // between b and a.
  EXPECT_EQ(captions(*f), (QStringList{"b", "c", "a"}));
  expectPaired(*f);
  EXPECT_TRUE(f->W2->marked());
}

// ---- The all-servers view and the start

// A loader run while the all-servers view is open (as the entry dialogs and the import do)
// reads the whole view again instead of adding its category a second time.
TEST_F(ServerListUi, RefreshInTheAllServersViewNeverDoublesRows) {
  writeRaw(QStringLiteral("p.dat"), crlf({"P1*0*a*a*^*21*0*", "P2*0*a*a*^*21*0*"}));
  writeRaw(QStringLiteral("m.dat"), crlf({"M1*0*a*a*^*21*1*"}));
  writeRaw(QStringLiteral("mu.dat"), crlf({"U1*0*a*a*^*21*4*"}));
  auto f = open(8);
  const QStringList all{"P1", "P2", "M1", "U1"};
  // Loading the view at start leaves each row once.
  EXPECT_EQ(captions(*f), all);  // the start's own load left nothing behind
  // Each loader run in this view rebuilds the whole view.
  f->zaladuj_M();
  EXPECT_EQ(captions(*f), all);
  f->zaladuj_P();
  f->zaladuj_Mu();
  EXPECT_EQ(captions(*f), all);
  EXPECT_TRUE(f->W2->marked());
  expectPaired(*f);
  // Opening the view again also gives each row once.
  f->pokaz_wszystkieClick();
  EXPECT_EQ(captions(*f), all);
}

TEST_F(ServerListUi, StartThatOpensNoCategoryLeavesTheListEmpty) {
  const QByteArray firmy = crlf({"P1*0*a*a*^*21*0*"});
  const QByteArray inne = crlf({"I1*0*a*a*^*21*7*"});
  struct Case {
    int category;
    QStringList rows;
  } cases[] = {
      {12, {}}, {-1, {}}, {9, {}},  // 9: the chooser left without a choice
      {0, {"P1"}}, {7, {"I1"}}, {8, {"P1", "I1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    // The files are written again for each case, so every case starts from the same bytes.
    writeRaw(QStringLiteral("p.dat"), firmy);
    writeRaw(QStringLiteral("S_list.dat"), inne);
    // 12, -1 and 9 open nothing; 0 and 7 open one file each; 8 shows both.
    auto f = open(c.category);
    EXPECT_EQ(captions(*f), c.rows);
    expectPaired(*f);
    if (c.rows.isEmpty()) {
      // Nothing open: deleting all of "this category" touches no file.
      boxes.answer(plat::IDYES);
      f->usun_allClick();
      EXPECT_EQ(readAll(QStringLiteral("p.dat")), firmy);
      EXPECT_EQ(readAll(QStringLiteral("S_list.dat")), inne);
      EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
    }
  }
}

// ---- Deletes

TEST_F(ServerListUi, DeleteOneAsksAndRewritesOnYes) {
  // Language 1 gives Polish texts and 0 English, checked against the same file.
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    const bool pl = language == 1;
    writeRaw(QStringLiteral("u.dat"), crlf({"Alfa*0*a*ha*^*21*5*", "Beta <i>*0*b*hb*x*21*5*"}));
    auto f = open(5, language);
    const QString title = pl ? QStringLiteral("Orbeline - Usunięcie") : QStringLiteral("Orbeline - Removing");

    // With no row taken, the delete command only shows an information box.
    boxes.answer(plat::IDOK);
    f->menuItem(QStringLiteral("Usun1"))->trigger();
    EXPECT_EQ(boxes.last().kind, BoxKind::MessageBox);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline 2.5.5"));
    EXPECT_EQ(boxes.last().buttons, plat::MB_OK);
    EXPECT_EQ(boxes.last().text, pl ? QStringLiteral("Wybierz na liście serwerów FTP komputer który masz zamiar usunąć")
                                    : QStringLiteral("Select a deleting server name from The list"));

    click(*f, 1);
    // Answering No leaves both the file and the tree as they were.
    boxes.answer(plat::IDNO);
    f->menuItem(QStringLiteral("Usun1"))->trigger();
    EXPECT_EQ(boxes.last().title, title);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
    EXPECT_EQ(boxes.last().text, pl ? QStringLiteral("Czy napewno chcesz usunąć serwer: Beta <i>?")
                                    : QStringLiteral("Do You want delete server: Beta <i>?"));
    EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 2);
    EXPECT_EQ(readAll(QStringLiteral("u.dat")), crlf({"Alfa*0*a*ha*^*21*5*", "Beta <i>*0*b*hb*x*21*5*"}));

    // Yes rewrites u.dat without Beta and updates the count.
    boxes.answer(plat::IDYES);
    f->menuItem(QStringLiteral("Usun1"))->trigger();
    EXPECT_EQ(captions(*f), QStringList{"Alfa"});
    expectPaired(*f);
    EXPECT_EQ(readAll(QStringLiteral("u.dat")), crlf({"Alfa*0*a*ha*^*21*5*"}));
    EXPECT_EQ(f->status_ftp->panelText(0), pl ? QStringLiteral("Zapisanych serwerów: 1") : QStringLiteral("Saved servers: 1"));
    EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hb"));  // the edits keep the deleted entry

    // The last entry: an empty file stays.
    click(*f, 0);
    boxes.answer(plat::IDYES);
    f->Usun1Click();
    // Deleting the last entry leaves an empty u.dat instead of removing it.
    EXPECT_EQ(readAll(QStringLiteral("u.dat")), QByteArray());
    EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
  }
}

// The row's own file is written, whatever current_category holds by then.
TEST_F(ServerListUi, DeleteWritesTheRowsOwnFile) {
  const QByteArray programy = crlf({"Program*0*c*c.example*^*21*3*"});
  writeRaw(QStringLiteral("pr.dat"), programy);
  // Only the uppercase name exists, and the form loads it as the category 0 file.
  writeRaw(QStringLiteral("P.DAT"),
           crlf({"Obcy*0*a*a.example*^*21*3*", "Ósemka*0*e*e.example*^*21*8*", "Swój*0*b*b.example*^*21*0*"}));
  writeRaw(QStringLiteral("m.dat"), crlf({"M1*0*m*m.example*^*21*1*", "M2*0*m*m2.example*^*21*1*"}));
  auto f = open(0);

  // Row 0 carries category 3, which becomes current, but the delete rewrites P.DAT and leaves
  // pr.dat alone.
  click(*f, 0);
  ASSERT_EQ(f->settings[orb::current_category], 3);
  boxes.answer(plat::IDYES);
  f->Usun1Click();
  EXPECT_EQ(readAll(QStringLiteral("P.DAT")), crlf({"Ósemka*0*e*e.example*^*21*8*", "Swój*0*b*b.example*^*21*0*"}));
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), programy);

  // Category 8 also becomes current, and the delete still goes to P.DAT.
  click(*f, 0);
  ASSERT_EQ(f->settings[orb::current_category], 8);
  boxes.answer(plat::IDYES);
  f->Usun1Click();
  EXPECT_EQ(readAll(QStringLiteral("P.DAT")), crlf({"Swój*0*b*b.example*^*21*0*"}));
  // The rewrite keeps the file name it found; no lowercase p.dat appears.
  EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("p.dat"), QStringLiteral("P.DAT")}, QDir::Files),
            QStringList{QStringLiteral("P.DAT")});

  // An entry dialog reloads another category without making it current; a right press picks
  // a row without taking it.
  f->zaladuj_M();
  ASSERT_EQ(f->settings[orb::current_category], 8);
  // The right press picks M2 without taking it, and the delete rewrites m.dat only.
  rightPress(*f, 1);
  boxes.answer(plat::IDYES);
  f->Usun1Click();
  EXPECT_EQ(readAll(QStringLiteral("m.dat")), crlf({"M1*0*m*m.example*^*21*1*"}));
  EXPECT_EQ(readAll(QStringLiteral("P.DAT")), crlf({"Swój*0*b*b.example*^*21*0*"}));
}

TEST_F(ServerListUi, DeleteAllOfThisCategoryEmptiesTheShownOneOnly) {
  const QByteArray programy = crlf({"Program*0*c*c.example*^*21*3*"});
  writeRaw(QStringLiteral("pr.dat"), programy);
  writeRaw(QStringLiteral("p.dat"), crlf({"Obcy*0*a*a.example*^*21*3*"}));
  auto f = open(0);
  // The taken row's category is 3, but the delete-all below empties the shown p.dat.
  click(*f, 0);
  ASSERT_EQ(f->settings[orb::current_category], 3);

  // No leaves the list unchanged.
  boxes.answer(plat::IDNO);
  f->menuItem(QStringLiteral("usun_all"))->trigger();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Czy napewno chcesz usunąć wszystkie serwery z tej kategorii?"));
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Usunięcie"));
  EXPECT_EQ(boxes.last().icon, BoxIcon::Exclamation);
  EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 1);

  boxes.answer(plat::IDYES);
  f->menuItem(QStringLiteral("usun_all"))->trigger();
  // Yes empties the shown file only, clears both lists and resets the count to 0.
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), QByteArray());
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), programy);
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
  EXPECT_EQ(f->ListBox2->count(), 0);
  EXPECT_EQ(f->status_ftp->panelText(0), QStringLiteral("Zapisanych serwerów: 0"));

  // Nothing is emptied from the all-servers view.
  f->pokaz_wszystkieClick();
  boxes.answer(plat::IDYES);
  f->usun_allClick();
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), programy);
  // Opening the view again shows that pr.dat still holds its entry.
  f->pokaz_wszystkieClick();
  EXPECT_EQ(captions(*f), QStringList{"Program"});
}

TEST_F(ServerListUi, DeleteAllServersEmptiesEveryExistingFile) {
  for (int language : {1, 0}) {
    SCOPED_TRACE(language);
    writeRaw(QStringLiteral("p.dat"), crlf({"A*0*a*a*^*21*0*"}));
    writeRaw(QStringLiteral("U.DAT"), crlf({"B*0*b*b*^*21*5*"}));
    // Both files are shown in the all-servers view before the delete.
    auto f = open(8, language);
    boxes.answer(plat::IDNO);
    f->menuItem(QStringLiteral("usun_all2"))->trigger();
    EXPECT_EQ(boxes.last().text, language == 1 ? QStringLiteral("Czy napewno chcesz usunąć wszystkie serwery?")
                                               : QStringLiteral("Do You want delete All servers?"));
    EXPECT_EQ(boxes.last().title, language == 1 ? QStringLiteral("Orbeline - Usunięcie") : QStringLiteral("Orbeline - Removing"));
    EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 2);

    boxes.answer(plat::IDYES);
    f->usun_all2Click();
    // Yes empties every existing file without removing any of them.
    EXPECT_EQ(readAll(QStringLiteral("p.dat")), QByteArray());
    EXPECT_EQ(readAll(QStringLiteral("U.DAT")), QByteArray());
    // Only the fixture's konf.dat and the two emptied files exist; no file is created for the
    // other categories.
    EXPECT_EQ(QDir(folder()).entryList({QStringLiteral("*.dat"), QStringLiteral("*.DAT")}, QDir::Files),
              (QStringList{QStringLiteral("konf.dat"), QStringLiteral("p.dat"), QStringLiteral("U.DAT")}));
    EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 0);
    EXPECT_EQ(f->ListBox2->count(), 0);
    QFile::remove(file(QStringLiteral("U.DAT")));
  }
}

// Lines without "*": the empty one is dropped at the next rewrite, the others stay as read and
// never shift the pairing of rows and lines.
TEST_F(ServerListUi, LinesWithoutEntriesKeepThePairing) {
  // The file holds a line without "*", an empty line, A, B, and C preceded by a stray CR.
  writeRaw(QStringLiteral("p.dat"), "uwaga bez gwiazdki\r\n\r\n" + crlf({"A*0*a*ha*^*21*0*", "B*0*b*hb*^*21*0*"}) +
                                        "\r" + cp("C z CR*0*c*hc*^*21*0*") + "\r\n");
  auto f = open(0);
  EXPECT_EQ(captions(*f), (QStringList{"A", "B", "C z CR"}));
  expectPaired(*f);
  // Row 1 gives B's host, so the two lines without entries do not shift the pairing.
  click(*f, 1);
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hb"));
  click(*f, 0);
  boxes.answer(plat::IDYES);
  f->Usun1Click();
  // The rewrite keeps the note line, drops the empty line and writes C without the stray CR.
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), crlf({"uwaga bez gwiazdki", "B*0*b*hb*^*21*0*", "C z CR*0*c*hc*^*21*0*"}));
  expectPaired(*f);
  click(*f, 1);
  // After the delete, row 1 maps to C.
  EXPECT_EQ(f->FTpServer->text(), QStringLiteral("hc"));
}

TEST_F(ServerListUi, ReadOnlyFileLosesNothingOnDelete) {
  const QByteArray bytes = crlf({"A*0*a*ha*^*21*0*"});
  writeRaw(QStringLiteral("p.dat"), bytes);
  auto f = open(0);
  // Owner-read only, so the rewrite fails.
  ASSERT_TRUE(QFile::setPermissions(file(QStringLiteral("p.dat")), QFile::ReadOwner));
  click(*f, 0);
  // Yes confirms the delete, and the error box that follows is accepted.
  boxes.answer(plat::IDYES).acceptError();
  f->Usun1Click();
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  // The failed write keeps the row and the pairing.
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 1);
  expectPaired(*f);
  boxes.answer(plat::IDYES).acceptError();
  f->usun_allClick();
  EXPECT_EQ(f->ftp_lista->topLevelItemCount(), 1);
  // Delete-all fails in the same way, and the bytes on disk are unchanged.
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), bytes);
}

// ---- Entry dialogs

TEST_F(ServerListUi, EditNeedsASelectedRowNewDoesNot) {
  writeRaw(QStringLiteral("p.dat"), crlf({"A*0*a*ha*^*21*0*"}));
  for (int language : {1, 0}) {
    auto f = open(0, language);
    createStartDialogs(f.get());
    // shown records the names of dialogs opened from here on.
    shown.clear();
    boxes.answer(plat::IDOK);
    f->menuItem(QStringLiteral("Edycjadanychserwera1"))->trigger();
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline 2.5.5"));
    EXPECT_EQ(boxes.last().text, language == 1 ? QStringLiteral("Wybierz na liście serwerów FTP komputer który chcesz edytować")
                                               : QStringLiteral("Select a FTP server from The list"));
    // Without a taken row, edit shows an information box and opens no dialog.
    EXPECT_TRUE(shown.isEmpty());
    click(*f, 0);
    f->menuItem(QStringLiteral("Edycjadanychserwera1"))->trigger();
    f->menuItem(QStringLiteral("nowy2"))->trigger();
    // After a click, edit opens Form4; new opens Form6 with or without a row.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Form4"), QStringLiteral("Form6")}));
  }
}

// ---- While connected

TEST_F(ServerListUi, CategoryCommandsWhileConnectedChangeNothing) {
  writeEveryCategory();
  auto f = open(2);
  click(*f, 1);
  FakeFtp* ftp = fakeFtp(*f);
  // With up set, the form sees an open connection.
  ftp->up = true;
  // Captures rows, marks, panels, current category, view flag and edits, so any change shows as a
  // difference.
  auto snapshot = [&] {
    QStringList s = captions(*f);
    s << QString::number(marked(*f)) << QString::number(ticked(*f)) << f->StatusBar1->panelText(2)
      << f->StatusBar1->panelText(3) << QString::number(f->settings[orb::current_category])
      << QString::number(f->all_servers_view) << f->FTpServer->text() << f->UserID->text();
    return s;
  };
  const QStringList before = snapshot();
  // Every button and every menu item of the nine categories leaves the snapshot unchanged.
  for (int i = 0; i < 9; ++i) {
    SCOPED_TRACE(kItems[i]);
    f->categoryButton(i)->click();
    EXPECT_EQ(snapshot(), before);
    f->menuItem(QString::fromLatin1(kItems[i]))->trigger();
    EXPECT_EQ(snapshot(), before);
  }
  // No command disconnected; up is cleared afterwards so the form no longer sees a connection.
  EXPECT_EQ(ftp->disconnects, 0);
  ftp->up = false;
}

}  // namespace
