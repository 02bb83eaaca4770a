/*
 * Decides how names sent by a server are shown and whether one may become a local file name.
 * localFileName checks the raw bytes, decodes them for display, then checks again the bytes
 * QFile::encodeName makes of that shown name.
 */
#include "ServerNames.h"

#include <QByteArray>
#include <QFile>
#include <QStringDecoder>

#include "TextFile.h"

namespace plat {

bool isPathComponent(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

QString showServerBytes(std::string_view bytes) {
  bool ascii = true;
  for (char c : bytes)
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  // Pure ASCII maps one byte to one character, so no decoder is needed.
  if (ascii) return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QByteArrayView view(bytes.data(), qsizetype(bytes.size()));
  QString text = utf8(view);
  // Any invalid sequence sets the error flag, and the whole name is then read as Windows-1250.
  if (!utf8.hasError()) return text;
  return fromCp1250(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

QString localFileName(std::string_view serverName) {
  if (!isPathComponent(serverName)) return QString();
  const QString shown = showServerBytes(serverName);
  const QByteArray local = QFile::encodeName(shown);
  // A U+0000 in the shown name is refused, as is a name whose encoded form is no longer a single
  // component.
  if (shown.contains(QChar(0)) || !isPathComponent(std::string_view(local.constData(), size_t(local.size()))))
    return QString();
  return shown;
}

}  // namespace plat
