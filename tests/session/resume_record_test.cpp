// The resumption record written before a download batch.
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <sys/stat.h>

#include "LocalPanel.h"
#include "Protect.h"
#include "ShellFixture.h"
#include "TextFile.h"

namespace {

class ResumeRecord : public ShellTest {};

TEST_F(ResumeRecord, SessionLinesWithProtectedPasswordPortAndPrivateMode) {
  writeSettings(polishSettings(0));
  auto f = makeForm();
  f->katalog->setDirectory(folder());
  // The open session names the server; the header edits may show another one.
  f->FTP->Host = "ftp.example.org";
  f->FTP->User = "jan";
  f->FTP->Password = "tajne hasło";
  f->FTP->Port = 2121;
  f->FTpServer->setText("other.example.org");
  f->UserID->setText(QString::fromUtf8("ewa"));
  f->Password2->clear();
  f->CurrentDirEdit->setText("/pub");
  // A name as the server sent it, not valid UTF-8.
  const QByteArray name("\xb3\xf3\x64\xbc.txt", 8);
  QString error;
  ASSERT_TRUE(f->Blad_sciagania(name, &error)) << error.toStdString();

  const QString path = file("error.dat");
  auto lines = plat::readLines(path);
  ASSERT_TRUE(lines);
  ASSERT_EQ(lines->size(), 7);
  EXPECT_EQ(lines->at(0), plat::toCp1250(folder()));
  EXPECT_EQ(lines->at(1), QByteArray("ftp.example.org"));
  EXPECT_EQ(lines->at(2), QByteArray("jan"));
  EXPECT_TRUE(plat::isProtected(lines->at(3)));
  EXPECT_FALSE(lines->at(3).contains("tajne"));
  auto plain = plat::unprotectPassword(lines->at(3));
  EXPECT_EQ(plain.password, QString::fromUtf8("tajne hasło"));
  EXPECT_EQ(lines->at(4), QByteArray("/pub"));
  EXPECT_EQ(lines->at(5), name);
  EXPECT_EQ(lines->at(6), QByteArray("2121"));

  QFile raw(path);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readAll().endsWith("\r\n"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ResumeRecord, RewriteReplacesTheOldRecordAndAFailureIsReported) {
  writeSettings(polishSettings(0));
  auto f = makeForm();
  ASSERT_TRUE(f->Blad_sciagania("a.txt"));
  ASSERT_TRUE(f->Blad_sciagania("b.txt"));
  auto lines = plat::readLines(file("error.dat"));
  ASSERT_TRUE(lines);
  EXPECT_EQ(lines->value(5), QByteArray("b.txt"));

  // A folder in the record's place cannot be replaced: the caller learns it.
  QFile::remove(file("error.dat"));
  ASSERT_TRUE(QDir(folder()).mkdir("error.dat"));
  QString error;
  EXPECT_FALSE(f->Blad_sciagania("c.txt", &error));
  EXPECT_FALSE(error.isEmpty());
}

}  // namespace
