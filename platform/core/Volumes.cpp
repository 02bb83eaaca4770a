/*
 * Builds the volume list from the system's ready volumes, or from a test source when one is set,
 * cleaned, deduplicated and sorted with "/" first, then finds the longest root holding a path.
 */
#include "Volumes.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace plat {
namespace {

std::function<QStringList()>& source() {
  static std::function<QStringList()> s;
  return s;
}

QStringList systemVolumes() {
  QStringList roots;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
    if (v.isValid() && v.isReady()) roots << v.rootPath();
  return roots;
}

bool holds(const QString& root, const QString& path) {
  // "/" holds every absolute path; for other roots the slash check keeps "/mnt/a" from holding
  // "/mnt/ab".
  if (root == QLatin1String("/")) return path.startsWith(QLatin1Char('/'));
  return path == root || path.startsWith(root + QLatin1Char('/'));
}

}  // namespace

QStringList mountedVolumes() {
  QStringList roots = source() ? source()() : systemVolumes();
  for (QString& r : roots) r = QDir::cleanPath(r);
  roots.removeAll(QString());
  // Dropped here and prepended after sorting, so "/" appears once and first even when the source
  // lacks it.
  roots.removeAll(QStringLiteral("/"));
  roots.removeDuplicates();
  std::sort(roots.begin(), roots.end());
  roots.prepend(QStringLiteral("/"));
  return roots;
}

void setVolumeSource(std::function<QStringList()> s) { source() = std::move(s); }

QString volumeRoot(const QString& path) {
  const QString clean = QDir::cleanPath(path);
  QString best = QStringLiteral("/");
  for (const QString& root : mountedVolumes())
    if (holds(root, clean) && root.size() > best.size()) best = root;
  return best;
}

}  // namespace plat
