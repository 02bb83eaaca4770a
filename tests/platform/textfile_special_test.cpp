// Data files that are no regular files read as unreadable at once, never as a wait.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "TextFile.h"

namespace {

TEST(TextFileSpecial, FifoDeviceAndLinksToThemAreUnreadable) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray d = QFile::encodeName(dir.path());
  ASSERT_EQ(::mkfifo((d + "/fifo.dat").constData(), 0644), 0);
  ASSERT_EQ(::symlink((d + "/fifo.dat").constData(), (d + "/tofifo.dat").constData()), 0);
  ASSERT_EQ(::symlink("/dev/zero", (d + "/zero.dat").constData()), 0);
  ASSERT_EQ(::mkdir((d + "/folder.dat").constData(), 0755), 0);
  for (const char* name : {"fifo.dat", "tofifo.dat", "zero.dat", "folder.dat"}) {
    QString error;
    EXPECT_FALSE(plat::readLines(dir.filePath(QString::fromLatin1(name)), &error).has_value()) << name;
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot read "))) << name << " " << error.toStdString();
  }
  // A missing file and a link to nothing stay a missing file: no error.
  ASSERT_EQ(::symlink((d + "/nothing").constData(), (d + "/dangling.dat").constData()), 0);
  for (const char* name : {"missing.dat", "dangling.dat"}) {
    QString error;
    EXPECT_FALSE(plat::readLines(dir.filePath(QString::fromLatin1(name)), &error).has_value());
    EXPECT_TRUE(error.isEmpty()) << name;
  }
}

}  // namespace
