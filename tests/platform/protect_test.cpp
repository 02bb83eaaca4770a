// Saved-password protection and the start-password hash.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "Protect.h"
#include "TextFile.h"

namespace {

using State = plat::UnprotectResult::State;

// Returns mode_t(-1) when stat fails, a value that no expectation here can match.
mode_t modeOf(const QString& path) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return mode_t(-1);
  return st.st_mode & 07777;
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary home and points the key folder at a subfolder of it that does
// not exist yet. TearDown sets an empty folder again; the XDG test below shows that an empty
// folder selects the default location.
class ProtectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(home_.isValid());
    keyFolder_ = home_.filePath("config/orbeline");
    plat::setProtectKeyFolder(keyFolder_);
  }
  void TearDown() override { plat::setProtectKeyFolder(QString()); }

  QString keyFile() const { return keyFolder_ + "/secret.key"; }

  QTemporaryDir home_;
  QString keyFolder_;
};

TEST_F(ProtectTest, RoundTripKeepsEveryPassword) {
  const QString cases[] = {
      QString(),
      QStringLiteral("tajne"),
      QStringLiteral("zażółć gęślą jaźń"),
      QStringLiteral("*^*"),
      QStringLiteral("^"),
      QStringLiteral("line\r\nbreak"),
      QString(300, QLatin1Char('x')),
      QString::fromUtf8("emoji \xF0\x9F\x94\x91"),
  };
  for (const QString& plain : cases) {
    SCOPED_TRACE(plain.toStdString());
    // The empty password is protected too, so a stored value is never empty.
    const QByteArray stored = plat::protectPassword(plain);
    ASSERT_FALSE(stored.isEmpty());
    // Fits a "*"-separated line: no separator, no line break, never the "not saved" value.
    EXPECT_TRUE(stored.startsWith(plat::kProtectedMarker));
    EXPECT_FALSE(stored.contains('*'));
    EXPECT_FALSE(stored.contains('\r'));
    EXPECT_FALSE(stored.contains('\n'));
    EXPECT_NE(stored, "^");
    // Shorter plaintexts are skipped because a few characters can turn up inside the encoded text
    // by chance.
    if (plain.size() >= 4) {
      EXPECT_FALSE(stored.contains(plain.toUtf8()));
    }
    const plat::UnprotectResult r = plat::unprotectPassword(stored);
    EXPECT_EQ(r.state, State::Decrypted);
    EXPECT_EQ(r.password, plain);
  }
}

TEST_F(ProtectTest, SamePasswordGivesDifferentStoredForms) {
  // Two protections of the same password must give different stored values.
  EXPECT_NE(plat::protectPassword("tajne"), plat::protectPassword("tajne"));
}

TEST_F(ProtectTest, ValueWithoutMarkerIsOldPlainPassword) {
  // Bytes as a Windows-1250 file holds them.
  const QByteArray stored = plat::toCp1250(QStringLiteral("Hasło*"));
  const plat::UnprotectResult r = plat::unprotectPassword(stored);
  EXPECT_EQ(r.state, State::Plain);
  EXPECT_EQ(r.password, QStringLiteral("Hasło*"));
  EXPECT_TRUE(r.ok());
}

TEST_F(ProtectTest, DamagedValueGivesEmptyPasswordNeverTheMarker) {
  QByteArray good = plat::protectPassword("tajne");
  QByteArray flipped = good;
  // Swaps the third character from the end between 'A' and 'B'; any other character becomes 'A'.
  // The result therefore always differs from good in exactly one character.
  flipped[flipped.size() - 3] = flipped[flipped.size() - 3] == 'A' ? 'B' : 'A';
  const QByteArray marker(plat::kProtectedMarker);
  // Every damaged value, including one with a line break or trailing garbage, must give Failed
  // with an empty password. The marker is never handed back as if it were the password.
  const struct {
    const char* what;
    QByteArray stored;
  } cases[] = {
      {"marker alone", marker},
      {"not base64", marker + "!!!not-base64!!!"},
      {"base64 too short for nonce and tag", marker + "AAAA"},
      {"truncated", good.left(good.size() - 8)},
      {"one character changed", flipped},
      {"trailing garbage", good + "x"},
      {"line break inside", good.left(20) + "\n" + good.mid(20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const plat::UnprotectResult r = plat::unprotectPassword(c.stored);
    EXPECT_EQ(r.state, State::Failed);
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.password.isEmpty());
  }
}

TEST_F(ProtectTest, AnotherUsersKeyCannotOpen) {
  const QByteArray stored = plat::protectPassword("tajne");
  QTemporaryDir other;
  // With the key folder pointed elsewhere, the value is opened with a key other than the one that
  // protected it.
  plat::setProtectKeyFolder(other.filePath("orbeline"));
  const plat::UnprotectResult r = plat::unprotectPassword(stored);
  EXPECT_EQ(r.state, State::Failed);
  EXPECT_TRUE(r.password.isEmpty());
  // The own key still opens it after switching back (the key is made once, then reused).
  plat::setProtectKeyFolder(keyFolder_);
  EXPECT_EQ(plat::unprotectPassword(stored).password, QStringLiteral("tajne"));
}

// The first protectPassword call creates the key: 32 raw bytes at mode 0600 inside a folder at
// 0700. Reading the key again after the reset must not change its bytes.
TEST_F(ProtectTest, KeyIsCreatedOnceWithMode0600) {
  ASSERT_FALSE(QFileInfo::exists(keyFile()));
  const QByteArray stored = plat::protectPassword("tajne");
  ASSERT_TRUE(QFileInfo::exists(keyFile()));
  EXPECT_EQ(modeOf(keyFile()), mode_t(0600));
  EXPECT_EQ(modeOf(keyFolder_), mode_t(0700));
  const QByteArray key = readAll(keyFile());
  EXPECT_EQ(key.size(), 32);
  // A fresh start (cache dropped) reads the same key, never makes a new one.
  plat::setProtectKeyFolder(keyFolder_);
  EXPECT_EQ(plat::unprotectPassword(stored).state, State::Decrypted);
  EXPECT_EQ(readAll(keyFile()), key);
  // No temporary files are left beside it.
  EXPECT_EQ(QDir(keyFolder_).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A key that others could read may be known, one they could write or swap may be theirs:
// neither protects nor opens anything, and it is left as it is.
TEST_F(ProtectTest, OnlyAKeyPrivateToTheUserInAPrivateFolderIsUsed) {
  QTemporaryDir elsewhere;
  const QString foreignKey = elsewhere.filePath("secret.key");
  const auto native = [](const QString& p) { return QFile::encodeName(p); };
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"key readable by others", [&] { ASSERT_EQ(::chmod(native(keyFile()).constData(), 0644), 0); }},
      {"key readable by the group", [&] { ASSERT_EQ(::chmod(native(keyFile()).constData(), 0640), 0); }},
      {"key writable by others", [&] { ASSERT_EQ(::chmod(native(keyFile()).constData(), 0602), 0); }},
      {"key of another user", [&] { ASSERT_EQ(::chown(native(keyFile()).constData(), 65534, 65534), 0); }},
      {"key is a link",
       [&] {
         // The key moves to another folder and a symbolic link to it takes its place. The bytes
         // are still the right key, so only the link itself can cause the refusal.
         ASSERT_TRUE(QFile::rename(keyFile(), foreignKey));
         ASSERT_TRUE(QFile::link(foreignKey, keyFile()));
       }},
      {"folder writable by others", [&] { ASSERT_EQ(::chmod(native(keyFolder_).constData(), 0777), 0); }},
      {"folder writable by the group", [&] { ASSERT_EQ(::chmod(native(keyFolder_).constData(), 0770), 0); }},
      {"folder of another user", [&] { ASSERT_EQ(::chown(native(keyFolder_).constData(), 65534, 65534), 0); }},
  };
  // For each case: wipe the folder and the moved key, make a fresh key with protectPassword, spoil
  // it, then set the folder again. Setting the folder makes the next call read the key from disk.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    QDir(keyFolder_).removeRecursively();
    QFile::remove(foreignKey);
    plat::setProtectKeyFolder(keyFolder_);
    const QByteArray stored = plat::protectPassword("tajne");
    ASSERT_FALSE(stored.isEmpty());
    // The chown cases need a process that is allowed to change ownership; otherwise the ASSERT
    // inside the case fails.
    c.arrange();
    struct stat before {};
    // lstat rather than stat, so the link case records the link itself and not its target.
    ASSERT_EQ(::lstat(native(keyFile()).constData(), &before), 0);
    plat::setProtectKeyFolder(keyFolder_);  // a fresh start reads the key again
    QString error;
    // Protecting fails with a message instead of tightening or replacing the key.
    EXPECT_TRUE(plat::protectPassword("tajne", &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    const plat::UnprotectResult opened = plat::unprotectPassword(stored);
    EXPECT_EQ(opened.state, State::Failed);
    EXPECT_TRUE(opened.password.isEmpty());
    struct stat after {};
    ASSERT_EQ(::lstat(native(keyFile()).constData(), &after), 0);
    // Mode, owner and inode must match before and after, so the key was not altered, taken over or
    // swapped for a new file.
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  // No key is made in a folder that others can write.
  QDir(keyFolder_).removeRecursively();
  // The folder exists at 0777 before first use, so no key file may be created in it.
  ASSERT_TRUE(QDir().mkpath(keyFolder_));
  ASSERT_EQ(::chmod(native(keyFolder_).constData(), 0777), 0);
  plat::setProtectKeyFolder(keyFolder_);
  QString error;
  EXPECT_TRUE(plat::protectPassword("tajne", &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(keyFile()));
}

// A five-byte key file is not a usable key. Protecting fails with a message, and the file keeps
// its bytes instead of being overwritten with a new key.
TEST_F(ProtectTest, DamagedKeyFileIsReportedAndLeftAlone) {
  ASSERT_TRUE(QDir().mkpath(keyFolder_));
  QFile f(keyFile());
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("short");
  f.close();
  QString error;
  EXPECT_TRUE(plat::protectPassword("tajne", &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());
  EXPECT_EQ(readAll(keyFile()), QByteArray("short"));
}

// This test is not part of ProtectTest, so it saves XDG_CONFIG_HOME and restores it, or leaves it
// unset, at the end. It also clears the key folder at both ends so the default location is
// computed.
TEST(ProtectKeyFolder, FollowsXdgConfigHome) {
  QTemporaryDir xdg;
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
  plat::setProtectKeyFolder(QString());
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(xdg.path()));
  EXPECT_EQ(plat::protectKeyFolder(), xdg.path() + "/orbeline");
  // The key goes there on first use.
  const QByteArray stored = plat::protectPassword("tajne");
  EXPECT_EQ(plat::unprotectPassword(stored).password, QStringLiteral("tajne"));
  EXPECT_EQ(modeOf(xdg.path() + "/orbeline/secret.key"), mode_t(0600));
  // A relative XDG_CONFIG_HOME is ignored and the folder falls back to .config under the home
  // folder, the same as when the variable is unset.
  qputenv("XDG_CONFIG_HOME", "relative/ignored");
  EXPECT_EQ(plat::protectKeyFolder(), QDir::homePath() + "/.config/orbeline");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(plat::protectKeyFolder(), QDir::homePath() + "/.config/orbeline");
  if (had) qputenv("XDG_CONFIG_HOME", saved);
  plat::setProtectKeyFolder(QString());
}

// Hashes are salted argon2id strings, so hashing the same password twice gives two different
// strings. Verification is case-exact, and an empty password never matches.
TEST(StartPassword, HashNamesSchemeAndVerifies) {
  const QByteArray hash = plat::hashStartPassword(QStringLiteral("Zażółć1"));
  ASSERT_TRUE(hash.startsWith("$argon2id$"));
  EXPECT_FALSE(hash.contains(QStringLiteral("Zażółć1").toUtf8()));
  EXPECT_FALSE(hash.contains('\n'));
  EXPECT_NE(plat::hashStartPassword(QStringLiteral("Zażółć1")), hash);  // salted
  EXPECT_TRUE(plat::verifyStartPassword(hash, QStringLiteral("Zażółć1")));
  EXPECT_FALSE(plat::verifyStartPassword(hash, QStringLiteral("zażółć1")));
  EXPECT_FALSE(plat::verifyStartPassword(hash, QString()));
  // The stored string itself is no password.
  EXPECT_FALSE(plat::verifyStartPassword(hash, QString::fromLatin1(hash)));
}

// A stored hash chooses its own cost; one that asks for more than the program's own hashes is
// refused like a wrong password, without being run.
TEST(StartPassword, AHashCostlierThanTheProgramsOwnIsRefused) {
  // The test calls libsodium directly, so it initialises the library first. sodium_init returns 1
  // when the library is already initialised, hence the check for >= 0.
  ASSERT_GE(sodium_init(), 0);
  const QByteArray typed = "tajne";
  // Builds an argon2id string with the given pass count and memory, to make hashes cheaper or
  // costlier than the program's own.
  const auto hashWith = [&](unsigned long long ops, size_t mem) {
    char out[crypto_pwhash_STRBYTES];
    EXPECT_EQ(crypto_pwhash_str(out, typed.constData(), typed.size(), ops, mem), 0);
    return QByteArray(out);
  };
  const QByteArray own = plat::hashStartPassword(QString::fromLatin1(typed));
  const struct {
    const char* what;
    QByteArray stored;
    bool match;
  } cases[] = {
      {"the program's own costs", own, true},
      {"lower costs", hashWith(crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN), true},
      {"more memory", hashWith(crypto_pwhash_OPSLIMIT_INTERACTIVE, 2 * crypto_pwhash_MEMLIMIT_INTERACTIVE), false},
      {"more passes", hashWith(crypto_pwhash_OPSLIMIT_INTERACTIVE + 1, crypto_pwhash_MEMLIMIT_INTERACTIVE), false},
      {"more lanes", QByteArray(own).replace(",p=1$", ",p=4$"), false},
      {"a huge memory figure", QByteArray(own).replace("m=65536,", "m=4294967295,"), false},
      {"costs not named", QByteArray(own).replace("m=65536,t=2,p=1", "t=2,p=1"), false},
  };
  // The program's own hash uses m=65536,t=2,p=1, the libsodium interactive limits. The minimum
  // costs are accepted; one extra pass, twice the memory, four lanes, a huge memory figure or a
  // missing m are refused.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.stored.startsWith("$argon2id$v=19$"));
    EXPECT_EQ(plat::verifyStartPassword(c.stored, QString::fromLatin1(typed)), c.match);
  }
  // The replace() edits above change the string only if the own hash holds exactly this parameter
  // text. This check confirms that they did.
  ASSERT_TRUE(own.contains("$m=65536,t=2,p=1$"));
}

TEST(StartPassword, OldPlainValueMatchesExactly) {
  // The old format keeps the start password itself in Windows-1250. Only the exact text matches:
  // not a different letter case, a trailing space, a letter without its accent, or an empty
  // string.
  const QByteArray stored = plat::toCp1250(QStringLiteral("Hasło"));
  const struct {
    const char* typed;
    bool match;
  } cases[] = {{"Hasło", true}, {"hasło", false}, {"Hasło ", false}, {"Haslo", false}, {"", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(plat::verifyStartPassword(stored, QString::fromUtf8(c.typed)), c.match);
  }
}

TEST(StartPassword, FileIsSecretAndUnreadableFileRejectsAll) {
  QTemporaryDir dir;
  const QString path = dir.filePath("pas.dat");
  QString error;
  // The file stores a hash, not the password, with mode 0600, and it ends with CR LF.
  ASSERT_TRUE(plat::writeStartPasswordFile(path, QStringLiteral("tajne"), &error)) << error.toStdString();
  EXPECT_EQ(modeOf(path), mode_t(0600));
  EXPECT_FALSE(readAll(path).contains("tajne"));
  EXPECT_TRUE(readAll(path).endsWith("\r\n"));
  EXPECT_TRUE(plat::checkStartPasswordFile(path, QStringLiteral("tajne")));
  EXPECT_FALSE(plat::checkStartPasswordFile(path, QStringLiteral("inne")));

  // A path that cannot be read as a file (root reads past mode bits, so a folder stands in).
  const QString unreadable = dir.filePath("folder.dat");
  ASSERT_TRUE(QDir().mkpath(unreadable));
  // A folder cannot be read as the file, and then no typed password matches, the empty one
  // included. An unreadable file is therefore never taken as having no password set.
  EXPECT_FALSE(plat::checkStartPasswordFile(unreadable, QString()));
  EXPECT_FALSE(plat::checkStartPasswordFile(unreadable, QStringLiteral("tajne")));
}

}  // namespace
