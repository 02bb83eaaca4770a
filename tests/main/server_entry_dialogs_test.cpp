// The new-entry and edit dialogs: the lines they write (bytes compared), their checks, the
// anonymous box, ports, moves between files, the mode of files they create and what they do
// when the file changed under them.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "DirectoryFixture.h"
#include "Protect.h"
#include "ServerEntryDialogs.h"
#include "Texts.h"

namespace {

using testsupport::BoxKind;

// Adds three helpers for the tests below: split, so a line holding a protected password can be
// compared without matching its bytes; fill, for the four text edits; and esc, for the Escape key.
// In these tests open(n) shows category n, whose file is p.dat, m.dat, s.dat, pr.dat, mu.dat,
// u.dat, priw.dat or S_list.dat for 0 to 7, as the file names the tests check show.
class EntryDialogs : public DirectoryTest {
 protected:
  // The entry line without its password field, and what that field opens to.
  struct Written {
    // The line with its password field replaced by "#", so lines can be compared byte for byte
    // whatever the protected form holds.
    QByteArray withoutPassword;
    QString password;
    // Stays false when the line has fewer than five fields.
    bool protectedForm = false;
  };
  // Fields are split on '*' and the password is field 4. For "GNU
  // FTP*1*anonymous*ftp.gnu.org*X*21*7*", field 4 is X, and the line becomes "GNU
  // FTP*1*anonymous*ftp.gnu.org*#*21*7*". The trailing '*' yields an empty last field, and join
  // puts it back.
  static Written split(const QByteArray& line) {
    QList<QByteArray> f = line.split('*');
    Written w;
    // A line too short to hold a password gives an empty Written, which fails any comparison with
    // a real line.
    if (f.size() < 5) return w;
    w.protectedForm = plat::isProtected(f[4]);
    w.password = plat::unprotectPassword(f[4]).password;
    // The placeholder is put back before the join, so the field count and the '*' separators stay
    // as written.
    f[4] = "#";
    w.withoutPassword = f.join('*');
    return w;
  }
  // Only the four texts are set. Category, port, anonymous box and save box keep whatever the
  // dialog already holds, so each test sets those itself.
  void fill(TServerEntryDialog* d, const QString& name, const QString& host, const QString& user,
            const QString& password) {
    d->nazwa->setText(name);
    d->adres->setText(host);
    d->uzytkownik->setText(user);
    d->haslo->setText(password);
  }
  // sendEvent delivers the key press synchronously, so its effect can be checked as soon as the
  // call returns.
  static void esc(QWidget* w) {
    QKeyEvent e(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
};

// ---- New entries

TEST_F(EntryDialogs, NewEntryIsAppendedWithItsLeadingCrAndShown) {
  // The file's last line lacks its line end: the new line still becomes a line of its own.
  writeRaw(QStringLiteral("pr.dat"), "Program*0*c*c.example*^*21*3*\r\nOstatni*0*d*d.example*^*21*3*");
  auto f = open(3);
  auto* d = new TForm6(f.get());
  d->FormActivate();
  // A new-entry dialog opens on category 7, even though category 3 is the open one.
  EXPECT_EQ(d->cmb_kat->currentIndex(), 7);
  d->cmb_kat->setCurrentIndex(3);
  // The spaces around the name are kept, both in the bytes written through cp and in the list
  // caption.
  fill(d, QStringLiteral("  Zażółć "), QStringLiteral("ftp.example.pl"), QStringLiteral("jan"), QString());
  // With the save box cleared and no password, the password field is written as "^".
  d->zapisz_h->setChecked(false);
  d->ZapiszClick();
  // The last line had no line end, so it gets "\r\n" first. The new line then starts with its own
  // leading "\r" and ends with "\r\n".
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), "Program*0*c*c.example*^*21*3*\r\nOstatni*0*d*d.example*^*21*3*\r\n\r" +
                                                    cp("  Zażółć ") + "*0*jan*ftp.example.pl*^*21*3*\r\n");
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("Program"), QStringLiteral("Ostatni"), QStringLiteral("  Zażółć ")}));
  // Every close empties the four texts; port, check_ftp and the save box keep their state.
  EXPECT_TRUE(d->nazwa->text().isEmpty() && d->adres->text().isEmpty() && d->uzytkownik->text().isEmpty());
  EXPECT_FALSE(d->zapisz_h->isChecked());
  // A valid save shows no message box.
  EXPECT_EQ(boxes.count(), 0);
}

// A save shows the entry's category in the list: the status bar and the category menu name it
// too, and a save into the open category changes neither.
TEST_F(EntryDialogs, StatusBarAndMenuNameTheCategoryASaveBringsIntoTheList) {
  // The menu items in category order, 0 to 7. ticked collects the checked ones, and exactly one
  // must be checked after a save.
  const char* items[] = {"Panstwa", "Miasta", "szkoly", "Programy", "Muzyka", "Ulubione", "Prywatne", "wszystkie_s"};
  const auto ticked = [&](TForm1& f) {
    QStringList on;
    for (const char* n : items)
      if (f.menuItem(QString::fromLatin1(n))->isChecked()) on << QString::fromLatin1(n);
    return on;
  };
  struct Case {
    int open, saveInto;
    bool edit;
    QString panel;
    const char* tick;
  };
  // Each case gives the category shown before the save, the category saved into, new or edit, the
  // expected third status panel, and the menu item that must be ticked.
  const Case cases[] = {
      {0, 1, false, QStringLiteral("Otwarta kategoria: MIASTA"), "Miasta"},
      {0, 7, false, QStringLiteral("Otwarta kategoria: INNE"), "wszystkie_s"},
      {0, 3, true, QStringLiteral("Otwarta kategoria: PROGRAMY"), "Programy"},
      {0, 0, false, QStringLiteral("Otwarta kategoria: FIRMY"), "Panstwa"},
      {7, 7, false, QStringLiteral("Kategoria: INNE"), "wszystkie_s"},  // the start text stays
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.open << " -> " << c.saveInto << (c.edit ? " edit" : " new"));
    // Both files are written anew for each case, so every case starts with one line in p.dat and
    // one in S_list.dat.
    writeRaw(QStringLiteral("p.dat"), "Firma*0*a*a.example*^*21*0*\r\n");
    writeRaw(QStringLiteral("S_list.dat"), "Inny*0*i*i.example*^*21*7*\r\n");
    auto f = open(c.open);
    // Exactly one row, so topLevelItem(0) exists for the edit case.
    ASSERT_EQ(captions(*f).size(), 1);
    TServerEntryDialog* d = nullptr;
    // An edit goes through TForm4 on the selected row. A new entry goes through TForm6 with its
    // fields filled and the save box cleared, so no password is needed.
    if (c.edit) {
      f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
      auto* e = new TForm4(f.get());
      e->FormActivate();
      d = e;
    } else {
      auto* n = new TForm6(f.get());
      n->FormActivate();
      fill(n, QStringLiteral("Nowy"), QStringLiteral("n.example"), QStringLiteral("jan"), QString());
      n->zapisz_h->setChecked(false);
      d = n;
    }
    d->cmb_kat->setCurrentIndex(c.saveInto);
    // ZapiszClick is called through the concrete dialog type.
    if (c.edit)
      static_cast<TForm4*>(d)->ZapiszClick();
    else
      static_cast<TForm6*>(d)->ZapiszClick();
    // After the save, the list shows the category saved into, whatever was open before.
    EXPECT_EQ(f->server_list.shownCategory(), c.saveInto);
    EXPECT_TRUE(f->categoryButton(c.saveInto)->marked());
    EXPECT_EQ(f->StatusBar1->panelText(2), c.panel);
    EXPECT_EQ(ticked(*f), QStringList{QString::fromLatin1(c.tick)});
    EXPECT_EQ(boxes.count(), 0);
    // Dropping the form ends this case. The files that cases 1 and 3 created are removed, so later
    // cases do not see them.
    f.reset();
    QFile::remove(file(QStringLiteral("m.dat")));
    QFile::remove(file(QStringLiteral("pr.dat")));
  }
}

TEST_F(EntryDialogs, NewFilesAreCreatedWithMode0600AndInneStartsWithTheSample) {
  // No category file exists yet, and a new entry defaults to category 7.
  auto f = open(0);
  auto* d = new TForm6(f.get());
  d->FormActivate();
  fill(d, QStringLiteral("Nowy"), QStringLiteral("h.example"), QStringLiteral("ola"), QStringLiteral("tajne*hasło"));
  d->ZapiszClick();
  // A newly created S_list.dat holds the sample line first and the entry second.
  const auto lines = plat::readLines(file(QStringLiteral("S_list.dat")));
  ASSERT_TRUE(lines && lines->size() == 2);
  const Written sample = split((*lines)[0]);
  EXPECT_EQ(sample.withoutPassword, "GNU FTP*1*anonymous*ftp.gnu.org*#*21*7*");
  EXPECT_EQ(sample.password, QString::fromLatin1(kAnonymousPassword));
  const Written entry = split((*lines)[1]);
  EXPECT_TRUE(entry.protectedForm);
  // A '*' in the password survives: it is stored protected, and split still finds exactly field 4.
  EXPECT_EQ(entry.password, QStringLiteral("tajne*hasło"));
  EXPECT_EQ(entry.withoutPassword, "Nowy*0*ola*h.example*#*21*7*");  // the reader dropped the CR
  // The bytes on disk keep the new line's leading "\r", which the line reader drops.
  EXPECT_TRUE(readAll(QStringLiteral("S_list.dat")).contains("\r\n\rNowy*"));
  EXPECT_EQ(modeOf(file(QStringLiteral("S_list.dat"))), mode_t(0600));

  d->FormActivate();
  // Saving into category 5 creates u.dat. Unlike S_list.dat, it holds the entry alone, with no
  // sample line.
  d->cmb_kat->setCurrentIndex(5);
  fill(d, QStringLiteral("U"), QStringLiteral("u.example"), QStringLiteral("u"), QString());
  d->zapisz_h->setChecked(false);
  d->ZapiszClick();
  EXPECT_EQ(readAll(QStringLiteral("u.dat")), "\rU*0*u*u.example*^*21*5*\r\n");
  EXPECT_EQ(modeOf(file(QStringLiteral("u.dat"))), mode_t(0600));
}

TEST_F(EntryDialogs, AnEntryAppendedToAnOpenFileLeavesItForTheUserAlone) {
  writeRaw(QStringLiteral("pr.dat"), "Program*0*c*c.example*^*21*3*\r\n");
  // The file starts at mode 0644, so the check below shows that an append changes it to 0600.
  ASSERT_EQ(::chmod(QFile::encodeName(file(QStringLiteral("pr.dat"))).constData(), 0644), 0);
  auto f = open(3);
  auto* d = new TForm6(f.get());
  d->FormActivate();
  d->cmb_kat->setCurrentIndex(3);
  fill(d, QStringLiteral("Nowy"), QStringLiteral("h.example"), QStringLiteral("ola"), QStringLiteral("tajne"));
  d->ZapiszClick();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(readAll(QStringLiteral("pr.dat")).contains("\r\n\rNowy*0*ola*h.example*"));
  EXPECT_EQ(modeOf(file(QStringLiteral("pr.dat"))), mode_t(0600));
}

TEST_F(EntryDialogs, PortsOfTheNewEntry) {
  auto f = open(4);
  auto* d = new TForm6(f.get());
  // Before activation, the standard-port box is ticked and the port spin box is hidden.
  EXPECT_TRUE(d->check_ftp->isChecked());
  EXPECT_FALSE(d->port->isVisibleTo(d));
  EXPECT_EQ(d->port->maximum(), 65535);
  EXPECT_EQ(d->port->minimum(), 1);
  struct Case {
    bool standard;
    int port;
    const char* written;
  } cases[] = {{true, 2121, "21"}, {false, 2121, "2121"}, {false, 65535, "65535"}};
  QByteArray expected;
  for (const Case& c : cases) {
    d->FormActivate();
    d->cmb_kat->setCurrentIndex(4);
    d->check_ftp->setChecked(c.standard);
    EXPECT_EQ(d->port->isVisibleTo(d), !c.standard);
    d->port->setValue(c.port);
    fill(d, QStringLiteral("P"), QStringLiteral("h"), QStringLiteral("u"), QString());
    d->zapisz_h->setChecked(false);
    d->ZapiszClick();
    // Each save appends one more line to mu.dat, so the expected bytes build up case by case.
    expected += QByteArray("\rP*0*u*h*^*") + c.written + "*4*\r\n";
  }
  EXPECT_EQ(readAll(QStringLiteral("mu.dat")), expected);
}

// Each case breaks one rule. Fields are checked in order, so the first failing one is reported:
// with all four empty, only nazwa is named. Language 1 gives Polish texts and 0 gives English.
TEST_F(EntryDialogs, ChecksRefuseInOrderWithFocusAndWriteNothing) {
  struct Case {
    const char* name;
    const char* host;
    const char* user;
    const char* password;
    bool anonymous;
    bool save;
    int language;
    const char* field;
    const char* text;
  } cases[] = {
      {"", "", "", "", false, true, 1, "nazwa", "Pole: Sesja FTP nie może być puste"},
      {"", "h", "u", "p", false, true, 0, "nazwa", "The Sesion FTP cannot be empty"},
      {"n", "", "u", "p", false, true, 1, "adres", "Pole: Adres serwera FTP nie może być puste"},
      {"n", "h", "", "p", false, true, 0, "uzytkownik", "The Control: User cannot be empty"},
      {"n", "h", "u", "", false, true, 1, "haslo", "Pole: Hasło nie może być puste. Wpisz Swoje hasło użytkownika"},
      {"n*x", "h", "u", "p", false, true, 1, "nazwa",
       "Pole: Sesja FTP nie może zawierać znaku *, końca wiersza, znaku NUL ani znaków spoza strony kodowej Windows-1250"},
      {"n", "h\rx", "u", "p", false, true, 0, "adres",
       "The Control: Host name cannot hold *, a line break, a NUL character or characters outside the Windows-1250 code page"},
      {"n", "h", "u\nv", "p", false, true, 1, "uzytkownik",
       "Pole: Użytkownik nie może zawierać znaku *, końca wiersza, znaku NUL ani znaków spoza strony kodowej Windows-1250"},
      {"serwer 漢", "h", "u", "p", false, true, 1, "nazwa",
       "Pole: Sesja FTP nie może zawierać znaku *, końca wiersza, znaku NUL ani znaków spoza strony kodowej Windows-1250"},
      {"n", "h", "u", "a\nb", false, true, 1, "haslo", "Pole: Hasło nie może zawierać końca wiersza ani znaku NUL"},
  };
  auto f = open(2);
  auto* d = new TForm6(f.get());
  d->show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The language is set in the settings before FormActivate, which applies it.
    f->settings[orb::language] = c.language;
    d->FormActivate();
    d->anonimowy->setChecked(c.anonymous);
    fill(d, QString::fromUtf8(c.name), QString::fromUtf8(c.host), QString::fromUtf8(c.user), QString::fromUtf8(c.password));
    d->zapisz_h->setChecked(c.save);
    // The answer is set before the click, so the box returns at once.
    boxes.answer(plat::IDOK);
    d->ZapiszClick();
    // Exactly one box per refused save, whatever else is also wrong.
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Information);
    // Focus moves to the edit that failed the check.
    EXPECT_EQ(d->focusWidget() ? d->focusWidget()->objectName() : QString(), QString::fromLatin1(c.field));
    EXPECT_EQ(d->nazwa->text(), QString::fromUtf8(c.name));  // the dialog stays, texts kept
    boxes.clear();
  }
  // A NUL in the name is refused too; an empty password passes with the save box cleared.
  f->settings[orb::language] = 1;
  fill(d, QStringLiteral("a") + QChar(0), QStringLiteral("h"), QStringLiteral("u"), QString());
  boxes.answer(plat::IDOK);
  d->ZapiszClick();
  EXPECT_EQ(boxes.count(), 1);
  // None of the refused saves created the file of the open category (2) or of the default one (7).
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("s.dat"))));
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("S_list.dat"))));
  d->hide();
}

TEST_F(EntryDialogs, AnonymousBoxLocksUserAndPasswordAndEscEmptiesTheNewDialog) {
  auto f = open(1);
  auto* d = new TForm6(f.get());
  d->FormActivate();
  d->zapisz_h->setChecked(false);
  // Ticking anonymous fills user and password and locks them. It also ticks the save box, even
  // though that box was cleared just before.
  d->anonimowy->setChecked(true);
  EXPECT_EQ(d->Label5->text(), QStringLiteral("Jako hasło będzie adres e-mail"));
  EXPECT_EQ(d->haslo->text(), QString::fromLatin1(kAnonymousPassword));
  EXPECT_EQ(d->uzytkownik->text(), QStringLiteral("anonymous"));
  EXPECT_FALSE(d->haslo->isEnabled() || d->uzytkownik->isEnabled() || d->zapisz_h->isEnabled());
  EXPECT_TRUE(d->zapisz_h->isChecked());
  d->nazwa->setText(QStringLiteral("x"));
  // Escape empties the texts and unticks anonymous. It re-enables the three controls but leaves
  // the save box ticked.
  esc(d);
  EXPECT_TRUE(d->nazwa->text().isEmpty() && d->haslo->text().isEmpty() && d->uzytkownik->text().isEmpty());
  EXPECT_FALSE(d->anonimowy->isChecked());
  EXPECT_TRUE(d->haslo->isEnabled() && d->uzytkownik->isEnabled() && d->zapisz_h->isEnabled());
  EXPECT_TRUE(d->zapisz_h->isChecked());
  EXPECT_EQ(d->Label5->text(), QStringLiteral("Twoje hasło użytkownika"));
  // Category 1's file does not exist afterwards, so Escape saved nothing.
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("m.dat"))));
}

TEST_F(EntryDialogs, PasswordThatCannotBeProtectedStopsTheSave) {
  auto f = open(6);
  // The key folder is a file: no key can be made.
  writeRaw(QStringLiteral("not-a-folder"), "x");
  // No key can be made in a folder that is really a file, so protecting the password fails.
  plat::setProtectKeyFolder(file(QStringLiteral("not-a-folder")));
  auto* d = new TForm6(f.get());
  d->FormActivate();
  d->cmb_kat->setCurrentIndex(6);
  fill(d, QStringLiteral("n"), QStringLiteral("h"), QStringLiteral("u"), QStringLiteral("sekret"));
  boxes.acceptError();
  d->ZapiszClick();
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  // The error box never shows the password it could not protect.
  EXPECT_FALSE(boxes.last().text.contains(QStringLiteral("sekret")));
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("priw.dat"))));
  // Nothing was written, and the dialog keeps its texts for another try.
  EXPECT_EQ(d->nazwa->text(), QStringLiteral("n"));
}

// ---- Edited entries

TEST_F(EntryDialogs, StoredPortsOpenInRange) {
  // Text to port: numbers are clamped to 1 to 65535 ("0" and "-7" give 1, "65536" and a
  // twenty-digit number give 65535). Surrounding spaces are ignored (" 990 " gives 990). Empty or
  // non-numeric text, "12x" included, gives 21.
  const std::pair<const char*, int> cases[] = {{"21", 21},     {"2121", 2121},  {"65535", 65535}, {"65536", 65535},
                                               {"0", 1},       {"-7", 1},       {"abc", 21},      {"", 21},
                                               {"99999999999999999999", 65535}, {" 990 ", 990},   {"12x", 21}};
  for (const auto& [text, port] : cases) EXPECT_EQ(orb::storedPortValue(QString::fromLatin1(text)), port) << text;
}

TEST_F(EntryDialogs, EditFillsFromTheSelectedRowsOwnLine) {
  const QByteArray saved = plat::protectPassword(QStringLiteral("haslo-b"));
  writeRaw(QStringLiteral("p.dat"), "A*0*ala*a.example*" + plat::protectPassword(QStringLiteral("haslo-a")) +
                                        "*2121*0*\r\nB*0*bob*b.example*" + saved + "*70000*0*\r\n");
  auto f = open(0);
  // Clicking row A fills the main window's connection edits from A.
  click(*f, 0);  // A fills the connection edits
  ASSERT_EQ(f->FTpServer->text(), QStringLiteral("a.example"));
  // B becomes the selected row without a click (as by the keyboard).
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(1));
  auto* d = new TForm4(f.get());
  // The dialog reads the current row (B), not the row last clicked.
  d->FormActivate();
  EXPECT_EQ(d->nazwa->text(), QStringLiteral("B"));
  EXPECT_EQ(d->adres->text(), QStringLiteral("b.example"));
  EXPECT_EQ(d->uzytkownik->text(), QStringLiteral("bob"));
  EXPECT_EQ(d->haslo->text(), QStringLiteral("haslo-b"));
  // The stored 70000 opens clamped to 65535, and the save writes 65535 back.
  EXPECT_EQ(d->port->value(), 65535);
  EXPECT_TRUE(d->Zapisz_h->isChecked());
  EXPECT_FALSE(d->anonimowy->isChecked());
  // wybrany holds the index of the edited row.
  EXPECT_EQ(d->wybrany->text(), QStringLiteral("1"));
  EXPECT_TRUE(d->Zapisz->isEnabled());
  d->ZapiszClick();
  const auto lines = plat::readLines(file(QStringLiteral("p.dat")));
  ASSERT_TRUE(lines && lines->size() == 2);
  EXPECT_TRUE((*lines)[0].startsWith("A*0*ala*a.example*"));
  const Written b = split((*lines)[1]);
  // Line A is left untouched, and B is rewritten with the clamped port and the same password.
  EXPECT_EQ(b.withoutPassword, "B*0*bob*b.example*#*65535*0*");
  EXPECT_EQ(b.password, QStringLiteral("haslo-b"));
}

TEST_F(EntryDialogs, EditOpensAnonymousByTheFlagAndUnsavedPasswordUnticked) {
  const QByteArray anon = plat::protectPassword(QStringLiteral("ja@example.org"));
  // Anon is anonymous by its flag field (1). Duzy has the user "Anonymous" but flag 0, so it is
  // not treated as anonymous.
  writeRaw(QStringLiteral("u.dat"), "Anon*1*anonymous*a.example*" + anon + "*21*5*\r\nDuzy*0*Anonymous*d.example*^*21*5*\r\n");
  auto f = open(5);
  auto* d = new TForm4(f.get());
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  // FormActivate reads the row current at activation, even though the dialog was created before
  // that row was selected.
  d->FormActivate();
  EXPECT_TRUE(d->anonimowy->isChecked());
  EXPECT_EQ(d->haslo->text(), QStringLiteral("ja@example.org"));
  EXPECT_FALSE(d->haslo->isEnabled() || d->uzytkownik->isEnabled() || d->Zapisz_h->isEnabled());
  EXPECT_TRUE(d->Zapisz_h->isChecked());
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(1));
  d->FormActivate();
  EXPECT_FALSE(d->anonimowy->isChecked());
  EXPECT_EQ(d->uzytkownik->text(), QStringLiteral("Anonymous"));
  EXPECT_TRUE(d->haslo->text().isEmpty());
  // A "^" password opens empty with the save box cleared. Saving unchanged then writes the same
  // bytes and shows no box.
  EXPECT_FALSE(d->Zapisz_h->isChecked());  // "^": saving unchanged needs no password
  d->ZapiszClick();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(readAll(QStringLiteral("u.dat")),
            "Anon*1*anonymous*a.example*" + anon + "*21*5*\r\nDuzy*0*Anonymous*d.example*^*21*5*\r\n");
}

TEST_F(EntryDialogs, InPlaceSaveRewritesTheOwnFileWithTheEntryLast) {
  // install returns the fixture's bytes, and the expected lines below are built from them. The
  // upper-case name checks that category 0 finds P.DAT.
  const QByteArray fixture = install("mixed.dat", QStringLiteral("P.DAT"));
  ::chmod(QFile::encodeName(file(QStringLiteral("P.DAT"))).constData(), 0644);
  auto f = open(0);
  ASSERT_EQ(captions(*f).value(1), QStringLiteral("Nowy z CR"));
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(1));
  auto* d = new TForm4(f.get());
  d->FormActivate();
  EXPECT_TRUE(d->anonimowy->isChecked());
  d->nazwa->setText(QStringLiteral("Nowa nazwa"));
  d->Zapisz_h->setChecked(true);
  d->ZapiszClick();
  const auto lines = plat::readLines(file(QStringLiteral("P.DAT")));
  ASSERT_TRUE(lines);
  // The other lines as read (lone CRs dropped), empty ones dropped, the entry last.
  QList<QByteArray> expected;
  // Expected: every non-empty fixture line other than the edited one, in the order read.
  for (const QByteArray& l : plat::splitLines(fixture))
    if (!l.isEmpty() && !l.startsWith("Nowy z CR")) expected << l;
  // One more line than expected: the edited entry, last.
  ASSERT_EQ(lines->size(), expected.size() + 1);
  EXPECT_EQ(lines->mid(0, expected.size()), expected);
  const Written w = split(lines->last());
  EXPECT_EQ(w.withoutPassword, "Nowa nazwa*1*anonymous*ftp.example.org*#*21*0*");
  EXPECT_EQ(w.password, QString::fromLatin1(kAnonymousPassword));
  EXPECT_EQ(modeOf(file(QStringLiteral("P.DAT"))), mode_t(0600));
  // The rewrite goes to the file the list was read from, so no lower-case p.dat is made.
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("p.dat"))));
  EXPECT_EQ(captions(*f).last(), QStringLiteral("Nowa nazwa"));
}

TEST_F(EntryDialogs, MovesGoToTheNewFileAndMisfiledLinesAreEditedInTheirOwnFile) {
  // p.dat holds a line whose digit says 3: it is edited and removed in p.dat.
  install("misfiled.dat", QStringLiteral("p.dat"));
  writeRaw(QStringLiteral("pr.dat"), "Program*0*c*c.example*^*21*3*");
  auto f = open(0);
  ASSERT_EQ(captions(*f).value(0), QStringLiteral("Obcy"));
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  auto* d = new TForm4(f.get());
  d->FormActivate();
  // The dialog takes its source category and its starting combo index from the file the row came
  // from.
  EXPECT_EQ(d->source_category, 0);
  EXPECT_EQ(d->cmb_kat->currentIndex(), 0);
  d->cmb_kat->setCurrentIndex(3);  // moved to PROGRAMY
  d->ZapiszClick();
  // Moved to 3: the line is appended to pr.dat, after the missing line end is added, and carries
  // the digit 3. It is removed from p.dat, and the list now shows category 3.
  EXPECT_EQ(readAll(QStringLiteral("pr.dat")), "Program*0*c*c.example*^*21*3*\r\nObcy*0*a*a.example*^*21*3*\r\n");
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), cp("Swój*0*b*b.example*^*21*0*") + "\r\n");
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("Program"), QStringLiteral("Obcy")}));

  // A move into a missing file creates it, mode 0600.
  f->PanstwaClick();
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  d->FormActivate();
  d->cmb_kat->setCurrentIndex(6);
  d->ZapiszClick();
  EXPECT_EQ(readAll(QStringLiteral("priw.dat")), cp("Swój*0*b*b.example*^*21*6*") + "\r\n");
  EXPECT_EQ(modeOf(file(QStringLiteral("priw.dat"))), mode_t(0600));
  // The emptied source file stays on disk with no bytes.
  EXPECT_EQ(readAll(QStringLiteral("p.dat")), "");
}

TEST_F(EntryDialogs, AnEntryGoneFromItsFileWritesNothingAndReloads) {
  writeRaw(QStringLiteral("m.dat"), "A*0*a*a*^*21*1*\r\nB*0*b*b*^*21*1*\r\n");
  auto f = open(1);
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(1));
  auto* d = new TForm4(f.get());
  d->FormActivate();
  // Another program rewrites the file after activation, so the row being edited is gone when the
  // dialog saves.
  d->nazwa->setText(QStringLiteral("B2"));
  // Another program rewrote the file meanwhile.
  writeRaw(QStringLiteral("m.dat"), "A*0*a*a*^*21*1*\r\nC*0*c*c*^*21*1*\r\n");
  boxes.answer(plat::mrOk);
  d->ZapiszClick();
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Wpisu serwera nie ma już w pliku kategorii: ")));
  // Nothing is written, and the list is read again from disk, so it shows C.
  EXPECT_EQ(readAll(QStringLiteral("m.dat")), "A*0*a*a*^*21*1*\r\nC*0*c*c*^*21*1*\r\n");
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));

  // The file gone altogether: the same, and no file is made.
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(1));
  d->FormActivate();
  // The file is deleted after activation, so the save finds no file.
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("m.dat"))));
  boxes.answer(plat::mrOk);
  d->ZapiszClick();
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("m.dat"))));
  // Nothing is written, no file is created, and the reload leaves the list empty.
  EXPECT_TRUE(captions(*f).isEmpty());
}

TEST_F(EntryDialogs, WriteFailureKeepsTheDialogOpenAndEscWritesNothing) {
  writeRaw(QStringLiteral("s.dat"), "A*0*a*a*^*21*2*\r\n");
  auto f = open(2);
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  auto* d = new TForm4(f.get());
  d->show();
  d->nazwa->setText(QStringLiteral("A2"));
  ::chmod(QFile::encodeName(file(QStringLiteral("s.dat"))).constData(), 0444);
  boxes.acceptError();
  d->ZapiszClick();
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  // After the error the dialog stays open with its edits, ready for another try.
  EXPECT_TRUE(d->isVisible());
  EXPECT_EQ(readAll(QStringLiteral("s.dat")), "A*0*a*a*^*21*2*\r\n");
  esc(d);
  // Escape closes the dialog, and the read-only file still holds its original bytes.
  EXPECT_FALSE(d->isVisible());
  EXPECT_EQ(readAll(QStringLiteral("s.dat")), "A*0*a*a*^*21*2*\r\n");
}

TEST_F(EntryDialogs, EnglishCaptionsOnActivation) {
  writeRaw(QStringLiteral("s.dat"), "A*0*a*a*^*21*2*\r\n");
  // The second argument sets the language to 0, which gives English texts, as in the checks test.
  auto f = open(2, 0);
  f->ftp_lista->setCurrentItem(f->ftp_lista->topLevelItem(0));
  auto* edit = new TForm4(f.get());
  edit->FormActivate();
  EXPECT_EQ(edit->windowTitle(), QStringLiteral("Edit FTP server"));
  EXPECT_EQ(edit->Label5->text(), QStringLiteral("Password"));
  EXPECT_EQ(edit->Zapisz_h->text(), QStringLiteral("Save password..."));
  auto* create = new TForm6(f.get());
  // Until FormActivate, a new dialog shows its Polish captions. Activation applies the language.
  EXPECT_EQ(create->windowTitle(), QStringLiteral("Nowy serwer FTP"));
  EXPECT_EQ(create->Label4->text(), QStringLiteral("Użytkownik/Konto"));
  create->FormActivate();
  EXPECT_EQ(create->windowTitle(), QStringLiteral("New FTP server"));
  EXPECT_EQ(create->Label2->text(), QStringLiteral("Session FTP (This name showed on The servers list)"));
  EXPECT_EQ(create->check_ftp->text(), QStringLiteral("Standard FTP port"));
}

}  // namespace
