#pragma once
// The ad-hoc connection dialog: host, user, password, port, passive mode and the protocol-log
// switch of a server that is not in the server directory, copied into the main window's
// connection fields for its connect step. Nothing is stored.
#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class TForm10 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm10(QWidget* owner = nullptr);
  ~TForm10() override;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Label5;
  QLineEdit* adres;
  QLabel* Label6;
  QLineEdit* uzytkownik;
  QLabel* Label7;
  QLineEdit* haslo;
  QCheckBox* anonimowy;
  QLabel* lbl_port;
  QSpinBox* port;
  QCheckBox* pas;
  QCheckBox* trasa;
  QPushButton* Polacz;
  QPushButton* Anuluj;

  void FormActivate();
  void anonimowyClick();
  // Checks the fields, copies them into the main window and runs its connect step; does nothing
  // while its own connect runs.
  void PolaczClick();
  void AnulujClick();
  void FormKeyDown(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;

 private:
  bool english() const;
  QString text(const char* name) const;
  bool connecting_ = false;
};
extern TForm10* Form10;
