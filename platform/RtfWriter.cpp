/*
 * Turns a QTextDocument into RTF bytes, with one paragraph per block and one run per fragment,
 * each run opened by \cfN for its foreground colour. Colours are numbered in the order they are
 * first met. The header and colour table are built after the body, because the table is complete
 * only then. saveDocumentAsRtf writes the result through QSaveFile.
 */
#include "RtfWriter.h"

#include <QList>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include "TextFile.h"

namespace plat {
namespace {

void appendEscaped(QByteArray& out, const QString& text) {
  for (QChar ch : text) {
    const ushort u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += char(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u >= 0x20 && u < 0x80) {
      out += char(u);
    } else if (u < 0x20) {
      // control characters carry nothing in a log
    } else {
      const QByteArray b = toCp1250(QString(ch));
      if (b.size() == 1 && fromCp1250(b) == QString(ch) && uchar(b[0]) >= 0x80) {
        out += "\\'" + QByteArray::number(uchar(b[0]), 16).rightJustified(2, '0');
      } else {
        out += "\\u" + QByteArray::number(short(u)) + '?';
      }
    }
  }
}

}  // namespace

QByteArray documentToRtf(const QTextDocument& doc) {
  QList<QColor> colours;
  auto colourIndex = [&](const QColor& c) {
    int i = int(colours.indexOf(c));
    if (i < 0) {
      colours.append(c);
      i = int(colours.size()) - 1;
    }
    return i + 1;  // index 0 is the automatic colour
  };
  QByteArray body;
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (!frag.isValid()) continue;
      const QColor c = frag.charFormat().foreground().color();
      // Every fragment gets its own \cf control, even when its colour repeats the previous one.
      body += "\\cf" + QByteArray::number(colourIndex(c)) + ' ';
      appendEscaped(body, frag.text());
    }
    // The last block gets no \par here; the \par written after the body ends it.
    if (block.next().isValid()) body += "\\par\n";
  }
  const QFont font = doc.defaultFont();
  QByteArray out = "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\fnil\\fcharset238 ";
  appendEscaped(out, font.family());
  out += ";}}\n{\\colortbl ;";
  for (const QColor& c : colours)
    out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
           QByteArray::number(c.blue()) + ';';
  // \fs counts half-points, so a 10-point font gives \fs20. A font sized in pixels has a pointSize
  // of -1 and falls back to \fs20.
  out += "}\n\\viewkind4\\uc1\\pard\\f0\\fs" + QByteArray::number(qMax(2, font.pointSize() > 0 ? font.pointSize() * 2 : 20)) + ' ';
  out += body;
  out += "\\par\n}\n";
  return out;
}

bool saveDocumentAsRtf(const QTextDocument& doc, const QString& path, QString* error) {
  QSaveFile f(path);
  if (!f.open(QIODevice::WriteOnly)) {
    if (error) *error = f.errorString();
    return false;
  }
  f.write(documentToRtf(doc));
  // Until commit the bytes sit in a temporary file; a failed write shows up here, and any existing
  // file at the path is left as it was.
  if (!f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

}  // namespace plat
