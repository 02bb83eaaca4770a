#pragma once
// The mounted volumes, the Linux form of drives: their root folders, "/" first. Tests replace
// the list.
#include <QString>
#include <QStringList>
#include <functional>

namespace plat {

QStringList mountedVolumes();
// A source of volume roots in place of the system's; an empty function restores the system's.
void setVolumeSource(std::function<QStringList()> source);

// Root of the volume that holds `path` (the longest volume root that is `path` or one of its
// ancestors); "/" when none is.
QString volumeRoot(const QString& path);

}  // namespace plat
