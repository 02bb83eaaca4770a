// The resumption record: written before a download batch so that a broken download can be
// fetched again at the next start, and read back, checked, when the main window is shown.
#include "NativeNames.h"
#include "Resume.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>

#include <sys/stat.h>
#include <unistd.h>

#include "App.h"
#include "Form1.h"
#include "Listing.h"
#include "LocalPanel.h"
#include "Progress.h"
#include "Protect.h"
#include "TextFile.h"

bool TForm1::Blad_sciagania(const QByteArray& firstName, QString* error) {
  // The session that is open, not the header edits (an activation empties them, a click in the
  // server list fills them with another server).
  const QString password = QString::fromStdString(FTP->Password);
  QString protectError;
  const QByteArray stored = plat::protectPassword(password, &protectError);
  if (stored.isEmpty() && !password.isEmpty()) {
    if (error) *error = protectError;
    return false;
  }
  const QByteArray remoteDir = current_remote_dir_.empty()
                                   ? plat::toCp1250(CurrentDirEdit->text())
                                   : QByteArray(current_remote_dir_.data(), qsizetype(current_remote_dir_.size()));
  const QList<QByteArray> lines{
      plat::toCp1250(katalog->directory()),
      plat::toCp1250(QString::fromStdString(FTP->Host)),
      plat::toCp1250(QString::fromStdString(FTP->User)),
      stored,
      remoteDir,
      firstName,
      QByteArray::number(FTP->Port),
  };
  const QString path = plat::findFileNoCase(plat::programFolder(), QStringLiteral("error.dat"));
  if (!plat::writeLines(path, lines, /*secret=*/true, error)) return false;
  // The record of an earlier abort is gone now: a close without abort may delete this one.
  if (Form13) Form13->clearAbortedByUser();
  return true;
}

namespace orb {

std::optional<ResumeRecord> readResumeRecord(const QString& path, bool polish, QString* why) {
  const auto refuse = [&](const char* pl, const char* en, const QString& detail = QString()) -> std::optional<ResumeRecord> {
    if (why)
      *why = (polish ? QStringLiteral("Nie wznowiono ściągania (error.dat): ") + QString::fromUtf8(pl)
                     : QStringLiteral("Download not resumed (error.dat): ") + QString::fromUtf8(en)) +
             detail;
    return std::nullopt;
  };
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
  r.localDir = plat::fromCp1250(lines->at(0));
  r.host = plat::fromCp1250(lines->at(1)).trimmed();
  r.user = plat::fromCp1250(lines->at(2));
  r.remoteDir = lines->at(4).toStdString();
  r.fileName = lines->at(5).toStdString();
  if (r.host.isEmpty()) return refuse("brak nazwy serwera", "no server name");
  if (localFileName(r.fileName).isEmpty())
    return refuse("nazwa pliku nie jest pojedynczą nazwą", "the file name is not a single name");
  const plat::UnprotectResult password = plat::unprotectPassword(lines->at(3));
  if (!password.ok()) return refuse("nie można odczytać hasła", "the password cannot be opened");
  r.password = password.password;
  if (!QFileInfo(r.localDir).isDir())
    return refuse("katalog lokalny nie istnieje: ", "the local folder does not exist: ", r.localDir);
  if (lines->size() > 6) {
    bool ok = false;
    const long long port = lines->at(6).trimmed().toLongLong(&ok);
    if (ok) r.port = port;
  }
  return r;
}

}  // namespace orb
