// Category files and server entries: loading, decoding, deleting.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "Protect.h"
#include "ServerDirectory.h"
#include "TextFile.h"

namespace {

using orb::PasswordState;

// Returns an empty array when the file cannot be opened, so a missing file and an empty file
// compare the same.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// CR LF lines in Windows-1250, as the category files hold them.
QByteArray cp1250Lines(std::initializer_list<const char*> utf8Lines) {
  QByteArray out;
  // CR LF follows every line, including the last, which is the form a rewritten category file is
  // compared against.
  for (const char* line : utf8Lines) out += plat::toCp1250(QString::fromUtf8(line)) + "\r\n";
  return out;
}

class ServerDirectoryTest : public ::testing::Test {
 protected:
  // Protected passwords use keys from the second temporary folder. Pointing the key folder there
  // before each test, and clearing it afterwards, keeps keys from carrying over between tests.
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(keys_.isValid());
    plat::setProtectKeyFolder(keys_.path());
  }
  void TearDown() override { plat::setProtectKeyFolder(QString()); }

  QString folder() const { return folder_.path(); }
  QString file(const QString& name) const { return folder_.filePath(name); }

  // Copies a fixture into the program folder under `name`; returns its bytes.
  QByteArray install(const char* fixture, const QString& name) {
    const QString from = QStringLiteral(ORBELINE_FIXTURES "/categories/") + fixture;
    const QByteArray bytes = readAll(from);
    // An empty or missing fixture is reported, but the empty bytes are still written, so the test
    // goes on and fails on its own checks.
    EXPECT_FALSE(bytes.isEmpty()) << from.toStdString();
    write(name, bytes);
    return bytes;
  }
  void write(const QString& name, const QByteArray& bytes) {
    QFile f(file(name));
    // Truncate makes a rewrite replace the whole file rather than overwrite only its start.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
  }
  // Hidden files are listed too, so a temporary file left behind by a rewrite shows up in a
  // comparison against this list.
  QStringList names() const { return QDir(folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

  QTemporaryDir folder_;
  QTemporaryDir keys_;
};

// Indexes 0 to 7 have a name and a file. Indexes 8 and 9 have a name but no file. Index 10 and -1
// give empty strings for both.
TEST(Categories, NamesFilesAndStatusTexts) {
  const struct {
    int index;
    const char* name;
    const char* file;
  } cases[] = {
      {0, "FIRMY", "p.dat"},      {1, "MIASTA", "m.dat"},          {2, "SZKOŁY - UCZELNIE", "s.dat"},
      {3, "PROGRAMY", "pr.dat"},  {4, "MUZYKA", "mu.dat"},         {5, "ULUBIONE", "u.dat"},
      {6, "PRYWATNE", "priw.dat"}, {7, "INNE", "S_list.dat"},      {8, "WSZYSTKIE SERWERY", ""},
      {9, "PYTAJ?", ""},          {10, "", ""},                    {-1, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(orb::categoryName(c.index), QString::fromUtf8(c.name));
    EXPECT_EQ(orb::categoryFileName(c.index), QString::fromUtf8(c.file));
  }
  EXPECT_EQ(orb::openedCategoryText(2), QStringLiteral("Otwarta kategoria: SZKOŁY - UCZELNIE"));
  EXPECT_EQ(orb::openedCategoryText(8), QStringLiteral("Otwarta kategoria: WSZYSTKIE SERWERY"));
  EXPECT_EQ(orb::selectedCategoryText(7), QStringLiteral("Wybrany serwer z Kategorii: INNE"));
  // Digits 8 and 9 in a line leave the panel as it was.
  EXPECT_TRUE(orb::selectedCategoryText(8).isEmpty());
  EXPECT_TRUE(orb::selectedCategoryText(9).isEmpty());
}

// A field is the bytes up to each "*". For "a**" that gives "a" and then an empty field. A line
// with no "*" gives no fields at all.
TEST(EntryLine, ScanningRule) {
  const struct {
    const char* line;
    QList<QByteArray> fields;
  } cases[] = {
      {"a*b*c*", {"a", "b", "c"}},
      {"", {}},
      {"no separator", {}},
      {"*", {""}},
      {"a**", {"a", ""}},
      {"a*b*tail", {"a", "b"}},  // bytes after the last "*" belong to no field
      {"pa*ss*", {"pa", "ss"}},   // a value holding "*" shifts the later fields
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(orb::scanFields(c.line), c.fields);
  }
}

// Field 1 equal to "1" means anonymous login, while "0", "11" or a missing field mean a user
// login. For the saved-password text, "^" and a missing field both count as not saved, while "x"
// and an empty field count as saved.
TEST(EntryLine, ColumnTexts) {
  const struct {
    const char* line;
    int language;
    const char* loginType;
    const char* saved;
  } cases[] = {
      {"n*1*anonymous*h*^*21*0*", 1, "Anonimowy", "NIE"},
      {"n*1*anonymous*h*^*21*0*", 0, "Anonymous", "NO"},
      {"n*0*u*h*x*21*0*", 1, "Użytkownik", "TAK"},
      {"n*0*u*h*x*21*0*", 2, "User", "YES"},  // any language but 1 is English
      {"n**u*h**21*0*", 1, "Użytkownik", "TAK"},  // an empty password field is a saved empty one
      {"n*11*u*h*^*21*0*", 1, "Użytkownik", "NIE"},
      {"n*", 1, "Użytkownik", "NIE"},  // fields the line lacks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    const orb::ServerEntry e = orb::parseEntryLine(c.line);
    EXPECT_EQ(orb::loginTypeText(e, c.language), QString::fromUtf8(c.loginType));
    EXPECT_EQ(orb::passwordSavedText(e, c.language), QString::fromUtf8(c.saved));
  }
}

// The category digit is the second-to-last byte of the raw line. For "…*21*3*" that is '3', and
// for "…*2121" it is '2'. A trailing space moves the "*" into that place. The line "*" has no
// second-to-last byte, so the value is empty.
TEST(EntryLine, CategoryComesFromSecondToLastCharacter) {
  const struct {
    const char* line;
    int category;  // -1: conversion error
    const char* error;
  } cases[] = {
      {"n*0*u*h*^*21*3*", 3, ""},
      {"n*0*u*h*^*21*9*", 9, ""},
      {"n*0*u*h*^*2121", 2, ""},  // ends after the port without "*": still its second-to-last
      {"n*0*u*h*^*21*x*", -1, "'x' is not a valid integer value"},
      {"n*0*u*h*^*21*3* ", -1, "'*' is not a valid integer value"},
      {"*", -1, "'' is not a valid integer value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    QString error;
    // The optional is empty when the conversion fails, and the error text names the byte it tried.
    // decode must report the same value, with -1 for a failure.
    const std::optional<int> d = orb::entryCategory(orb::parseEntryLine(c.line), &error);
    EXPECT_EQ(d.value_or(-1), c.category);
    EXPECT_EQ(error, QString::fromUtf8(c.error));
    const orb::EntryFields f = orb::decode(orb::parseEntryLine(c.line));
    EXPECT_EQ(f.category, c.category);
    EXPECT_EQ(f.categoryError, QString::fromUtf8(c.error));
  }
}

TEST_F(ServerDirectoryTest, LoadKeepsEveryLineAndBindsRowsToTheirLines) {
  install("mixed.dat", "p.dat");
  orb::CategoryFile cf;
  QString error;
  ASSERT_TRUE(orb::readCategoryFile(folder(), 0, &cf, &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_TRUE(cf.exists);
  ASSERT_EQ(cf.lines.size(), 7);
  EXPECT_EQ(cf.lines[2], QByteArray());
  EXPECT_EQ(cf.lines[3], QByteArray("uwaga: wpis bez gwiazdki"));
  // The line without "*" gives no row and shifts no pairing.
  ASSERT_EQ(cf.entries.size(), 5);
  const int lineOf[] = {0, 1, 4, 5, 6};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cf.entries[i].lineIndex, lineOf[i]);
    EXPECT_EQ(cf.entries[i].raw, cf.lines[lineOf[i]]);
    EXPECT_EQ(cf.entries[i].sourceCategory, 0);
  }
  EXPECT_EQ(cf.entries[0].name, QStringLiteral("Łódź Serwer"));
  // The CR the new-entry dialog puts first never reaches the reader.
  EXPECT_EQ(cf.entries[1].name, QStringLiteral("Nowy z CR"));
  EXPECT_EQ(orb::loadCategory(folder(), 0).size(), 5);
}

TEST_F(ServerDirectoryTest, MissingFieldsNeverCarryOverFromThePreviousEntry) {
  install("mixed.dat", "p.dat");
  const QList<orb::ServerEntry> rows = orb::loadCategory(folder(), 0);
  ASSERT_EQ(rows.size(), 5);
  const struct {
    const char* user;
    const char* host;
    const char* port;
    const char* password;
    PasswordState state;
    bool editable;
    int category;
  } expected[] = {
      {"jan", "ftp.lodz.pl", "2121", "tajne", PasswordState::Plain, false, 0},
      {"anonymous", "ftp.example.org", "21", "", PasswordState::None, true, 0},
      {"ola", "short.example.pl", "21", "", PasswordState::None, true, -1},
      {"u", "h.example", "21", "", PasswordState::None, true, -1},
      {"ewa", "noport.example.pl", "21", "", PasswordState::None, true, 2},
  };
  // Decoded in list order, as clicks would: nothing of one entry leaks into the next.
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    const orb::EntryFields f = orb::decode(rows[i]);
    EXPECT_EQ(f.user, QString::fromUtf8(expected[i].user));
    EXPECT_EQ(f.host, QString::fromUtf8(expected[i].host));
    EXPECT_EQ(f.port, QString::fromUtf8(expected[i].port));
    EXPECT_EQ(f.password, QString::fromUtf8(expected[i].password));
    EXPECT_EQ(f.passwordState, expected[i].state);
    EXPECT_EQ(f.passwordEditable, expected[i].editable);
    EXPECT_EQ(f.category, expected[i].category);
  }
  EXPECT_EQ(orb::decode(rows[2]).categoryError, QStringLiteral("'l' is not a valid integer value"));
}

TEST_F(ServerDirectoryTest, DeleteWritesOtherLinesBackExactly) {
  install("mixed.dat", "p.dat");
  orb::ServerList list(folder());
  ASSERT_TRUE(list.openCategory(0));
  ASSERT_EQ(list.count(), 5);
  ASSERT_EQ(list.rows()[2].name, QStringLiteral("Krótki"));
  QString error;
  ASSERT_TRUE(list.removeRow(2, &error)) << error.toStdString();
  // The empty line is dropped, the CR before "Nowy" is gone, the note without "*" stays.
  const QByteArray afterFirst = cp1250Lines({
      "Łódź Serwer*0*jan*ftp.lodz.pl*tajne*2121*0*",
      "Nowy z CR*1*anonymous*ftp.example.org*^*21*0*",
      "uwaga: wpis bez gwiazdki",
      "Zła kategoria*0*u*h.example*^*21*x*",
      "Bez portu*0*ewa*noport.example.pl*^*2121",
  });
  EXPECT_EQ(readAll(file("p.dat")), afterFirst);
  // After the rewrite the file allows no read access to group or others.
  EXPECT_EQ(QFileInfo(file("p.dat")).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  // The rows left are bound to their new lines: a second delete takes the right one.
  ASSERT_EQ(list.count(), 4);
  // After the first delete the rows shift: "Bez portu" is now row 3. Its stored line must have
  // been updated for this delete to remove it, rather than the note or another entry.
  ASSERT_EQ(list.rows()[3].name, QStringLiteral("Bez portu"));
  ASSERT_TRUE(list.removeRow(3, &error)) << error.toStdString();
  EXPECT_EQ(readAll(file("p.dat")), cp1250Lines({
                                        "Łódź Serwer*0*jan*ftp.lodz.pl*tajne*2121*0*",
                                        "Nowy z CR*1*anonymous*ftp.example.org*^*21*0*",
                                        "uwaga: wpis bez gwiazdki",
                                        "Zła kategoria*0*u*h.example*^*21*x*",
                                    }));
  EXPECT_EQ(names(), QStringList{"p.dat"});  // no temporary file left
}

TEST_F(ServerDirectoryTest, DeleteFindsItsLineWhenTheFileChangedMeanwhile) {
  write("m.dat", cp1250Lines({"A*0*a*a*^*21*1*", "B*0*b*b*^*21*1*"}));
  const QList<orb::ServerEntry> rows = orb::loadCategory(folder(), 1);
  ASSERT_EQ(rows.size(), 2);
  write("m.dat", cp1250Lines({"New*0*n*n*^*21*1*", "A*0*a*a*^*21*1*", "B*0*b*b*^*21*1*"}));
  // The delete removes "A" and keeps "New", so the line is found by its content, not only by the
  // index stored at load time.
  ASSERT_TRUE(orb::deleteEntry(folder(), rows[0]));
  EXPECT_EQ(readAll(file("m.dat")), cp1250Lines({"New*0*n*n*^*21*1*", "B*0*b*b*^*21*1*"}));
}

TEST_F(ServerDirectoryTest, DeleteRewritesTheRowsOwnFileNeverTheSelectedCategorysFile) {
  // P.DAT holds an entry whose digit says PROGRAMY; selecting it makes 3 the current category.
  const QByteArray programy = install("programy.dat", "pr.dat");
  install("misfiled.dat", "P.DAT");
  orb::ServerList list(folder());
  ASSERT_TRUE(list.openCategory(0));
  ASSERT_EQ(list.count(), 2);
  // Row 0 sits in category 0's file, but its digit says 3. Deleting it must change P.DAT, not
  // pr.dat.
  EXPECT_EQ(orb::decode(list.rows()[0]).category, 3);
  EXPECT_EQ(list.shownCategory(), 0);

  QString error;
  ASSERT_TRUE(list.removeRow(0, &error)) << error.toStdString();
  // The delete writes to the existing upper-case P.DAT, and the rewritten file holds only the
  // remaining row.
  EXPECT_EQ(readAll(file("P.DAT")), cp1250Lines({"Swój*0*b*b.example*^*21*0*"}));
  EXPECT_EQ(readAll(file("pr.dat")), programy);
  EXPECT_EQ(names(), (QStringList{"P.DAT", "pr.dat"}));  // letter case kept, no p.dat made

  // "Delete all of this category" empties the shown category only.
  ASSERT_TRUE(list.emptyShownCategory(&error)) << error.toStdString();
  EXPECT_EQ(QFileInfo(file("P.DAT")).size(), 0);
  EXPECT_TRUE(QFileInfo::exists(file("P.DAT")));
  EXPECT_EQ(readAll(file("pr.dat")), programy);
  EXPECT_EQ(list.count(), 0);
}

TEST_F(ServerDirectoryTest, AllServersViewKeepsEachRowsSource) {
  const QByteArray misfiled = install("misfiled.dat", "p.dat");
  install("programy.dat", "pr.dat");
  write("mu.dat", cp1250Lines({"Muzyka*0*m*m.example*^*21*4*"}));
  orb::ServerList list(folder());
  // The all-servers view lists the categories' files in category order, each file in line order.
  // Each row records the file it came from, so the misfiled "Obcy" row keeps source 0.
  ASSERT_TRUE(list.openAllServers());
  EXPECT_TRUE(list.allServersView());
  EXPECT_EQ(list.shownCategory(), orb::kAllServers);
  ASSERT_EQ(list.count(), 4);
  const char* order[] = {"Obcy", "Swój", "Program", "Muzyka"};
  const int source[] = {0, 0, 3, 4};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(list.rows()[i].name, QString::fromUtf8(order[i]));
    EXPECT_EQ(list.rows()[i].sourceCategory, source[i]);
  }
  // Nothing is emptied from the all-servers view.
  EXPECT_FALSE(list.emptyShownCategory());
  EXPECT_EQ(readAll(file("p.dat")), misfiled);
  EXPECT_EQ(list.count(), 4);

  // Row 2 is "Program", whose source is pr.dat. The delete rewrites pr.dat, which ends up empty,
  // and leaves p.dat alone.
  ASSERT_TRUE(list.removeRow(2));
  EXPECT_EQ(QFileInfo(file("pr.dat")).size(), 0);
  EXPECT_EQ(readAll(file("p.dat")), misfiled);
  EXPECT_EQ(list.count(), 3);
}

TEST_F(ServerDirectoryTest, MissingAndEmptyFiles) {
  orb::ServerList list(folder());
  QString error;
  // A missing category file is not an error: the category opens with no rows and an empty error
  // text.
  EXPECT_TRUE(list.openCategory(5, &error));
  EXPECT_TRUE(error.isEmpty());
  EXPECT_EQ(list.count(), 0);

  // A row whose file is gone: the row goes, no file is made.
  write("u.dat", cp1250Lines({"Jedyny*0*j*j.example*^*21*5*"}));
  ASSERT_TRUE(list.openCategory(5));
  ASSERT_EQ(list.count(), 1);
  const orb::ServerEntry only = list.rows()[0];
  ASSERT_TRUE(QFile::remove(file("u.dat")));
  // The row's file was removed after loading. The delete still succeeds and drops the row, but it
  // does not create the file again.
  EXPECT_TRUE(list.removeRow(0));
  EXPECT_FALSE(QFileInfo::exists(file("u.dat")));

  // Deleting the last entry leaves an empty file, not a missing one.
  write("u.dat", only.raw + "\r\n");
  ASSERT_TRUE(list.openCategory(5));
  ASSERT_TRUE(list.removeRow(0));
  EXPECT_TRUE(QFileInfo::exists(file("u.dat")));
  EXPECT_EQ(QFileInfo(file("u.dat")).size(), 0);

  // Emptying all: existing files become empty, missing ones stay missing.
  write("s_LIST.dat", cp1250Lines({"Inny*0*i*i.example*^*21*7*"}));
  // Category 7's file is S_list.dat, but the file on disk is s_LIST.dat. emptyAll still truncates
  // it, and it creates no files for the categories that have none.
  ASSERT_TRUE(list.emptyAll(&error)) << error.toStdString();
  EXPECT_EQ(names(), (QStringList{"s_LIST.dat", "u.dat"}));
  EXPECT_EQ(QFileInfo(file("s_LIST.dat")).size(), 0);
}

TEST_F(ServerDirectoryTest, ReadOnlyFileLosesNothing) {
  const QByteArray bytes = install("misfiled.dat", "p.dat");
  orb::ServerList list(folder());
  ASSERT_TRUE(list.openCategory(0));
  // With mode 0444 the rewrite fails. The delete and the emptying both return false with an error
  // text, the list keeps its two rows, and the file keeps its bytes.
  ASSERT_EQ(::chmod(QFile::encodeName(file("p.dat")).constData(), 0444), 0);
  QString error;
  EXPECT_FALSE(list.removeRow(0, &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(list.count(), 2);
  EXPECT_FALSE(list.emptyShownCategory(&error));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(readAll(file("p.dat")), bytes);
}

TEST_F(ServerDirectoryTest, ReadFailuresGiveTheirTexts) {
  install("misfiled.dat", "p.dat");
  install("programy.dat", "pr.dat");
  // A directory named m.dat exists but cannot be read as a file.
  ASSERT_TRUE(QDir().mkpath(file("m.dat")));  // exists but cannot be read as a file
  QString error;
  // The last argument picks the language of the error text: 1 gives the Polish text, and 0 gives
  // the English one shown below.
  EXPECT_TRUE(orb::loadCategory(folder(), 1, &error, 1).isEmpty());
  EXPECT_EQ(error, orb::categoryReadErrorText(1));
  EXPECT_TRUE(error.startsWith(QStringLiteral("Brak katalogu źródłowego na dysku lokalnym.\n")));
  orb::loadCategory(folder(), 1, &error, 0);
  EXPECT_EQ(error, QStringLiteral("Error: Not found directory on the local disk.\n"
                                  "Change default local path (Menu: Options)"));
  // The all-servers check stops at the failure.
  EXPECT_TRUE(orb::loadAll(folder(), &error, 1).isEmpty());
  EXPECT_EQ(error, orb::allServersReadErrorText(1));

  // MUZYKA is not part of the check: its loader reports and the load goes on.
  ASSERT_TRUE(QDir().rmdir(file("m.dat")));
  ASSERT_TRUE(QDir().mkpath(file("mu.dat")));
  error.clear();
  // MUZYKA's file fails to read, yet loadAll still returns the three rows from p.dat and pr.dat.
  // The error is the English per-category text.
  EXPECT_EQ(orb::loadAll(folder(), &error, 0).size(), 3);
  EXPECT_EQ(error, orb::categoryReadErrorText(0));
}

TEST_F(ServerDirectoryTest, SavedPasswordsThatCannotBeOpenedStayEmptyAndEditable) {
  QByteArray bytes = install("passwords.dat", "u.dat");
  // The password is protected with the keys in the folder SetUp chose, so decoding it in this test
  // opens it again as "własne".
  const QByteArray own = plat::protectPassword(QStringLiteral("własne"));
  bytes += "Swoje*0*jan*ftp.example.pl*" + own + "*21*5*\r\n";
  write("u.dat", bytes);
  const QList<orb::ServerEntry> rows = orb::loadCategory(folder(), 5);
  ASSERT_EQ(rows.size(), 5);
  const struct {
    const char* name;
    PasswordState state;
    const char* password;
    bool editable;
    const char* shown;
  } cases[] = {
      {"Importowany", PasswordState::Undecryptable, "", true, "TAK"},
      {"Pusty znacznik", PasswordState::Undecryptable, "", true, "TAK"},
      {"Stare hasło", PasswordState::Plain, "Hasło", false, "TAK"},
      {"Bez hasła", PasswordState::None, "", true, "NIE"},
      {"Swoje", PasswordState::Decrypted, "własne", false, "TAK"},
  };
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_EQ(rows[i].name, QString::fromUtf8(cases[i].name));
    // Any saved password shows TAK, even when it cannot be opened. A password that cannot be
    // opened decodes as empty and editable, while a plain or decrypted one is not editable.
    EXPECT_EQ(orb::passwordSavedText(rows[i], 1), QString::fromUtf8(cases[i].shown));
    const orb::EntryFields f = orb::decode(rows[i]);
    EXPECT_EQ(f.passwordState, cases[i].state);
    EXPECT_EQ(f.password, QString::fromUtf8(cases[i].password));
    EXPECT_EQ(f.passwordEditable, cases[i].editable);
    EXPECT_FALSE(f.password.contains(QLatin1String(plat::kProtectedMarker)));
  }
}

TEST_F(ServerDirectoryTest, SortedModeKeepsRowsBoundAndTurnsBackToFileOrder) {
  write("pr.dat", cp1250Lines({"zeta*0*z*z*^*21*3*", "Alfa*0*a*a*^*21*3*", "beta*0*b*b*^*21*3*"}));
  orb::ServerList list(folder());
  ASSERT_TRUE(list.openCategory(3));
  // The rows come back ordered Alfa, beta, zeta. removeRow then takes indexes in that sorted
  // order, not in file order.
  ASSERT_TRUE(list.toggleSorted());
  ASSERT_EQ(list.count(), 3);
  EXPECT_EQ(list.rows()[0].name, QStringLiteral("Alfa"));
  EXPECT_EQ(list.rows()[1].name, QStringLiteral("beta"));
  EXPECT_EQ(list.rows()[2].name, QStringLiteral("zeta"));
  // A delete in sorted mode removes the row's line and keeps file order on disk.
  ASSERT_TRUE(list.removeRow(1));
  EXPECT_EQ(readAll(file("pr.dat")), cp1250Lines({"zeta*0*z*z*^*21*3*", "Alfa*0*a*a*^*21*3*"}));
  ASSERT_TRUE(list.removeRow(0));
  EXPECT_EQ(readAll(file("pr.dat")), cp1250Lines({"zeta*0*z*z*^*21*3*"}));
  // Sorted mode survives a reload; the second click gives file order again.
  write("pr.dat", cp1250Lines({"zeta*0*z*z*^*21*3*", "Alfa*0*a*a*^*21*3*"}));
  ASSERT_TRUE(list.openCategory(3));
  EXPECT_EQ(list.rows()[0].name, QStringLiteral("Alfa"));
  // toggleSorted is asserted true both when switching on and when switching off, so its result
  // does not tell which mode is now active. sorted() does.
  ASSERT_TRUE(list.toggleSorted());
  EXPECT_FALSE(list.sorted());
  EXPECT_EQ(list.rows()[0].name, QStringLiteral("zeta"));
}

}  // namespace
