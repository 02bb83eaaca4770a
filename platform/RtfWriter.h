#pragma once
// A small rich-text (RTF) writer: Windows-1250 code page, a colour table, one font, plain
// paragraphs of coloured runs. Braces and backslashes are escaped; characters outside the code
// page are written as \uN.
#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QString>

class QTextDocument;

namespace plat {

QByteArray documentToRtf(const QTextDocument& doc);
bool saveDocumentAsRtf(const QTextDocument& doc, const QString& path, QString* error = nullptr);

}  // namespace plat
