#pragma once
// The letter-case dialog: renames every file of the remote list (Edit1 "0") or of the local file
// list (any other text) to lower-case or upper-case letters, with a progress bar.
#include <QDialog>

#include "RemoteBatches.h"  // asciiCase, roundedPercent

class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

class TForm15 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm15(QWidget* owner = nullptr);
  ~TForm15() override;

  QGroupBox* GroupBox1;
  QRadioButton* r_male;
  QRadioButton* r_duze;
  QProgressBar* pas;
  QLabel* procent;
  QPushButton* Zmien;
  QPushButton* Anuluj;
  QLineEdit* Edit1;  // hidden: "0" remote files, anything else local files

  void FormActivate();
  void ZmienClick();
  void AnulujClick();
  void FormClose();
  // Before entry `index` of `count`: the bar and the percentage, repainted.
  void showStep(int index, int count);

 protected:
  void showEvent(QShowEvent* e) override;
  void done(int r) override;
  void reject() override;  // Esc
};
extern TForm15* Form15;
