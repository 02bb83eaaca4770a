#pragma once
// A viewer window: a toolbar of save, print, font, clear and close over a plain-text editor with
// an edit popup. Each viewer fills the editor and keeps its own save, print, clear and close.
#include <QDialog>
#include <QString>

class QAction;
class QMenu;
class QTextEdit;
class QToolButton;

class TextViewer : public QDialog {
  Q_OBJECT
 public:
  QToolButton *zapisz, *drukuj, *czcionka, *czysc, *zamknij;
  QMenu* menu;
  QAction *Kopiuj1, *Wklej1, *Wytnij1, *Zaznaczwszystko1;

  virtual void zapiszClick() = 0;
  virtual void drukujClick() = 0;
  virtual void czyscClick() = 0;
  virtual void zamknijClick() = 0;
  void czcionkaClick();
  void Kopiuj1Click();
  void Wklej1Click();
  void Wytnij1Click();
  void Zaznaczwszystko1Click();

 protected:
  // `separated`: separators between the toolbar buttons and no spacing under the toolbar.
  TextViewer(QWidget* parent, const char* editorName, bool separated);

  QTextEdit* editor() const { return editor_; }
  // The popup's items and the toolbar's accessible name in Polish or English.
  void setEditTexts(bool polish);
  // Asks for a file name (`defaultName` proposed) and saves the content there, ".txt" appended.
  void saveAs(const QString& defaultName);
  void print(const QString& jobTitle);

 private:
  QTextEdit* editor_;
};
