#pragma once
// The about box: version, rights, the author and the maker's addresses; the author's line starts
// the about-the-author program. Made for one showing and released after it.
#include <QDialog>

class QGroupBox;
class QKeyEvent;
class QLabel;
class QPushButton;

class TForm2 : public QDialog {
  Q_OBJECT

 public:
  explicit TForm2(QWidget* owner = nullptr);

  QLabel* Image1;  // the program's icon
  QLabel* Image2;  // the two pictures
  QLabel* Image3;
  QLabel* Label1;
  QLabel* Label3;
  QLabel* Label5;
  QLabel* Label8;
  QLabel* Label4;
  QLabel* Label10;
  QGroupBox* GroupBox1;
  QLabel* Label6;
  QLabel* Label7;
  QLabel* Label2;
  QGroupBox* GroupBox2;
  QLabel* Label9;
  QLabel* Label11;
  QPushButton* Button1;

  void FormActivate();
  void Button1Click();
  // Esc closes the box and goes no further.
  void FormKeyDown(QKeyEvent* e);
  // The pointer over a link label (or nullptr: over the group or the bare form): that one red,
  // the others blue.
  void highlightLink(QLabel* link);
  void Label10MouseMove();
  void FormMouseMove();
  void Label6Click();
  void Label7Click();
  void Label2Click();
  void Label10Click();

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};
