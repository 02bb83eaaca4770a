// The resumption record, read back and checked when the main window is shown (the main window
// writes it before a download batch).
#include "NativeNames.h"
#include "Resume.h"

#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include "Listing.h"
#include "Messages.h"
#include "Protect.h"
#include "TextFile.h"

namespace orb {
namespace {

// Why a record is not resumed: the lead, then the reason.
const plat::MessageText kMessages[] = {
    {"lead", "Nie wznowiono ściągania (error.dat): ", "Download not resumed (error.dat): "},
    {"missing", "brak pliku", "no such file"},
    {"notRegular", "to nie jest zwykły plik", "not a regular file"},
    {"otherOwner", "plik należy do innego użytkownika", "the file belongs to another user"},
    {"writableByOthers", "plik mogą zmieniać inni użytkownicy", "other users may write the file"},
    {"unreadable", "nie można odczytać pliku", "the file cannot be read"},
    {"incomplete", "zapis jest niepełny", "the record is incomplete"},
    {"noHost", "brak nazwy serwera", "no server name"},
    {"notSingleName", "nazwa pliku nie jest pojedynczą nazwą", "the file name is not a single name"},
    {"password", "nie można odczytać hasła", "the password cannot be opened"},
    {"noLocalFolder", "katalog lokalny nie istnieje: ", "the local folder does not exist: "},
};

}  // namespace

std::optional<ResumeRecord> readResumeRecord(const QString& path, bool polish, QString* why) {
  const auto refuse = [&](const char* reason, const QString& detail = QString()) -> std::optional<ResumeRecord> {
    if (why)
      *why = plat::messageText(kMessages, "lead", polish) + plat::messageText(kMessages, reason, polish) + detail;
    return std::nullopt;
  };
  switch (plat::checkOwnFile(path)) {
    case plat::OwnFile::Missing: return refuse("missing");
    case plat::OwnFile::NotRegular: return refuse("notRegular");
    case plat::OwnFile::OtherOwner: return refuse("otherOwner");
    case plat::OwnFile::WritableByOthers: return refuse("writableByOthers");
    case plat::OwnFile::Ok: break;
  }
  QString error;
  const auto lines = plat::readLines(path, &error);
  if (!lines) return refuse("unreadable");
  if (lines->size() < 6) return refuse("incomplete");
  ResumeRecord r;
  r.localDir = plat::fromCp1250(lines->at(0));
  r.host = plat::fromCp1250(lines->at(1)).trimmed();
  r.user = plat::fromCp1250(lines->at(2));
  r.remoteDir = lines->at(4).toStdString();
  r.fileName = lines->at(5).toStdString();
  if (r.host.isEmpty()) return refuse("noHost");
  if (localFileName(r.fileName).isEmpty()) return refuse("notSingleName");
  const plat::UnprotectResult password = plat::unprotectPassword(lines->at(3));
  if (!password.ok()) return refuse("password");
  r.password = password.password;
  if (!QFileInfo(r.localDir).isDir()) return refuse("noLocalFolder", r.localDir);
  if (lines->size() > 6) {
    bool ok = false;
    const long long port = lines->at(6).trimmed().toLongLong(&ok);
    if (ok) r.port = port;
  }
  return r;
}

}  // namespace orb
