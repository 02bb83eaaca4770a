// The local folder of a download hand-off names the folder the files go into, with or without
// its final "/".
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include "Handoff.h"
#include "ScriptedFtpServer.h"
#include "SeamTest.h"
#include "SendoraForm.h"
#include "SendoraStart.h"
#include "TestFiles.h"
#include "TextFile.h"

namespace {

// Scripts the server for exactly one single-file download: login, QUIT, passive mode, one SIZE
// reply of 3 and one retr transfer carrying "AAA".
class HandoffFolder : public testsupport::SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
    server.scriptLogin();
    server.on("QUIT", "221 Bye\r\n");
    server.passive();
    server.on("SIZE", "213 3\r\n");
    server.onTransfer("retr", testsupport::data("AAA"));
  }
  void TearDown() override {
    // The window is destroyed before the base fixture's teardown, so it goes while everything the
    // base set up is still in place.
    form.reset();
    SeamTest::TearDown();
  }
  // Hands a download of a.txt from /pub into the local folder written as `folder`, runs it.
  void download(const QByteArray& folder) {
    // These are the raw hand-off lines, so the folder is written here exactly as the test gives
    // it. The fifth line joins the local folder and the remote directory with "*".
    const QList<QByteArray> lines{"0", "127.0.0.1", "tajne", "jan", folder + "*/pub",
                                  QByteArray::number(server.port()), "1", "a.txt"};
    ASSERT_TRUE(plat::writeLines(file(QString::fromLatin1(plat::kHandoffFileName)), lines, true));
    form = std::make_unique<TForm1>();
    sendoratest::showUntilStarted(*form);
    ASSERT_TRUE(form->activated());
    // The download is run only once the start has left Button2 enabled. A failed start stops the
    // test here instead of clicking a dead button.
    ASSERT_TRUE(form->Button2->isEnabled());
    form->Button2->click();
    EXPECT_TRUE(plat::terminated());
  }

  QTemporaryDir local;
  QString localDir;
  ScriptedFtpServer server;
  std::unique_ptr<TForm1> form;
};

TEST_F(HandoffFolder, ADownloadFolderWithoutItsFinalSlashReceivesTheFilesInside) {
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("pobrane")));
  download(QFile::encodeName(localDir + QStringLiteral("/pobrane")));
  // Worked case: the folder written as localDir/pobrane is shown in katalog as localDir/pobrane/.
  // a.txt lands inside it, and no file named "pobranea.txt" appears beside it.
  EXPECT_EQ(form->katalog->text().toStdString(), (localDir + QStringLiteral("/pobrane/")).toStdString());
  EXPECT_EQ(testsupport::readAll(localDir + QStringLiteral("/pobrane/a.txt")), QByteArray("AAA"));
  EXPECT_FALSE(QFile::exists(localDir + QStringLiteral("/pobranea.txt")));
  EXPECT_EQ(boxes.count(), 0);
}

TEST(HandoffFolderCodec, TheLocalFolderIsReadWithItsFinalSlash) {
  const struct {
    const char* line;
    const char* folder;
    const char* remote;
  } cases[] = {
      {"/home/ja/pobrane*/pub", "/home/ja/pobrane/", "/pub"},
      {"/home/ja/pobrane/*/pub", "/home/ja/pobrane/", "/pub"},
      {"/*/pub", "/", "/pub"},
      {"*/pub", "", "/pub"},  // no folder at all stays none
      {"/pub", "", "/pub"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const auto d = plat::decodeHandoff({"0", "host", "plain", "jan", c.line});
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->handoff.localFolder, QByteArray(c.folder));
    EXPECT_EQ(d->handoff.remoteDirectory, QByteArray(c.remote));
  }
}

}  // namespace
