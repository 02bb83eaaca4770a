#pragma once
// The folder picker: a modal dialog with a drive box and a folder list, shared by the export /
// import dialog and the settings dialog. The caller writes its mode letter into edit_forma, shows
// it, and reads its own edit afterwards: OK writes the open folder (not the highlighted entry)
// into TForm17::import_edit for "E" and "I", into TUstawienia::lokalizacja for "U". The picker
// keeps its folder between uses; the first use shows the local panel's start folder. Only its
// buttons leave it: Esc does nothing, a close request acts as Cancel.
#include <QDialog>
#include <QString>

class QAction;
class QCloseEvent;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QPushButton;
class QShowEvent;
class QWidget;
class TDirectoryListBox;
class TDriveComboBox;

// Folder commands shared by the local panel and the picker, acting on `list`.
// A new subfolder of the shown folder, named in an input box; the list is read again.
void folderNewCommand(QWidget* owner, TDirectoryListBox* list);
// Highlights the first entry whose name begins with the text of an input box.
void folderFindCommand(QWidget* owner, TDirectoryListBox* list);
// Deletes the highlighted subfolder with everything in it (the caller has asked already): the
// root entry and the path entries are refused with their messages; a failure is reported.
void folderDeleteCommand(QWidget* owner, TDirectoryListBox* list);

class TFormy : public QDialog {
  Q_OBJECT

 public:
  explicit TFormy(QWidget* owner = nullptr);
  ~TFormy() override;

  TDriveComboBox* dysk;
  TDirectoryListBox* katalog;
  QPushButton* OK;
  QPushButton* Anuluj;
  QLineEdit* edit_forma;  // mode letter: "E", "I" or "U"
  QMenu* menu_formy;
  QAction* nowy;
  QAction* usun;
  QAction* odswiez;
  QAction* szukaj;

  void FormActivate();
  // A click in the folder list: usun follows whether an entry is highlighted.
  void katalogClick();
  void nowyClick();
  void usunClick();
  void odswiezClick();
  void szukajClick();
  void OKClick();
  void AnulujClick();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void setTexts();
  QString start_;  // the local panel's folder when the picker was made
  bool used_ = false;
};
extern TFormy* Formy;
