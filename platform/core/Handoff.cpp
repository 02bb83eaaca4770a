/*
 * Turns a SessionHandoff into the lines of the hand-off file and back, and claims that file for
 * one process. encodeHandoff checks every value and protects the password before it builds any
 * line, so on failure *lines is left as it was. decodeHandoff reads fields by position, and only a
 * non-numeric mode line makes it fail. A download puts its local folder and remote directory on
 * one line joined by "*", which splitDirectorySpec cuts at the first "*". claimHandoffFile renames
 * the file to a per-process name and compares device and inode before and after, so a file swapped
 * in meanwhile is not taken.
 */
#include "Handoff.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include "Protect.h"
#include "TextFile.h"

namespace plat {
namespace {

// Each value fills exactly one line. A CR or LF would split it and move every later field down one
// line.
bool carriable(const QByteArray& value) {
  return !value.contains('\r') && !value.contains('\n') && !value.contains('\0');
}

}  // namespace

QByteArray downloadDirectorySpec(const QByteArray& localFolder, const QByteArray& remoteDirectory) {
  return localFolder + '*' + remoteDirectory;
}

void splitDirectorySpec(const QByteArray& spec, QByteArray* localFolder, QByteArray* remoteDirectory) {
  // With no "*", the local folder is empty and the whole spec is the remote directory. For
  // example, "/tmp/in*pub" gives "/tmp/in/" and "pub".
  const qsizetype star = spec.indexOf('*');
  *localFolder = star < 0 ? QByteArray() : spec.left(star);
  // The local part names a folder: the files go inside it, also when its final "/" is missing.
  if (!localFolder->isEmpty() && !localFolder->endsWith('/')) *localFolder += '/';
  *remoteDirectory = star < 0 ? spec : spec.mid(star + 1);
}

bool encodeHandoff(const SessionHandoff& h, QList<QByteArray>* lines, QByteArray* refused, QString* error) {
  const bool download = h.mode == SessionHandoff::Download;
  const auto refuse = [refused](const QByteArray& value) {
    if (refused) *refused = value;
    return false;
  };
  // The port is checked along with the other text fields; the password is left out here.
  for (const QByteArray* v : {&h.host, &h.user, &h.localFolder, &h.remoteDirectory, &h.port})
    if (!carriable(*v)) return refuse(*v);
  // A "*" in the local folder would move the split point when the line is read back. An upload
  // does not combine the two, so it has no such rule.
  if (download && h.localFolder.contains('*')) return refuse(h.localFolder);
  for (const QByteArray& e : h.entries)
    if (!carriable(e)) return refuse(e);
  // The password needs no check: its protected form is base64.
  QString protectError;
  // The password is protected before the list is built. An empty result means the key could not be
  // used, and *refused is then left untouched.
  const QByteArray password = protectPassword(h.password, &protectError);
  if (password.isEmpty()) {
    if (error) *error = protectError;
    return false;
  }
  QList<QByteArray> out;
  // Seven fixed lines come first, then one line per entry.
  out.reserve(7 + h.entries.size());
  out << QByteArray::number(h.mode) << h.host << password << h.user
      << (download ? downloadDirectorySpec(h.localFolder, h.remoteDirectory) : h.remoteDirectory) << h.port
      << QByteArray(h.passive ? "1" : "0");
  out += h.entries;
  *lines = std::move(out);
  return true;
}

std::optional<DecodedHandoff> decodeHandoff(const QList<QByteArray>& lines, QString* error) {
  // An index past the end reads as an empty value, so a short file still decodes.
  const auto line = [&lines](qsizetype i) { return i < lines.size() ? lines[i] : QByteArray(); };
  DecodedHandoff d;
  SessionHandoff& h = d.handoff;
  bool ok = false;
  h.mode = line(0).toInt(&ok);
  if (!ok) {
    if (error) *error = QStringLiteral("'%1' is not a valid integer value").arg(fromCp1250(line(0)));
    return std::nullopt;
  }
  h.host = line(1);
  // A password that cannot be opened does not fail the decode. It only clears passwordOpened and
  // leaves the password empty.
  const UnprotectResult pw = unprotectPassword(line(2));
  d.passwordOpened = pw.ok();
  h.password = pw.password;
  h.user = line(3);
  if (h.mode == SessionHandoff::Download) {
    splitDirectorySpec(line(4), &h.localFolder, &h.remoteDirectory);
    d.localFolderAbsolute = line(4).contains('*') && h.localFolder.startsWith('/');
  } else {
    h.remoteDirectory = line(4);
  }
  h.port = line(5);
  // Anything other than exactly "1", an empty line included, reads as active mode.
  h.passive = line(6) == "1";
  if (lines.size() > 7) h.entries = lines.mid(7);
  return d;
}

QString claimHandoffFile(const QString& folder) {
  const QString path = folder + QLatin1Char('/') + QLatin1String(kHandoffFileName);
  // For example, with pid 4321 the claimed name is "<folder>/ftp_n_s.dat.4321".
  const QString claimed = path + QLatin1Char('.') + QString::number(::getpid());
  const QByteArray from = QFile::encodeName(path);
  const QByteArray to = QFile::encodeName(claimed);
  struct stat before {};
  // lstat records the device and inode of the name itself, not of a link target, for the
  // comparison after the rename.
  if (checkOwnFile(path) != OwnFile::Ok || ::lstat(from.constData(), &before) != 0) return {};
  // The rename is a single step, so when two processes race, only one moves the file and the other
  // fails here.
  if (std::rename(from.constData(), to.constData()) != 0) return {};
  // Swapped between the check and the rename: put back what was taken.
  struct stat after {};
  // The claimed file must pass checkOwnFile again and must still be the same inode on the same
  // device that was checked before.
  if (checkOwnFile(claimed) != OwnFile::Ok || ::lstat(to.constData(), &after) != 0 || after.st_dev != before.st_dev ||
      after.st_ino != before.st_ino) {
    // link never overwrites. If a new ftp_n_s.dat already exists, the link fails and the taken
    // file stays under the per-process name.
    if (::link(to.constData(), from.constData()) == 0) ::unlink(to.constData());
    return {};
  }
  return claimed;
}

}  // namespace plat
