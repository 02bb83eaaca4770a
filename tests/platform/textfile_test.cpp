/*
 * Checks the text-file layer. A Windows-1250 code page maps every byte to its own character and
 * back, and a splitter ends lines at LF and drops CRs. The reader reads large files in pieces and
 * treats a missing file as no error. A whole-file writer and a line appender both end lines with
 * CR LF and refuse lines holding an LF, with separate mode rules for secret and plain files; a
 * case-insensitive lookup finds existing names. The helpers below read and write raw bytes
 * directly, so expectations never pass through the code under test.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TextFile.h"

using plat::fromCp1250;
using plat::toCp1250;

namespace {

// Bytes of a literal, NULs included.
template <size_t N>
QByteArray bytes(const char (&s)[N]) {
  // N counts the terminating NUL, so N - 1 keeps embedded NULs that the plain const char*
  // constructor would cut off.
  return QByteArray(s, qsizetype(N - 1));
}

QByteArray slurp(const QString& path) {
  QFile f(path);
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
  return f.readAll();
}

void spit(const QString& path, const QByteArray& data) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  ASSERT_EQ(f.write(data), data.size());
}

mode_t modeOf(const QString& path) {
  struct stat st {};
  EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  return st.st_mode & 07777;
}

void setMode(const QString& path, mode_t mode) {
  ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
}

// Lists everything in the folder, hidden names included and sorted, so any leftover temporary file
// breaks the equality checks.
QStringList entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString path(const QString& name) const { return dir.filePath(name); }
  QTemporaryDir dir;
};

}  // namespace

// ---- the code page ----

TEST(Cp1250, EveryByteRoundTrips) {
  // Each byte must decode to one character and encode back, and the 256 characters must all
  // differ. The mapping is therefore one-to-one over all bytes.
  QByteArray all;
  for (int b = 0; b < 256; ++b) all += char(b);
  const QString text = fromCp1250(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(toCp1250(text), all);
  // No two bytes share a character.
  QSet<QChar> seen(text.begin(), text.end());
  EXPECT_EQ(seen.size(), 256);
}

TEST(Cp1250, KnownCharacters) {
  struct Case { unsigned char byte; char16_t unicode; };
  const Case cases[] = {
      {0xB9, u'ą'}, {0xE6, u'ć'}, {0xEA, u'ę'}, {0xB3, u'ł'}, {0xF1, u'ń'}, {0xF3, u'ó'},
      {0x9C, u'ś'}, {0x9F, u'ź'}, {0xBF, u'ż'}, {0xA5, u'Ą'}, {0xC6, u'Ć'}, {0xCA, u'Ę'},
      {0xA3, u'Ł'}, {0xD1, u'Ń'}, {0xD3, u'Ó'}, {0x8C, u'Ś'}, {0x8F, u'Ź'}, {0xAF, u'Ż'},
      {0x80, u'€'}, {0x84, u'„'}, {0x94, u'”'}, {0x96, u'–'}, {0xA0, u'\u00A0'}, {0xFF, u'˙'},
      // Undefined in the code page: the C1 control of the same value.
      {0x81, u'\u0081'}, {0x83, u'\u0083'}, {0x88, u'\u0088'}, {0x90, u'\u0090'}, {0x98, u'\u0098'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(fromCp1250(QByteArray(1, char(c.byte))), QString(QChar(c.unicode)));
    EXPECT_EQ(toCp1250(QString(QChar(c.unicode))), QByteArray(1, char(c.byte)));
  }
  EXPECT_EQ(fromCp1250("SZKO\xA3Y - UCZELNIE"), QStringLiteral("SZKOŁY - UCZELNIE"));
}

// Where Qt decodes the code page itself (through ICU), both agree on every defined byte.
TEST(Cp1250, AgreesWithTheSystemDecoder) {
  QStringDecoder system("windows-1250");
  if (!system.isValid()) GTEST_SKIP() << "Qt has no windows-1250 decoder here";
  for (int b = 0; b < 256; ++b) {
    // These five bytes are the undefined ones that the table above maps to C1 controls, so only
    // defined bytes are compared.
    if (b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98) continue;
    const QByteArray one(1, char(b));
    QString theirs = system.decode(one);
    EXPECT_EQ(fromCp1250(one), theirs) << "byte " << b;
  }
}

TEST(Cp1250, CharactersOutsideBecomeOneQuestionMarkEach) {
  // A character outside the code page becomes '?'. A surrogate pair such as the emoji counts as
  // one character and gives one '?'.
  EXPECT_EQ(toCp1250(QStringLiteral("a日b")), QByteArray("a?b"));
  EXPECT_EQ(toCp1250(QStringLiteral("x\U0001F600y")), QByteArray("x?y"));  // one, not two
  EXPECT_EQ(toCp1250(QString(QChar(0xD800))), QByteArray("?"));          // lone surrogate
  EXPECT_EQ(toCp1250(QString()), QByteArray());
}

// ---- splitting lines ----

TEST(SplitLines, LineEnds) {
  struct Case { const char* name; QByteArray data; QList<QByteArray> lines; };
  // A line ends at LF; a CR just before the LF is part of the line end, and any other CR is
  // dropped. So "a\n\r" gives "a" plus a last line that is empty once its CR is dropped, while
  // "a\r" gives only "a".
  const Case cases[] = {
      {"empty file", "", {}},
      {"one line without end", "abc", {"abc"}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"LF alone", "a\nb\n", {"a", "b"}},
      {"last line without end", "a\r\nb", {"a", "b"}},
      {"empty lines kept", "a\r\n\r\nb\r\n", {"a", "", "b"}},
      {"empty last line", "a\r\n\r\n", {"a", ""}},
      {"single line end", "\r\n", {""}},
      {"lone CR at the start dropped", "\rname*1*\r\n", {"name*1*"}},
      {"lone CR inside dropped", "a\rb\r\n", {"ab"}},
      {"lone CR at the end of the file", "a\r", {"a"}},
      {"CR after the last LF is a line", "a\n\r", {"a", ""}},
      {"CR CR LF", "a\r\r\nb", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(plat::splitLines(c.data), c.lines);
  }
}

TEST(SplitLines, KeepsRawBytes) {
  // NUL, 0xFF, 0x1A and a byte undefined in the code page all pass through the splitter unchanged.
  const QByteArray data = bytes("\x00\xFF\xB9*\x1A\x81\r\nz");
  const QList<QByteArray> lines = plat::splitLines(data);
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], bytes("\x00\xFF\xB9*\x1A\x81"));
  EXPECT_EQ(lines[1], QByteArray("z"));
}

// ---- reading ----

TEST_F(TextFileTest, MissingFileIsNoErrorUnreadableIs) {
  // A missing file gives no value and leaves error as it was. A folder gives no value and sets
  // error.
  QString error = "untouched";
  EXPECT_FALSE(plat::readLines(path("none.dat"), &error).has_value());
  EXPECT_EQ(error, "untouched");

  ASSERT_TRUE(QDir(dir.path()).mkdir("folder.dat"));
  EXPECT_FALSE(plat::readLines(path("folder.dat"), &error).has_value());
  EXPECT_NE(error, "untouched");
}

TEST_F(TextFileTest, EmptyFileHasNoLines) {
  // An empty file reads as an empty list, unlike a missing file, which gives no value.
  spit(path("e.dat"), {});
  auto lines = plat::readLines(path("e.dat"));
  ASSERT_TRUE(lines.has_value());
  EXPECT_TRUE(lines->isEmpty());
}

// Large files are read in pieces: line ends cut between two pieces still count once.
TEST_F(TextFileTest, LongFileReadsAsItSplits) {
  QByteArray data;
  // Line lengths cycle from 0 to 96, two of every three lines end in CR LF, and every eleventh
  // line adds a lone CR after its end. For example, i = 0 gives "\n\r" and i = 1 adds "b\r\n", so
  // the file starts with an empty line and then "b".
  for (int i = 0; data.size() < 300000; ++i) {
    data += QByteArray(i % 97, char('a' + i % 26));
    data += i % 3 ? "\r\n" : "\n";
    if (i % 11 == 0) data += '\r';
  }
  data += "tail";
  spit(path("big.dat"), data);
  auto lines = plat::readLines(path("big.dat"));
  ASSERT_TRUE(lines.has_value());
  // The reader must agree with splitLines on the whole data, wherever its pieces cut a CR LF pair.
  EXPECT_EQ(*lines, plat::splitLines(data));
}

// ---- writing ----

TEST_F(TextFileTest, WriteEndsEveryLineWithCrLfAndReadsBackUnchanged) {
  const QList<QByteArray> lines = {"\rFIRMA*0*jan*ftp.example.pl*^*21*0*",
                                   bytes("\xB9\xE6\x00\xFF"), "", "last"};
  // Each line gets CR LF. The leading CR, the star-separated fields, the NUL and the high bytes
  // are written as given.
  ASSERT_TRUE(plat::writeLines(path("p.dat"), lines));
  EXPECT_EQ(slurp(path("p.dat")),
            bytes("\rFIRMA*0*jan*ftp.example.pl*^*21*0*\r\n\xB9\xE6\x00\xFF\r\n\r\nlast\r\n"));
  auto back = plat::readLines(path("p.dat"));
  ASSERT_TRUE(back.has_value());
  // The leading CR of a line is dropped by the reader; the rest comes back byte for byte.
  QList<QByteArray> expected = lines;
  expected[0].remove(0, 1);
  EXPECT_EQ(*back, expected);
}

TEST_F(TextFileTest, WriteReplacesWholeAndLeavesNoTemporaryFile) {
  spit(path("m.dat"), "old 1\r\nold 2\r\nold 3\r\n");
  ASSERT_TRUE(plat::writeLines(path("m.dat"), {"new"}));
  EXPECT_EQ(slurp(path("m.dat")), QByteArray("new\r\n"));
  // An empty list empties the file rather than deleting it, and the folder still holds only m.dat.
  ASSERT_TRUE(plat::writeLines(path("m.dat"), {}));
  EXPECT_EQ(slurp(path("m.dat")), QByteArray());
  EXPECT_EQ(entries(dir.path()), QStringList{"m.dat"});
}

TEST_F(TextFileTest, ModesOfWrittenFiles) {
  // umask can only be read by setting it, so it is set to 0 and put back at once. A new plain file
  // is then expected at 0666 with the mask bits cleared, for example 0644 under mask 022.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  // A before of -1 means no file exists beforehand; otherwise the file is made with that mode. A
  // secret ends at 0600 in both cases, and a plain file keeps the mode it had.
  struct Case { const char* name; int before; bool secret; mode_t after; };
  const Case cases[] = {
      {"new plain file", -1, false, mode_t(0666 & ~mask)},
      {"new secret", -1, true, 0600},
      {"secret over an open file", 0644, true, 0600},
      {"plain file keeps its mode", 0640, false, 0640},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = path(QString("f%1.dat").arg(n++));
    if (c.before >= 0) {
      spit(p, "x\r\n");
      setMode(p, mode_t(c.before));
    }
    ASSERT_TRUE(plat::writeLines(p, {"pass"}, c.secret));
    EXPECT_EQ(modeOf(p), c.after);
  }
}

// A refused write leaves the old file exactly as it was.
TEST_F(TextFileTest, RefusedWritesChangeNothing) {
  const QByteArray old = "keep 1\r\nkeep 2\r\n";
  struct Case { const char* name; mode_t mode; QList<QByteArray> lines; };
  const Case cases[] = {
      {"read-only by mode", 0444, {"x"}},
      {"line holding LF", 0644, {"a", "b\nc"}},
  };
  // Both refusals, one caused by the mode and one by an LF inside a line, must leave the content,
  // the mode and the folder listing unchanged and give a message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = path("s.dat");
    spit(p, old);
    setMode(p, c.mode);
    QString error;
    EXPECT_FALSE(plat::writeLines(p, c.lines, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(slurp(p), old);
    EXPECT_EQ(modeOf(p), c.mode);
    EXPECT_EQ(entries(dir.path()), QStringList{"s.dat"});
    // Set back to 0644 so the next case can rewrite the file with spit.
    setMode(p, 0644);
  }
}

TEST_F(TextFileTest, WriteFailsClearlyWhereNoFileCanBe) {
  ASSERT_TRUE(QDir(dir.path()).mkdir("sub"));
  // The first target's folder does not exist and the second target is itself a folder. Neither
  // writeLines nor appendLine may succeed, and the folder must stay a folder.
  const QString targets[] = {path("no/such/folder/x.dat"), path("sub")};
  for (const QString& p : targets) {
    SCOPED_TRACE(p.toStdString());
    QString error;
    EXPECT_FALSE(plat::writeLines(p, {"x"}, false, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(plat::appendLine(p, "x", &error));
  }
  EXPECT_TRUE(QFileInfo(path("sub")).isDir());
  EXPECT_EQ(entries(dir.path()), QStringList{"sub"});
}

// ---- appending ----

TEST_F(TextFileTest, AppendCreatesAndAdds) {
  ASSERT_TRUE(plat::appendLine(path("Adresy.dat"), "jan@example.pl"));
  ASSERT_TRUE(plat::appendLine(path("Adresy.dat"), "\xB3ucja@example.pl"));
  EXPECT_EQ(slurp(path("Adresy.dat")), QByteArray("jan@example.pl\r\n\xB3ucja@example.pl\r\n"));
}

TEST_F(TextFileTest, AppendKeepsNewLineApartFromAnUnendedLastLine) {
  struct Case { const char* name; QByteArray before; QByteArray after; };
  // Before appending, a last line without an end gets CR LF first. A lone CR is not a line end, so
  // "a\r" becomes "a\r\r\nnew\r\n", which reads back as "a" and "new".
  const Case cases[] = {
      {"empty file", "", "new\r\n"},
      {"ended by CR LF", "a\r\n", "a\r\nnew\r\n"},
      {"ended by LF", "a\n", "a\nnew\r\n"},
      {"no line end", "a", "a\r\nnew\r\n"},
      {"lone CR at the end", "a\r", "a\r\r\nnew\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    spit(path("u.dat"), c.before);
    ASSERT_TRUE(plat::appendLine(path("u.dat"), "new"));
    EXPECT_EQ(slurp(path("u.dat")), c.after);
    EXPECT_EQ(plat::readLines(path("u.dat"))->last(), QByteArray("new"));
  }
}

TEST_F(TextFileTest, AppendingToASecretLeavesItForItsOwnerAlone) {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  struct Case { const char* name; int before; bool secret; bool ownedByAnother; mode_t after; };
  // A secret the user owns is tightened to 0600 from any mode, while one owned by another user
  // keeps its mode. Plain files keep their mode, or get 0666 minus the umask when new.
  const Case cases[] = {
      {"new secret", -1, true, false, 0600},
      {"secret that others could read", 0644, true, false, 0600},
      {"secret open to all", 0666, true, false, 0600},
      {"secret of another user keeps its mode", 0644, true, true, 0644},
      {"plain file keeps its mode", 0644, false, false, 0644},
      {"new plain file", -1, false, false, mode_t(0666 & ~mask)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString p = path(QString("a%1.dat").arg(n++));
    if (c.before >= 0) {
      spit(p, "old\r\n");
      setMode(p, mode_t(c.before));
      if (c.ownedByAnother) {
        // Changing the owner needs a process that is allowed to do so; otherwise the ASSERT fails.
        ASSERT_EQ(::chown(QFile::encodeName(p).constData(), 65534, 65534), 0);
      }
    }
    ASSERT_TRUE(plat::appendLine(p, "new", nullptr, c.secret));
    EXPECT_EQ(modeOf(p), c.after);
    EXPECT_TRUE(slurp(p).endsWith("new\r\n"));
  }
}

TEST_F(TextFileTest, RefusedAppendsChangeNothing) {
  const QByteArray old = "one\r\n";
  spit(path("ro.dat"), old);
  setMode(path("ro.dat"), 0444);
  QString error;
  // A 0444 file is refused. A line holding CR LF is refused even on a writable file, and neither
  // refusal changes a byte.
  EXPECT_FALSE(plat::appendLine(path("ro.dat"), "two", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(slurp(path("ro.dat")), old);

  setMode(path("ro.dat"), 0644);
  error.clear();
  EXPECT_FALSE(plat::appendLine(path("ro.dat"), "two\r\nthree", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(slurp(path("ro.dat")), old);
  // A refused line does not create a file that was missing.
  EXPECT_FALSE(plat::appendLine(path("new.dat"), "a\nb"));
  EXPECT_FALSE(QFileInfo::exists(path("new.dat")));
}

// ---- names without regard to letter case ----

TEST_F(TextFileTest, FindFileNoCase) {
  for (const char* name : {"P.dat", "m.dat", "M.DAT", "Adresy.DAT", "\xC5\x81.dat"})
    spit(path(QString::fromUtf8(name)), "x");
  struct Case { const char* ask; const char* found; };
  const Case cases[] = {
      {"p.dat", "P.dat"},            // the name on disk, in its own case
      {"P.dat", "P.dat"},
      {"m.dat", "m.dat"},            // the exact name wins over another spelling
      {"M.dat", "M.DAT"},            // several spellings: the first by code order
      {"adresy.dat", "Adresy.DAT"},
      {"\xC5\x82.dat", "\xC5\x82.dat"},  // ł is not folded to Ł: only a to z are
      {"konf.dat", "konf.dat"},      // nothing found: the name as asked
      {"x/p.dat", "x/p.dat"},        // more than one path component is never searched
      {"..", ".."},
  };
  // For "M.dat" both m.dat and M.DAT match. 'M' comes before 'm' in code order, so M.DAT is
  // returned.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ask);
    EXPECT_EQ(plat::findFileNoCase(dir.path(), QString::fromUtf8(c.ask)),
              dir.path() + "/" + QString::fromUtf8(c.found));
  }
  // A trailing slash on the folder does not double the separator in the result.
  EXPECT_EQ(plat::findFileNoCase(dir.path() + "/", "p.dat"), dir.path() + "/P.dat");
}
