#pragma once
// The new-address dialog: appends one typed e-mail address to the address book.
#include <QDialog>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TAdresy_nowy : public QDialog {
  Q_OBJECT

 public:
  explicit TAdresy_nowy(QWidget* owner = nullptr);

  QLabel* Label1;
  QLineEdit* adres;
  QPushButton* Button2;  // OK
  QPushButton* Button1;  // Anuluj

  void FormActivate();
  void Button2Click();
  void Button1Click();
  // Appends adres to the file; false (its error shown) when it could not be written.
  bool Adresy_zapisz();
  // Esc closes without writing and goes no further.
  void FormKeyDown(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
