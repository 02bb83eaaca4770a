#pragma once
// The progress window of the batches: headline, counters, gauge, speed, kilobytes, elapsed time,
// abort, "in the background", and the after-transfer options. Made at start, hidden between
// batches; a batch shows it (ShowForBatch) and ends it with Close, which runs the close step.
#include <QDialog>
#include <QPointer>
#include <QString>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTimer;
class TGauge;

class TForm13 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm13(QWidget* owner = nullptr);
  ~TForm13() override;

  QLabel* komunikat = nullptr;
  QLabel* licznik = nullptr;
  TGauge* Progressbar1 = nullptr;
  QLabel* licznik2 = nullptr;
  QLabel* sped = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* lbl_ilosc = nullptr;
  QLabel* czas2 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* roz = nullptr;
  QCheckBox* wyl = nullptr;
  QCheckBox* cl_win = nullptr;
  QCheckBox* syg = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* anuluj = nullptr;
  QLabel* Image1 = nullptr;
  QTimer* Timer1 = nullptr;

  void FormActivate();
  void Timer1Timer();
  void rozClick();
  void wylClick();
  void cl_winClick();
  void anulujClick();
  void Button1Click();
  // The close step; runs on every close request, also while the window is hidden.
  void FormClose();
  // The end signal: Sygnal.wav with a 1.5 s hold that keeps events running, else the beep.
  void muzyka();
  // "0" + text for a one-character text, else the text.
  static QString Czy_jeden_znak(const QString& text);

  // What a batch does: show (activation included), update and repaint; the main window's
  // control with the focus is noted ...
  void ShowForBatch();
  // ... the captions of the option group, in the current language; queueSignal gives `syg` the
  // caption of the queue and resume batches. Enables the three options.
  void SetOptionCaptions(bool queueSignal);
  // ... and the close: the close step, then the window is hidden and the main window made
  // active again with the focus on the noted control.
  void Close();

  int elapsedHours() const { return ElapsedHours; }
  int elapsedMinutes() const { return ElapsedMinutes; }
  int elapsedSeconds() const { return ElapsedSeconds; }
  // Sets the clock the next tick advances (shown at that tick).
  void setElapsed(int hours, int minutes, int seconds) {
    ElapsedHours = hours;
    ElapsedMinutes = minutes;
    ElapsedSeconds = seconds;
  }
  bool abortedByUser() const { return AbortedByUser; }
  // A new resumption record replaces the one an abort kept.
  void clearAbortedByUser() { AbortedByUser = false; }
  // For a batch without an after-transfer step: the options unticked and disabled.
  void ShowOptionsDisabled();
  // While on, "Przerwij" shows no box of its own: the batch running ends with one box that
  // says so (AbortText, then what it could not do).
  void DeferAbortBox(bool on) { abortBoxDeferred_ = on; }
  static QString AbortText();

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void reject() override;  // Esc does nothing

 private:
  void showElapsed();
  // The main window active again, asked of the window system whether or not it had made this
  // window active; with `noted`, the focus on the control noted at the show.
  void giveFocusBack(bool noted);
  // Shared part of the three option handlers.
  void optionChanged(QCheckBox* box, const char* code, QCheckBox* other1, QCheckBox* other2, bool signal);

  int ElapsedHours = 0;
  int ElapsedMinutes = 0;
  int ElapsedSeconds = 0;
  bool AbortedByUser = false;

  bool abortBoxDeferred_ = false;
  bool focusedSinceShow_ = false;
  QPointer<QWidget> returnFocus_;  // the main window's control with the focus at the show
};
extern TForm13* Form13;
