// The settings dialog: the settings file read into the controls and written back, Apply with
// every start category, the built-in values, colours, the start password, the start folder,
// the resumption record, Cancel and the restart offer.
#include <QAction>
#include <QCoreApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <sys/stat.h>

#include "ChoosersDouble.h"
#include "LocalPanel.h"
#include "Protect.h"
#include "RestartDouble.h"
#include "SettingsDialog.h"
#include "ShellFixture.h"

namespace {

using testsupport::BoxIcon;
using testsupport::BoxKind;

// Expected word for word, CRLF included, as the last box of apply() when it is called with
// polishOffer true. The callers pass true when the language value, index 4 of the ten, is 1.
const QString kRestartPl = QStringLiteral(
    "UWAGA: Nowe ustawienia wejdą w życie po ponownym uruchomieniu programu.\r\n"
    "Czy chcesz ponownie uruchomić Orbeline?");
// Expected word for word by apply(false), used where the language value is 0.
const QString kRestartEn = QStringLiteral(
    "ATENTION: Some new configuration have been after reboot program again.\r\n"
    "Do you want reboot Orbeline now?");

// Returns the permission bits of path, including the setuid, setgid and sticky bits kept by the
// 07777 mask. Returns 0 when stat fails, so a missing file never compares equal to 0600.
mode_t modeOf(const QString& path) {
  struct stat st {};
  // QFile::encodeName turns the path into the local 8-bit file-system encoding, so paths with
  // Polish letters reach stat.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
}

// Before each test it creates a start folder and a server file for every category. The main window
// and dialog are made only when open() is called, after the test has chosen the ten settings
// values.
class SettingsDialogTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The folder name has non-ASCII letters, so the round trip through the settings file's last
    // line, stored in CP1250, is exercised.
    start_ = file(QStringLiteral("Start Zażółć"));
    ASSERT_TRUE(QDir().mkpath(start_));
    // Every category has two rows of its own: "K<c>a" and "K<c>b".
    for (int c = 0; c < orb::kCategoryCount; ++c) {
      const QByteArray d = QByteArray::number(c);
      // Fields are split by '*'. The first field is the caption that captions() reads, so the rows
      // of category c show as K<c>a and K<c>b. The category digit also appears in the host name
      // and in the field after 21.
      write(orb::categoryFileName(c), {"K" + d + "a*1*anonymous*host" + d + "*^*21*" + d + "*",
                                       "K" + d + "b*0*user*host" + d + "*x*21*" + d + "*"});
    }
  }

  // The main window started with these settings, and its settings dialog.
  void open(std::array<int, 10> values) {
    // The settings file is written before makeForm, so the new main window starts with these
    // values and this folder.
    writeSettings(values, {start_});
    form_ = makeForm();
    // Each call makes a new main window and dialog, so looping tests begin every case from the
    // same state. They drop the old window with form_.reset().
    dialog_ = new TUstawienia(form_.get());
  }
  QByteArray settingsBytes() const { return readAll(file(QStringLiteral("konf.dat"))); }
  static QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
  }
  // Each line, the last included, ends in CRLF, matching the file the settings writer produces.
  static QByteArray crlf(const QList<QByteArray>& lines) {
    QByteArray out;
    for (const QByteArray& l : lines) out += l + "\r\n";
    return out;
  }
  QStringList captions() const {
    QStringList out;
    for (int i = 0; i < form_->ftp_lista->topLevelItemCount(); ++i) out << form_->ftp_lista->topLevelItem(i)->text(0);
    return out;
  }
  // Apply, declining the restart offer.
  void apply(bool polishOffer = true) {
    // The restart offer is answered No, so the program is neither restarted nor ended. At least
    // one box must appear.
    boxes.answer(plat::IDNO);
    dialog_->ZastosujClick();
    ASSERT_GE(boxes.count(), 1);
    // Only the last box is checked, because Apply may show others first, such as the
    // empty-password error.
    EXPECT_EQ(boxes.last().text, polishOffer ? kRestartPl : kRestartEn);
    EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Information);
  }
  // Ask-at-start has no list row; it is chosen with the kreator box. While kreator is ticked the
  // list is disabled (see ActivationShowsEveryLine), so a real category first unticks it.
  void chooseCategory(int c) {
    if (c == orb::kAskAtStart) {
      dialog_->kreator->click();
      return;
    }
    // click() toggles the box, so it is clicked only when already ticked.
    if (dialog_->kreator->isChecked()) dialog_->kreator->click();
    dialog_->listaClick(c);
  }

  QString start_;
  std::unique_ptr<TForm1> form_;
  TUstawienia* dialog_ = nullptr;
  testsupport::RestartDouble restart;
};

// ---- The settings file

TEST_F(SettingsDialogTest, WriterGivesTheFileLineForLine) {
  orb::SettingsFileContents c = orb::builtInSettings(QStringLiteral("/dane/Zażółć"));
  // A value different from the built-in 0 for the text colour shows that the writer takes the
  // values given and does not re-derive them.
  c.values[orb::text_colour] = 16777215;
  QString error;
  ASSERT_TRUE(orb::writeSettingsFile(file(QStringLiteral("konf.dat")), c, &error)) << error.toStdString();
  // Eleven lines: the ten values in order, then the folder in CP1250. The seventh line holds the
  // text colour set above.
  EXPECT_EQ(settingsBytes(), crlf({"1", "0", "1", "1", "1", "-2147483624", "16777215", "1", "7", "0",
                                  plat::toCp1250(QStringLiteral("/dane/Zażółć"))}));
  orb::SettingsFileContents back;
  ASSERT_EQ(orb::readSettingsFile(file(QStringLiteral("konf.dat")), &back, &error), orb::ReadResult::Ok);
  EXPECT_EQ(back.values, c.values);
  EXPECT_EQ(back.startFolder, c.startFolder);
}

// Whatever the file says, the dialog shows it and Apply writes it back byte for byte; the next
// start takes every value exactly.
TEST_F(SettingsDialogTest, ActivationAndApplyRoundTripTheFileByteForByte) {
  const std::array<int, 10> cases[] = {
      {0, 0, 1, 1, 1, -2147483624, 0, 1, 0, 0},
      {1, 1, 0, 0, 0, 255, 16711680, 0, 8, 1},
      {0, 1, 1, 0, 1, -2147483643, -2147483640, 1, 9, 1},
      {1, 0, 0, 1, 0, 0, 8421504, 0, 3, 0},
  };
  for (const auto& v : cases) {
    // The start category tells the four cases apart in a failure report.
    SCOPED_TRACE(v[8]);
    open(v);
    const QByteArray before = settingsBytes();
    dialog_->FormActivate();
    EXPECT_EQ(dialog_->lokalizacja->text(), start_);
    // Only language 1 yields the Polish restart offer.
    apply(v[4] == 1);
    EXPECT_EQ(settingsBytes(), before);
    boxes.clear();
    form_.reset();

    // The restart: a new main window reads what was written.
    auto again = makeForm();
    // settings is indexed from 1, so the value on file line i+1 lands in settings[i+1].
    for (int i = 0; i < 10; ++i) EXPECT_EQ(again->settings[i + 1], v[i]) << "line " << i + 1;
    EXPECT_EQ(again->katalog->directory(), start_);
    again.reset();
    // Unused scripted answers are dropped, so the next case starts with no leftover box answers.
    boxes.forgetScript();
  }
}

TEST_F(SettingsDialogTest, ActivationShowsEveryLine) {
  write(QStringLiteral("pas.dat"), {"old"});
  acceptStartPassword();
  // Start category 9 (ask at start), language 0, control colour 255, text colour 65280 and
  // resumption flag 1. These are checked control by control below.
  open({1, 1, 0, 1, 0, 255, 65280, 0, 9, 1});
  dialog_->FormActivate();
  EXPECT_TRUE(dialog_->r_max2->isChecked());
  EXPECT_TRUE(dialog_->pas2->isChecked());
  EXPECT_TRUE(dialog_->r_okno4->isChecked());
  EXPECT_TRUE(dialog_->trasa2->isChecked());
  EXPECT_TRUE(dialog_->r_angielski2->isChecked());
  EXPECT_EQ(dialog_->kolor_edit->text(), QStringLiteral("255"));
  EXPECT_EQ(dialog_->kolor_edit2->text(), QStringLiteral("65280"));
  EXPECT_EQ(TUstawienia::swatchColour(dialog_->lbl_edit), 255);
  // 255 shows as pure red, so the colour number keeps red in its lowest byte; 0x12,0x34,0x56 later
  // becomes 0x563412.
  EXPECT_EQ(dialog_->lbl_edit->palette().color(QPalette::Window), QColor(255, 0, 0));
  EXPECT_FALSE(dialog_->ukryj_pass->isChecked());
  EXPECT_TRUE(dialog_->kreator->isChecked());
  EXPECT_EQ(dialog_->lbl_kat2->text(), QStringLiteral("PYTAJ?"));
  EXPECT_FALSE(dialog_->lista->isEnabled());
  EXPECT_TRUE(dialog_->blad_pol->isChecked());
  // The resumption flag reaches the main window on activation. It drops to 0 below after the file
  // changes, so every FormActivate reads the file anew.
  EXPECT_EQ(form_->settings[orb::resume_after_break], 1);
  // Enabled because pas.dat exists; disabled below once it has been removed.
  EXPECT_TRUE(dialog_->usun_haslo->isEnabled());
  // Language 0: the English captions.
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Options..."));
  EXPECT_EQ(dialog_->Zastosuj->text(), QStringLiteral("Save"));
  EXPECT_EQ(dialog_->PageControl1->tabText(2), QStringLiteral("Leanguage"));
  EXPECT_EQ(dialog_->CheckBox1->text(), QStringLiteral("Securite password of program"));

  // The file changes: a box ticked before does not put its own label over line 9.
  QFile::remove(file(QStringLiteral("pas.dat")));
  // Three folder lines follow the ten values.
  writeSettings({0, 0, 1, 0, 2, 0, 0, 1, 3, 0}, {start_, QStringLiteral("/a"), QStringLiteral("/b")});
  dialog_->FormActivate();
  EXPECT_FALSE(dialog_->kreator->isChecked());
  EXPECT_EQ(dialog_->lbl_kat2->text(), QStringLiteral("PROGRAMY"));
  EXPECT_TRUE(dialog_->lista->isEnabled());
  EXPECT_EQ(dialog_->lokalizacja->text(), QStringLiteral("/b"));  // the last folder line wins
  EXPECT_FALSE(dialog_->usun_haslo->isEnabled());
  EXPECT_EQ(form_->settings[orb::resume_after_break], 0);
  // The main window still runs in English (language 0): the captions stay English until
  // language 1 or 2 is live, which shows the Polish ones.
  form_->settings[orb::language] = 2;
  dialog_->FormActivate();
  EXPECT_EQ(dialog_->windowTitle(), QStringLiteral("Ustawienia programu"));
  EXPECT_EQ(dialog_->Zastosuj->text(), QStringLiteral("Zastosuj"));
}

TEST_F(SettingsDialogTest, ShownThroughTheToolbarItActivatesAndEscCancels) {
  open(polishSettings(4));
  // Runs while the toolbar shows the dialog modally. It ticks the password box, types a password,
  // then presses Esc.
  onModal[QStringLiteral("Ustawienia")] = [&] {
    dialog_->show();
    EXPECT_EQ(dialog_->lbl_kat2->text(), QStringLiteral("MUZYKA"));
    dialog_->CheckBox1->click();
    dialog_->haslo->setText(QStringLiteral("tajne"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(dialog_, &esc);
    // The dialog consumes Esc itself.
    EXPECT_TRUE(esc.isAccepted());
  };
  const QByteArray before = settingsBytes();
  form_->Ustawienia2Click();
  EXPECT_EQ(shown, QStringList{QStringLiteral("Ustawienia")});
  EXPECT_FALSE(dialog_->isVisible());
  // Cancel undoes every change made while open: the box is unticked, the password is wiped and its
  // field disabled. Apply, disabled while the box was ticked with nothing typed, is enabled again.
  EXPECT_FALSE(dialog_->CheckBox1->isChecked());
  EXPECT_TRUE(dialog_->haslo->text().isEmpty());
  EXPECT_FALSE(dialog_->haslo->isEnabled());
  EXPECT_TRUE(dialog_->Zastosuj->isEnabled());
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("pas.dat"))));
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SettingsDialogTest, BuiltInValuesAreWrittenAndNothingIsApplied) {
  open(polishSettings(2));
  dialog_->FormActivate();
  // The built-in values go straight to the file with the fixture's folder(), but the main window
  // is not reloaded: the category stays 2 and no restart is offered.
  dialog_->domyslneClick();
  EXPECT_EQ(settingsBytes(), crlf({"1", "0", "1", "1", "1", "-2147483624", "0", "1", "7", "0",
                                  plat::toCp1250(folder())}));
  EXPECT_EQ(boxes.count(), 0);  // no restart offer
  EXPECT_EQ(form_->settings[orb::current_category], 2);
  EXPECT_EQ(form_->server_list.shownCategory(), 2);
}

TEST_F(SettingsDialogTest, ApplyWithoutAFileWritesTheFirstValues) {
  // No writeSettings call is made, so konf.dat does not exist when the window starts.
  form_ = makeForm();  // English, as without a file
  dialog_ = new TUstawienia(form_.get());
  form_->settings[orb::current_category] = 5;
  chooseCategory(3);
  dialog_->r_angielski2->setChecked(true);  // not used without a file
  apply(true);
  EXPECT_EQ(settingsBytes(), crlf({"0", "0", "0", "1", "1", "-2147483624", "0", "1", "7", "0",
                                  plat::toCp1250(folder())}));
  EXPECT_EQ(form_->settings[orb::language], 1);
  EXPECT_EQ(form_->windowTitle(), QStringLiteral("Orbeline 2.5.5 - Klient FTP"));
  // No reload, so the live category stays.
  EXPECT_EQ(form_->settings[orb::current_category], 5);
}

// ---- Apply and the start category

// 0..7 load that category with the all-servers view off, 8 opens the all-servers view, 9 leaves
// the open view and current_category alone; in both languages, from any view.
TEST_F(SettingsDialogTest, ApplyReloadsTheStartCategoryAndMakesItTheLiveOne) {
  // Every combination of the two languages, two starting views (all servers, or category 2) and
  // each start category from 0 through kAskAtStart.
  for (int language : {1, 0}) {
    for (int from : {orb::kAllServers, 2}) {
      for (int c = 0; c <= orb::kAskAtStart; ++c) {
        SCOPED_TRACE(QStringLiteral("language %1, from %2, to %3").arg(language).arg(from).arg(c).toStdString());
        auto s = polishSettings(from);
        s[4] = language;
        open(s);
        dialog_->FormActivate();
        chooseCategory(c);
        apply(language == 1);
        auto lines = plat::readLines(file(QStringLiteral("konf.dat")));
        ASSERT_TRUE(lines && lines->size() == 11);
        EXPECT_EQ((*lines)[8], QByteArray::number(c));
        QString label = orb::categoryName(c);
        // The status bar drops the '?', so PYTAJ? is shown as PYTAJ.
        label.remove(QLatin1Char('?'));
        EXPECT_EQ(form_->StatusBar1->panelText(3), QStringLiteral("Wybrany serwer z kategorii: ") + label);

        // Ask-at-start leaves the view that was open, so the live category is the one the case
        // started from.
        const int live = c == orb::kAskAtStart ? from : c;
        EXPECT_EQ(form_->settings[orb::current_category], live);
        EXPECT_EQ(form_->all_servers_view, live == orb::kAllServers);
        EXPECT_EQ(form_->server_list.shownCategory(), live);
        if (live == orb::kAllServers) {
          // All servers: 8 categories with 2 rows each from SetUp gives 16 rows.
          EXPECT_EQ(form_->ftp_lista->topLevelItemCount(), 16);
        } else {
          EXPECT_EQ(captions(), (QStringList{QStringLiteral("K%1a").arg(live), QStringLiteral("K%1b").arg(live)}));
        }
        if (c != orb::kAskAtStart) {
          EXPECT_TRUE(form_->categoryButton(c)->marked());
          EXPECT_TRUE(form_->menuItem(QStringLiteral("pokaz_wszystkie"))->isChecked() == (c == orb::kAllServers));
          // Delete is disabled only in the all-servers view.
          EXPECT_EQ(form_->menuItem(QStringLiteral("Usun1"))->isEnabled(), c != orb::kAllServers);
        }
        boxes.clear();
        form_.reset();
      }
    }
  }
}

TEST_F(SettingsDialogTest, DeleteAfterApplyTouchesOnlyTheFileOfTheShownRows) {
  open(polishSettings(0));
  // The start category's file is read first, so it can be shown untouched after deletes in another
  // category.
  const QByteArray firmy = readAll(file(QStringLiteral("p.dat")));
  dialog_->FormActivate();
  chooseCategory(3);
  apply();
  ASSERT_EQ(captions(), (QStringList{QStringLiteral("K3a"), QStringLiteral("K3b")}));
  form_->ftp_lista->topLevelItem(0)->setSelected(true);
  boxes.answer(plat::IDYES);
  form_->Usun1Click();
  EXPECT_EQ(readAll(file(QStringLiteral("p.dat"))), firmy);
  // Only the selected row K3a is gone; pr.dat keeps K3b with its CRLF.
  EXPECT_EQ(readAll(file(QStringLiteral("pr.dat"))), crlf({"K3b*0*user*host3*x*21*3*"}));

  // Ask at start: the rows shown are still those of PROGRAMY, and so is the file a delete writes.
  dialog_->FormActivate();
  chooseCategory(orb::kAskAtStart);
  apply();
  // Ask-at-start kept category 3 live, so this delete removes the remaining K3 row from the same
  // file.
  EXPECT_EQ(form_->settings[orb::current_category], 3);
  form_->ftp_lista->topLevelItem(0)->setSelected(true);
  boxes.answer(plat::IDYES);
  form_->Usun1Click();
  EXPECT_EQ(readAll(file(QStringLiteral("p.dat"))), firmy);
  EXPECT_EQ(readAll(file(QStringLiteral("pr.dat"))), QByteArray());
}

TEST_F(SettingsDialogTest, ApplyPutsTheNewValuesIntoTheMainWindow) {
  // The chooser returns queued answers in order and records the colour it was opened with in
  // offered. A nullopt answer acts as a cancelled chooser.
  testsupport::ColourChooserDouble colours;
  open(polishSettings(1));
  dialog_->FormActivate();
  dialog_->r_angielski2->setChecked(true);
  dialog_->r_okno4->setChecked(true);
  colours.answers.push_back(QColor(0x12, 0x34, 0x56));
  dialog_->zmiana_okno->click();
  EXPECT_EQ(dialog_->kolor_edit->text(), QStringLiteral("5649426"));  // 0x563412
  colours.answers.push_back(std::nullopt);                            // cancelled: nothing changes
  dialog_->zmiana_text->click();
  EXPECT_EQ(dialog_->kolor_edit2->text(), QStringLiteral("0"));
  ASSERT_EQ(colours.offered.size(), 2);
  // The second chooser opens on the current text colour, 0, which shows as black.
  EXPECT_EQ(colours.offered[1], QColor(Qt::black));
  apply(false);
  EXPECT_EQ(form_->settings[orb::language], 0);
  EXPECT_EQ(form_->settings[orb::control_colour], 5649426);
  EXPECT_EQ(form_->settings[orb::servers_only_layout], 0);
  EXPECT_EQ(form_->FTpServer->palette().color(QPalette::Base), QColor(0x12, 0x34, 0x56));
  // The English text shows the new language applied to the open window at once; category 1 has 2
  // saved rows.
  EXPECT_EQ(form_->status_ftp->panelText(0), QStringLiteral("Saved servers: 2"));
  auto lines = plat::readLines(file(QStringLiteral("konf.dat")));
  ASSERT_TRUE(lines);
  EXPECT_EQ((*lines)[5], QByteArray("5649426"));

  // Default colours disable the choosers until Apply or Cancel.
  dialog_->FormActivate();
  // Button1Click fills in the default colours and disables the choosers; Cancel below re-enables
  // them.
  dialog_->Button1Click();
  EXPECT_EQ(dialog_->kolor_edit->text(), QStringLiteral("-2147483624"));
  EXPECT_EQ(dialog_->kolor_edit2->text(), QStringLiteral("0"));
  EXPECT_FALSE(dialog_->zmiana_okno->isEnabled());
  EXPECT_FALSE(dialog_->zmiana_text->isEnabled());
  dialog_->AnulujClick();
  EXPECT_TRUE(dialog_->zmiana_okno->isEnabled());
  EXPECT_TRUE(dialog_->zmiana_text->isEnabled());

  // An empty colour number writes the built-in value and leaves the live colour alone.
  dialog_->FormActivate();
  dialog_->kolor_edit->clear();
  apply(false);
  lines = plat::readLines(file(QStringLiteral("konf.dat")));
  EXPECT_EQ((*lines)[5], QByteArray("-2147483624"));
  EXPECT_EQ(form_->settings[orb::control_colour], 5649426);
}

TEST_F(SettingsDialogTest, FailedWriteStopsApplyAndChangesNothing) {
  open(polishSettings(0));
  const QString path = file(QStringLiteral("konf.dat"));
  // Owner and group may only read, so the settings write fails.
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  const QByteArray before = settingsBytes();
  dialog_->FormActivate();
  chooseCategory(5);
  dialog_->r_angielski2->setChecked(true);
  boxes.acceptError();
  dialog_->ZastosujClick();
  // A failed write shows only the error and goes no further: nothing is written or applied.
  EXPECT_EQ(boxes.count(), 1);  // the error, no restart offer
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_EQ(settingsBytes(), before);
  EXPECT_EQ(form_->settings[orb::current_category], 0);
  EXPECT_EQ(form_->settings[orb::language], 1);
  EXPECT_EQ(form_->server_list.shownCategory(), 0);
}

// ---- Restart

TEST_F(SettingsDialogTest, RestartEndsTheProgramOnlyWhenTheNewOneStarted) {
  open(polishSettings(0));
  dialog_->FormActivate();
  boxes.answer(plat::IDNO);
  dialog_->ZastosujClick();
  // With the offer declined, no new program is started.
  EXPECT_EQ(restart.starts, 0);
  EXPECT_FALSE(plat::terminated());

  // A text answer makes the start fail with that message; nullopt makes it succeed.
  restart.answers.push_back(QStringLiteral("No such file or directory"));
  boxes.answer(plat::IDYES).acceptError();
  dialog_->ZastosujClick();
  EXPECT_EQ(restart.starts, 1);
  // A failed start leaves the program running and shows the failure text in an error box.
  EXPECT_FALSE(plat::terminated());
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("No such file or directory")));

  restart.answers.push_back(std::nullopt);
  boxes.answer(plat::IDYES);
  dialog_->ZastosujClick();
  EXPECT_EQ(restart.starts, 2);
  // The program ends only after the new one has started.
  EXPECT_TRUE(plat::terminated());
}

// ---- Start password

TEST_F(SettingsDialogTest, StartPasswordIsStoredHashedAndTheBoxIsCleared) {
  open(polishSettings(0));
  const QString pas = file(QStringLiteral("pas.dat"));
  write(QStringLiteral("pas.dat"), {"old"});
  // The old file is made readable by others; the stored file below must be 0600 all the same.
  ASSERT_TRUE(QFile::setPermissions(pas, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
  dialog_->FormActivate();
  dialog_->CheckBox1->click();
  EXPECT_TRUE(dialog_->haslo->isEnabled());
  // A ticked box with an empty field disables Apply until something is typed.
  EXPECT_FALSE(dialog_->Zastosuj->isEnabled());
  dialog_->haslo->setText(QStringLiteral("Tajne hasło"));
  EXPECT_TRUE(dialog_->Zastosuj->isEnabled());
  dialog_->haslo->clear();
  EXPECT_FALSE(dialog_->Zastosuj->isEnabled());
  dialog_->haslo->setText(QStringLiteral("Tajne hasło"));
  apply();

  const QByteArray stored = readAll(pas);
  // The file holds an Argon2id encoded hash, not the typed text.
  EXPECT_TRUE(stored.startsWith("$argon2id$"));
  EXPECT_FALSE(stored.contains("Tajne"));
  EXPECT_EQ(modeOf(pas), mode_t(0600));
  EXPECT_TRUE(plat::checkStartPasswordFile(pas, QStringLiteral("Tajne hasło")));
  // The check is case-sensitive, and an empty password never matches.
  EXPECT_FALSE(plat::checkStartPasswordFile(pas, QStringLiteral("tajne hasło")));
  EXPECT_FALSE(plat::checkStartPasswordFile(pas, QString()));
  // Stored: the box is cleared and nothing typed is left.
  EXPECT_FALSE(dialog_->CheckBox1->isChecked());
  EXPECT_TRUE(dialog_->haslo->text().isEmpty());
  EXPECT_FALSE(dialog_->haslo->isEnabled());
  EXPECT_TRUE(dialog_->usun_haslo->isEnabled());

  // Deleted, a later Apply writes no password back.
  boxes.answer(plat::IDOK);
  dialog_->usun_haslo->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Hasło zostało usunięte"));
  EXPECT_FALSE(QFileInfo::exists(pas));
  EXPECT_FALSE(dialog_->usun_haslo->isEnabled());
  apply();
  EXPECT_FALSE(QFileInfo::exists(pas));

  // Deleting with no file says the same.
  boxes.answer(plat::IDOK);
  // The handler is called directly, since the button is disabled once no file remains.
  dialog_->usun_hasloClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Hasło zostało usunięte"));
}

TEST_F(SettingsDialogTest, PasswordTypedAfterDeleteIsStoredAgainAndEmptyOneIsRefused) {
  auto s = polishSettings(0);
  s[4] = 0;
  open(s);
  const QString pas = file(QStringLiteral("pas.dat"));
  dialog_->FormActivate();
  dialog_->CheckBox1->setChecked(true);
  dialog_->haslo->setText(QStringLiteral("pierwsze"));
  boxes.answer(plat::IDOK);
  dialog_->usun_hasloClick();  // the typed one goes with the delete
  EXPECT_EQ(boxes.last().text, QStringLiteral("The Password deleted"));
  EXPECT_FALSE(dialog_->CheckBox1->isChecked());
  EXPECT_TRUE(dialog_->haslo->text().isEmpty());
  apply(false);
  EXPECT_FALSE(QFileInfo::exists(pas));

  // Ticked with nothing typed (Apply reached from code): refused, nothing written.
  dialog_->CheckBox1->setChecked(true);
  // OK answers the empty-password error and No the restart offer that follows it.
  boxes.answer(plat::IDOK).answer(plat::IDNO);
  dialog_->ZastosujClick();
  // The four boxes: the delete message, the restart offer of the earlier Apply, the refusal and
  // this restart offer.
  ASSERT_EQ(boxes.count(), 4);
  EXPECT_EQ(boxes.boxes()[2].text, QStringLiteral("The control: Password cannot be empty"));
  EXPECT_FALSE(QFileInfo::exists(pas));

  dialog_->haslo->setText(QStringLiteral("drugie"));
  apply(false);
  EXPECT_TRUE(plat::checkStartPasswordFile(pas, QStringLiteral("drugie")));
  EXPECT_FALSE(plat::checkStartPasswordFile(pas, QStringLiteral("pierwsze")));
}

// ---- Start folder, resumption record

TEST_F(SettingsDialogTest, StartFolderComesFromTheChooser) {
  // The chooser records the folder it was opened on in starts and returns queued answers; nullopt
  // acts as a cancel.
  testsupport::FolderChooserDouble chooser;
  open(polishSettings(0));
  dialog_->FormActivate();
  chooser.answers.push_back(QStringLiteral("/srv/pliki"));
  dialog_->zmien_katalog->click();
  // The chooser opens on the folder shown in lokalizacja.
  EXPECT_EQ(chooser.starts, QStringList{start_});
  EXPECT_EQ(dialog_->lokalizacja->text(), QStringLiteral("/srv/pliki"));
  chooser.answers.push_back(std::nullopt);
  dialog_->zmien_katalog->click();
  // A cancelled chooser keeps the folder already shown.
  EXPECT_EQ(dialog_->lokalizacja->text(), QStringLiteral("/srv/pliki"));
  dialog_->lokalizacja->clear();
  chooser.answers.push_back(std::nullopt);
  dialog_->zmien_katalogClick();
  // With the field empty, a cancelled chooser falls back to folder().
  EXPECT_EQ(dialog_->lokalizacja->text(), folder());
}

TEST_F(SettingsDialogTest, ResumptionRecordIsDeletedOnce) {
  open(polishSettings(0));
  write(QStringLiteral("ERROR.DAT"), {"record"});
  // One OK is queued for each of the two clicks.
  boxes.answer(plat::IDOK).answer(plat::IDOK);
  dialog_->usun_error->click();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Plik z danymi o błędach ściągania, został usunięty z powodzeniem"));
  EXPECT_FALSE(QFileInfo::exists(file(QStringLiteral("ERROR.DAT"))));
  dialog_->usun_error->click();
  // The second click finds no file and says so instead of failing.
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie znalazłem na dysku pliku z błędami ściągania plików"));
}

}  // namespace
