/*
 * Lists network mounts as UNC names with their local folders, and maps a UNC path back to a local
 * folder. systemShares reads /proc/self/mounts and the gvfs folder. sharesOf turns both into
 * NetworkShare entries, sorted and made unique without regard to letter case. networkShares uses a
 * registered source instead when one is set. folderOfUnc picks the share with the longest matching
 * leading components and appends the rest of the path.
 */
#include "Shares.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <unistd.h>

namespace plat {
namespace {

std::function<QList<NetworkShare>()>& source() {
  static std::function<QList<NetworkShare>()> s;
  return s;
}

// A field of the mount table: blanks, tabs, newlines and backslashes come as octal escapes.
QString unescapeField(const QByteArray& field) {
  // For example, "\040" becomes a space. A backslash not followed by three octal digits is kept as
  // it is.
  QByteArray out;
  for (int i = 0; i < field.size(); ++i) {
    auto octal = [&](int at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += char(((field[i + 1] - '0') << 6) | ((field[i + 2] - '0') << 3) | (field[i + 3] - '0'));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return QFile::decodeName(out);
}

QString unc(const QString& host, const QStringList& parts) {
  // For example, host "srv" and parts {"pub","x"} give "\\srv\pub\x". An empty host or no parts
  // gives an empty name.
  if (host.isEmpty() || parts.isEmpty()) return {};
  return QStringLiteral("\\\\") + host + QLatin1Char('\\') + parts.join(QLatin1Char('\\'));
}

// Both "/" and "\" separate parts and empty parts are dropped, so "//host/share" gives
// {"host","share"}.
QStringList pathParts(const QString& path) { return path.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts); }

// The UNC name of a mount by its file system type and source; empty for anything but a share.
QString uncOfMount(const QString& type, const QString& from) {
  if (type == QLatin1String("cifs") || type == QLatin1String("smb3") || type == QLatin1String("smbfs")) {
    QStringList parts = pathParts(from);  // "//host/share/sub"
    // A share needs at least a host and a share name.
    if (parts.size() < 2) return {};
    const QString host = parts.takeFirst();
    return unc(host, parts);
  }
  if (type == QLatin1String("nfs") || type == QLatin1String("nfs4") || type == QLatin1String("fuse.sshfs")) {
    // The last colon is used, so "[::1]:/export" splits before "/export". The text up to the last
    // "@" and any brackets are then removed from the host.
    const int colon = from.lastIndexOf(QLatin1Char(':'));  // "host:/export", "user@host:path"
    if (colon <= 0) return {};
    QString host = from.left(colon);
    host = host.mid(host.lastIndexOf(QLatin1Char('@')) + 1);
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']'))) host = host.mid(1, host.size() - 2);
    QStringList parts = pathParts(from.mid(colon + 1));
    // sshfs without a path mounts the home folder; an export of "/" has no share name.
    if (parts.isEmpty() && type == QLatin1String("fuse.sshfs")) parts << QStringLiteral("~");
    return unc(host, parts);
  }
  return {};
}

// "smb-share:server=host,share=name,user=u" -> "\\host\name"; other gvfs mounts are named by
// their host and their kind ("sftp:host=h" -> "\\h\sftp").
QString uncOfGvfs(const QString& entry) {
  const int colon = entry.indexOf(QLatin1Char(':'));
  if (colon <= 0) return {};
  QString kind = entry.left(colon);
  QString host, share;
  for (const QString& pair : entry.mid(colon + 1).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    const int eq = pair.indexOf(QLatin1Char('='));
    if (eq <= 0) continue;
    const QString key = pair.left(eq);
    // Values are percent-decoded before use.
    const QString value = QUrl::fromPercentEncoding(pair.mid(eq + 1).toUtf8());
    if (key == QLatin1String("server") || key == QLatin1String("host")) host = value;
    else if (key == QLatin1String("share")) share = value;
  }
  // For example, "smb-share" becomes "smb". The kind names the share only when no share key is
  // given, as in "sftp:host=h", which gives "\\h\sftp".
  if (kind.endsWith(QLatin1String("-share"))) kind.chop(6);
  return unc(host, pathParts(share.isEmpty() ? kind : share));
}

QList<NetworkShare> systemShares() {
  QFile table(QStringLiteral("/proc/self/mounts"));
  const QByteArray text = table.open(QIODevice::ReadOnly) ? table.readAll() : QByteArray();
  QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (runtime.isEmpty()) runtime = QStringLiteral("/run/user/") + QString::number(::getuid());
  const QString gvfs = runtime + QStringLiteral("/gvfs");
  QStringList entries;
  // Only a mounted gvfs folder is looked into: its entries are the desktop's own mounts.
  if (text.contains(QFile::encodeName(gvfs) + " fuse.gvfsd-fuse"))
    entries = QDir(gvfs).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  return sharesOf(text, gvfs, entries);
}

}  // namespace

QList<NetworkShare> sharesOf(const QByteArray& mountTable, const QString& gvfsFolder, const QStringList& gvfsEntries) {
  QList<NetworkShare> shares;
  for (const QByteArray& line : mountTable.split('\n')) {
    // The fields are source, mount point and type. Spaces inside a field are escaped as \040, so
    // splitting on blanks is exact, and lines with fewer than three fields are skipped.
    const QList<QByteArray> f = line.simplified().split(' ');
    if (f.size() < 3) continue;
    const QString name = uncOfMount(QString::fromLatin1(f[2]), unescapeField(f[0]));
    if (!name.isEmpty()) shares.append({name, unescapeField(f[1])});
  }
  for (const QString& e : gvfsEntries) {
    const QString name = uncOfGvfs(e);
    if (!name.isEmpty()) shares.append({name, gvfsFolder + QLatin1Char('/') + e});
  }
  // The sort is stable, so equal names keep mount-table order, with gvfs entries after the mounts,
  // and the first one survives the dedup below.
  std::stable_sort(shares.begin(), shares.end(), [](const NetworkShare& a, const NetworkShare& b) {
    return a.unc.compare(b.unc, Qt::CaseInsensitive) < 0;
  });
  // One node per name: the first mount of a share stands for it.
  QList<NetworkShare> unique;
  for (const NetworkShare& s : shares)
    if (std::none_of(unique.begin(), unique.end(),
                     [&](const NetworkShare& u) { return u.unc.compare(s.unc, Qt::CaseInsensitive) == 0; }))
      unique.append(s);
  return unique;
}

QList<NetworkShare> networkShares() { return source() ? source()() : systemShares(); }

void setShareSource(std::function<QList<NetworkShare>()> s) { source() = std::move(s); }

QString folderOfUnc(const QList<NetworkShare>& shares, const QString& path) {
  const QStringList parts = pathParts(path);
  const NetworkShare* best = nullptr;
  int bestLength = 0;
  for (const NetworkShare& s : shares) {
    const QStringList own = pathParts(s.unc);
    // Only a strictly longer match replaces the best one, so among equal lengths the first share
    // in the list wins.
    if (own.size() > parts.size() || own.size() <= bestLength) continue;
    bool same = true;
    for (int i = 0; i < own.size() && same; ++i) same = own[i].compare(parts[i], Qt::CaseInsensitive) == 0;
    if (!same) continue;
    best = &s;
    bestLength = int(own.size());
  }
  // Matching ignores separators, but the path itself must begin with "\\".
  if (!best || !path.startsWith(QLatin1String("\\\\"))) return {};
  QString folder = best->folder;
  for (int i = bestLength; i < parts.size(); ++i) {
    // "." or ".." is refused so that the result cannot climb out of the share's folder.
    if (parts[i] == QLatin1String(".") || parts[i] == QLatin1String("..")) return {};
    folder += QLatin1Char('/') + parts[i];
  }
  return QDir::cleanPath(folder);
}

}  // namespace plat
