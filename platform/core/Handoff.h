#pragma once
// The hand-off file of a separate session, ftp_n_s.dat in the program folder: one batch that
// Orbeline hands to Sendora. Windows form (CR LF), one value a line:
//   1 mode: "1" upload, "0" download
//   2 host, 3 password (protected form), 4 user
//   5 upload: the remote directory; download: the local folder ending in "/", "*", then the
//     remote directory (split at the first "*"; a local folder without its final "/" is read
//     with it)
//   6 port, 7 passive: "1" or "0"
//   8 and on: one entry a line; upload: local paths; download: names as the server sent them
// Values are carried as the bytes they were found as (server bytes, file-system bytes): nothing
// is re-encoded. One writer and one reader of the format live here.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace plat {

inline constexpr char kHandoffFileName[] = "ftp_n_s.dat";

struct SessionHandoff {
  enum Mode { Download = 0, Upload = 1 };
  int mode = Upload;         // a file may hold any number here
  QByteArray host;
  QString password;          // plain; protected on its line
  QByteArray user;
  QByteArray localFolder;    // download: the local target folder, ending in "/"
  QByteArray remoteDirectory;
  QByteArray port;           // decimal text, as it reads on its line
  bool passive = false;
  QList<QByteArray> entries;

  bool operator==(const SessionHandoff&) const = default;
};

// The file's lines. Fails before anything is made when a value cannot be carried: a line break or
// NUL in a value other than the password, a "*" in a download's local folder (*refused receives
// that value), or a password that cannot be protected (*error says why).
bool encodeHandoff(const SessionHandoff& h, QList<QByteArray>* lines, QByteArray* refused = nullptr,
                   QString* error = nullptr);

struct DecodedHandoff {
  SessionHandoff handoff;
  // False when line 3 is protected but does not open under this user's key: the password is
  // then empty and must never be sent.
  bool passwordOpened = true;
  // Download: line 5 names an absolute local folder before its "*".
  bool localFolderAbsolute = false;
};

// Reads the lines back. Lines the file lacks read as empty values. Fails, with the conversion
// error's text in *error, when line 1 is no decimal number.
std::optional<DecodedHandoff> decodeHandoff(const QList<QByteArray>& lines, QString* error = nullptr);

// Line 5 of a download, and its split at the first "*" (no "*": all of it is the remote directory;
// a local folder that does not end in "/" gets it).
QByteArray downloadDirectorySpec(const QByteArray& localFolder, const QByteArray& remoteDirectory);
void splitDirectorySpec(const QByteArray& spec, QByteArray* localFolder, QByteArray* remoteDirectory);

// Takes the hand-off file of `folder` for this process alone: renames it to
// ftp_n_s.dat.<pid> and returns that path; empty when there is none to take. Only a regular
// file of this user that nobody else may write is taken (not a link); anything else is left
// as it is. A later hand-off may then write ftp_n_s.dat anew.
QString claimHandoffFile(const QString& folder);

}  // namespace plat
