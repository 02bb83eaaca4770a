// The remote list of the main window against a stand-in server: listing into l3 with every row
// bound to its raw line, entering and leaving directories, refresh, sorting, the filter, the
// messages of a failed directory change, the bounded step up, and busy refusals.
#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include <QDir>
#include <QTemporaryDir>

#include "LogList.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"

namespace {

// A server tree in memory: CWD, PWD and LIST as the client would run them, each reply put into
// the window's protocol log so that LastReplyCode sees it.
class TreeFtp : public TIdFTP {
 public:
  // Takes the window by reference and routes OnDisconnected to its FTPDisconnected, so a
  // Disconnect on this object empties the window's list as a dropped connection would. The
  // transfer type is stored as ASCII before any test runs a listing.
  explicit TreeFtp(TForm1& form) : form_(form) {
    SetTransferTypeStored(ftASCII);
    OnDisconnected = [&form](TIdTCPConnection* s) { form.FTPDisconnected(s); };
  }
  // What Connected reports. Tests set it to false directly to act as a lost link without running
  // the disconnect handler, so the list stays as it was.
  bool up = true;
  // Counts only the Disconnect calls that found the link up, because a second call returns at
  // once.
  int disconnects = 0;
  // Kept as an absolute path in the form resolve returns, "/" for the root. It is the key for the
  // dirs and refuseList lookups.
  std::string cwd = "/";
  // A path can be entered only when it has a key here. An empty vector is an empty directory, and
  // ChangeDirectory answers 550 for any path with no key.
  std::map<std::string, std::vector<std::string>> dirs;  // absolute path -> listing lines
  // Checked before the existence test, so a refused path need not be in dirs, and its code wins
  // over 550. For example, refuseCwd["/"] makes ".." fail from "/a".
  std::map<std::string, std::string> refuseCwd;          // absolute path -> reply code
  // Looked up by cwd at the time of LIST, so the refusal comes after CWD and PWD have already
  // succeeded.
  std::map<std::string, std::string> refuseList;
  // Empty means no refusal. It is checked before refuseList, so it overrides it for every
  // directory.
  std::string refuseEveryList;                            // reply code for every LIST
  // Every command in the order it was sent. LIST is recorded as "LIST" followed by the spec with
  // no space, so an empty spec gives just "LIST".
  std::vector<std::string> commands;
  // Taken out before it runs, so a listing started from inside it finds nothing to run and cannot
  // recurse.
  std::function<void()> duringList;                       // runs once inside the next listing

  bool Connected() override { return up; }
  // The early return keeps the handler to one run per connection. up turns false before the
  // handler, so the handler already sees Connected() as false.
  void Disconnect() override {
    if (!up) return;
    up = false;
    ++disconnects;
    if (OnDisconnected) OnDisconnected(this);
  }
  // A name holding CR, LF or NUL throws EIdInvalidLine before it is recorded. The explicit length
  // 3 is needed because the literal would otherwise end at its NUL and the NUL would not be
  // searched for.
  void ChangeDirectory(const std::string& name) override {
    Command cmd(*this);
    if (name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) throw EIdInvalidLine();
    commands.push_back("CWD " + name);
    // The target is resolved before any check, so both refusal tables are keyed by absolute paths,
    // never by the name as sent.
    const std::string to = resolve(name);
    auto refused = refuseCwd.find(to);
    if (refused != refuseCwd.end()) fail(refused->second);
    if (!dirs.count(to)) fail("550");
    // cwd changes only after both checks pass. A refused or unknown directory leaves the position
    // where it was, which the step-up tests rely on.
    cwd = to;
    reply("250 OK.");
  }
  // Answers 257 with cwd in quotes but returns it bare, so the window's current directory is the
  // exact path this object holds.
  std::string QueryCurrentDirectory() override {
    Command cmd(*this);
    commands.push_back("PWD");
    reply("257 \"" + cwd + "\" is the current directory.");
    return cwd;
  }
  // Order matters: the 150 reply comes first, then duringList, then the refusals, then the lines.
  // Calls made from duringList therefore happen while the listing is running, and a refusal leaves
  // dest untouched. The third argument is ignored.
  void ListDirectory(std::vector<std::string>& dest, const std::string& spec, bool) override {
    Command cmd(*this);
    commands.push_back("LIST" + spec);
    reply("150 Here comes the directory listing.");
    if (duringList) {
      const std::function<void()> once = std::exchange(duringList, nullptr);
      once();
    }
    if (!refuseEveryList.empty()) fail(refuseEveryList);
    auto refused = refuseList.find(cwd);
    if (refused != refuseList.end()) fail(refused->second);
    // operator[] inserts an empty listing when cwd has no key, so a cwd set directly by a test
    // still lists, as an empty directory.
    dest = dirs[cwd];
    reply("226 Directory send OK.");
  }

 private:
  // Overwrites last_log_line each time, so only the newest reply is there for LastReplyCode to
  // read.
  void reply(const std::string& text) { form_.last_log_line = QString::fromStdString("Recv: " + text + "<EOL>"); }
  // Records the refusal as the last reply and then throws. std::stoi turns "550" into the code 550
  // that the window's handlers branch on.
  [[noreturn]] void fail(const std::string& code) {
    reply(code + " Refused.");
    throw EIdProtocolReplyError(std::stoi(code), code + " Refused.");
  }
  // A relative name is joined to cwd, with no doubled slash at the root. The result is split on
  // '/', and empty or "." parts are dropped. Example: cwd "/a/b" and name "../c" give "/a/b/../c",
  // whose parts a, b, then pop, then c end as "/a/c".
  std::string resolve(const std::string& name) const {
    std::string path = name.empty() || name[0] != '/' ? cwd + (cwd == "/" ? "" : "/") + name : name;
    // ".." steps up; the root is its own parent.
    std::vector<std::string> parts;
    // Starts past the leading slash. The path always begins with '/', since cwd is absolute or the
    // name already was.
    size_t b = 1;
    // The <= lets the last part after the final slash be read. When b equals the size, that part
    // is empty and is dropped.
    while (b <= path.size()) {
      size_t e = path.find('/', b);
      if (e == std::string::npos) e = path.size();
      const std::string part = path.substr(b, e - b);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      // Skips the slash. When e was the end, b goes one past the size and the loop stops.
      b = e + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    // Every part popped or dropped, as with ".." at the root, gives "/". That is why the root is
    // its own parent.
    return out.empty() ? "/" : out;
  }
  TForm1& form_;
};

// The names contain spaces, so the window has to take the name as the rest of the line rather than
// as one field.
const std::string kDirLine = "drwxr-xr-x    2 0        0            4096 Dec 15 02:19 pub files";
const std::string kFileLine = "-rw-r--r--    1 0        0               6 Dec 15 02:19 read me.txt";

// Returns the whole file as one element, so the window must split a chunk into its CR LF lines
// itself. EXPECT rather than ASSERT means a missing file gives a failure plus an empty chunk.
std::vector<std::string> fixture(const char* name) {
  QFile f(QStringLiteral(ORBELINE_FIXTURES "/listings/") + QLatin1String(name));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray all = f.readAll();
  return {std::string(all.constData(), size_t(all.size()))};  // one chunk, as CR LF lines
}

// The l3 row of this caption; -1 when none.
int row(TForm1& f, const QString& caption) {
  // A linear scan that returns the first row with this caption. Duplicate captions are resolved to
  // the topmost.
  for (int i = 0; i < f.l3->topLevelItemCount(); ++i)
    if (f.l3->text(i, 0) == caption) return i;
  return -1;
}
void select(TForm1& f, int item) {
  // An ASSERT in a void helper leaves only this helper, so a missing row marks the test failed
  // while the caller carries on.
  ASSERT_GE(item, 0);
  // ClearAndSelect with Rows makes this row both current and the only row selected, as a single
  // click would.
  f.l3->setCurrentRow(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}
QStringList captions(TForm1& f) {
  QStringList out;
  for (int i = 0; i < f.l3->topLevelItemCount(); ++i) out << f.l3->text(i, 0);
  return out;
}
// Every row's caption and icon follow what its own bound line parses to.
void expectBound(TForm1& f) {
  // Each row is checked against a fresh parse of its own raw line, so a row bound to the wrong
  // line fails even when its caption looks right.
  for (int i = 0; i < f.l3->topLevelItemCount(); ++i) {
    const orb::ListingRow* r = f.remoteRow(i);
    ASSERT_NE(r, nullptr) << i;
    const orb::ListingEntry e = orb::parseListingLine(r->raw);
    EXPECT_EQ(f.l3->text(i, 0), orb::showServerBytes(e.name));
    // Icon index 0 is the directory icon and 1 is every other kind. A link line therefore gets 1.
    EXPECT_EQ(f.ImageIndex(i), e.isDirectory ? 0 : 1) << r->raw;
    EXPECT_EQ(r->name(), e.name);
  }
}

class RemoteList : public ShellTest {
 protected:
  // Settings field 4 picks the language, which the tests below read as Polish for 1 and English
  // for 0. The form's FTP is then replaced, so every command goes to TreeFtp.
  std::unique_ptr<TForm1> window(int language = 1) {
    auto s = polishSettings(0);
    s[4] = language;
    writeSettings(s);
    auto f = makeForm();
    auto fake = std::make_unique<TreeFtp>(*f);
    ftp = fake.get();
    f->FTP = std::move(fake);
    return f;
  }
  // Owned by the form returned last. Each window() call repoints it, and it must not be used after
  // that form is gone.
  TreeFtp* ftp = nullptr;
};

using Cmds = std::vector<std::string>;

TEST_F(RemoteList, RealListingFillsRowsBoundToTheirLines) {
  for (const char* listing : {"vsftpd-3.0.3.list", "pure-ftpd-1.0.50.list"}) {
    SCOPED_TRACE(listing);
    auto f = window();
    std::vector<std::string> lines = fixture(listing);
    // Prepending to the single chunk puts a "total" line first. That line gets a row of its own,
    // counted in the 20.
    lines[0] = "total 24\r\n" + lines[0];
    ftp->dirs["/"] = lines;
    f->ChageDir(QStringLiteral("/"));
    EXPECT_EQ(ftp->commands, (Cmds{"CWD /", "PWD", "LIST"}));
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
    ASSERT_EQ(f->l3->topLevelItemCount(), 20);
    ASSERT_EQ(f->ListBox1->count(), 20);
    EXPECT_EQ(boxes.count(), 0);

    // The "total" line has no name. Its row has an empty caption, the whole line in column 1, and
    // the file icon.
    const int total = 0;
    EXPECT_EQ(f->l3->text(total, 0), QString());
    EXPECT_EQ(f->l3->text(total, 1), QStringLiteral("total 24"));
    EXPECT_EQ(f->ImageIndex(total), 1);
    EXPECT_EQ(f->remoteRow(total)->raw, "total 24");
    EXPECT_EQ(f->ListBox1->text(0), QStringLiteral("total 24"));
    const QStringList shown = captions(*f);
    for (const char* name : {" leading.txt", "2019 report.txt", "a:b.txt", "track 1 of 3.mp3", "trailing ",
                             "link", "dirlink", "pub files", "zażółć.txt", "latin1-é.txt"})
      EXPECT_TRUE(shown.contains(QString::fromUtf8(name))) << name;
    // 5368709120 is 5 times 1073741824 and does not fit in 32 bits, so the entry's size must be
    // kept as a 64-bit value.
    EXPECT_EQ(f->remoteRow(row(*f, QStringLiteral("big.iso")))->entry.size, 5368709120LL);
    EXPECT_EQ(f->ImageIndex(row(*f, QStringLiteral("pub files"))), 0);
    // A link to a folder still shows the file icon and, as the loop above shows, is not entered.
    EXPECT_EQ(f->ImageIndex(row(*f, QStringLiteral("dirlink"))), 1);
    EXPECT_EQ(f->l3->text(row(*f, QStringLiteral("pub files")), 1), QStringLiteral("drwxr-xr-x"));
    EXPECT_EQ(f->remoteRows().size(), 20u);
    expectBound(*f);
  }
}

TEST_F(RemoteList, EnteringAndLeavingDirectories) {
  auto f = window();
  ftp->dirs["/"] = {"total 8", kDirLine, kFileLine, "lrwxrwxrwx    1 0        0               9 Dec 15 02:19 dirlink -> pub files",
                    "drwxr-xr-x    2 0        0            4096 Dec 15 02:19 d\xE9"};
  ftp->dirs["/pub files"] = {"03-14-04  09:12AM       <DIR>          dos dir", "03-14-04  09:12AM   4096 b.txt"};
  ftp->dirs["/pub files/dos dir"] = {};
  ftp->dirs["/d\xE9"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));

  // A file, a link and a line naming nothing enter nothing; the first row gets selected.
  for (const char* caption : {"read me.txt", "dirlink", ""}) {
    ftp->commands.clear();
    // Set to true first so the test can see that a double click on something it does not enter
    // turns drag_allowed off.
    f->drag_allowed = true;
    select(*f, row(*f, QString::fromUtf8(caption)));
    f->l3DblClick();
    EXPECT_TRUE(ftp->commands.empty()) << caption;
    EXPECT_FALSE(f->drag_allowed);
    // Even when the clicked row was elsewhere, it is left with row 0 current and one row selected.
    EXPECT_EQ(f->l3->currentRow(), 0);
    EXPECT_EQ(f->l3->selectedRows().size(), 1u);
  }

  ftp->commands.clear();
  select(*f, row(*f, QStringLiteral("pub files")));
  f->l3DblClick();
  EXPECT_EQ(ftp->commands, (Cmds{"CWD pub files", "PWD", "LIST"}));
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/pub files"));
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("dos dir"), QStringLiteral("b.txt")}));
  EXPECT_EQ(f->ImageIndex(0), 0);
  EXPECT_EQ(f->l3->currentRow(), 0);
  // Panel 1 counts the rows of the new listing: the two DOS-style lines.
  EXPECT_EQ(f->status_ftp->panelText(1), QStringLiteral("Plików/katalogów na FTP: 2"));

  // The DOS directory row, through the menu item; then an empty directory.
  select(*f, row(*f, QStringLiteral("dos dir")));
  // The menu item enters the selected row exactly as a double click does.
  f->menuItem(QStringLiteral("MenuItem6"))->trigger();
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/pub files/dos dir"));
  EXPECT_EQ(f->l3->topLevelItemCount(), 0);
  EXPECT_TRUE(f->remoteRows().empty());

  // Each step up shows the parent. The second step lists the root again with all five rows and row
  // 0 current.
  f->CofnijClick();
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/pub files"));
  f->CofnijClick();
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
  EXPECT_EQ(f->l3->topLevelItemCount(), 5);
  EXPECT_EQ(f->l3->currentRow(), 0);

  // A name that is no UTF-8 goes back as the bytes the server sent; the edit shows it decoded.
  ftp->commands.clear();
  select(*f, row(*f, QStringLiteral("dé")));
  // The row is found by its shown caption, but the CWD carries the server's own bytes, and
  // currentRemoteDir keeps those bytes.
  f->menuItem(QStringLiteral("otworz_katalog"))->trigger();
  EXPECT_EQ(ftp->commands, (Cmds{"CWD d\xE9", "PWD", "LIST"}));
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/dé"));
  EXPECT_EQ(f->currentRemoteDir(), "/d\xE9");
  ftp->commands.clear();
  // A refresh sends the full absolute path, not the relative name used to enter.
  f->Odwie1Click();
  EXPECT_EQ(ftp->commands, (Cmds{"CWD /d\xE9", "PWD", "LIST"}));

  // Not connected: nothing is sent.
  ftp->up = false;
  ftp->commands.clear();
  f->CofnijClick();
  f->Odwie1Click();
  EXPECT_TRUE(ftp->commands.empty());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(RemoteList, RefreshListsTheCurrentDirectoryAgain) {
  auto f = window();
  ftp->dirs["/"] = {kDirLine};
  ftp->dirs["/pub files"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));
  select(*f, row(*f, QStringLiteral("pub files")));
  f->l3DblClick();
  ftp->dirs["/pub files"].push_back("-rw-r--r--    1 0        0               6 Dec 15 02:19 new.txt");
  ftp->commands.clear();
  // Both menu entries refresh. The second one lists the same two lines again.
  f->menuItem(QStringLiteral("MenuItem23"))->trigger();
  EXPECT_EQ(ftp->commands, (Cmds{"CWD /pub files", "PWD", "LIST"}));
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("read me.txt"), QStringLiteral("new.txt")}));
  EXPECT_EQ(f->status_ftp->panelText(1), QStringLiteral("Plików/katalogów na FTP: 2"));
  f->menuItem(QStringLiteral("Odwie1"))->trigger();
  EXPECT_EQ(f->l3->topLevelItemCount(), 2);
}

TEST_F(RemoteList, SortingKeepsEveryRowBoundToItsLine) {
  auto f = window();
  ftp->dirs["/"] = {kFileLine, "-rw-r--r--    1 0        0               2 Dec 15 02:19 zeta", kDirLine,
                    "-rw-r--r--    1 0        0               2 Dec 15 02:19 alpha"};
  ftp->dirs["/pub files"] = {"-rw-r--r-- 1 0 0 2 Dec 15 02:19 z", "-rw-r--r-- 1 0 0 2 Dec 15 02:19 b",
                             "drwxr-xr-x 1 0 0 2 Dec 15 02:19 a"};
  f->ChageDir(QStringLiteral("/"));
  // Clicking column 1 still sorts by the caption in column 0.
  f->l3ColumnClick(1);  // any column: by caption
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("alpha"), QStringLiteral("pub files"),
                                       QStringLiteral("read me.txt"), QStringLiteral("zeta")}));
  expectBound(*f);

  // The snapshot for batches follows the rows, not their old places.
  f->l3->clearSelection();
  f->l3->setSelected(row(*f, QStringLiteral("zeta")), true);
  f->l3->setSelected(row(*f, QStringLiteral("alpha")), true);
  // The rows come back in shown order, alpha before zeta, even though zeta was selected first.
  const std::vector<orb::ListingRow> picked = f->selectedRemoteRows();
  ASSERT_EQ(picked.size(), 2u);
  EXPECT_EQ(picked[0].name(), "alpha");
  EXPECT_EQ(picked[1].raw, "-rw-r--r--    1 0        0               2 Dec 15 02:19 zeta");

  select(*f, row(*f, QStringLiteral("pub files")));
  f->l3DblClick();
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/pub files"));
  // The sort chosen earlier carries over to the next directory, so the folder "a" comes first
  // among a, b and z.
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("z")}));
  expectBound(*f);
}

// Every row shows its bound line: caption, attributes and one icon per kind, before and after
// sorting.
TEST_F(RemoteList, RowsShowTheirBoundLinesBeforeAndAfterSorting) {
  const std::string alpha = "-rw-r--r--    1 0        0               2 Dec 15 02:19 alpha";
  auto f = window();
  ftp->dirs["/"] = {kFileLine, kDirLine, alpha};
  f->ChageDir(QStringLiteral("/"));
  int item = row(*f, QStringLiteral("alpha"));
  ASSERT_GE(item, 0);
  // EditRole gives the bare caption, the same text that column 0 displays.
  EXPECT_EQ(f->l3->model()->index(item, 0).data(Qt::EditRole).toString(), QStringLiteral("alpha"));
  EXPECT_EQ(f->l3->text(item, 1), QStringLiteral("-rw-r--r--"));
  EXPECT_EQ(f->remoteRow(item)->raw, alpha);
  EXPECT_EQ(f->ImageIndex(item), 1);
  EXPECT_EQ(f->l3->text(row(*f, QStringLiteral("pub files")), 1), QStringLiteral("drwxr-xr-x"));
  EXPECT_EQ(f->l3->text(row(*f, QStringLiteral("read me.txt")), 1), QStringLiteral("-rw-r--r--"));

  // Icons are compared by cacheKey, so "one icon per kind" means the very same shared icon, not
  // merely one that looks alike.
  const auto icon = [&](int r) { return f->l3->model()->index(r, 0).data(Qt::DecorationRole).value<QIcon>(); };
  const int file = row(*f, QStringLiteral("read me.txt")), dir = row(*f, QStringLiteral("pub files"));
  const QIcon fileIcon = icon(file), dirIcon = icon(dir);
  ASSERT_FALSE(fileIcon.isNull());
  ASSERT_FALSE(dirIcon.isNull());
  EXPECT_NE(fileIcon.cacheKey(), dirIcon.cacheKey());
  EXPECT_EQ(icon(item).cacheKey(), fileIcon.cacheKey());  // one icon for every file row

  QStringList expected = captions(*f);
  // std::stable_sort with QString's operator< gives the same order as the window's caption sort
  // for these captions.
  std::stable_sort(expected.begin(), expected.end());
  f->l3ColumnClick(0);
  EXPECT_EQ(captions(*f), expected);
  item = row(*f, QStringLiteral("alpha"));
  EXPECT_EQ(item, 0);
  EXPECT_EQ(f->remoteRow(item)->raw, alpha);
  EXPECT_EQ(icon(item).cacheKey(), fileIcon.cacheKey());
  EXPECT_EQ(icon(row(*f, QStringLiteral("pub files"))).cacheKey(), dirIcon.cacheKey());
  EXPECT_EQ(f->remoteRow(row(*f, QStringLiteral("read me.txt")))->raw, kFileLine);
}

// After a click on a column every new listing comes sorted by caption as text (code unit by
// code unit, equal captions in the server's order), whatever the names' encoding, and every row
// still bound to its own line.
TEST_F(RemoteList, ListingAfterAColumnClickComesSortedByCaptionText) {
  struct Name {
    const char* bytes;  // as the server sends it
    const char* shown;  // the caption (UTF-8 source)
    bool directory;
  };
  const Name names[] = {
      {"beta", "beta", false},
      {"Beta", "Beta", false},  // capitals before small letters
      {"a-b", "a-b", false},
      {"a b", "a b", true},
      {"a.b", "a.b", false},  // punctuation counts
      {"abc", "abc", false},
      {"ab", "ab", false},
      {"zb", "zb", false},
      {"zażółć.txt", "zażółć.txt", false},
      {"\x8Cl\xB9sk", "Śląsk", true},  // Windows-1250: byte 8C, before "Ą" (C4 84) as bytes, after it as text
      {"Ąb", "Ąb", false},
      {"\xF0\x9F\x98\x80", "😀", false},  // UTF-16 D83D: before U+FF21, though its UTF-8 bytes sort after
      {"\xEF\xBC\xA1", "Ａ", false},
      {"łódź", "łódź", false},
      {"Zeta", "Zeta", false},
      {"beta", "beta", true},  // same caption as the first: stays after it
  };
  auto f = window();
  ftp->dirs["/"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));
  f->l3ColumnClick(0);

  std::vector<std::string> lines = {"total 16"};
  // ListBox1 shows each raw line with its name decoded, and in the server's order whatever sort l3
  // uses.
  QStringList listed = {QStringLiteral("total 16")};  // ListBox1 keeps the server's order
  // The "total" line has an empty caption. An empty QString is less than any other, so it stays
  // first after sorting.
  std::vector<std::pair<QString, std::string>> expected = {{QString(), "total 16"}};
  for (const Name& n : names) {
    const std::string head = std::string(n.directory ? "drwxr-xr-x" : "-rw-r--r--") + " 1 0 0 2 Dec 15 02:19 ";
    lines.push_back(head + n.bytes);
    listed << QString::fromStdString(head) + QString::fromUtf8(n.shown);
    expected.emplace_back(QString::fromUtf8(n.shown), lines.back());
  }
  ftp->dirs["/"] = lines;
  f->Odwie1Click();

  ASSERT_EQ(f->ListBox1->count(), listed.size());
  for (int i = 0; i < f->ListBox1->count(); ++i) EXPECT_EQ(f->ListBox1->text(i), listed[i]) << i;
  // QString's operator< compares UTF-16 code units, and stable_sort keeps the two "beta" rows in
  // the order the server sent them.
  std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  ASSERT_EQ(f->l3->topLevelItemCount(), int(expected.size()));
  for (int i = 0; i < int(expected.size()); ++i) {
    const int item = i;
    EXPECT_EQ(f->l3->text(item, 0), expected[size_t(i)].first) << i;
    ASSERT_NE(f->remoteRow(item), nullptr) << i;
    EXPECT_EQ(f->remoteRow(item)->raw, expected[size_t(i)].second) << i;
  }
  expectBound(*f);
  // The header still marks column 0 after the refresh, so the sort remains in force.
  EXPECT_EQ(f->l3->header()->sortIndicatorSection(), 0);

  // Sorting the filled list moves nothing.
  const QStringList before = captions(*f);
  std::vector<const orb::ListingRow*> bound;
  // Pointers are recorded so the check below proves that the same row objects kept their places,
  // not merely equal ones.
  for (int i = 0; i < f->l3->topLevelItemCount(); ++i) bound.push_back(f->remoteRow(i));
  f->l3->sortItems(0, Qt::AscendingOrder);
  EXPECT_EQ(captions(*f), before);
  for (int i = 0; i < f->l3->topLevelItemCount(); ++i) EXPECT_EQ(f->remoteRow(i), bound[size_t(i)]) << i;
}

// ListBox1 reads its lines from the listing's rows: when l3 lets those go, its lines stay.
TEST_F(RemoteList, RawLinesStayWhenTheListIsEmptied) {
  const std::vector<std::string> lines = {"total 3", kDirLine, "-rw-r--r-- 1 0 0 2 Dec 15 02:19 zażółć.txt",
                                          "-rw-r--r-- 1 0 0 2 Dec 15 02:19 \x8Cl\xB9sk.txt"};
  const QStringList shown = {QStringLiteral("total 3"), QString::fromStdString(kDirLine),
                             QString::fromUtf8("-rw-r--r-- 1 0 0 2 Dec 15 02:19 zażółć.txt"),
                             QString::fromUtf8("-rw-r--r-- 1 0 0 2 Dec 15 02:19 Śląsk.txt")};
  const auto rawLines = [](TForm1& f) {
    QStringList out;
    for (int i = 0; i < f.ListBox1->count(); ++i) out << f.ListBox1->text(i);
    return out;
  };
  struct Case {
    const char* how;
    const char* filter;  // mask for the filter first, if any
    bool sorted;
    int rowsLeft;
  };
  // Only two captions end in the mask "txt", and "zzz" matches none. The rowsLeft values follow
  // from that.
  const Case cases[] = {
      {"as listed", nullptr, false, 4},
      {"sorted", nullptr, true, 4},
      {"filtered", "txt", false, 2},
      {"filtered to nothing", "zzz", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    auto f = window();
    ftp->dirs["/"] = lines;
    f->ChageDir(QStringLiteral("/"));
    ASSERT_EQ(rawLines(*f), shown);
    if (c.sorted) f->l3ColumnClick(0);
    if (c.filter) {
      // The answer is queued before filtr2Click, which asks for it through an input box.
      boxes.answerInput(QString::fromLatin1(c.filter));
      f->filtr2Click();
    }
    EXPECT_EQ(f->l3->topLevelItemCount(), c.rowsLeft);
    EXPECT_EQ(rawLines(*f), shown);

    // Clearing l3 drops the bound rows but not ListBox1's lines. The second clear, on an empty
    // list, must leave them too.
    f->l3->clear();
    EXPECT_TRUE(f->remoteRows().empty());
    EXPECT_EQ(rawLines(*f), shown);
    f->l3->clear();
    EXPECT_EQ(rawLines(*f), shown);

    // The next listing replaces them.
    ftp->dirs["/"] = {kFileLine};
    // A new listing is the only thing that replaces ListBox1's lines.
    f->Odwie1Click();
    EXPECT_EQ(rawLines(*f), (QStringList{QString::fromStdString(kFileLine)}));
    EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("read me.txt")}));
  }
}

TEST_F(RemoteList, FilterKeepsCaptionsEndingInTheMask) {
  auto f = window();
  ftp->dirs["/"] = {"total 4",
                    "-rw-r--r-- 1 0 0 2 Dec 15 02:19 index.htm",
                    "-rw-r--r-- 1 0 0 2 Dec 15 02:19 index.html",
                    "-rw-r--r-- 1 0 0 2 Dec 15 02:19 BIG.HTM",
                    "drwxr-xr-x 1 0 0 2 Dec 15 02:19 site.htm",
                    "-rw-r--r-- 1 0 0 2 Dec 15 02:19 a.htm",
                    "-rw-r--r-- 1 0 0 2 Dec 15 02:19 tm"};
  ftp->dirs["/site.htm"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));

  boxes.answerInput(QStringLiteral("htm"));
  // The case-sensitive match leaves out "BIG.HTM", "index.html" and "tm", and the total line, with
  // its empty caption, goes too.
  f->filtr2Click();
  const testsupport::Box& ask = boxes.last();
  EXPECT_EQ(ask.kind, testsupport::BoxKind::InputBox);
  EXPECT_EQ(ask.title, QStringLiteral("Filtruj pliki..."));
  EXPECT_EQ(ask.text, QStringLiteral("Wpisz maskę filtracji np.(htm)"));
  // The input box opens blank, not prefilled with a previous mask.
  EXPECT_EQ(ask.value, QString());
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("index.htm"), QStringLiteral("site.htm"), QStringLiteral("a.htm")}));
  // The count stays after the filter, while the set of matches is released once l3 has been
  // rebuilt.
  EXPECT_EQ(f->filter_match_count, 3);
  EXPECT_FALSE(f->filter_matches);  // released after the rebuild
  EXPECT_EQ(f->status_ftp->panelText(1), QStringLiteral("Plików/katalogów na FTP: 3"));
  // The rebuilt rows leave column 1 empty, unlike freshly listed rows, which show the attributes.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(f->l3->text(i, 1), QString());
  expectBound(*f);  // the directory row keeps its folder icon
  EXPECT_EQ(f->ImageIndex(row(*f, QStringLiteral("site.htm"))), 0);

  // A second filter works on what the first one left; an empty answer changes nothing.
  boxes.answerInput(QStringLiteral("a.htm"));
  f->filtr2Click();
  // The mask "a.htm" leaves no row at all, a.htm included. The refresh that follows brings back
  // all seven lines.
  EXPECT_EQ(f->l3->topLevelItemCount(), 0);
  ftp->commands.clear();
  f->Odwie1Click();
  EXPECT_EQ(f->l3->topLevelItemCount(), 7);
  boxes.answerInput(QStringLiteral("tm"));
  f->filtr2Click();
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("tm")}));
  f->Odwie1Click();
  // Cancelling the box after a refresh leaves all seven rows, so a cancelled filter removes
  // nothing.
  boxes.cancelInput();
  f->filtr2Click();
  EXPECT_EQ(f->l3->topLevelItemCount(), 7);
  boxes.answerInput(QStringLiteral("htm"));
  f->filtr2Click();

  // A kept directory row still enters its directory.
  select(*f, row(*f, QStringLiteral("site.htm")));
  f->l3DblClick();
  EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/site.htm"));
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("read me.txt")}));
}

TEST_F(RemoteList, FilterWhileDisconnectedSaysSoInEitherLanguage) {
  for (int lang : {1, 0}) {
    auto f = window(lang);
    // Marked down without a disconnect, so the filter must see this through Connected and warn
    // instead of asking for a mask.
    ftp->up = false;
    boxes.answer(plat::mrOk);
    f->filtr2Click();
    EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::MessageDlg);
    EXPECT_EQ(boxes.last().type, plat::DlgType::Information);
    EXPECT_EQ(boxes.last().buttons, plat::mbOK);
    EXPECT_EQ(boxes.last().text, lang == 1 ? QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP")
                                           : QStringLiteral("You are not connect from anymore FTP server"));
  }
  auto f = window(0);
  ftp->dirs["/"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));
  // Cancelling here only shows which title and prompt the English window uses. The single row
  // stays.
  boxes.cancelInput();
  f->filtr2Click();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Filter files..."));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Write The filter mask np.(htm)"));
  EXPECT_EQ(f->l3->topLevelItemCount(), 1);
}

TEST_F(RemoteList, EveryRefusalCodeGivesItsMessage) {
  struct Case {
    const char* code;
    testsupport::BoxIcon icon;
    bool disconnectsAtOnce;
    const char* polish;
    const char* english;
  };
  using I = testsupport::BoxIcon;
  // disconnectsAtOnce covers 225, 421, 553 and 451. The connection is down after the box, and for
  // 225 and 421 it was already down while the box was shown.
  const Case cases[] = {
      {"225", I::Stop, true, "Połączenie z serwerem FTP zostało przerwane na życzenie użytkownika",
       "The connect from FTP server break by User"},
      {"421", I::Exclamation, true, "Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)",
       "The connect from FTP server break (TimeOut: 30 seconds)"},
      {"530", I::Stop, false,
       "Serwer nie przyznał ci prawa wejścia. Prawdopodobnie serwer nie jest udostępniony lub administrator zablokował "
       "dostęp",
       "You have not rights enter. Server not shared or The Admin lock server now"},
      {"553", I::Exclamation, true, "Nie masz wystarczających praw otwarcia..., wejścia...",
       "You have not rights open..., enter... Permission denied"},
      {"451", I::Exclamation, true,
       "Prawdopodobnie przerwano ściąganie plików, więc zostałeś rozłączony przez serwer FTP (Komenda: ABORT)",
       "I thing, you break dowland files, then you was disconnect from FTP server (Commend: ABORT)"},
      {"425", I::Stop, false, "Nieznany błąd ze strony serwera FTP. Zostaniesz rozłączony ",
       "Unknow error form FTP server. You will be disconnect"},
  };
  for (const Case& c : cases) {
    for (int lang : {1, 0}) {
      SCOPED_TRACE(std::string(c.code) + (lang ? " pl" : " en"));
      auto f = window(lang);
      ftp->dirs["/"] = {kDirLine};
      ftp->dirs["/pub files"] = {};
      f->ChageDir(QStringLiteral("/"));
      ftp->refuseCwd["/pub files"] = c.code;
      select(*f, row(*f, QStringLiteral("pub files")));
      bool upWhileShown = true;
      // whileOpen runs while the box is up, so upWhileShown captures whether the link was dropped
      // before the box or after it.
      boxes.answer(plat::IDOK).whileOpen([&] { upWhileShown = ftp->up; });
      f->l3DblClick();
      ASSERT_EQ(boxes.count(), 1);
      EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::MessageBox);
      EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
      EXPECT_EQ(boxes.last().icon, c.icon);
      EXPECT_EQ(boxes.last().buttons, plat::MB_OK);
      EXPECT_EQ(boxes.last().text, QString::fromUtf8(lang ? c.polish : c.english));
      // 553 and 451 show the box first, then disconnect.
      const bool boxFirst = std::string(c.code) == "553" || std::string(c.code) == "451";
      EXPECT_EQ(upWhileShown, !c.disconnectsAtOnce || boxFirst);
      EXPECT_EQ(ftp->up, !c.disconnectsAtOnce);
      // Every code leaves Timer1 running. Calling its handler directly stands for the timer
      // firing, and in every case it ends the connection and empties the list.
      EXPECT_TRUE(f->Timer1->isActive());  // the deferred reset
      f->Timer1Timer();
      EXPECT_FALSE(ftp->up);
      EXPECT_EQ(f->l3->topLevelItemCount(), 0);
      EXPECT_TRUE(f->remoteRows().empty());
      boxes.clear();
    }
  }
}

TEST_F(RemoteList, RefusedChangeStepsUpUntilTheDirectoryStopsChanging) {
  for (const char* code : {"550", "501", "500"}) {
    SCOPED_TRACE(code);
    auto f = window();
    ftp->dirs["/"] = {kDirLine};
    ftp->dirs["/a"] = {"drwxr-xr-x 1 0 0 2 Dec 15 02:19 b"};
    ftp->dirs["/a/b"] = {"drwxr-xr-x 1 0 0 2 Dec 15 02:19 c"};
    ftp->dirs["/a/b/c"] = {};
    f->ChageDir(QStringLiteral("/a/b"));

    // A directory that cannot be entered: one level above the one shown, without a message.
    ftp->refuseCwd["/a/b/c"] = code;
    ftp->commands.clear();
    select(*f, row(*f, QStringLiteral("c")));
    f->l3DblClick();
    // CWD c is refused, and the client answers with CWD "..", which from /a/b leads to /a. Only
    // that directory is then listed.
    EXPECT_EQ(ftp->commands, (Cmds{"CWD c", "CWD ..", "PWD", "LIST"}));
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/a"));
    EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("b")}));

    // A listing refused for a directory just entered: back to its parent.
    ftp->refuseList["/a/b"] = code;
    ftp->commands.clear();
    select(*f, row(*f, QStringLiteral("b")));
    f->l3DblClick();
    // CWD b succeeds, but its listing is refused, so the client goes back up with "..", lists /a,
    // and stops there because that listing succeeds.
    EXPECT_EQ(ftp->commands, (Cmds{"CWD b", "PWD", "LIST", "CWD ..", "PWD", "LIST"}));
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/a"));

    // Every listing refused: up to the root, where ".." no longer moves, and no further.
    ftp->refuseEveryList = code;
    ftp->commands.clear();
    f->Odwie1Click();
    // From /a, each refused listing triggers another "..". The third round starts from "/" and
    // ends at "/", which is where the step up stops: three rounds, the list empty, still
    // connected, no timer.
    EXPECT_EQ(ftp->commands, (Cmds{"CWD /a", "PWD", "LIST", "CWD ..", "PWD", "LIST", "CWD ..", "PWD", "LIST"}));
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
    EXPECT_EQ(f->l3->topLevelItemCount(), 0);
    EXPECT_EQ(f->ListBox1->count(), 0);
    EXPECT_TRUE(f->remoteRows().empty());
    EXPECT_TRUE(ftp->up);
    EXPECT_FALSE(f->Timer1->isActive());

    // ".." itself refused: the directory does not change, so the step up ends there.
    ftp->refuseCwd["/"] = code;
    // Set directly, so the test starts from /a/b with the root refused and every listing still
    // refused.
    ftp->cwd = "/a/b";
    ftp->commands.clear();
    f->ChageDirBytes("c");
    // CWD c is refused, ".." reaches /a, and its listing is refused. The next "..", to "/", is
    // refused too, so the directory stays put and nothing more is sent.
    EXPECT_EQ(ftp->commands, (Cmds{"CWD c", "CWD ..", "PWD", "LIST", "CWD .."}));
    EXPECT_EQ(boxes.count(), 0);
  }
}

TEST_F(RemoteList, BusyRefusalsChangeNothing) {
  auto f = window();
  ftp->dirs["/"] = {kDirLine, kFileLine};
  ftp->dirs["/pub files"] = {kFileLine};
  f->ChageDir(QStringLiteral("/"));
  select(*f, row(*f, QStringLiteral("pub files")));

  // Double click, one level up and refresh while a listing runs; the listing then completes.
  int nested = 0;
  // Runs once inside the refresh's LIST, while a listing is already in progress.
  ftp->duringList = [&] {
    f->l3DblClick();
    f->CofnijClick();
    f->Odwie1Click();
    f->ChageDir(QStringLiteral("/pub files"));
    ++nested;
  };
  ftp->commands.clear();
  f->Odwie1Click();
  EXPECT_EQ(nested, 1);
  // Only the outer refresh's commands appear, so each of the four inner calls sent nothing. The
  // outer listing still completes with two rows.
  EXPECT_EQ(ftp->commands, (Cmds{"CWD /", "PWD", "LIST"}));
  EXPECT_EQ(f->l3->topLevelItemCount(), 2);
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(ftp->up);
  EXPECT_FALSE(f->Timer1->isActive());

  // A name no command can carry is refused before anything is sent: no message either.
  ftp->commands.clear();
  f->ChageDirBytes(std::string("x\0y", 3));
  f->ChageDirBytes("x\r\nDELE y");
  // TreeFtp would also throw before recording such a name. The unchanged rows, the kept connection
  // and the absence of any box are what show that nothing else happened.
  EXPECT_TRUE(ftp->commands.empty());
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(ftp->up);
  EXPECT_EQ(f->l3->topLevelItemCount(), 2);
}

TEST_F(RemoteList, DisconnectEmptiesTheListAndItsBindings) {
  auto f = window();
  ftp->dirs["/"] = {kDirLine, kFileLine};
  f->ChageDir(QStringLiteral("/"));
  ASSERT_EQ(f->remoteRows().size(), 2u);
  // An index just past the end, or below zero, gives null rather than a row.
  EXPECT_EQ(f->remoteRow(2), nullptr);
  EXPECT_EQ(f->remoteRow(-1), nullptr);
  // Going through the OnDisconnected hook set in TreeFtp's constructor, which runs the window's
  // own disconnect handling.
  ftp->Disconnect();
  EXPECT_EQ(f->l3->topLevelItemCount(), 0);
  EXPECT_TRUE(f->remoteRows().empty());
  // No row stays current after the list is emptied.
  EXPECT_EQ(f->current_item, -1);
}

// A real server: connect, list, enter a directory and leave it, in passive and active mode.
class RealRemoteList : public ShellTest {};

TEST_F(RealRemoteList, ListEnterAndLeaveInBothModes) {
  // The test is skipped, not failed, when no real server can be started.
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  QDir dir(root.path());
  ASSERT_TRUE(dir.mkpath(QStringLiteral("pub files/inner")));
  for (const QString& name : {QStringLiteral("2019 report.txt"), QStringLiteral("pub files/read me.txt")}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("data");
  }
  RealFtpServer server(root.path().toStdString());
  for (bool passive : {true, false}) {
    SCOPED_TRACE(passive ? "passive" : "active");
    auto s = polishSettings(0);
    // Settings field 1 and the checkbox are both set to the mode, and the test checks that
    // FTP->Passive agrees after connecting.
    s[1] = passive ? 1 : 0;
    writeSettings(s);
    auto f = makeForm();
    f->pasywny->setChecked(passive);
    f->FTpServer->setText(QStringLiteral("127.0.0.1"));
    f->edit_port->setText(QString::number(server.port()));
    f->UserID->setText(QString::fromStdString(server.user()));
    f->Password2->setText(QString::fromStdString(server.password()));
    f->pol2Click();
    // On failure, the window's log in memo1 is printed to show why the connection did not come up.
    ASSERT_TRUE(f->FTP->Connected()) << f->memo1->lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(f->FTP->Passive, passive);
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
    EXPECT_EQ(captions(*f).size(), 2);
    EXPECT_TRUE(captions(*f).contains(QStringLiteral("2019 report.txt")));
    expectBound(*f);

    select(*f, row(*f, QStringLiteral("pub files")));
    f->l3DblClick();
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/pub files"));
    QStringList inside = captions(*f);
    // Sorted here, since the test does not rely on the order in which a real server lists a
    // directory.
    inside.sort();
    EXPECT_EQ(inside, (QStringList{QStringLiteral("inner"), QStringLiteral("read me.txt")}));
    EXPECT_EQ(f->ImageIndex(row(*f, QStringLiteral("inner"))), 0);

    f->CofnijClick();
    EXPECT_EQ(f->CurrentDirEdit->text(), QStringLiteral("/"));
    EXPECT_EQ(f->l3->topLevelItemCount(), 2);
    EXPECT_EQ(boxes.count(), 0);
    // Disconnects at the end of each pass, so the next pass starts from a new window and a new
    // connection.
    f->roz2Click();
  }
}

// A folder whose group the server shows as a number, as proftpd lists one it cannot name:
// listed under its own name through the window's connect, and entered by that name.
class WireRemoteList : public ShellTest {};

TEST_F(WireRemoteList, FolderOfANumericGroupIsListedAndEnteredByItsName) {
  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  ScriptedFtpServer::Transfer list;
  // The group is given as the number 77. The name must still be taken as the last field, "numgrp".
  list.data = "drwxr-xr-x   2 tester   77           4096 Dec 15 17:12 numgrp\r\n"
              "-rw-r--r--   1 tester   tester          6 Dec 15 17:12 read me.txt\r\n";
  server.onTransfer("list", list);
  auto f = makeForm();
  f->pasywny->setChecked(true);
  f->FTpServer->setText(QStringLiteral("127.0.0.1"));
  f->edit_port->setText(QString::number(server.port()));
  f->UserID->setText(QStringLiteral("tester"));
  f->Password2->setText(QStringLiteral("secret"));
  f->pol2Click();
  ASSERT_TRUE(f->FTP->Connected());
  EXPECT_EQ(captions(*f), (QStringList{QStringLiteral("numgrp"), QStringLiteral("read me.txt")}));
  EXPECT_EQ(f->ImageIndex(row(*f, QStringLiteral("numgrp"))), 0);
  expectBound(*f);
  select(*f, row(*f, QStringLiteral("numgrp")));
  f->l3DblClick();
  // The server itself has to receive the name exactly as listed, not just the window showing it.
  EXPECT_TRUE(server.waitForLine("CWD numgrp"));
  EXPECT_EQ(boxes.count(), 0);
  f->roz2Click();
}

}  // namespace
