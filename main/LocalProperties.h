#pragma once
// Properties of one local file: folder, name, 64-bit size, the date of its last change and a
// type description chosen by its extension. A frameless window on top of the others, dragged
// from any point but its button.
#include <QDialog>
#include <QString>
#include <cstdint>

class QLabel;
class QPushButton;

class TForm12 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm12(QWidget* owner = nullptr);
  ~TForm12() override;

  QLabel* panel2;
  QLabel* Label4;
  QLabel* w_katalog;
  QLabel* Label2;
  QLabel* w_nazwa;
  QLabel* Label3;
  QLabel* w_rozmiar;
  QLabel* lbl_modyfikowany;
  QLabel* modyfikowany;
  QLabel* Label5;
  QLabel* w_typ;
  QPushButton* Button1;

  // Fills the window from the focused (else the first selected) entry of the local file list.
  void FormActivate();
  // Closes the window and puts the connection copies back into the main window's header.
  void Button1Click();
  void FormKeyDown(QKeyEvent* e);

  // "B B/ KB KB/MB MB", rounded down.
  static QString sizeText(std::int64_t bytes);
  // The type description of a file name: its last four characters, dot included, letters A to Z
  // lower-cased; a name of four characters or fewer is compared whole.
  static QString typeText(const QString& fileName, bool polish);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void reject() override;  // every close restores the header as OK does
};
extern TForm12* Form12;
