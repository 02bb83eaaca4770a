// The local panel on temporary folders: the three lists, the filters, every file and folder
// command, opening and running files, and the selection the batches read.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLayout>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AppDialogs.h"
#include "LocalPanel.h"
#include "Shell.h"
#include "ShellDouble.h"
#include "ShellFixture.h"
#include "StartDialogs.h"
#include "Volumes.h"
#include "WaitCursor.h"

namespace {

using testsupport::BoxIcon;
using testsupport::BoxKind;
using testsupport::ShellCall;

// Names come back in list order, so comparing with a literal list also checks the sorting.
QStringList fileNames(const TFileListBox* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->fileName(i);
  return out;
}

// Rows before firstSubfolderRow are the path to the shown folder, which pathEntries returns;
// subfolders starts at that row.
QStringList subfolders(const TDirectoryListBox* list) {
  QStringList out;
  for (int i = list->firstSubfolderRow(); i < list->count(); ++i) out << list->entryName(i);
  return out;
}

// The path rows run from "/" down to the shown folder itself, as the lists test builds them.
QStringList pathEntries(const TDirectoryListBox* list) {
  QStringList out;
  for (int i = 0; i < list->firstSubfolderRow(); ++i) out << list->entryName(i);
  return out;
}

// Searches path and subfolder rows alike and returns the first match, or -1 when there is none.
// The refusal tests rely on it to find path entries such as "w".
int rowOf(const TDirectoryListBox* list, const QString& name) {
  for (int i = 0; i < list->count(); ++i)
    if (list->entryName(i) == name) return i;
  return -1;
}

// Clearing first makes the selection equal exactly the given names; any name not in the list is
// ignored.
void select(TFileListBox* list, const QStringList& names) {
  list->clearSelection();
  for (int i = 0; i < list->count(); ++i)
    if (names.contains(list->fileName(i))) list->item(i)->setSelected(true);
}

// Each test gets a fresh temporary disk whose cleaned absolute path is the only volume the double
// reports. Every helper takes paths relative to that disk.
class LocalPanelTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(disk_.isValid());
    // Cleaned and made absolute so that at() builds strings equal to the paths the panel reports.
    root = QDir::cleanPath(QFileInfo(disk_.path()).absoluteFilePath());
    volumes = std::make_unique<testsupport::VolumeDouble>(QStringList{root});
  }
  void TearDown() override {
    volumes.reset();
    ShellTest::TearDown();
  }

  // An empty rel means the disk root itself: at("") is root and at("w/a.txt") is root +
  // "/w/a.txt". formAt(QString()) relies on this.
  QString at(const QString& rel) const { return rel.isEmpty() ? root : root + QLatin1Char('/') + rel; }
  // The mode is set with chmod after writing, so the umask cannot change it; the filter and delete
  // tests depend on exact modes such as 0444 for read-only.
  void touch(const QString& rel, const QByteArray& content = "x", mode_t mode = 0644) {
    QFile f(at(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << rel.toStdString();
    f.write(content);
    f.close();
    ASSERT_EQ(::chmod(QFile::encodeName(at(rel)).constData(), mode), 0);
  }
  void mkdir(const QString& rel) { ASSERT_TRUE(QDir().mkpath(at(rel))); }
  // lstat counts a link by its own entry, even when it dangles, so the tests can tell a deleted
  // link from a deleted target.
  bool exists(const QString& rel) const {
    struct stat st {};
    return ::lstat(QFile::encodeName(at(rel)).constData(), &st) == 0;
  }
  // A main window in English (no settings file) or Polish, showing `rel` under the disk.
  std::unique_ptr<TForm1> formAt(const QString& rel, bool polishTexts = false) {
    // The settings file has to exist before makeForm for the window to start in Polish; without it
    // the window is in English.
    if (polishTexts) writeSettings(polishSettings());
    auto form = makeForm();
    // EXPECT rather than ASSERT, because this helper returns a value. A failed setDirectory is
    // reported and the test goes on with the form as it is.
    EXPECT_TRUE(form->katalog->setDirectory(at(rel)));
    return form;
  }

  QString root;
  std::unique_ptr<testsupport::VolumeDouble> volumes;
  testsupport::ShellDouble shell;

 private:
  QTemporaryDir disk_;
};

// ---- Small rules

TEST(LocalRules, MaskMatching) {
  // The rows cover these rules. "*.*" matches names with no dot or a leading dot. Case is ignored,
  // Polish letters included. ";" separates masks, and spaces around it are dropped. "?" takes
  // exactly one character. A mask must match to the end of the name, so "a.txt.bak" fails "*.txt".
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  } cases[] = {
      {"README", "*.*", true},  // no dot, still every name
      {"a.txt", "*.*", true},
      {".profile", "*.*", true},
      {"a.TXT", "*.txt", true},
      {"a.txt.bak", "*.txt", false},
      {"a.doc", "*.txt;*.doc", true},
      {"a.doc", "*.txt ; *.doc", true},
      {"a.pdf", "*.txt;*.doc", false},
      {"abc.txt", "a?c.txt", true},
      {"ac.txt", "a?c.txt", false},
      {"x.abc.txt", "*.a*.txt", true},
      {"Makefile", "m*.*", true},
      {"notes", "*.txt", false},
      {"zażółć.txt", "ZAŻÓŁĆ.*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(local::matchesMask(QString::fromUtf8(c.name), QString::fromUtf8(c.mask)), c.match)
        << c.name << " / " << c.mask;
}

TEST(LocalRules, FindComparesOnlyAsciiLettersWithoutCase) {
  // The text has to be a prefix of the entry. ASCII letters match without case, while other
  // letters must match exactly: "Żaba" fails for "żab" but "żaba" matches. A text longer than the
  // entry, as "ab" for "a", fails.
  struct Case {
    const char* entry;
    const char* text;
    bool match;
  } cases[] = {
      {"ABc.txt", "ab", true}, {"Ab", "ab", true},   {"ab", "AB", true},    {"a", "ab", false},
      {"xab", "ab", false},    {"Żaba", "żab", false}, {"żaba", "żab", true}, {"1-2", "1-2", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(local::startsWithName(QString::fromUtf8(c.entry), QString::fromUtf8(c.text)), c.match)
        << c.entry << " / " << c.text;
}

// A separator is added only when the base does not already end in one. An absolute second part
// replaces the base outright.
TEST(LocalRules, JoinNeverDoublesTheSeparator) {
  EXPECT_EQ(local::joinPath(QStringLiteral("/"), QStringLiteral("Temp")), QStringLiteral("/Temp"));
  EXPECT_EQ(local::joinPath(QStringLiteral("/Data"), QStringLiteral("Old")), QStringLiteral("/Data/Old"));
  EXPECT_EQ(local::joinPath(QStringLiteral("/Data"), QStringLiteral("/abs/x")), QStringLiteral("/abs/x"));
}

// ---- The lists

TEST_F(LocalPanelTest, ListsShowThePathSubfoldersAndFilesSorted) {
  mkdir(QStringLiteral("work/Beta"));
  mkdir(QStringLiteral("work/alpha"));
  mkdir(QStringLiteral("work/.cache"));
  touch(QStringLiteral("work/b.txt"));
  touch(QStringLiteral("work/A.txt"));
  touch(QStringLiteral("work/c"));
  auto form = formAt(QStringLiteral("work"));

  // The expected path rows are "/" followed by each component of the shown folder; for example
  // "/tmp/x/work" gives "/", "tmp", "x", "work".
  QStringList path = {QStringLiteral("/")};
  path << at(QStringLiteral("work")).split(QLatin1Char('/'), Qt::SkipEmptyParts);
  EXPECT_EQ(pathEntries(form->katalog), path);
  // Folders are sorted without regard to case, with the dot folder listed first.
  EXPECT_EQ(subfolders(form->katalog), (QStringList{".cache", "alpha", "Beta"}));
  EXPECT_EQ(form->katalog->highlightedPath(), at(QStringLiteral("work")));
  // Files only, sorted by name without regard to case.
  EXPECT_EQ(fileNames(form->pliki), (QStringList{"A.txt", "b.txt", "c"}));
  EXPECT_EQ(form->pliki->directory(), at(QStringLiteral("work")));
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: 3"));
  // The count is the path rows plus the three subfolders minus one: with four path rows, the
  // expected text is "Directories: 6".
  EXPECT_EQ(form->Status_kat->panelText(0), QStringLiteral("Directories: %1").arg(path.size() + 3 - 1));

  // The drive box: "/" first, and the volume that holds the shown folder.
  EXPECT_EQ(form->dysk->itemText(0), QStringLiteral("/"));
  // The drive is the volume that holds the shown folder, here root, since the double lists nothing
  // else.
  EXPECT_EQ(form->dysk->drive(), root);

  // A double click (the open command) makes the highlighted entry the shown folder.
  form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("alpha")));
  form->kat_otworzClick();
  EXPECT_EQ(form->katalog->directory(), at(QStringLiteral("work/alpha")));
  EXPECT_TRUE(form->pliki->count() == 0);
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: 0"));
}

// The drive box remembers the last folder shown on each volume and returns to it when that volume
// is picked again.
TEST_F(LocalPanelTest, DriveBoxOpensTheFolderLastShownOnTheVolume) {
  mkdir(QStringLiteral("vol/deep"));
  mkdir(QStringLiteral("other"));
  volumes->set({root, at(QStringLiteral("vol"))});
  auto form = formAt(QStringLiteral("vol/deep"));
  form->dysk->reread();
  // Root and vol both contain vol/deep, and the drive reported is vol, the deeper of the two.
  EXPECT_EQ(form->dysk->drive(), at(QStringLiteral("vol")));
  ASSERT_TRUE(form->katalog->setDirectory(at(QStringLiteral("other"))));
  EXPECT_EQ(form->dysk->drive(), root);

  // Picking vol in the box reopens vol/deep, the folder last shown there, rather than vol itself.
  form->dysk->setCurrentIndex(form->dysk->findText(at(QStringLiteral("vol"))));
  EXPECT_EQ(form->katalog->directory(), at(QStringLiteral("vol/deep")));
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: 0"));
}

TEST_F(LocalPanelTest, RefreshShowsWhatIsOnDiskAndAGoneFolderFallsBackToItsParent) {
  mkdir(QStringLiteral("work/sub"));
  auto form = formAt(QStringLiteral("work/sub"));
  touch(QStringLiteral("work/sub/new.txt"));
  mkdir(QStringLiteral("work/sub/newdir"));
  form->Odswiez1Click();
  EXPECT_EQ(subfolders(form->katalog), QStringList{"newdir"});
  EXPECT_EQ(form->pliki->count(), 0);  // the file list follows only a change of folder
  // Rereading the file list is a separate command from rereading the folder list.
  form->odswiezClick();
  EXPECT_EQ(fileNames(form->pliki), QStringList{"new.txt"});
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: 1"));

  // With the shown folder removed from disk, a refresh moves both lists to its parent.
  ASSERT_TRUE(QDir(at(QStringLiteral("work/sub"))).removeRecursively());
  form->Odswiez1Click();
  EXPECT_EQ(form->katalog->directory(), at(QStringLiteral("work")));
  EXPECT_EQ(form->pliki->directory(), at(QStringLiteral("work")));
}

// ---- Filters

TEST_F(LocalPanelTest, AttributeFilterListsByTheLinuxMeaningOfEachAttribute) {
  // The fixture holds plain, read-only and hidden files, two fifos, a dangling link and a link to
  // a file, so that each filter gets a different set.
  mkdir(QStringLiteral("w/folder"));
  touch(QStringLiteral("w/plain.txt"));
  touch(QStringLiteral("w/ro.txt"), "x", 0444);
  touch(QStringLiteral("w/.hidden"));
  touch(QStringLiteral("w/.hidden-ro"), "x", 0400);
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("w/pipe"))).constData(), 0644), 0);
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("w/.pipe"))).constData(), 0644), 0);
  ASSERT_EQ(::symlink("nowhere", QFile::encodeName(at(QStringLiteral("w/dangling"))).constData()), 0);
  ASSERT_EQ(::symlink("plain.txt", QFile::encodeName(at(QStringLiteral("w/link.txt"))).constData()), 0);
  auto form = formAt(QStringLiteral("w"));

  // The default filter lists regular files and links to them, but no dot names, fifos or dangling
  // links.
  EXPECT_EQ(fileNames(form->pliki), (QStringList{"link.txt", "plain.txt", "ro.txt"}));
  EXPECT_TRUE(form->menuItem(QStringLiteral("Pl_normalne"))->isChecked());
  // Expected sets: system is the fifo and dangling link without a dot; hidden is the dot-named
  // regular files; read-only is the 0444 file that has no dot; the hidden fifo ".pipe" shows only
  // under "all".
  struct Case {
    const char* item;
    void (TForm1::*handler)();
    QStringList names;
  } cases[] = {
      {"pl_archiwalne", &TForm1::pl_archiwalneClick, {"link.txt", "plain.txt", "ro.txt"}},
      {"pl_system", &TForm1::pl_systemClick, {"dangling", "pipe"}},
      {"pl_ukryte", &TForm1::pl_ukryteClick, {".hidden", ".hidden-ro"}},
      {"pl_read", &TForm1::pl_readClick, {"ro.txt"}},
      {"pl_wszystkie", &TForm1::pl_wszystkieClick,
       {".hidden", ".hidden-ro", ".pipe", "dangling", "link.txt", "pipe", "plain.txt", "ro.txt"}},
      {"Pl_normalne", &TForm1::Pl_normalneClick, {"link.txt", "plain.txt", "ro.txt"}},
  };
  const char* const items[] = {"Pl_normalne", "pl_archiwalne", "pl_system", "pl_ukryte", "pl_read", "pl_wszystkie"};
  // After each handler, only that handler's own menu item is checked and the status line shows its
  // count.
  for (const Case& c : cases) {
    (form.get()->*c.handler)();
    EXPECT_EQ(fileNames(form->pliki), c.names) << c.item;
    for (const char* i : items)
      EXPECT_EQ(form->menuItem(QString::fromLatin1(i))->isChecked(), qstrcmp(i, c.item) == 0) << c.item << " " << i;
    EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: %1").arg(c.names.size())) << c.item;
  }
  // The menu items run the same handlers.
  form->menuItem(QStringLiteral("pl_read"))->trigger();
  EXPECT_EQ(fileNames(form->pliki), QStringList{"ro.txt"});
  EXPECT_TRUE(form->menuItem(QStringLiteral("pl_read"))->isChecked());
  form->menuItem(QStringLiteral("pl_read"))->trigger();  // a checked item stays checked
  EXPECT_TRUE(form->menuItem(QStringLiteral("pl_read"))->isChecked());
}

TEST_F(LocalPanelTest, MaskAnswers) {
  mkdir(QStringLiteral("w"));
  for (const char* n : {"a.txt", "b.TXT", "c.doc", "README", "x.abc.txt"}) touch(QStringLiteral("w/") + QLatin1String(n));
  auto form = formAt(QStringLiteral("w"), true);
  // Cleared so that boxes.last() below is the filter's own input box.
  boxes.clear();
  // The answer "txt" becomes "*.txt" and "a*.txt" becomes "*.a*.txt", so an answer not starting
  // with "*" gets "*." in front. An answer starting with "*" is kept as typed, an empty answer
  // keeps the previous mask, and Cancel resets to "*.*".
  struct Case {
    bool cancel;
    const char* answer;
    const char* mask;
    QStringList names;
  } cases[] = {
      {false, "txt", "*.txt", {"a.txt", "b.TXT", "x.abc.txt"}},
      {false, "", "*.txt", {"a.txt", "b.TXT", "x.abc.txt"}},  // emptied: the mask stays
      {false, "*.txt;*.doc", "*.txt;*.doc", {"a.txt", "b.TXT", "c.doc", "x.abc.txt"}},
      {false, "a*.txt", "*.a*.txt", {"x.abc.txt"}},
      {true, "", "*.*", {"a.txt", "b.TXT", "c.doc", "README", "x.abc.txt"}},  // Cancel: every file
  };
  for (const Case& c : cases) {
    if (c.cancel)
      boxes.cancelInput();
    else
      boxes.answerInput(QString::fromLatin1(c.answer));
    form->filtrClick();
    EXPECT_EQ(form->pliki->mask(), QString::fromLatin1(c.mask)) << c.answer;
    EXPECT_EQ(fileNames(form->pliki), c.names) << c.answer;
    EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Plików: %1").arg(c.names.size()));
  }
  // This is the box from the Cancel case: it offered "*.*" although the mask in force was
  // "*.a*.txt".
  const auto& b = boxes.last();
  EXPECT_EQ(b.kind, BoxKind::InputBox);
  EXPECT_EQ(b.title, QStringLiteral("Filtruj pliki..."));
  EXPECT_EQ(b.text, QStringLiteral("Wpisz maskę filtracji np.(*.doc)"));
  EXPECT_EQ(b.value, QStringLiteral("*.*"));
  // The button runs it too.
  boxes.answerInput(QStringLiteral("doc"));
  // The toolbar button runs the same command as filtrClick.
  form->filtr->click();
  EXPECT_EQ(fileNames(form->pliki), QStringList{"c.doc"});
}

// ---- File commands

TEST_F(LocalPanelTest, DeleteRemovesOnlyTheSelectedWritableFiles) {
  mkdir(QStringLiteral("w/sub"));
  touch(QStringLiteral("w/keep.txt"));
  touch(QStringLiteral("w/gone1.txt"));
  touch(QStringLiteral("w/gone2.txt"));
  touch(QStringLiteral("w/ro.txt"), "x", 0444);
  touch(QStringLiteral("w/sub/gone1.txt"));
  auto form = formAt(QStringLiteral("w"));
  // The read-only file is selected too, and a file of the same name sits in the subfolder; both
  // must survive.
  select(form->pliki, {"gone1.txt", "gone2.txt", "ro.txt"});

  // Answering No to the confirmation leaves every file in place.
  boxes.answer(plat::IDNO);
  form->Usuplik1Click();
  EXPECT_TRUE(exists(QStringLiteral("w/gone1.txt")));

  boxes.answer(plat::IDYES);
  form->Usuplik1Click();
  // Two boxes means only the two confirmations appeared: the read-only file is skipped without a
  // box of its own.
  ASSERT_EQ(boxes.count(), 2);
  const auto& ask = boxes.last();
  EXPECT_EQ(ask.kind, BoxKind::MessageBox);
  EXPECT_EQ(ask.icon, BoxIcon::Exclamation);
  EXPECT_EQ(ask.buttons, plat::MB_YESNO);
  EXPECT_EQ(ask.text, QStringLiteral("Czy napewno chcesz usunąć plik(i) z Twojego komputera? "));
  EXPECT_EQ(ask.title, QStringLiteral("Orbeline - Usunięcie"));
  EXPECT_FALSE(exists(QStringLiteral("w/gone1.txt")));
  EXPECT_FALSE(exists(QStringLiteral("w/gone2.txt")));
  EXPECT_TRUE(exists(QStringLiteral("w/ro.txt")));  // read-only by its mode bits, even for root
  EXPECT_TRUE(exists(QStringLiteral("w/keep.txt")));
  EXPECT_TRUE(exists(QStringLiteral("w/sub/gone1.txt")));
  // The list is reread after the deletion, so it shows the two remaining files and the status line
  // agrees.
  EXPECT_EQ(fileNames(form->pliki), (QStringList{"keep.txt", "ro.txt"}));
  EXPECT_EQ(form->status_lokal->panelText(0), QStringLiteral("Files: 2"));
}

TEST_F(LocalPanelTest, DeleteLinkRemovesTheLinkOnly) {
  mkdir(QStringLiteral("w"));
  // The target lies outside the shown folder, so only the link appears in the list.
  touch(QStringLiteral("target.txt"));
  ASSERT_EQ(::symlink(QFile::encodeName(at(QStringLiteral("target.txt"))).constData(),
                      QFile::encodeName(at(QStringLiteral("w/link.txt"))).constData()), 0);
  auto form = formAt(QStringLiteral("w"));
  select(form->pliki, {"link.txt"});
  boxes.answer(plat::IDYES);
  form->SpeedButton2->click();
  EXPECT_FALSE(exists(QStringLiteral("w/link.txt")));
  EXPECT_TRUE(exists(QStringLiteral("target.txt")));
}

// Each command is run with nothing selected. Delete asks for confirmation before it sees the empty
// selection, so a Yes is queued ahead of the OK for the information box. The loop runs once for an
// English form and once for a Polish one.
TEST_F(LocalPanelTest, CommandsThatNeedASelectionSaySoInBothLanguages) {
  mkdir(QStringLiteral("w"));
  touch(QStringLiteral("w/a.txt"));
  struct Case {
    void (TForm1::*handler)();
    bool confirmFirst;
    const char* polishText;
    const char* englishText;
  } cases[] = {
      {&TForm1::Usuplik1Click, true, "Nie zaznaczono żadnego pliku do usunięcia", "Not select anymore file for delete"},
      {&TForm1::ranClick, false, "Nie zaznaczono żadnego pliku do otwarcia lub uruchomienia",
       "Not select anymore file for open or run"},
      {&TForm1::wlasciwosci2Click, false, "Nie zaznaczono żadnego pliku", "Not select anymore file"},
  };
  for (bool pl : {false, true}) {
    auto form = formAt(QStringLiteral("w"), pl);
    createStartDialogs(form.get());
    for (const Case& c : cases) {
      boxes.clear();
      if (c.confirmFirst) boxes.answer(plat::IDYES);
      boxes.answer(plat::mrOk);
      (form.get()->*c.handler)();
      EXPECT_EQ(boxes.last().kind, BoxKind::MessageDlg);
      EXPECT_EQ(boxes.last().icon, BoxIcon::Information);
      EXPECT_EQ(boxes.last().buttons, plat::mbOK);
      EXPECT_EQ(boxes.last().text, QString::fromUtf8(pl ? c.polishText : c.englishText));
    }
    // With nothing selected, no command touched the file, called the shell, showed a dialog or
    // counted a batch.
    EXPECT_TRUE(exists(QStringLiteral("w/a.txt")));
    EXPECT_TRUE(shell.calls().empty());
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(form->batch_count, 0);
  }
}

TEST_F(LocalPanelTest, SelectionCounterAndTheSnapshotOfSelectedFiles) {
  mkdir(QStringLiteral("w"));
  touch(QStringLiteral("w/a.txt"), "12345");
  touch(QStringLiteral("w/b.txt"));
  touch(QStringLiteral("w/c.txt"));
  // A sparse file past 4 GiB: sizes are 64-bit.
  const qint64 big = (qint64(5) << 30) + 7;
  {
    QFile f(at(QStringLiteral("w/big.iso")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(big));
  }
  auto form = formAt(QStringLiteral("w"));
  // batch_count is read after each zaznaczone_pliki call and then holds the number of selected
  // files: 4 after selecting all, 3 for the three picked below.
  EXPECT_FALSE(form->zaznaczone_pliki());
  EXPECT_EQ(form->batch_count, 0);

  form->zaznacz1Click();
  EXPECT_TRUE(form->zaznaczone_pliki());
  EXPECT_EQ(form->batch_count, 4);
  form->odznaczClick();
  EXPECT_FALSE(form->zaznaczone_pliki());

  select(form->pliki, {"c.txt", "a.txt", "big.iso"});
  EXPECT_TRUE(form->zaznaczone_pliki());
  EXPECT_EQ(form->batch_count, 3);
  // Entries come in list order, not the order the names were given: c, a and big.iso come back as
  // a, big.iso, c. Sizes are 64-bit, so big.iso reports 5 × 2^30 + 7 = 5368709127.
  const auto files = form->selectedLocalFiles();
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, QStringLiteral("a.txt"));
  EXPECT_EQ(files[0].path, at(QStringLiteral("w/a.txt")));
  EXPECT_EQ(files[0].size, 5);
  EXPECT_EQ(files[1].name, QStringLiteral("big.iso"));
  EXPECT_EQ(files[1].size, big);
  EXPECT_EQ(files[2].name, QStringLiteral("c.txt"));
  EXPECT_EQ(form->localFolder(), at(QStringLiteral("w")));

  // The menu items select and clear too.
  form->menuItem(QStringLiteral("zaznacz1"))->trigger();
  EXPECT_EQ(form->pliki->selectedCount(), 4);
  form->menuItem(QStringLiteral("odznacz"))->trigger();
  EXPECT_EQ(form->pliki->selectedCount(), 0);
}

TEST_F(LocalPanelTest, FindFileAddsTheFirstMatchToTheSelection) {
  mkdir(QStringLiteral("w"));
  for (const char* n : {"xab.txt", "ABc.txt", "abd.txt", "Żaba.txt"}) touch(QStringLiteral("w/") + QString::fromUtf8(n));
  auto form = formAt(QStringLiteral("w"), true);
  boxes.clear();
  boxes.answerInput(QStringLiteral("ab"));
  // "ab" is a prefix of ABc.txt and abd.txt but not of xab.txt. Only the first match in list
  // order, ABc.txt, is selected.
  form->Szukaj_plikuClick();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Szukanie pliku..."));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Wpisz nazwę pliku, który chcesz znaleźć"));
  EXPECT_EQ(boxes.last().value, QString());
  std::vector<int> rows = form->pliki->selectedRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(form->pliki->fileName(rows[0]), QStringLiteral("ABc.txt"));

  // "X" selects xab.txt and keeps ABc.txt, so each find adds to the selection rather than
  // replacing it.
  boxes.answerInput(QStringLiteral("X"));
  form->menuItem(QStringLiteral("Szukaj_pliku"))->trigger();
  QStringList selected;
  for (const auto& e : form->pliki->selectedEntries()) selected << e.name;
  EXPECT_EQ(selected, (QStringList{"ABc.txt", "xab.txt"}));

  // Polish letters match exactly only; no match gives no message.
  boxes.answerInput(QStringLiteral("żab"));
  form->Szukaj_plikuClick();
  EXPECT_EQ(form->pliki->selectedCount(), 2);
}

TEST_F(LocalPanelTest, FindFolderHighlightsTheFirstMatch) {
  mkdir(QStringLiteral("w/Old"));
  mkdir(QStringLiteral("w/older"));
  auto form = formAt(QStringLiteral("w"));
  // "OLD" is a prefix of both Old and older without case, and the first, Old, is highlighted.
  boxes.answerInput(QStringLiteral("OLD"));
  form->kat_szukajClick();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Find directory..."));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Write directory name what do You want find"));
  EXPECT_EQ(form->katalog->highlightedPath(), at(QStringLiteral("w/Old")));
  EXPECT_EQ(form->katalog->directory(), at(QStringLiteral("w")));  // highlighted, not opened
  // A text that matches nothing leaves the highlight where it was.
  boxes.answerInput(QStringLiteral("nothing"));
  form->menuItem(QStringLiteral("kat_szukaj"))->trigger();
  EXPECT_EQ(form->katalog->highlightedPath(), at(QStringLiteral("w/Old")));
}

TEST_F(LocalPanelTest, NewFolder) {
  mkdir(QStringLiteral("w/exists"));
  touch(QStringLiteral("w/exists/inside"));
  auto form = formAt(QStringLiteral("w"), true);
  boxes.clear();

  // A relative name is created inside the shown folder, and the folder list is reread to show it.
  boxes.answerInput(QStringLiteral("nowy"));
  form->SpeedButton3Click();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Nowy katalog lokalny"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nazwa katalogu..."));
  EXPECT_EQ(boxes.last().value, QString());
  EXPECT_TRUE(QFileInfo(at(QStringLiteral("w/nowy"))).isDir());
  EXPECT_EQ(subfolders(form->katalog), (QStringList{"exists", "nowy"}));

  // An existing name: nothing changes and nothing is said.
  boxes.answerInput(QStringLiteral("exists"));
  form->menuItem(QStringLiteral("nowy_kat_lokal"))->trigger();
  EXPECT_TRUE(exists(QStringLiteral("w/exists/inside")));
  EXPECT_EQ(boxes.count(), 2);

  // A typed absolute path is used unchanged; empty and Cancel do nothing.
  boxes.answerInput(at(QStringLiteral("elsewhere")));
  form->SpeedButton3->click();
  EXPECT_TRUE(QFileInfo(at(QStringLiteral("elsewhere"))).isDir());
  boxes.answerInput(QString());
  form->SpeedButton3Click();
  boxes.cancelInput();
  form->SpeedButton3Click();
  EXPECT_EQ(subfolders(form->katalog), (QStringList{"exists", "nowy"}));
  EXPECT_EQ(form->Status_kat->panelText(0).left(11), QStringLiteral("Katalogów: "));
}

// ---- Opening and running

TEST_F(LocalPanelTest, OpenRunsTheOpenerOnTheFocusedFileOnly) {
  // The "-rf.txt" name sorts first, which makes b.txt row 1.
  mkdir(QStringLiteral("w"));
  touch(QStringLiteral("w/-rf.txt"));
  touch(QStringLiteral("w/b.txt"));
  touch(QStringLiteral("w/c.txt"));
  auto form = formAt(QStringLiteral("w"));
  form->zaznacz1Click();
  // All files are selected, but NoUpdate moves the current row without changing the selection;
  // only the current file is opened, with "/" as working folder.
  form->pliki->setCurrentRow(1, QItemSelectionModel::NoUpdate);
  form->ranClick();
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].kind, ShellCall::Open);
  EXPECT_EQ(shell.calls()[0].target, at(QStringLiteral("w/b.txt")));
  EXPECT_EQ(shell.calls()[0].workingFolder, QStringLiteral("/"));

  // A name that looks like an option still goes as an absolute path.
  select(form->pliki, {"-rf.txt"});
  form->pliki->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  // The name starting with "-" is passed as the full absolute path, never as a bare name.
  form->ran2->click();
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[1].target, at(QStringLiteral("w/-rf.txt")));
}

TEST_F(LocalPanelTest, RunStartsOnlyAFileWithItsExecuteBitByAbsolutePath) {
  mkdir(QStringLiteral("w"));
  // Same content, different modes: only tool.sh carries an execute bit. Sorted, script.sh is row 0
  // and tool.sh row 1.
  touch(QStringLiteral("w/tool.sh"), "#!/bin/sh\nexit 0\n", 0755);
  touch(QStringLiteral("w/script.sh"), "#!/bin/sh\nexit 0\n", 0644);
  auto form = formAt(QStringLiteral("w"));
  select(form->pliki, {"tool.sh"});
  form->pliki->setCurrentRow(1, QItemSelectionModel::NoUpdate);
  form->menuItem(QStringLiteral("ran"))->trigger();
  select(form->pliki, {"script.sh"});
  form->pliki->setCurrentRow(0, QItemSelectionModel::NoUpdate);
  form->ranClick();
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[0].kind, ShellCall::Start);
  EXPECT_EQ(shell.calls()[0].target, at(QStringLiteral("w/tool.sh")));
  EXPECT_TRUE(shell.calls()[0].arguments.isEmpty());
  EXPECT_EQ(shell.calls()[1].kind, ShellCall::Open);  // no execute bit: opened, never run
  EXPECT_EQ(shell.calls()[1].target, at(QStringLiteral("w/script.sh")));
}

TEST_F(LocalPanelTest, ExecuteFileTakesOnlyAnExistingAbsolutePath) {
  touch(QStringLiteral("doc.txt"));
  touch(QStringLiteral("run"), "#!/bin/sh\n", 0700);
  // A relative path or a missing file returns 2 without calling the shell.
  EXPECT_EQ(ExecuteFile(QStringLiteral("doc.txt"), QString(), QString(), 1), 2);
  EXPECT_EQ(ExecuteFile(at(QStringLiteral("missing")), QString(), QString(), 1), 2);
  EXPECT_TRUE(shell.calls().empty());
  // Success returns more than 32. The argument string is split as a shell would split it, so the
  // quoted "b c" stays one argument, and the working folder is passed on as given.
  EXPECT_GT(ExecuteFile(at(QStringLiteral("run")), QStringLiteral("-a \"b c\""), root, 1), 32);
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].arguments, (QStringList{"-a", "b c"}));
  EXPECT_EQ(shell.calls()[0].workingFolder, root);
  EXPECT_GT(ExecuteFile(root, QString(), QString(), 1), 32);  // a folder is opened
  EXPECT_EQ(shell.calls()[1].kind, ShellCall::Open);
  shell.succeed = false;
  // When the shell double fails, the call returns 31.
  EXPECT_EQ(ExecuteFile(at(QStringLiteral("doc.txt")), QString(), QString(), 1), 31);
}

TEST_F(LocalPanelTest, PropertiesAndLetterCaseShowTheirDialogs) {
  mkdir(QStringLiteral("w"));
  touch(QStringLiteral("w/a.txt"));
  auto form = formAt(QStringLiteral("w"));
  createStartDialogs(form.get());
  // Selecting all gives the properties command a file to act on. The two dialogs are then expected
  // in the order the commands ran.
  form->zaznacz1Click();
  form->menuItem(QStringLiteral("wlasciwosci2"))->trigger();
  form->litery_lokal->click();
  EXPECT_EQ(shown, (QStringList{"Form12", "Form15"}));
}

// ---- Folder commands

TEST_F(LocalPanelTest, FolderDeleteRemovesTheTreeWithoutFollowingLinks) {
  // The tree contains a read-only file, which is still removed, and a link to a folder outside;
  // the outside content must survive.
  mkdir(QStringLiteral("w/Old/a/b"));
  touch(QStringLiteral("w/Old/a/b/f.txt"));
  touch(QStringLiteral("w/Old/ro.txt"), "x", 0444);
  mkdir(QStringLiteral("outside/keep"));
  touch(QStringLiteral("outside/keep/precious.txt"));
  ASSERT_EQ(::symlink(QFile::encodeName(at(QStringLiteral("outside"))).constData(),
                      QFile::encodeName(at(QStringLiteral("w/Old/a/link"))).constData()), 0);
  mkdir(QStringLiteral("w/Other"));
  auto form = formAt(QStringLiteral("w"), true);
  boxes.clear();
  form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("Old")));

  boxes.answer(plat::IDNO);
  form->kat_usunClick();
  EXPECT_TRUE(exists(QStringLiteral("w/Old")));

  boxes.answer(plat::IDYES);
  form->menuItem(QStringLiteral("kat_usun"))->trigger();
  // Two boxes means the two confirmations only; no error was raised.
  EXPECT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Czy napewno chcesz usunąć zaznaczony katalog?"));
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Usunięcie"));
  EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
  EXPECT_FALSE(exists(QStringLiteral("w/Old")));
  EXPECT_TRUE(exists(QStringLiteral("outside/keep/precious.txt")));
  EXPECT_TRUE(exists(QStringLiteral("w/Other")));
  EXPECT_EQ(subfolders(form->katalog), QStringList{"Other"});
  // A depth of zero means every wait cursor raised during the deletion was released.
  EXPECT_EQ(plat::WaitCursor::depth(), 0);
}

TEST_F(LocalPanelTest, FolderLinkEntryIsRemovedAsALink) {
  mkdir(QStringLiteral("w"));
  mkdir(QStringLiteral("outside"));
  touch(QStringLiteral("outside/precious.txt"));
  ASSERT_EQ(::symlink(QFile::encodeName(at(QStringLiteral("outside"))).constData(),
                      QFile::encodeName(at(QStringLiteral("w/link"))).constData()), 0);
  auto form = formAt(QStringLiteral("w"));
  // The link to a folder is listed as a subfolder; deleting it removes the link entry and not what
  // it points to.
  form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("link")));
  boxes.answer(plat::IDYES);
  form->kat_usunClick();
  EXPECT_FALSE(exists(QStringLiteral("w/link")));
  EXPECT_TRUE(exists(QStringLiteral("outside/precious.txt")));
}

TEST_F(LocalPanelTest, FolderDeleteAndRenameRefuseTheRootTheShownFolderAndItsAncestors) {
  mkdir(QStringLiteral("w/shown/sub"));
  for (bool pl : {false, true}) {
    auto form = formAt(QStringLiteral("w/shown"), pl);
    boxes.clear();
    // The root entry: refused after the confirmation.
    form->katalog->setCurrentRow(0);
    boxes.answer(plat::IDYES).answer(plat::mrOk);
    form->kat_usunClick();
    EXPECT_EQ(boxes.last().kind, BoxKind::MessageDlg);
    EXPECT_EQ(boxes.last().icon, BoxIcon::Exclamation);
    EXPECT_EQ(boxes.last().text, pl ? QStringLiteral("BŁĄD: Nie możesz usunąć całego dysku")
                                    : QStringLiteral("ERROR: You cannot remove all disk"));
    // boxes()[0] is the confirmation, whose title is checked in both languages.
    EXPECT_EQ(boxes.boxes()[0].title, pl ? QStringLiteral("Orbeline - Usunięcie") : QStringLiteral("Orbeline - Removing"));
    // The shown folder's own entry and one of its ancestors.
    for (const QString& name : {QStringLiteral("shown"), QStringLiteral("w")}) {
      form->katalog->setCurrentRow(rowOf(form->katalog, name));
      // Both names must be path rows, not subfolder rows, for the refusal to be what is tested.
      ASSERT_FALSE(form->katalog->isSubfolderEntry(form->katalog->highlightedRow()));
      boxes.answer(plat::IDYES).answer(plat::mrOk);
      form->kat_usunClick();
      EXPECT_EQ(boxes.last().text, pl ? QStringLiteral("BŁĄD: Możesz usunąć tylko podkatalog pokazanego katalogu")
                                      : QStringLiteral("ERROR: You can remove only a subdirectory of the shown directory"));
      form->katalog->setCurrentRow(rowOf(form->katalog, name));
      boxes.answerInput(QStringLiteral("renamed")).answer(plat::mrOk);
      form->zmien_katalogClick();
      EXPECT_EQ(boxes.last().text, pl ? QStringLiteral("BŁĄD: Możesz zmienić nazwę tylko podkatalogu pokazanego katalogu")
                                      : QStringLiteral("ERROR: You can rename only a subdirectory of the shown directory"));
    }
    // None of the refused deletions or renames changed anything on disk.
    EXPECT_TRUE(exists(QStringLiteral("w/shown/sub")));
    EXPECT_FALSE(exists(QStringLiteral("w/renamed")));
    EXPECT_FALSE(exists(QStringLiteral("w/shown/renamed")));
  }
}

TEST_F(LocalPanelTest, FolderDeleteNeverCrossesIntoAnotherMountedFileSystem) {
  mkdir(QStringLiteral("w/tree/mnt/data"));
  touch(QStringLiteral("w/tree/mnt/data/precious.txt"));
  touch(QStringLiteral("w/tree/plain.txt"));
  mkdir(QStringLiteral("w/vol"));
  touch(QStringLiteral("w/vol/precious.txt"));
  // The double reports w/tree/mnt and w/vol as mount points inside the disk.
  volumes->set({root, at(QStringLiteral("w/tree/mnt")), at(QStringLiteral("w/vol"))});
  for (bool pl : {false, true}) {
    auto form = formAt(QStringLiteral("w"), pl);
    boxes.clear();
    form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("tree")));
    boxes.answer(plat::IDYES).answer(plat::mrOk);
    form->kat_usunClick();
    EXPECT_EQ(boxes.last().icon, BoxIcon::Stop);
    // The deletion removes what lies on the same file system, plain.txt included, but stops at the
    // mount point. The error names both the folder and the mount that was left.
    EXPECT_EQ(boxes.last().text,
              (pl ? QStringLiteral("BŁĄD: Nie udało się usunąć katalogu: %1\nNie usunięto: %2")
                  : QStringLiteral("ERROR: Cannot remove directory: %1\nNot removed: %2"))
                  .arg(at(QStringLiteral("w/tree")), at(QStringLiteral("w/tree/mnt"))));
    EXPECT_TRUE(exists(QStringLiteral("w/tree/mnt/data/precious.txt")));
    EXPECT_FALSE(exists(QStringLiteral("w/tree/plain.txt")));

    // A mount point as the highlighted subfolder is left whole.
    form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("vol")));
    boxes.answer(plat::IDYES).answer(plat::mrOk);
    form->kat_usunClick();
    EXPECT_EQ(boxes.last().text, (pl ? QStringLiteral("BŁĄD: Nie udało się usunąć katalogu: %1")
                                     : QStringLiteral("ERROR: Cannot remove directory: %1"))
                                     .arg(at(QStringLiteral("w/vol"))));
    EXPECT_TRUE(exists(QStringLiteral("w/vol/precious.txt")));
  }
}

TEST_F(LocalPanelTest, RenameNeverReplacesAnExistingFolderOrFile) {
  mkdir(QStringLiteral("w/Old/inner"));
  mkdir(QStringLiteral("w/Taken/mine"));
  touch(QStringLiteral("w/file.txt"), "keep");
  for (bool pl : {false, true}) {
    auto form = formAt(QStringLiteral("w"), pl);
    boxes.clear();
    // Renaming onto an existing folder and onto an existing file are both refused, each with a
    // Stop box naming the full target path.
    for (const QString& target : {QStringLiteral("Taken"), QStringLiteral("file.txt")}) {
      form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("Old")));
      boxes.answerInput(target).answer(plat::mrOk);
      form->zmien_katalogClick();
      EXPECT_EQ(boxes.last().icon, BoxIcon::Stop);
      EXPECT_EQ(boxes.last().text, (pl ? QStringLiteral("BŁĄD: Katalog lub plik o nazwie %1 już istnieje")
                                       : QStringLiteral("ERROR: A directory or file named %1 exists already"))
                                       .arg(at(QStringLiteral("w/") + target)));
    }
    // The refused renames left the source folder, the existing folder and the file's content as
    // they were.
    EXPECT_TRUE(exists(QStringLiteral("w/Old/inner")));
    EXPECT_TRUE(exists(QStringLiteral("w/Taken/mine")));
    QFile f(at(QStringLiteral("w/file.txt")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
  }
}

TEST_F(LocalPanelTest, RenameTheHighlightedSubfolder) {
  mkdir(QStringLiteral("w/Old/inner"));
  auto form = formAt(QStringLiteral("w"), true);
  boxes.clear();
  form->katalog->setCurrentRow(rowOf(form->katalog, QStringLiteral("Old")));
  // An empty answer renames nothing and shows no further box; the count of 2 below is the two
  // input boxes.
  boxes.answerInput(QString());
  form->zmien_katalogClick();
  EXPECT_TRUE(exists(QStringLiteral("w/Old")));

  boxes.answerInput(QStringLiteral("New"));
  form->menuItem(QStringLiteral("zmien_katalog"))->trigger();
  EXPECT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().title, QStringLiteral("Nowa nazwa katalogu"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nazwa katalogu..."));
  EXPECT_TRUE(exists(QStringLiteral("w/New/inner")));
  EXPECT_FALSE(exists(QStringLiteral("w/Old")));
  EXPECT_EQ(subfolders(form->katalog), QStringList{"New"});
}

TEST_F(LocalPanelTest, ButtonBarInOrderWithPolishHints) {
  // An English form, since no settings file is written, yet the hints below are expected in
  // Polish.
  auto form = formAt(QString());
  const char* names[] = {"filtr", "ran2", "SpeedButton3", "SpeedButton2", "wyslij_pliki", "litery_lokal"};
  const char* hints[] = {"Filtruj pliki wg maski", "Otwórz plik /Uruchom program [F4]", "Nowy lokalny katalog [F8]",
                         "Usuń pliki lokanle [Del]", "Wyślij pliki na serwer FTP [F6]", "Zmień wielkość liter w plikach"};
  int lastX = -1;
  form->Panel7->layout()->activate();
  for (int i = 0; i < 6; ++i) {
    auto* b = form->Panel7->findChild<TToolButton*>(QString::fromLatin1(names[i]));
    ASSERT_NE(b, nullptr) << names[i];
    EXPECT_EQ(b->toolTip(), QString::fromUtf8(hints[i]));
    // Each button must sit at a higher layout index than the one before it, which checks the bar's
    // order.
    EXPECT_GT(form->Panel7->layout()->indexOf(b), lastX);
    lastX = form->Panel7->layout()->indexOf(b);
  }
  // Even after switching to English, the delete button's hint stays the Polish text.
  form->jezyk_ang();
  EXPECT_EQ(form->SpeedButton2->toolTip(), QStringLiteral("Usuń pliki lokanle [Del]"));
}

}  // namespace
