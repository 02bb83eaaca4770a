#pragma once
// Local file names are bytes. A name or path is carried as a string that keeps those bytes:
// valid UTF-8 is decoded as such, and each byte that is no part of valid UTF-8 becomes one
// character U+DC80..U+DCFF, which no valid name can hold. toNativePath gives the bytes back, so
// a name in any encoding (Windows-1250 from Windows-made media, say) can be listed, opened,
// deleted and sent as it is on disk.
#include <QByteArray>
#include <QString>

namespace plat {

QString fromNativePath(const QByteArray& bytes);
QByteArray toNativePath(const QString& path);

// How a name is shown: UTF-8 when its bytes are valid UTF-8, else Windows-1250.
QString nameCaption(const QByteArray& bytes);
inline QString nameCaption(const QString& path) { return nameCaption(toNativePath(path)); }

}  // namespace plat
