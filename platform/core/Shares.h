#pragma once
// The network neighbourhood, in its Linux form: the network shares mounted on this machine
// (cifs, smb3, nfs, sshfs, and the desktop's gvfs mounts), each named in UNC form
// ("\\host\share") with the folder it is mounted on. Read from the mount table only, so a share
// that does not answer never holds up the list. Tests replace the list.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

struct NetworkShare {
  QString unc;     // "\\host\share"
  QString folder;  // the mounted folder
  bool operator==(const NetworkShare&) const = default;
};

QList<NetworkShare> networkShares();
// A source of shares in place of the system's; an empty function restores the system's.
void setShareSource(std::function<QList<NetworkShare>()> source);

// The shares of a mount table (the text of /proc/self/mounts) and of the entries of the gvfs
// folder, sorted by name without regard to letter case.
QList<NetworkShare> sharesOf(const QByteArray& mountTable, const QString& gvfsFolder, const QStringList& gvfsEntries);

// The mounted folder of a UNC path below one of `shares` ("\\host\share\sub" -> folder + "/sub"),
// compared without regard to letter case; empty when no share holds it.
QString folderOfUnc(const QList<NetworkShare>& shares, const QString& unc);

}  // namespace plat
