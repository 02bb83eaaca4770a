#include "CommonDialogs.h"

#include <QFileDialog>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextDocument>

namespace plat {
namespace {

class QtCommonDialogs final : public ICommonDialogs {
 public:
  std::optional<QString> saveFileName(QWidget* owner, const QString& defaultName, const QString& filter) override {
    QFileDialog dlg(owner);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilter(filter);
    dlg.selectFile(defaultName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
    return dlg.selectedFiles().first();
  }

  bool printDocument(QWidget* owner, const QTextDocument& doc, const QString& jobTitle) override {
    QPrinter printer;
    QPrintDialog dlg(&printer, owner);
    if (dlg.exec() != QDialog::Accepted) return false;
    printer.setDocName(jobTitle);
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

}  // namespace plat
