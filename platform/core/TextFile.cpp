#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {
namespace {

// Unicode of the bytes 0x80..0xFF; 0x81, 0x83, 0x88, 0x90 and 0x98 are undefined in the code
// page and stand for the C1 control of the same value, so every byte survives a round trip.
constexpr std::array<char16_t, 128> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x0088, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // A8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // B8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // C0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // C8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // D0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // D8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // E0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // E8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // F0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // F8
};

struct Reverse {
  std::array<std::pair<char16_t, char>, 128> map{};
  Reverse() {
    for (int i = 0; i < 128; ++i) map[i] = {kHigh[i], char(0x80 + i)};
    std::sort(map.begin(), map.end());
  }
  // '?' stands for a character the code page lacks, as the system's own conversion does.
  char byteOf(char16_t u) const {
    auto it = std::lower_bound(map.begin(), map.end(), std::pair<char16_t, char>{u, '\0'},
                               [](const auto& a, const auto& b) { return a.first < b.first; });
    return it != map.end() && it->first == u ? it->second : '?';
  }
};

const Reverse& reverse() {
  static const Reverse r;
  return r;
}

// A line ends at LF; every CR is dropped (the one of CR LF and a lone one alike). Bytes after
// the last LF make a last line.
class LineSplitter {
 public:
  void feed(const char* data, qint64 size) {
    for (qint64 i = 0; i < size; ++i) {
      const char c = data[i];
      if (c == '\n') {
        lines_.append(line_);
        line_.clear();
        pending_ = false;
      } else {
        pending_ = true;
        if (c != '\r') line_ += c;
      }
    }
  }
  QList<QByteArray> finish() {
    if (pending_) lines_.append(line_);
    pending_ = false;
    line_.clear();
    return std::move(lines_);
  }

 private:
  QList<QByteArray> lines_;
  QByteArray line_;
  bool pending_ = false;
};

bool asciiEqualNoCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  for (qsizetype i = 0; i < a.size(); ++i) {
    char16_t x = a[i].unicode(), y = b[i].unicode();
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

QString joinPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void setError(QString* error, const QString& text) {
  if (error) *error = text;
}

QString sysError(const QString& what, const QString& path, int err) {
  return QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(err)));
}

// A line holding LF would come back as two lines and shift every row after it.
bool checkLines(const QList<QByteArray>& lines, const QString& path, QString* error) {
  for (const QByteArray& line : lines) {
    if (line.contains('\n')) {
      setError(error, QStringLiteral("Cannot write %1: a line holds a line break").arg(path));
      return false;
    }
  }
  return true;
}

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

// A file whose write bits are all off is read-only, whoever runs the program.
bool readOnlyByMode(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

QByteArray joinedWithCrLf(const QList<QByteArray>& lines) {
  qsizetype total = 0;
  for (const QByteArray& line : lines) total += line.size() + 2;
  QByteArray out;
  out.reserve(total);
  for (const QByteArray& line : lines) {
    out += line;
    out += "\r\n";
  }
  return out;
}

}  // namespace

QString fromCp1250(const QByteArray& bytes) {
  QString out(bytes.size(), Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(bytes[i]);
    dst[i] = QChar(b < 0x80 ? char16_t(b) : kHigh[b - 0x80]);
  }
  return out;
}

QByteArray toCp1250(const QString& text) {
  QByteArray out;
  out.reserve(text.size());
  const Reverse& r = reverse();
  for (qsizetype i = 0; i < text.size(); ++i) {
    char16_t u = text[i].unicode();
    if (u < 0x80) {
      out += char(u);
    } else if (QChar::isHighSurrogate(u) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      out += '?';  // one character outside the code page, two UTF-16 units
      ++i;
    } else {
      out += r.byteOf(u);
    }
  }
  return out;
}

QString findFileNoCase(const QString& folder, const QString& name) {
  const QString direct = joinPath(folder, name);
  if (name.isEmpty() || name.contains(QLatin1Char('/')) || name == QLatin1String(".") ||
      name == QLatin1String(".."))
    return direct;
  if (QFileInfo(direct).exists() || QFileInfo(direct).isSymLink()) return direct;
  QStringList entries = QDir(folder).entryList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
  std::sort(entries.begin(), entries.end());  // the same pick on every run when several match
  for (const QString& entry : entries)
    if (asciiEqualNoCase(entry, name)) return joinPath(folder, entry);
  return direct;
}

QList<QByteArray> splitLines(const QByteArray& data) {
  LineSplitter splitter;
  splitter.feed(data.constData(), data.size());
  return splitter.finish();
}

OwnFile checkOwnFile(const QString& path) {
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return OwnFile::Missing;
  if (!S_ISREG(st.st_mode)) return OwnFile::NotRegular;
  if (st.st_uid != ::geteuid()) return OwnFile::OtherOwner;
  if (st.st_mode & (S_IWGRP | S_IWOTH)) return OwnFile::WritableByOthers;
  return OwnFile::Ok;
}

std::optional<QList<QByteArray>> readLines(const QString& path, QString* error) {
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  if (::stat(native.constData(), &st) != 0 && errno == ENOENT) return std::nullopt;
  // Opened without blocking and checked on the descriptor: a FIFO or a device (or a link to
  // one) reads as unreadable, never as a wait for a writer.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    setError(error, QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    return std::nullopt;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    setError(error, QStringLiteral("Cannot read %1: %2")
                        .arg(path, S_ISDIR(st.st_mode) ? QStringLiteral("it is a folder")
                                                       : QStringLiteral("it is not a regular file")));
    return std::nullopt;
  }
  LineSplitter splitter;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      setError(error, QStringLiteral("Cannot read %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(err))));
      return std::nullopt;
    }
    if (n == 0) break;
    splitter.feed(buf, n);
  }
  ::close(fd);
  return splitter.finish();
}

namespace {

// Replaces `path` atomically with what `body` writes into a temporary file beside it. `secret`
// files get mode 0600; others keep the mode of the file they replace.
bool writeAtomically(const QString& path, bool secret, QString* error, const std::function<bool(int)>& body,
                     int* code = nullptr) {
  const auto failed = [code](int err) {
    if (code) *code = err;
    return false;
  };
  const QByteArray target = QFile::encodeName(path);
  struct stat st {};
  bool exists = ::stat(target.constData(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) {
    setError(error, QStringLiteral("Cannot write %1: it is a folder").arg(path));
    return failed(EISDIR);
  }
  if (exists && readOnlyByMode(st)) {
    setError(error, sysError(QStringLiteral("Cannot write"), path, EACCES));
    return failed(EACCES);
  }

  // The temporary file sits beside the target so that the rename stays on one file system.
  const QFileInfo info(path);
  static std::atomic<unsigned> counter{0};
  QByteArray temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = QFile::encodeName(joinPath(info.path(), QStringLiteral(".%1.%2-%3.tmp")
                                                       .arg(info.fileName())
                                                       .arg(::getpid())
                                                       .arg(counter++)));
    fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, secret ? 0600 : 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int err = errno;
    setError(error, sysError(QStringLiteral("Cannot create"), path, err));
    return failed(err);
  }

  auto fail = [&, failed](const QString& what) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.constData());
    setError(error, sysError(what, path, err));
    return failed(err);
  };
  // A secret stays 0600 whatever the old file had; other files keep the mode they had.
  if (secret) {
    if (::fchmod(fd, 0600) != 0) return fail(QStringLiteral("Cannot protect"));
  } else if (exists) {
    if (::fchmod(fd, st.st_mode & 07777) != 0) return fail(QStringLiteral("Cannot write"));
  }
  if (!body(fd)) return fail(QStringLiteral("Cannot write"));
  if (::fsync(fd) != 0) return fail(QStringLiteral("Cannot write"));
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.constData());
    setError(error, sysError(QStringLiteral("Cannot write"), path, err));
    return failed(err);
  }
  if (::rename(temp.constData(), target.constData()) != 0) {
    int err = errno;
    ::unlink(temp.constData());
    setError(error, sysError(QStringLiteral("Cannot replace"), path, err));
    return failed(err);
  }
  return true;
}

}  // namespace

bool writeLines(const QString& path, const QList<QByteArray>& lines, bool secret, QString* error) {
  if (!checkLines(lines, path, error)) return false;
  const QByteArray data = joinedWithCrLf(lines);
  return writeAtomically(path, secret, error,
                         [&](int fd) { return writeAll(fd, data.constData(), size_t(data.size())); });
}

bool copyFileAtomic(const QString& from, const QString& to, bool secret, QString* error, FileFault* fault) {
  const auto failed = [fault](const QString& path, int code) {
    if (fault) *fault = FileFault{path, code};
    return false;
  };
  // Non-blocking, so that a pipe in place of the file cannot hold the open.
  const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (in < 0) {
    const int err = errno;
    setError(error, sysError(QStringLiteral("Cannot read"), from, err));
    return failed(from, err);
  }
  struct stat src {};
  if (::fstat(in, &src) != 0) {
    const int err = errno;
    ::close(in);
    setError(error, sysError(QStringLiteral("Cannot read"), from, err));
    return failed(from, err);
  }
  if (!S_ISREG(src.st_mode)) {
    ::close(in);
    setError(error, QStringLiteral("Cannot read %1: it is not a regular file").arg(from));
    return failed(from, kNotRegularFile);
  }
  struct stat dst {};
  if (::stat(QFile::encodeName(to).constData(), &dst) == 0 && dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) {
    ::close(in);
    return true;  // the same file: nothing to copy
  }
  bool readFailed = false;
  int readErr = 0;
  int writeErr = 0;
  const bool ok = writeAtomically(
      to, secret, error,
      [&](int out) {
        char buf[65536];
        for (;;) {
          const ssize_t n = ::read(in, buf, sizeof buf);
          if (n < 0 && errno == EINTR) continue;
          if (n < 0) {
            readFailed = true;
            readErr = errno;
            return false;
          }
          if (n == 0) return true;
          if (!writeAll(out, buf, size_t(n))) return false;
        }
      },
      &writeErr);
  ::close(in);
  if (ok) return true;
  if (readFailed) {
    setError(error, sysError(QStringLiteral("Cannot read"), from, readErr));
    return failed(from, readErr);
  }
  return failed(to, writeErr);
}

bool appendLine(const QString& path, const QByteArray& line, QString* error, bool secret) {
  if (!checkLines({line}, path, error)) return false;
  const QByteArray target = QFile::encodeName(path);
  struct stat st {};
  if (::stat(target.constData(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) {
      setError(error, QStringLiteral("Cannot write %1: it is a folder").arg(path));
      return false;
    }
    if (readOnlyByMode(st)) {
      setError(error, sysError(QStringLiteral("Cannot write"), path, EACCES));
      return false;
    }
  }
  int fd = ::open(target.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, secret ? 0600 : 0666);
  if (fd < 0) {
    setError(error, sysError(QStringLiteral("Cannot open"), path, errno));
    return false;
  }
  struct stat now {};
  if (::fstat(fd, &now) != 0) {
    int err = errno;
    ::close(fd);
    setError(error, sysError(QStringLiteral("Cannot open"), path, err));
    return false;
  }
  // A secret is left readable by its owner alone, however the file was made.
  if (secret && now.st_uid == ::geteuid() && (now.st_mode & 07777) != 0600 && ::fchmod(fd, 0600) != 0) {
    int err = errno;
    ::close(fd);
    setError(error, sysError(QStringLiteral("Cannot protect"), path, err));
    return false;
  }
  QByteArray data;
  // A last line without its line end would otherwise swallow the new one.
  if (now.st_size > 0) {
    char last = '\n';
    if (::pread(fd, &last, 1, now.st_size - 1) == 1 && last != '\n') data += "\r\n";
  }
  data += line;
  data += "\r\n";
  if (!writeAll(fd, data.constData(), size_t(data.size()))) {
    int err = errno;
    if (::ftruncate(fd, now.st_size) != 0) {
      // Nothing more can be done; the error below is what the caller sees.
    }
    ::close(fd);
    setError(error, sysError(QStringLiteral("Cannot write"), path, err));
    return false;
  }
  if (::close(fd) != 0) {
    setError(error, sysError(QStringLiteral("Cannot write"), path, errno));
    return false;
  }
  return true;
}

}  // namespace plat
