#pragma once
// Data files in their Windows form: Windows-1250 text, CR LF line ends, a lone CR dropped on
// reading. Lines are kept as raw bytes so rows read from a file go back unchanged.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace plat {

// Windows-1250 <-> Unicode; every byte value round-trips (undefined bytes map to C1 controls).
QString fromCp1250(const QByteArray& bytes);
QByteArray toCp1250(const QString& text);

// Path of `name` in `folder`, matched without regard to ASCII letter case; when no file matches,
// folder + "/" + name.
QString findFileNoCase(const QString& folder, const QString& name);

// What `path` itself is (a link is not followed): a file may be trusted only when it is a regular
// file of this user that nobody else may write.
enum class OwnFile { Ok, Missing, NotRegular, OtherOwner, WritableByOthers };
OwnFile checkOwnFile(const QString& path);

// Raw lines of a file; std::nullopt when the file is missing or cannot be read. A missing file
// leaves *error untouched; a file that exists but cannot be read sets it.
std::optional<QList<QByteArray>> readLines(const QString& path, QString* error = nullptr);
// Splits raw file bytes into lines (exposed for tests and in-memory data).
QList<QByteArray> splitLines(const QByteArray& data);

// Writes every line with CR LF, atomically (temporary file in the same folder, then rename).
// `secret` files are created with mode 0600; others keep the mode of the file they replace.
// Returns false and sets *error on failure, leaving the old file as it was: a file with no
// write bit is read-only, and a line holding LF is refused.
bool writeLines(const QString& path, const QList<QByteArray>& lines, bool secret = false,
                QString* error = nullptr);
// Appends one line with CR LF, creating the file when missing; ends an unterminated last line
// first so the new line stays a line of its own. Same refusals as writeLines. A `secret` file
// is left with mode 0600 when this user owns it, whatever mode it had.
bool appendLine(const QString& path, const QByteArray& line, QString* error = nullptr, bool secret = false);

// What stopped a copy: the file it concerns and the system's error number, or kNotRegularFile
// for a source that is no regular file.
struct FileFault {
  QString path;
  int code = 0;
};
inline constexpr int kNotRegularFile = -1;

// Copies a regular file byte for byte onto `to`, atomically as writeLines does (a `secret` copy
// gets mode 0600). A copy of a file onto itself changes nothing and succeeds.
bool copyFileAtomic(const QString& from, const QString& to, bool secret = false, QString* error = nullptr,
                    FileFault* fault = nullptr);

}  // namespace plat
