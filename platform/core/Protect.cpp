#include "Protect.h"

#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <sodium.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr char kKeyFileName[] = "secret.key";
constexpr qsizetype kMarkerLen = sizeof(kProtectedMarker) - 1;

bool sodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

struct KeyCache {
  std::mutex mutex;
  QString overrideFolder;
  QString folder;  // folder the cached key was read from; empty when none
  std::array<unsigned char, crypto_secretbox_KEYBYTES> key{};
};

KeyCache& cache() {
  static KeyCache c;
  return c;
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

QString errnoText() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Reads a key file of exactly the key size. Only a regular file of this user that nobody else
// may read or write is a key: one that others could read may be known, one they could write
// may be theirs.
// Returns 1 on success, 0 when the file does not exist, -1 on any other failure.
int readKeyFile(const QString& path, unsigned char* key, QString* error) {
  const QByteArray native = QFile::encodeName(path);
  int fd = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return 0;
    setError(error, QStringLiteral("Cannot read the key %1: %2").arg(path, errnoText()));
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0) {
    ::close(fd);
    setError(error, QStringLiteral("The key %1 is not private to this user").arg(path));
    return -1;
  }
  unsigned char buf[crypto_secretbox_KEYBYTES + 1];
  size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::read(fd, buf + got, sizeof buf - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (got != crypto_secretbox_KEYBYTES) {
    sodium_memzero(buf, sizeof buf);
    setError(error, QStringLiteral("The key %1 is damaged").arg(path));
    return -1;
  }
  std::memcpy(key, buf, crypto_secretbox_KEYBYTES);
  sodium_memzero(buf, sizeof buf);
  return 1;
}

// A folder may hold the key only when nobody but this user can add or swap files in it (a link
// to a folder is judged by the folder it leads to).
bool privateFolder(const QString& folder, QString* error) {
  struct stat st {};
  if (::stat(QFile::encodeName(folder).constData(), &st) != 0) {
    if (errno == ENOENT) return true;  // made private when the key is made
    setError(error, QStringLiteral("Cannot read the key folder %1: %2").arg(folder, errnoText()));
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    setError(error, QStringLiteral("The key folder %1 is not private to this user").arg(folder));
    return false;
  }
  return true;
}

// Makes a new key file without ever replacing one: written to a private temporary file, then
// hard-linked under its name (fails when another process got there first).
// Returns 1 when created, 0 when a key file appeared meanwhile, -1 on failure.
int createKeyFile(const QString& folder, const QString& path, unsigned char* key, QString* error) {
  if (!QDir(folder).exists()) {
    QDir().mkpath(QFileInfo(folder).absolutePath());
    const QByteArray nativeFolder = QFile::encodeName(folder);
    if (::mkdir(nativeFolder.constData(), 0700) != 0 && errno != EEXIST) {
      setError(error, QStringLiteral("Cannot create %1: %2").arg(folder, errnoText()));
      return -1;
    }
  }
  if (!privateFolder(folder, error)) return -1;
  QByteArray tmpl = QFile::encodeName(folder + QStringLiteral("/.secret.key.XXXXXX"));
  int fd = ::mkstemp(tmpl.data());  // mode 0600
  if (fd < 0) {
    setError(error, QStringLiteral("Cannot create the key in %1: %2").arg(folder, errnoText()));
    return -1;
  }
  ::fchmod(fd, 0600);
  randombytes_buf(key, crypto_secretbox_KEYBYTES);
  size_t put = 0;
  bool ok = true;
  while (put < crypto_secretbox_KEYBYTES) {
    ssize_t n = ::write(fd, key + put, crypto_secretbox_KEYBYTES - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) { ok = false; break; }
    put += size_t(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    setError(error, QStringLiteral("Cannot write the key in %1: %2").arg(folder, errnoText()));
    ::unlink(tmpl.constData());
    return -1;
  }
  const QByteArray nativePath = QFile::encodeName(path);
  int linked = ::link(tmpl.constData(), nativePath.constData());
  int linkErrno = errno;
  ::unlink(tmpl.constData());
  if (linked == 0) return 1;
  if (linkErrno == EEXIST) return 0;
  errno = linkErrno;
  setError(error, QStringLiteral("Cannot create the key %1: %2").arg(path, errnoText()));
  return -1;
}

QString defaultKeyFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored.
  const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
  const QString base = (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
                           ? xdg
                           : QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(base + QStringLiteral("/orbeline"));
}

// The user's key, created on first use.
bool userKey(unsigned char* key, QString* error) {
  if (!sodiumReady()) {
    setError(error, QStringLiteral("The cryptography library cannot start"));
    return false;
  }
  KeyCache& c = cache();
  std::lock_guard lock(c.mutex);
  const QString folder = c.overrideFolder.isEmpty() ? defaultKeyFolder() : c.overrideFolder;
  if (!c.folder.isEmpty() && c.folder == folder) {
    std::memcpy(key, c.key.data(), c.key.size());
    return true;
  }
  const QString path = folder + QLatin1Char('/') + QLatin1String(kKeyFileName);
  int r = privateFolder(folder, error) ? readKeyFile(path, key, error) : -1;
  if (r == 0) {
    r = createKeyFile(folder, path, key, error);
    if (r == 0) r = readKeyFile(path, key, error);  // lost the race: use the winner's key
  }
  if (r <= 0) {
    sodium_memzero(key, crypto_secretbox_KEYBYTES);
    return false;
  }
  std::memcpy(c.key.data(), key, c.key.size());
  c.folder = folder;
  return true;
}

// Zeroes a buffer holding a password before it is freed.
void wipe(QByteArray& bytes) {
  if (!bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
  bytes.clear();
}

bool isHashString(const QByteArray& stored) {
  return stored.startsWith("$argon2id$") || stored.startsWith("$argon2i$");
}

// The costs a hash string asks for ("$argon2id$v=19$m=65536,t=2,p=1$salt$hash") are within what
// hashStartPassword itself uses; a string that asks for more, or names them badly, is never run.
bool affordableHash(const QByteArray& stored) {
  const QList<QByteArray> parts = stored.split('$');  // "", scheme, [v=..,] params, salt, hash
  qsizetype at = 2;
  if (at < parts.size() && parts[at].startsWith("v=")) ++at;
  if (at >= parts.size()) return false;
  const QList<QByteArray> params = parts[at].split(',');
  if (params.size() != 3) return false;
  const auto value = [](const QByteArray& param, const char* name, unsigned long long limit) {
    const QByteArray digits = param.mid(2);
    if (!param.startsWith(name) || digits.isEmpty() || digits.size() > 12) return false;
    for (char c : digits)
      if (c < '0' || c > '9') return false;
    const unsigned long long v = digits.toULongLong();
    return v >= 1 && v <= limit;
  };
  return value(params[0], "m=", crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024) &&
         value(params[1], "t=", crypto_pwhash_OPSLIMIT_INTERACTIVE) && value(params[2], "p=", 1);
}

}  // namespace

QString protectKeyFolder() {
  KeyCache& c = cache();
  std::lock_guard lock(c.mutex);
  return c.overrideFolder.isEmpty() ? defaultKeyFolder() : c.overrideFolder;
}

void setProtectKeyFolder(const QString& folder) {
  KeyCache& c = cache();
  std::lock_guard lock(c.mutex);
  c.overrideFolder = folder.isEmpty() ? QString() : QDir::cleanPath(folder);
  c.folder.clear();
  sodium_memzero(c.key.data(), c.key.size());
}

bool isProtected(const QByteArray& stored) { return stored.startsWith(kProtectedMarker); }

QByteArray protectPassword(const QString& plain, QString* error) {
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!userKey(key, error)) return {};
  QByteArray message = plain.toUtf8();
  QByteArray box(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + message.size(),
                 Qt::Uninitialized);
  auto* nonce = reinterpret_cast<unsigned char*>(box.data());
  randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(nonce + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(message.constData()),
                        static_cast<unsigned long long>(message.size()), nonce, key);
  sodium_memzero(key, sizeof key);
  wipe(message);

  const size_t encodedLen =
      sodium_base64_encoded_len(size_t(box.size()), sodium_base64_VARIANT_ORIGINAL);
  QByteArray encoded(qsizetype(encodedLen), Qt::Uninitialized);
  sodium_bin2base64(encoded.data(), encodedLen, reinterpret_cast<const unsigned char*>(box.constData()),
                    size_t(box.size()), sodium_base64_VARIANT_ORIGINAL);
  encoded.truncate(qsizetype(std::strlen(encoded.constData())));
  return QByteArray(kProtectedMarker) + encoded;
}

UnprotectResult unprotectPassword(const QByteArray& stored) {
  UnprotectResult result;
  if (!isProtected(stored)) {
    result.state = UnprotectResult::State::Plain;
    result.password = fromCp1250(stored);
    return result;
  }
  result.state = UnprotectResult::State::Failed;
  unsigned char key[crypto_secretbox_KEYBYTES];
  if (!userKey(key, nullptr)) return result;

  const QByteArray encoded = stored.mid(kMarkerLen);
  QByteArray box(encoded.size(), Qt::Uninitialized);  // decoded is never longer
  size_t boxLen = 0;
  if (encoded.isEmpty() ||
      sodium_base642bin(reinterpret_cast<unsigned char*>(box.data()), size_t(box.size()),
                        encoded.constData(), size_t(encoded.size()), nullptr, &boxLen, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      boxLen < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) {
    sodium_memzero(key, sizeof key);
    return result;
  }
  const auto* nonce = reinterpret_cast<const unsigned char*>(box.constData());
  const size_t cipherLen = boxLen - crypto_secretbox_NONCEBYTES;
  QByteArray message(qsizetype(cipherLen - crypto_secretbox_MACBYTES), Qt::Uninitialized);
  const int opened = crypto_secretbox_open_easy(
      reinterpret_cast<unsigned char*>(message.data()), nonce + crypto_secretbox_NONCEBYTES,
      cipherLen, nonce, key);
  sodium_memzero(key, sizeof key);
  if (opened != 0) return result;
  result.state = UnprotectResult::State::Decrypted;
  result.password = QString::fromUtf8(message);
  wipe(message);
  return result;
}

QByteArray hashStartPassword(const QString& plain) {
  if (!sodiumReady()) return {};
  QByteArray bytes = plain.toUtf8();
  char out[crypto_pwhash_STRBYTES];
  const int r = crypto_pwhash_str(out, bytes.constData(),
                                  static_cast<unsigned long long>(bytes.size()),
                                  crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                  crypto_pwhash_MEMLIMIT_INTERACTIVE);
  wipe(bytes);
  if (r != 0) return {};
  return QByteArray(out);
}

bool verifyStartPassword(const QByteArray& stored, const QString& typed) {
  if (isHashString(stored)) {
    if (!sodiumReady() || !affordableHash(stored)) return false;
    QByteArray bytes = typed.toUtf8();
    // QByteArray data is NUL-terminated, as the C interface wants.
    const bool match = crypto_pwhash_str_verify(stored.constData(), bytes.constData(),
                                                static_cast<unsigned long long>(bytes.size())) == 0;
    wipe(bytes);
    return match;
  }
  // An old plain value: exact match, letter case included.
  return fromCp1250(stored) == typed;
}

bool writeStartPasswordFile(const QString& path, const QString& plain, QString* error) {
  const QByteArray hash = hashStartPassword(plain);
  if (hash.isEmpty()) {
    setError(error, QStringLiteral("Cannot hash the password"));
    return false;
  }
  return writeLines(path, {hash}, true, error);
}

bool checkStartPasswordFile(const QString& path, const QString& typed) {
  const std::optional<QList<QByteArray>> lines = readLines(path);
  if (!lines) return false;
  return verifyStartPassword(lines->isEmpty() ? QByteArray() : lines->first(), typed);
}

}  // namespace plat
