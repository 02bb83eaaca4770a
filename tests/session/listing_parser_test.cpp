// The listing-line parser: real listings of two servers, the classic examples of both forms,
// and lines that break naive parsers.
#include <QFile>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Listing.h"

namespace {

struct Expect {
  std::string name;
  bool dir;
  bool link;
  std::int64_t size;
  // Stays empty for every entry that is not a link.
  std::string target = {};
};

// Reads a listing fixture, which must use CRLF line ends, and splits it as a single chunk. EXPECT
// rather than ASSERT is used because this is not a void function. A missing file gives an empty
// list, and the caller's size check then fails.
std::vector<std::string> fixtureLines(const char* file) {
  QFile f(QStringLiteral(ORBELINE_FIXTURES "/listings/") + QLatin1String(file));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << file;
  const QByteArray all = f.readAll();
  EXPECT_TRUE(all.contains("\r\n"));
  return orb::splitListingLines({std::string(all.constData(), size_t(all.size()))});
}

// The same tree on both servers: what each of its lines names.
const std::vector<Expect> kTree = {
    {" leading.txt", false, false, 2},
    {"-dash.txt", false, false, 2},
    {"2019 report.txt", false, false, 2},
    {"a:b.txt", false, false, 2},
    {"big", true, false, 3563520},
    {"big.iso", false, false, 5368709120LL},
    {"dirlink", false, true, 9, "pub files"},
    {"emptydir", true, false, 4096},
    {"future.txt", false, false, 4},
    {"g1.bin", false, false, 1073741824LL},
    {"latin1-\xE9.txt", false, false, 1},
    {"link", false, true, 11, "read me.txt"},
    {"numeric.txt", false, false, 2},
    {"old.txt", false, false, 4},
    {"pub files", true, false, 4096},
    {"read me.txt", false, false, 6},
    {"track 1 of 3.mp3", false, false, 2},
    {"trailing ", false, false, 2},
    {"za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.txt", false, false, 1},
};

class RealListing : public ::testing::TestWithParam<const char*> {};

// The fixture's lines are in the same order as kTree, so line i must parse to entry i. None of
// them is in DOS form.
TEST_P(RealListing, EveryLineGivesItsWholeNameKindAndSize) {
  const std::vector<std::string> lines = fixtureLines(GetParam());
  // Checked first, so the loop below never indexes past kTree.
  ASSERT_EQ(lines.size(), kTree.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const orb::ListingEntry e = orb::parseListingLine(lines[i]);
    EXPECT_EQ(e.name, kTree[i].name);
    EXPECT_EQ(e.isDirectory, kTree[i].dir);
    EXPECT_EQ(e.isLink, kTree[i].link);
    EXPECT_EQ(e.size, kTree[i].size);
    EXPECT_EQ(e.linkTarget, kTree[i].target);
    EXPECT_FALSE(e.dosStyle);
  }
}

// Both server fixtures must give the same tree.
INSTANTIATE_TEST_SUITE_P(Servers, RealListing, ::testing::Values("vsftpd-3.0.3.list", "pure-ftpd-1.0.50.list"));

struct Case {
  const char* line;
  const char* name;
  bool dir;
  bool dos;
  // -1 where a line gives no size.
  std::int64_t size;
};

TEST(ListingParser, TableOfLines) {
  // Notable rows: "total 24" gives no name; a DOS <JUNCTION> row gives no name and is not a
  // directory; a size past the 64-bit range gives -1 while INT64_MAX is kept; a link's name stops
  // before " -> "; a trailing CR is dropped.
  const Case cases[] = {
      // Classic examples, as servers send them.
      {"drwxr-xr-x   2 ftp      ftp          4096 Jan 05  2004 pub files", "pub files", true, false, 4096},
      {"-rw-r--r--   1 ftp      ftp          4096 Mar 14 09:12 read me.txt", "read me.txt", false, false, 4096},
      {"03-14-04  09:12AM       <DIR>          pub", "pub", true, true, -1},
      {"03-14-04  09:12AM                 4096 readme.txt", "readme.txt", false, true, 4096},
      {"total 24", "", false, false, -1},
      {"-rw-r--r--   1 ftp      ftp          512 Mar 14 09:12 track 1 of 3.mp3", "track 1 of 3.mp3", false, false, 512},
      {"-rw-r--r--   1 1000     1000         512 Mar 14 09:12 x.txt", "x.txt", false, false, 512},
      // DOS: four-digit year, lower-case and separate AM/PM, blanks and a big size.
      {"03-14-2004  11:59pm   5368709120 big file.iso", "big file.iso", false, true, 5368709120LL},
      {"12-31-99  01:00 PM       <DIR>          old stuff", "old stuff", true, true, -1},
      {"03-14-04  09:12AM       <DIR>", "", true, true, -1},
      {"03-14-04  09:12AM       <JUNCTION>     odd", "", false, true, -1},
      // Not DOS: no time with AM/PM after the date, so the UNIX rule finds nothing.
      {"03-14-04  09:12       4096 readme.txt", "", false, false, -1},
      // UNIX: numeric owner, no group column, year column, digits opening the name.
      {"-rw-r--r--    1 0        0               2 Dec 15 02:19 2019 report.txt", "2019 report.txt", false, false, 2},
      {"-rw-r--r-- 1 ftp 512 Mar 14 09:12 no group.txt", "no group.txt", false, false, 512},
      {"-rw-r--r--   1 owner    group  12 Jan  5  2004 5 Jan 01 2004 x", "5 Jan 01 2004 x", false, false, 12},
      {"-rw-r--r--   1 ftp ftp 512 Mar 14 09:12 a:b.txt", "a:b.txt", false, false, 512},
      // UNIX: a group the server cannot name shows as its number; owner, group and size must
      // not pass for size, month, day and year.
      {"drwxr-xr-x   2 tester   77           4096 Dec 15 17:12 numgrp", "numgrp", true, false, 4096},
      {"-rw-r--r-- 1 alice 20 1234 Jan  2  2024 a.txt", "a.txt", false, false, 1234},
      {"drwxr-xr-x   2 ftp      77           4096 Dec 15 17:12 numgrp", "numgrp", true, false, 4096},
      {"drwxr-xr-x   2 1000     77           4096 Dec 15 17:12 numboth", "numboth", true, false, 4096},
      // UNIX in another language: months of three letters, in UTF-8 and in Windows-1250.
      {"-rw-r--r--   1 ftp ftp 512 pa\xC5\xBA 14 09:12 x.txt", "x.txt", false, false, 512},
      {"-rw-r--r--   1 ftp ftp 512 pa\x9F 14  2004 x.txt", "x.txt", false, false, 512},
      {"drwxr-xr-x   2 tester   77           4096 gru 15 17:12 numgrp", "numgrp", true, false, 4096},
      {"-rw-r--r--   1 ftp ftp 512 Mar 14 09:12 read me.txt\r", "read me.txt", false, false, 512},
      {"-rw-r--r--   1 ftp ftp 99999999999999999999 Mar 14 09:12 huge", "huge", false, false, -1},
      {"-rw-r--r--   1 ftp ftp 9223372036854775807 Mar 14 09:12 max", "max", false, false, INT64_MAX},
      {"lrwxrwxrwx   1 ftp ftp 11 Mar 14 09:12 link -> read me.txt", "link", false, false, 11},
      {"drwxr-xr-x   2 ftp ftp 4096 Mar 14 09:12 ", "", true, false, 4096},
      {"drwxr-xr-x   2 ftp ftp 4096 Mar 14 09:12", "", true, false, 4096},
      // Hostile names parse as they are; what may use them decides (isPathComponent).
      {"-rw-r--r--   1 ftp ftp 1 Mar 14 09:12 ../../etc/passwd", "../../etc/passwd", false, false, 1},
      {"", "", false, false, -1},
      {"hello world", "", false, false, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const orb::ListingEntry e = orb::parseListingLine(c.line);
    EXPECT_EQ(e.name, c.name);
    EXPECT_EQ(e.isDirectory, c.dir);
    EXPECT_EQ(e.dosStyle, c.dos);
    EXPECT_EQ(e.size, c.size);
  }
}

TEST(ListingParser, LinesSplitAtEveryLineEnd) {
  // Lines split at CRLF, LF and lone CR. The end of each chunk also ends a line, so "d" and "e"
  // stay apart. Empty chunks and blank lines yield nothing, while a trailing blank inside a line
  // is kept.
  const std::vector<std::string> got =
      orb::splitListingLines({"a\r\nb\nc\rd", "e\r\n", "", "\r\n\r\n", "f g "});
  EXPECT_EQ(got, (std::vector<std::string>{"a", "b", "c", "d", "e", "f g "}));
}

TEST(ListingParser, OnlyOnePathComponentMayBecomeALocalName) {
  // Leading or trailing blanks, a leading dot pair, a colon and a leading dash are all allowed in
  // one component.
  for (const char* ok : {"a.txt", " leading", "trailing ", "..hidden", "a:b", "-dash"}) EXPECT_TRUE(orb::isPathComponent(ok)) << ok;
  // Rejected: empty, ".", "..", any slash, and an embedded NUL. The NUL case is built with length
  // 3 so the byte survives.
  for (std::string bad : {std::string(), std::string("."), std::string(".."), std::string("a/b"), std::string("/etc"),
                          std::string("../x"), std::string("a\0b", 3)})
    EXPECT_FALSE(orb::isPathComponent(bad)) << bad;
}

TEST(ListingParser, NamesShowAsUtf8ElseWindows1250) {
  EXPECT_EQ(orb::showServerBytes("read me.txt"), QStringLiteral("read me.txt"));
  EXPECT_EQ(orb::showServerBytes("za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.txt"), QStringLiteral("zażółć.txt"));
  // These bytes are not valid UTF-8, so they are shown as Windows-1250.
  EXPECT_EQ(orb::showServerBytes("\xB9\x9C\xE6.txt"), QStringLiteral("ąść.txt"));
}

}  // namespace
