/*
 * Implements the save, print and font seam with Qt dialogs, which commonDialogs returns unless a
 * double was installed. It also trims print job titles to a byte limit and saves rich text,
 * showing an error box on failure. A double given to setCommonDialogs stays in use until nullptr
 * is passed back.
 */
#include "CommonDialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

#include "Dialogs.h"
#include "RtfWriter.h"

namespace plat {
namespace {

class QtCommonDialogs final : public ICommonDialogs {
 public:
  std::optional<QString> saveFileName(QWidget* owner, const QString& defaultName, const QString& filter) override {
    QFileDialog dlg(owner);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filter);
    dlg.selectFile(defaultName);
    // A dialog accepted with no selected file counts as a cancel.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
  }

  bool printDocument(QWidget* owner, const QTextDocument& doc, const QString& jobTitle) override {
    QPrinter printer;
    QPrintDialog dlg(&printer, owner);
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.setDocName(printJobTitle(jobTitle));
    doc.print(&printer);
    return true;
  }

  std::optional<QFont> chooseFont(QWidget* owner, const QFont& current) override {
    bool ok = false;
    QFont f = QFontDialog::getFont(&ok, current, owner);
    if (!ok) return std::nullopt;
    return f;
  }
};

QtCommonDialogs& real() {
  static QtCommonDialogs d;
  return d;
}
ICommonDialogs* installed = nullptr;

}  // namespace

ICommonDialogs& commonDialogs() { return installed ? *installed : real(); }
void setCommonDialogs(ICommonDialogs* d) { installed = d; }

QString printJobTitle(const QString& title) {
  constexpr qsizetype kMaxBytes = 255;
  qsizetype bytes = 0, end = 0;
  // Counts each character's UTF-8 length (1 to 4 bytes, a surrogate pair being one 4-byte
  // character) and stops before the one that would pass 255, so a pair is never split. For
  // example, 127 two-byte letters make 254 bytes; one more would make 256, so the title stops at
  // 127.
  while (end < title.size()) {
    const bool pair = title.at(end).isHighSurrogate() && end + 1 < title.size() && title.at(end + 1).isLowSurrogate();
    const char32_t c = pair ? QChar::surrogateToUcs4(title.at(end), title.at(end + 1)) : title.at(end).unicode();
    const qsizetype n = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
    if (bytes + n > kMaxBytes) break;
    bytes += n;
    end += pair ? 2 : 1;
  }
  return title.left(end);
}

bool saveDocumentAsRtfOrReport(QWidget* owner, const QTextDocument& doc, const QString& path) {
  QString error;
  if (saveDocumentAsRtf(doc, path, &error)) return true;
  dialogs().showError(owner, QStringLiteral("Cannot create file \"%1\". %2").arg(path, error));
  return false;
}

}  // namespace plat
