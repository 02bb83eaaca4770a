#pragma once
// The command-line dialog: sends a SITE command of the user's to the server, or shows the
// server's system description.
#include <QDialog>
#include <cstdint>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm9 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm9(QWidget* owner = nullptr);
  ~TForm9() override;

  QLabel* Label1;
  QLabel* Label3;
  QComboBox* cmb_komenda;
  QLabel* Label2;
  QLineEdit* Edit1;
  QPushButton* wykonaj;
  QPushButton* Anuluj;

  void FormActivate();
  void cmb_komendaChange();
  void wykonajClick();
  // Enter in Edit1; true when the key was used.
  bool Edit1KeyPress(int key);
  // Edit1 := the system description of the main window's session.
  void nazwa_s();
  void AnulujClick();
  // 0 SITE command, 1 system description; anything else (the choice was typed over) does nothing.
  std::uint8_t commandMode() const { return CommandMode; }

 protected:
  void showEvent(QShowEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
  void reject() override;  // Esc

 private:
  std::uint8_t CommandMode = 0;
};
extern TForm9* Form9;
