#pragma once
// The resumption record error.dat: what a download batch writes before it starts, and the
// checked reading of it when the main window is shown.
#include <QString>
#include <optional>
#include <string>

namespace orb {

struct ResumeRecord {
  QString localDir;       // line 1
  QString host;           // line 2
  QString user;           // line 3
  QString password;       // line 4, opened
  std::string remoteDir;  // line 5, as the server sent it
  std::string fileName;   // line 6, as the listing sent it
  // Line 7 when it is a number, whatever its value (a port outside 1..65535 is refused at the
  // connect); else none, and the port edit is used.
  std::optional<long long> port;
};

// Reads the record at `path`. It is acted on only when it is a regular file of this user that
// no one else may write, with six lines or more, a host, a file name that is one path
// component, a password that opens (or a plain one) and an existing local folder; otherwise
// std::nullopt and *why holds one log line saying why.
std::optional<ResumeRecord> readResumeRecord(const QString& path, bool polish, QString* why);

}  // namespace orb
