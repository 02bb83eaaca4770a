#pragma once
// Save, print and font dialogs behind one seam; tests install a double with scripted answers.
#include <QFont>
#include <QString>
#include <optional>

class QWidget;
class QTextDocument;

namespace plat {

class ICommonDialogs {
 public:
  virtual ~ICommonDialogs() = default;
  // The chosen file name, or nothing when cancelled.
  virtual std::optional<QString> saveFileName(QWidget* owner, const QString& defaultName, const QString& filter) = 0;
  // Shows the print dialog; when confirmed prints the document under the job title. Returns
  // whether it printed.
  virtual bool printDocument(QWidget* owner, const QTextDocument& doc, const QString& jobTitle) = 0;
  // The chosen font, or nothing when cancelled.
  virtual std::optional<QFont> chooseFont(QWidget* owner, const QFont& current) = 0;
};

ICommonDialogs& commonDialogs();
void setCommonDialogs(ICommonDialogs* d);  // nullptr restores the real dialogs

// A print job's title as a print queue holds it: at most 255 bytes of UTF-8, cut between
// characters.
QString printJobTitle(const QString& title);
// Writes the document as rich text to `path`; a failure shows the standard error box.
bool saveDocumentAsRtfOrReport(QWidget* owner, const QTextDocument& doc, const QString& path);

}  // namespace plat
