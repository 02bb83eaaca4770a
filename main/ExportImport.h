#pragma once
// The export / import dialog: copies chosen category files from the program folder into a folder
// chosen with the folder picker, or back. Every copy is byte for byte and atomic; a failed one is
// named in one error box.
#include <QDialog>
#include <QString>
#include <QStringList>

namespace plat {
struct FileFault;
}

class QCheckBox;
class QGroupBox;
class QKeyEvent;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QShowEvent;

namespace orb {

// Copies category `index` from folder `from` to folder `to`, both found without regard to letter
// case (a target keeps the case it has on disk); the copy gets mode 0600. False when it failed,
// with *error naming the file and the cause in the interface's language.
bool copyCategoryFile(const QString& from, const QString& to, int index, QString* error);
// The line of the error box for a copy from `source` that stopped at `fault`.
QString copyFaultText(const plat::FileFault& fault, const QString& source, bool polish);
// A folder that is "/" or the root of a mounted volume.
bool isVolumeRoot(const QString& folder);

}  // namespace orb

class TForm17 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm17(QWidget* owner = nullptr);
  ~TForm17() override;

  QGroupBox* GroupBox1;
  QRadioButton* exp1;
  QRadioButton* import;
  QCheckBox* zaznacz;
  QListWidget* lista;
  QLineEdit* import_edit;
  QPushButton* katalogi;
  QPushButton* go;
  QPushButton* Anuluj;

  void FormActivate();
  void katalogiClick();
  void exp1Click();
  void importClick();
  // Fills lista with the names whose file is in the folder of import_edit.
  void wykryte_dane();
  void zaznaczClick();
  void goClick();
  void WYSYLANIE();
  void przywracanie();
  void AnulujClick();
  // Esc runs AnulujClick and goes no further.
  void FormKeyDown(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  void informationBox(const char* name);
  // One error box naming each file not copied; true when there was none.
  bool reportFailures(const QStringList& failures);
  void fillAll();
  void clearOptions();
};
extern TForm17* Form17;
