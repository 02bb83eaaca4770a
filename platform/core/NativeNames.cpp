/*
 * Converts file-name bytes to strings and back without losing any byte. validSequence decodes one
 * strict UTF-8 sequence. fromNativePath turns each byte outside such a sequence into U+DC00 plus
 * that byte, and toNativePath undoes it. nameCaption uses the same check to choose UTF-8 or
 * Windows-1250 for display.
 */
#include "NativeNames.h"

#include "TextFile.h"

namespace plat {
namespace {

// For example, a stray byte 0xE9 becomes U+DCE9. Bytes below 0x80 always decode as themselves, so
// only U+DC80..U+DCFF ever occur as escapes.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the valid UTF-8 sequence at `i` (its code point in *cp), 0 when there is none.
int validSequence(const QByteArray& b, qsizetype i, char32_t* cp) {
  const auto at = [&b](qsizetype k) { return static_cast<unsigned char>(b[k]); };
  const unsigned char c = at(i);
  int n;
  char32_t v, min;
  if (c < 0x80) {
    *cp = c;
    return 1;
  } else if (c >= 0xC2 && c <= 0xDF) {
    n = 2, v = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    n = 3, v = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    n = 4, v = c & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the bytes counts as invalid.
  if (i + n > b.size()) return 0;
  for (int k = 1; k < n; ++k) {
    const unsigned char t = at(i + k);
    if ((t & 0xC0) != 0x80) return 0;
    v = (v << 6) | (t & 0x3F);
  }
  // The minimum rejects overlong forms: for example, E0 80 80 decodes to 0, which is below 0x800.
  // UTF-16 surrogate values are rejected too.
  if (v < min || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  *cp = v;
  return n;
}

bool validUtf8(const QByteArray& b) {
  char32_t cp;
  for (qsizetype i = 0; i < b.size();) {
    const int n = validSequence(b, i, &cp);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

}  // namespace

QString fromNativePath(const QByteArray& bytes) {
  QString out;
  out.reserve(bytes.size());
  char32_t cp;
  for (qsizetype i = 0; i < bytes.size();) {
    const int n = validSequence(bytes, i, &cp);
    if (n == 0) {
      // Only the lead byte is escaped and decoding resumes at the next byte, so a valid sequence
      // right after a bad one still decodes.
      out.append(QChar(char16_t(kEscapeBase + static_cast<unsigned char>(bytes[i]))));
      ++i;
      continue;
    }
    // A code point above the BMP needs a surrogate pair: for example, U+1F600 becomes D83D DE00.
    if (cp >= 0x10000) {
      out.append(QChar(QChar::highSurrogate(cp)));
      out.append(QChar(QChar::lowSurrogate(cp)));
    } else {
      out.append(QChar(char16_t(cp)));
    }
    i += n;
  }
  return out;
}

QByteArray toNativePath(const QString& path) {
  QByteArray out;
  out.reserve(path.size());
  const auto put = [&out](char32_t cp) {
    if (cp < 0x80) {
      out.append(char(cp));
    } else if (cp < 0x800) {
      out.append(char(0xC0 | (cp >> 6)));
      out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.append(char(0xE0 | (cp >> 12)));
      out.append(char(0x80 | ((cp >> 6) & 0x3F)));
      out.append(char(0x80 | (cp & 0x3F)));
    } else {
      out.append(char(0xF0 | (cp >> 18)));
      out.append(char(0x80 | ((cp >> 12) & 0x3F)));
      out.append(char(0x80 | ((cp >> 6) & 0x3F)));
      out.append(char(0x80 | (cp & 0x3F)));
    }
  };
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t u = path[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < path.size() && QChar::isLowSurrogate(path[i + 1].unicode())) {
      put(QChar::surrogateToUcs4(u, path[i + 1].unicode()));
      ++i;
    } else if (u >= kEscapeBase + 0x80 && u <= kEscapeBase + 0xFF) {
      out.append(char(u - kEscapeBase));  // a byte that was kept as it was
    } else if (QChar::isSurrogate(u)) {
      // A surrogate outside the escape range, such as a lone U+DC10, is written as EF BF BD.
      put(0xFFFD);  // a lone surrogate that stands for no byte
    } else {
      put(u);
    }
  }
  return out;
}

QString nameCaption(const QByteArray& bytes) {
  return validUtf8(bytes) ? QString::fromUtf8(bytes) : fromCp1250(bytes);
}

}  // namespace plat
