// The hand-off file's one codec: awkward names go through a write and a read unchanged, values a
// line cannot carry are refused, and old or broken files read as the reader expects.
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include "Handoff.h"
#include "Protect.h"
#include "SeamTest.h"
#include "TextFile.h"

namespace {

using plat::SessionHandoff;

// Fixture whose roundTrip() sends a hand-off through encodeHandoff, writeLines with the third
// argument true, readLines and decodeHandoff, using a real file at the path that file() gives for
// the hand-off file name.
class HandoffCodec : public testsupport::SeamTest {
 protected:
  // Through the file on disk, as Orbeline writes it and Sendora reads it.
  plat::DecodedHandoff roundTrip(const SessionHandoff& h) {
    QList<QByteArray> lines;
    QByteArray refused;
    QString error;
    EXPECT_TRUE(plat::encodeHandoff(h, &lines, &refused, &error)) << refused.toStdString() << error.toStdString();
    const QString path = file(QString::fromLatin1(plat::kHandoffFileName));
    EXPECT_TRUE(plat::writeLines(path, lines, true));
    const auto read = plat::readLines(path);
    EXPECT_TRUE(read.has_value());
    // value_or hands on empty values after a failed step. A broken step then shows as a failed
    // EXPECT instead of an exception from an empty optional.
    auto d = plat::decodeHandoff(read.value_or(QList<QByteArray>{}));
    EXPECT_TRUE(d.has_value());
    return d.value_or(plat::DecodedHandoff{});
  }
};

TEST_F(HandoffCodec, AwkwardNamesComeBackUnchangedInBothModes) {
  SessionHandoff down;
  down.mode = SessionHandoff::Download;
  // Host, password, user, folders and entries mix UTF-8, Windows-1250 bytes, stars and spaces.
  // Each must come back byte for byte, and a star in the password, the remote directory or an
  // entry must not be taken as a separator.
  down.host = "ftp.przykład.pl";
  down.password = QStringLiteral("hasło * z gwiazdką ~OBL1~");
  down.user = "u\xBFytkownik";  // Windows-1250 bytes
  down.localFolder = "/home/ja/pobrane z\xC5\xBC\xC3\xB3\xC5\x82tej/";
  down.remoteDirectory = "/pub/*gwiazdka*/ \xB3\xF3\x64\xBC";
  down.port = "2121";
  down.passive = true;
  // The empty entry and the one with leading and trailing spaces check that entries are neither
  // dropped nor trimmed.
  down.entries = {"plik z odst\xC4\x99pem.txt", "z\xB3oty.txt", "*", "~OBL1~nie has\xB3o", " lead and trail ", "", "x"};
  plat::DecodedHandoff d = roundTrip(down);
  EXPECT_TRUE(d.passwordOpened);
  EXPECT_EQ(d.handoff, down);

  SessionHandoff up = down;
  up.mode = SessionHandoff::Upload;
  up.localFolder.clear();
  up.remoteDirectory = "/";
  up.passive = false;
  // In upload mode the entries are full local paths; one of them holds a star and one holds bytes
  // that are not UTF-8.
  up.entries = {"/a.txt", "/home/ja/gwiazdka*/plik.bin", "/home/ja/\xFF\xFE.bin"};
  d = roundTrip(up);
  EXPECT_EQ(d.handoff, up);

  // The download's line 5 at the root of both sides.
  down.localFolder = "/";
  down.remoteDirectory = "";
  QList<QByteArray> lines;
  ASSERT_TRUE(plat::encodeHandoff(down, &lines));
  EXPECT_EQ(lines[4], "/*");
  EXPECT_EQ(roundTrip(down).handoff, down);
}

TEST_F(HandoffCodec, ThePasswordLineIsProtected) {
  SessionHandoff h;
  h.password = QStringLiteral("tajne hasło");
  QList<QByteArray> lines;
  ASSERT_TRUE(plat::encodeHandoff(h, &lines));
  EXPECT_TRUE(plat::isProtected(lines[2]));
  EXPECT_FALSE(lines[2].contains("tajne"));
  EXPECT_EQ(lines[0], "1");
  EXPECT_EQ(lines.size(), 7);
}

TEST_F(HandoffCodec, ValuesALineCannotCarryAreRefusedByName) {
  struct Case {
    const char* what;
    std::function<void(SessionHandoff&)> spoil;
    QByteArray refused;
  };
  const Case cases[] = {
      {"entry with LF", [](SessionHandoff& h) { h.entries << "a\nb"; }, "a\nb"},
      {"entry with CR", [](SessionHandoff& h) { h.entries << "a\rb"; }, "a\rb"},
      {"entry with NUL", [](SessionHandoff& h) { h.entries << QByteArray("a\0b", 3); }, QByteArray("a\0b", 3)},
      {"remote directory with LF", [](SessionHandoff& h) { h.remoteDirectory = "/x\ny"; }, "/x\ny"},
      {"download folder with a star",
       [](SessionHandoff& h) {
         h.mode = SessionHandoff::Download;
         h.localFolder = "/tmp/a*b/";
       },
       "/tmp/a*b/"},
      {"host with CR", [](SessionHandoff& h) { h.host = "h\r"; }, "h\r"},
  };
  for (const Case& c : cases) {
    SessionHandoff h;
    h.host = "host";
    h.user = "user";
    h.password = QStringLiteral("pw");
    h.entries = {"/ok.txt"};
    c.spoil(h);
    // The output list is filled in advance, so the test can show that a refused encode leaves it
    // unchanged. refused must name the exact value that could not be carried.
    QList<QByteArray> lines{"untouched"};
    QByteArray refused;
    EXPECT_FALSE(plat::encodeHandoff(h, &lines, &refused)) << c.what;
    EXPECT_EQ(refused, c.refused) << c.what;
    EXPECT_EQ(lines, QList<QByteArray>{"untouched"}) << c.what;
  }
  // An upload's local folder may hold a star: nothing is split there.
  SessionHandoff h;
  h.entries = {"/tmp/a*b/plik"};
  QList<QByteArray> lines;
  EXPECT_TRUE(plat::encodeHandoff(h, &lines));
}

TEST_F(HandoffCodec, ReadingOldShortAndBrokenFiles) {
  // An old file with a plain password, no entries and no "*" in line 5.
  auto d = plat::decodeHandoff({"0", "host", "plain has\xB3o", "jan", "/pub"});
  ASSERT_TRUE(d.has_value());
  EXPECT_TRUE(d->passwordOpened);
  EXPECT_EQ(d->handoff.password, QStringLiteral("plain hasło"));
  EXPECT_TRUE(d->handoff.localFolder.isEmpty());
  EXPECT_EQ(d->handoff.remoteDirectory, "/pub");
  EXPECT_TRUE(d->handoff.port.isEmpty());
  EXPECT_FALSE(d->handoff.passive);
  EXPECT_TRUE(d->handoff.entries.isEmpty());

  // A marked password that does not open here is never handed out.
  d = plat::decodeHandoff({"1", "host", QByteArray(plat::kProtectedMarker) + "AAAA", "jan", "/", "21", "1", "/a"});
  ASSERT_TRUE(d.has_value());
  EXPECT_FALSE(d->passwordOpened);
  EXPECT_TRUE(d->handoff.password.isEmpty());
  EXPECT_TRUE(d->handoff.passive);
  EXPECT_EQ(d->handoff.entries, QList<QByteArray>{"/a"});

  // Line 1 must be a number.
  QString error;
  EXPECT_FALSE(plat::decodeHandoff({"jeden", "host"}, &error).has_value());
  EXPECT_EQ(error, QStringLiteral("'jeden' is not a valid integer value"));
  // An empty list is treated as an empty first line, so the message names ''.
  EXPECT_FALSE(plat::decodeHandoff({}, &error).has_value());
  EXPECT_EQ(error, QStringLiteral("'' is not a valid integer value"));
}

TEST_F(HandoffCodec, ClaimingRenamesTheFileForThisProcessAlone) {
  const QString path = file(QString::fromLatin1(plat::kHandoffFileName));
  EXPECT_TRUE(plat::claimHandoffFile(folder()).isEmpty());
  ASSERT_TRUE(plat::writeLines(path, {"1"}, true));
  const QString claimed = plat::claimHandoffFile(folder());
  // The claimed name is the hand-off path plus a dot and this process id. After the rename the
  // original name is gone, so a second claim finds nothing and gives an empty path.
  EXPECT_EQ(claimed, path + QLatin1Char('.') + QString::number(::getpid()));
  EXPECT_FALSE(QFile::exists(path));
  EXPECT_TRUE(QFile::exists(claimed));
  EXPECT_TRUE(plat::claimHandoffFile(folder()).isEmpty());
}

}  // namespace
