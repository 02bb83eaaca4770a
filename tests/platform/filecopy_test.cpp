// Byte-exact atomic copies and appends that create secret files.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "TextFile.h"

namespace {

QByteArray bytesOf(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
}
void put(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}
mode_t modeOf(const QString& path) {
  struct stat st {};
  // Keeps only the permission bits (07777). A failed stat gives 0, which none of the expectations
  // here accept.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : mode_t(0);
}

// The source holds every byte value from 0 to 255, then a lone CR and a CR LF, so any change to
// line ends or high bytes shows as a mismatch. With the third argument true, the copy ends at 0600
// even though the target was 0644 before.
TEST(FileCopy, CopiesEveryByteAtomicallyAndRefusesWhatItCannotReplace) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QByteArray all;
  for (int i = 0; i < 256; ++i) all += char(i);
  all += "\rlone\r\nend";
  const QString from = dir.filePath(QStringLiteral("from")), to = dir.filePath(QStringLiteral("to"));
  put(from, all);
  put(to, "old");
  ::chmod(QFile::encodeName(to).constData(), 0644);
  QString error;
  ASSERT_TRUE(plat::copyFileAtomic(from, to, true, &error)) << error.toStdString();
  EXPECT_EQ(bytesOf(to), all);
  EXPECT_EQ(modeOf(to), mode_t(0600));

  // A read-only target (by its mode bits) stays as it was; so does one whose source is missing.
  put(to, "kept");
  ::chmod(QFile::encodeName(to).constData(), 0444);
  // The refusal must come from the target's mode bits, because a process running as root could
  // still open a 0444 file for writing. The old bytes must survive the failed call.
  EXPECT_FALSE(plat::copyFileAtomic(from, to, true, &error));
  EXPECT_EQ(bytesOf(to), "kept");
  EXPECT_FALSE(plat::copyFileAtomic(dir.filePath(QStringLiteral("missing")), dir.filePath(QStringLiteral("new")), true, &error));
  EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new"))));
  // A folder is no file to copy.
  EXPECT_FALSE(plat::copyFileAtomic(dir.path(), dir.filePath(QStringLiteral("new")), true, &error));
  // Only "from" and "to" may remain. None of the three failed copies may leave a temporary file or
  // create "new".
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);  // no temporary left
}

TEST(FileCopy, SecretAppendCreatesMode0600AndTightensAnExistingFileOfTheUser) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString made = dir.filePath(QStringLiteral("made.dat"));
  ASSERT_TRUE(plat::appendLine(made, "a*", nullptr, true));
  EXPECT_EQ(modeOf(made), mode_t(0600));
  const QString old = dir.filePath(QStringLiteral("old.dat"));
  put(old, "x");
  ::chmod(QFile::encodeName(old).constData(), 0640);
  ASSERT_TRUE(plat::appendLine(old, "y", nullptr, true));
  EXPECT_EQ(bytesOf(old), "x\r\ny\r\n");
  EXPECT_EQ(modeOf(old), mode_t(0600));
}

}  // namespace
