#pragma once
// The start-up category chooser, shown at start when the start category is "PYTAJ?". Only its
// two buttons (and a double click in the list) leave it: "ZAŁADUJ" opens the highlighted
// category as the start does, "Zamknij program" ends the program.
#include <QDialog>
#include <QStringList>

class QCloseEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TStatusBar;

class TF_kreator : public QDialog {
  Q_OBJECT

 public:
  explicit TF_kreator(QWidget* owner = nullptr);
  ~TF_kreator() override;

  QLabel* Label1;
  QLabel* Label2;
  QListWidget* lista;
  QPlainTextEdit* Memo1;
  QPushButton* ok;
  QPushButton* Anuluj;
  TStatusBar* status;

  // The lines that describe category `index` (0 to 8), Polish in both languages.
  static QStringList description(int index);

  void FormActivate();
  void listaClick();
  void listaDblClick();
  void okClick();
  void AnulujClick();

  // Esc does nothing.
  void reject() override;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  // Index of the highlighted entry, -1 when none.
  int highlighted() const;
  void setCaptions(bool english);
  bool leaving_ = false;
};
extern TF_kreator* F_kreator;
