#pragma once
// The notice shown while a broken download is fetched again: which server is being connected
// to, which file was left unfinished, the status of the attempt, and a button that stops the
// connection. Borderless, centred, not modal.
#include <QDialog>

class QLabel;
class TPanel;
class TToolButton;

class TForm20 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm20(QWidget* owner = nullptr);
  ~TForm20() override;

  TPanel* Panel1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label5;
  QLabel* Label4;  // the host
  QLabel* Label8;
  QLabel* Label9;  // the file name
  QLabel* Label10;  // status
  TToolButton* zatrzymaj;
  QLabel* Image1;

  void FormActivate();
  void zatrzymajClick();
  // Shown, updated and repainted; centred on the screen.
  void ShowNotice();

 protected:
  void showEvent(QShowEvent* e) override;
  void reject() override;  // no key handler: Esc does nothing
};
extern TForm20* Form20;
