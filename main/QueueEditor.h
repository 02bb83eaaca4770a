#pragma once
// The download-queue editor: the queued files with their directories and sizes, the number of
// files and their total size, and the commands that remove entries. A dock window of the main
// window: it floats in a strip across the bottom of the screen and docks below the log panel
// when dragged there.
#include <QDockWidget>
#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QListWidget;
class QMenu;
class QPushButton;
class QSplitter;
class QWindow;
class TStatusBar;
class TToolButton;

class TForm21 : public QDockWidget {
  Q_OBJECT
 public:
  explicit TForm21(QWidget* owner = nullptr);
  ~TForm21() override;

  TToolButton* usun_jeden;
  TToolButton* usun_wszystkie;
  TToolButton* zamknij;
  QListWidget* ListBox1;
  TStatusBar* StatusBar1;
  QListWidget* ListBox2;
  TStatusBar* StatusBar2;
  QSplitter* Splitter1;
  QMenu* menu_bufor;
  QAction* menu_usun_jeden;
  QAction* menu_usun_wszystkie;
  QAction* Zamknij1;
  QPushButton* Button1;  // hidden, no effect

  void FormActivate();
  void FormShow();
  void FormClose();
  void zamknijClick();
  void ListBox1Click();
  void ListBox2Click();
  void usun_jedenClick();
  void usun_wszystkieClick();
  // Placement: left 2, top screen height - 150, the screen's width (while floating).
  void wyglad();
  // Lowers the total by the kilobytes that open `sizeText` ("kb KB/mb MB") and returns the new
  // total as "kb KB/mb MB".
  QString Oblicz_rozmiar(const QString& sizeText);

  // Sum of the queued files' kilobytes. Raised by the add step, lowered by the removal here,
  // zeroed by the emptying of the queue.
  std::int64_t bufferTotalKB() const { return BufferTotalKB; }
  void addToTotal(std::int64_t kb) { BufferTotalKB += kb; }
  void resetTotal() { BufferTotalKB = 0; }
  // "kb KB/mb MB" of a kilobyte figure.
  static QString sizeText(std::int64_t kb);
  // Both status bars: the number of rows and the total, in the current language.
  void showCounters();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  bool english() const;
  // The row selected in either list, -1 when none.
  int selectedRow() const;
  void selectInOther(QListWidget* from, QListWidget* to);
  // A keyboard user reaches the lists at once; the focus goes back where it was on closing.
  void takeFocus();
  void giveFocusBack();

  std::int64_t BufferTotalKB = 0;
  bool focusedSinceShow_ = false;
  QPointer<QWidget> focusBefore_;
};
extern TForm21* Form21;
