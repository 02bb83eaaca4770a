// Local names that are not valid UTF-8 (Windows-1250 names from Windows-made media): listed with
// a decoded caption under every filter, and every command works on their real bytes.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "LocalPanel.h"
#include "NativeNames.h"
#include "ShellDouble.h"
#include "ShellFixture.h"

namespace {

// Kept as raw bytes in a QByteArray, so every path built from it reaches the system calls exactly
// as written; the tests later compare against the caption "łódź.txt" only through fileRow.
const QByteArray kFile = "\xb3\xf3\x64\x9f.txt";  // "łódź.txt" in Windows-1250
const QByteArray kFolder = "Zdj\xea\x63ia";       // "Zdjęcia"

// Each test gets a temporary folder that holds this file at its top and again inside the odd-named
// subfolder. The main window already shows that folder, and the volume double reports the folder
// as its only volume.
class LocalNamesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(disk_.isValid());
    // The root is held as native bytes, so each test path below is joined byte-wise and compared
    // byte for byte with what plat::toNativePath returns.
    root = QFile::encodeName(QDir::cleanPath(QFileInfo(disk_.path()).absoluteFilePath()));
    volumes = std::make_unique<testsupport::VolumeDouble>(QStringList{QFile::decodeName(root)});
    create(root + '/' + kFile);
    // A raw mkdir hands the name to the system as these exact bytes. Mode 0755 lets create() write
    // the second file inside it right after.
    ASSERT_EQ(::mkdir((root + '/' + kFolder).constData(), 0755), 0);
    create(root + '/' + kFolder + '/' + kFile);
    form = makeForm();
    ASSERT_TRUE(form->katalog->setDirectory(plat::fromNativePath(root)));
  }
  void TearDown() override {
    // The window goes first, before the tree it shows is deleted; the volume double is dropped
    // after the deletion.
    form.reset();
    local::deleteTree(plat::fromNativePath(root));  // names the temporary folder cannot remove itself
    volumes.reset();
    ShellTest::TearDown();
  }
  // Writes exactly five bytes, which the listing test expects as the size. A failed ASSERT here
  // leaves only this helper, not the calling test.
  static void create(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.constData();
    ASSERT_EQ(::write(fd, "12345", 5), 5);
    ::close(fd);
  }
  // lstat judges a name by its own directory entry; only whether the call succeeds is read.
  static bool there(const QByteArray& path) {
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0;
  }
  // Finds the file by its decoded caption rather than its bytes. It returns -1 when no row shows
  // it, which the delete test reads as "gone from the list".
  int fileRow() const {
    for (int i = 0; i < form->pliki->count(); ++i)
      if (form->pliki->item(i)->text() == QStringLiteral("łódź.txt")) return i;
    return -1;
  }

  QByteArray root;
  std::unique_ptr<testsupport::VolumeDouble> volumes;
  testsupport::ShellDouble shell;
  std::unique_ptr<TForm1> form;

 private:
  QTemporaryDir disk_;
};

TEST_F(LocalNamesTest, ListedWithItsCaptionUnderEveryFilterAndStatedByItsBytes) {
  // Each of the three filter menu items is triggered in turn. Under each one the file must be
  // listed with its path, size 5 and archive attribute, all read from the real bytes.
  for (const char* item : {"Pl_normalne", "pl_archiwalne", "pl_wszystkie"}) {
    form->menuItem(QString::fromLatin1(item))->trigger();
    const int row = fileRow();
    ASSERT_GE(row, 0) << item;
    EXPECT_EQ(plat::toNativePath(form->pliki->filePath(row)), root + '/' + kFile) << item;
    EXPECT_EQ(form->pliki->fileSize(row), 5) << item;
    EXPECT_EQ(form->pliki->fileAttributes(row), unsigned(local::faArchive)) << item;
  }
}

TEST_F(LocalNamesTest, DeleteAndOpenUseTheRealBytes) {
  form->pliki->setCurrentRow(fileRow());
  // The shell double records one call, and its target, converted back to native bytes, must equal
  // the on-disk name exactly.
  form->ranClick();
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(plat::toNativePath(shell.calls()[0].target), root + '/' + kFile);

  form->pliki->setCurrentRow(fileRow());
  // The Yes answer is queued before the command so that the delete confirmation takes it.
  // Afterwards the name must be gone both from disk and from the list.
  boxes.answer(plat::IDYES);
  form->Usuplik1Click();
  EXPECT_FALSE(there(root + '/' + kFile));
  EXPECT_EQ(fileRow(), -1);
}

TEST_F(LocalNamesTest, FolderIsShownDecodedAndOpens) {
  int row = -1;
  // Only rows from firstSubfolderRow on are searched, so a path entry cannot match; if several
  // rows matched, the last would win.
  for (int i = form->katalog->firstSubfolderRow(); i < form->katalog->count(); ++i)
    if (form->katalog->item(i)->text().trimmed() == QStringLiteral("Zdjęcia")) row = i;
  ASSERT_GE(row, 0);
  form->katalog->setCurrentRow(row);
  form->kat_otworzClick();
  EXPECT_EQ(plat::toNativePath(form->katalog->directory()), root + '/' + kFolder);
  EXPECT_EQ(plat::toNativePath(form->pliki->directory()), root + '/' + kFolder);
  EXPECT_GE(fileRow(), 0);
  // After opening, the folder is the last path entry, the row just before the first subfolder row.
  EXPECT_EQ(form->katalog->item(form->katalog->firstSubfolderRow() - 1)->text().trimmed(), QStringLiteral("Zdjęcia"));
}

}  // namespace
