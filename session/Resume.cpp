// The resumption record, read back and checked when the main window is shown (the main window
// writes it before a download batch).
#include "NativeNames.h"
#include "Resume.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "Listing.h"
#include "Protect.h"
#include "TextFile.h"

namespace orb {

// The checks run in a fixed order: the file's ownership and permissions, then the line count, the
// fields, the password and the local folder. The first check that fails ends the read.
std::optional<ResumeRecord> readResumeRecord(const QString& path, bool polish, QString* why) {
  // Builds the single log line: a prefix in the chosen language, the reason, and then `detail`
  // appended unchanged. Only the local-folder check passes a detail. Returning nullopt lets every
  // check be written as `return refuse(...)`.
  const auto refuse = [&](const char* pl, const char* en, const QString& detail = QString()) -> std::optional<ResumeRecord> {
    if (why)
      *why = (polish ? QStringLiteral("Nie wznowiono ściągania (error.dat): ") + QString::fromUtf8(pl)
                     : QStringLiteral("Download not resumed (error.dat): ") + QString::fromUtf8(en)) +
             detail;
    return std::nullopt;
  };
  // The file's status is checked before any of it is read, so the contents of a file that fails
  // here are never looked at.
  switch (plat::checkOwnFile(path)) {
    case plat::OwnFile::Missing: return refuse("brak pliku", "no such file");
    case plat::OwnFile::NotRegular: return refuse("to nie jest zwykły plik", "not a regular file");
    case plat::OwnFile::OtherOwner: return refuse("plik należy do innego użytkownika", "the file belongs to another user");
    case plat::OwnFile::WritableByOthers:
      return refuse("plik mogą zmieniać inni użytkownicy", "other users may write the file");
    case plat::OwnFile::Ok: break;
  }
  QString error;
  const auto lines = plat::readLines(path, &error);
  if (!lines) return refuse("nie można odczytać pliku", "the file cannot be read");
  if (lines->size() < 6) return refuse("zapis jest niepełny", "the record is incomplete");
  ResumeRecord r;
  // The first three lines are decoded from Windows-1250. The remote folder and file name below are
  // kept as the raw bytes.
  r.localDir = plat::fromCp1250(lines->at(0));
  r.host = plat::fromCp1250(lines->at(1)).trimmed();
  r.user = plat::fromCp1250(lines->at(2));
  r.remoteDir = lines->at(4).toStdString();
  r.fileName = lines->at(5).toStdString();
  if (r.host.isEmpty()) return refuse("brak nazwy serwera", "no server name");
  // The name must give a non-empty result from localFileName, otherwise the batch is not resumed.
  if (localFileName(r.fileName).isEmpty())
    return refuse("nazwa pliku nie jest pojedynczą nazwą", "the file name is not a single name");
  // The password is opened only after the host and the file name have passed their checks.
  const plat::UnprotectResult password = plat::unprotectPassword(lines->at(3));
  if (!password.ok()) return refuse("nie można odczytać hasła", "the password cannot be opened");
  r.password = password.password;
  if (!QFileInfo(r.localDir).isDir())
    return refuse("katalog lokalny nie istnieje: ", "the local folder does not exist: ", r.localDir);
  // The seventh line is optional and never causes a refusal. For example, " 2121 " is trimmed and
  // gives port 2121, while "abc" leaves port unset.
  if (lines->size() > 6) {
    bool ok = false;
    const long long port = lines->at(6).trimmed().toLongLong(&ok);
    if (ok) r.port = port;
  }
  return r;
}

}  // namespace orb
