#pragma once
// The start-password prompt, shown at start when the start-password file exists. It returns
// accepted only for a matching password; "Anuluj" and a close by the window manager end the
// program, and Esc does nothing.
#include <QByteArray>
#include <QDialog>

class QCloseEvent;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

class TForm14 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm14(QWidget* owner = nullptr);
  ~TForm14() override;

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* haslo;
  QPushButton* OK;
  QPushButton* Anuluj;
  QPushButton* pomoc;
  QLineEdit* tmp;  // hidden: the stored form read from the file

  void FormActivate();
  void OKClick();
  // Enter runs OKClick; the key goes no further.
  void hasloKeyPress(QKeyEvent* e);
  void AnulujClick();
  void pomocClick();

  // Esc: only the buttons leave the prompt.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void forgetStored();
  QByteArray stored_;
  bool readable_ = false;
  bool leaving_ = false;  // a button has ended the prompt  // line 1 was read; a failed read rejects every password
};
extern TForm14* Form14;
