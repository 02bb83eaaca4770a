#pragma once
// The list of keyboard shortcuts, made for one showing and released after it.
#include <QDialog>
#include <QStringList>

class QKeyEvent;
class QListWidget;
class QPushButton;
class QToolButton;

class TSkroty : public QDialog {
  Q_OBJECT

 public:
  explicit TSkroty(QWidget* owner = nullptr);

  QToolButton* Pomoc;
  QPushButton* OK;
  QListWidget* ListBox1;

  // The fourteen lines of the list, Polish in both languages.
  static const QStringList& lines();

  void FormActivate();
  void OKClick();
  void PomocClick();
  // Esc closes the list and goes no further.
  void FormKeyDown(QKeyEvent* e);

 protected:
  void showEvent(QShowEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
};
