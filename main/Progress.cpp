// The progress window: its controls, the elapsed-time clock, the options, abort, "W tle", the
// close step and the end signal.
#include "Progress.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "AccessibleNames.h"
#include "App.h"
#include "Boxes.h"
#include "Clock.h"
#include "Colors.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "Messages.h"
#include "Named.h"
#include "Sound.h"
#include "TextFile.h"
#include "Tray.h"
#include "WindowDrag.h"

// The single live instance: the constructor sets it, and the destructor clears it only if it still
// points to that window.
TForm13* Form13 = nullptr;

namespace {

using plat::named;

// English only when a main window exists and its language setting is 0; with no main window the
// texts are Polish.
bool english() { return Form1 && Form1->settings[orb::language] == 0; }

// The window's own texts follow its rule (Polish unless the language is 0); the abort text
// follows the message rule.
const plat::MessageText kMessages[] = {
    {"elapsed", "Upłynęło: ", "Lost Time: "},
    {"abort", "Przerwij!", "Break!"},
    {"now", "Aktualnie ściągnięto/wysłano:", "Dowlanding/sending now:"},
    {"aborted", "Ściąganie plików przerwane przez użytkownika", "Dowlanding files break by User"},
    {"options", "Opcje", "Option"},
    {"disconnect", "Po zakończeniu...   Rozłącz się", "After end...   Disconnect with FTP"},
    {"close", "Po zakończeniu...   Zamknij program", "After end...   Close program"},
    {"shutDown", "Po zakończeniu...   Zamknij komputer", "After end...   ShutDown computer"},
    {"signal", "Sygnalizuj dźwiękiem...", "Enabled voice signal"},
    {"queueSignal", "Włącz sygnał dźwiękowy", "Enabled voice signal"},
};

// The window's texts follow that rule, e.g. a language setting of 2 still shows Polish.
QString windowText(const char* name) { return plat::messageText(kMessages, name, !english()); }

QString programFileNoCase(const char* name) {
  return plat::findFileNoCase(plat::programFolder(), QString::fromLatin1(name));
}

// What a screen reader calls the window and the parts that show no text of their own.
const plat::AccessibleText kNames[] = {
    {"Form13", "Postęp operacji na plikach", "Progress of file operations"},
    {"Progressbar1", "Postęp bieżącego pliku", "Progress of current file"},
    {"Image1", "Orbeline", "Orbeline"},
};

// Writes the after-transfer choice as a one-character code into the main window's spr2: 0 none, 1
// disconnect, 2 close the program, 3 shut down, as the option handlers pass them.
void setAfterTransferAction(const char* code) {
  if (Form1) Form1->spr2->setText(QString::fromLatin1(code));
}

}  // namespace

TForm13::TForm13(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  setObjectName(QStringLiteral("Form13"));
  // The window is modeless, so the main window keeps handling events while a batch runs.
  setModal(false);
  // The button highlight of the design (white) with its black text, whatever the desktop's palette.
  fixTextAndBackground(this, kDesignText, kDesignWindow);
  setAutoFillBackground(true);

  komunikat = named(new QLabel(QStringLiteral("komunikat"), this), "komunikat");
  QFont bold = komunikat->font();
  bold.setBold(true);
  komunikat->setFont(bold);
  komunikat->setStyleSheet(QStringLiteral("color: navy;"));
  komunikat->setAlignment(Qt::AlignCenter);
  licznik = named(new QLabel(QStringLiteral("Operacje na pliku"), this), "licznik");
  Progressbar1 = named(new TGauge(this), "Progressbar1");
  Progressbar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background: red; }"));
  licznik2 = named(new QLabel(QStringLiteral("Całość..."), this), "licznik2");
  sped = named(new QLabel(QStringLiteral("Szybkość:"), this), "sped");
  Label1 = named(new QLabel(QStringLiteral("Aktualnie ściągnięto/wysłano:"), this), "Label1");
  lbl_ilosc = named(new QLabel(QStringLiteral("0 kB"), this), "lbl_ilosc");
  czas2 = named(new QLabel(QStringLiteral("Upłynęło: 00:00:00"), this), "czas2");
  czas2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  for (QLabel* l : {komunikat, licznik, licznik2, sped, lbl_ilosc}) l->setTextFormat(Qt::PlainText);
  Image1 = named(new QLabel(this), "Image1");

  GroupBox1 = named(new QGroupBox(QStringLiteral("Opcje"), this), "GroupBox1");
  roz = named(new QCheckBox(QStringLiteral("Po zakończeniu... Rozłącz się"), GroupBox1), "roz");
  wyl = named(new QCheckBox(QStringLiteral("Po zakończeniu... Zamknij program"), GroupBox1), "wyl");
  cl_win = named(new QCheckBox(QStringLiteral("Po zakończeniu... Zamknij komputer"), GroupBox1), "cl_win");
  syg = named(new QCheckBox(QStringLiteral("Sygnalizuj dźwiękiem..."), GroupBox1), "syg");
  Button1 = named(new QPushButton(QStringLiteral("W tle"), GroupBox1), "Button1");
  anuluj = named(new QPushButton(QStringLiteral("Przerwij"), GroupBox1), "anuluj");
  // Enter presses the button that has the focus, as Space does.
  for (QPushButton* b : {Button1, anuluj}) b->setAutoDefault(true);
  auto* options = new QGridLayout(GroupBox1);
  options->addWidget(roz, 0, 0);
  options->addWidget(wyl, 1, 0);
  options->addWidget(cl_win, 2, 0);
  options->addWidget(syg, 3, 0);
  options->addWidget(Button1, 0, 1);
  // The abort button spans two rows beside the middle options.
  options->addWidget(anuluj, 1, 1, 2, 1);

  auto* column = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  top->addWidget(komunikat, 1);
  top->addWidget(Image1);
  column->addLayout(top);
  column->addWidget(licznik);
  column->addWidget(Progressbar1);
  column->addWidget(licznik2);
  column->addWidget(sped);
  auto* counter = new QHBoxLayout;
  counter->addWidget(Label1);
  counter->addWidget(lbl_ilosc, 1);
  counter->addWidget(czas2);
  column->addLayout(counter);
  column->addWidget(GroupBox1);
  setMinimumWidth(460);
  // The abort button comes first in the tab order.
  setTabOrder(anuluj, Button1);
  setTabOrder(Button1, roz);
  anuluj->setFocus();

  Timer1 = named(new QTimer(this), "Timer1");
  // One tick a second drives the elapsed-time clock.
  Timer1->setInterval(1000);
  connect(Timer1, &QTimer::timeout, this, &TForm13::Timer1Timer);
  // The option handlers run also when code changes the boxes.
  connect(roz, &QCheckBox::toggled, this, &TForm13::rozClick);
  connect(wyl, &QCheckBox::toggled, this, &TForm13::wylClick);
  connect(cl_win, &QCheckBox::toggled, this, &TForm13::cl_winClick);
  connect(anuluj, &QPushButton::clicked, this, &TForm13::anulujClick);
  connect(Button1, &QPushButton::clicked, this, &TForm13::Button1Click);
  // Moving from the main window to this one activates it.
  connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this, previous = QPointer<QWindow>()](QWindow* now) mutable {
    const QPointer<QWindow> before = previous;
    previous = now;
    if (!now || now != windowHandle() || !Form1) return;
    // The window system may make this window active only after the batch has hidden it: the
    // main window takes the activation back, so its keys work.
    if (!isVisible()) {
      giveFocusBack(false);
      return;
    }
    // With no known previous window there is no move from the main window to detect.
    if (!before) return;
    // The focus that comes with showing belongs to the activation the show already ran.
    if (!focusedSinceShow_) {
      focusedSinceShow_ = true;
      return;
    }
    // Only a focus move straight from the main window runs FormActivate again, which restarts the
    // clock and unchecks the three after-transfer options.
    if (before == Form1->windowHandle()) FormActivate();
  });
  plat::dragFromAnywhere(this);  // from any point of the window
  Form13 = this;
}

TForm13::~TForm13() {
  if (Form13 == this) Form13 = nullptr;
}

QString TForm13::Czy_jeden_znak(const QString& text) {
  // Pads a one-digit number to two, e.g. 7 gives 07 and 12 stays 12.
  return text.size() == 1 ? QStringLiteral("0") + text : text;
}

void TForm13::showElapsed() {
  czas2->setText(windowText("elapsed") + Czy_jeden_znak(QString::number(ElapsedHours)) + QLatin1Char(':') +
                 Czy_jeden_znak(QString::number(ElapsedMinutes)) + QLatin1Char(':') +
                 Czy_jeden_znak(QString::number(ElapsedSeconds)));
}

void TForm13::FormActivate() {
  Timer1->start();
  showElapsed();
  const bool en = english();
  plat::setAccessibleNames(this, kNames, en);
  anuluj->setText(windowText("abort"));
  Label1->setText(windowText("now"));
  // Unchecking a box that was checked runs its handler, which ends with code 0 and syg unchecked
  // and disabled once none of the three is left checked.
  wyl->setChecked(false);
  roz->setChecked(false);
  cl_win->setChecked(false);
}

void TForm13::Timer1Timer() {
  // Seconds carry into minutes after 59 and minutes into hours at 60; hours have no limit, e.g.
  // 0:59:59 becomes 1:00:00.
  if (ElapsedSeconds == 59) {
    ElapsedSeconds = 0;
    if (++ElapsedMinutes == 60) {
      ElapsedMinutes = 0;
      ++ElapsedHours;
    }
  } else {
    ++ElapsedSeconds;
  }
  showElapsed();
}

// A checked box becomes the only checked one of the three and writes its code; disconnect and
// close enable syg, while shutdown unchecks and disables it. Unchecking the other two re-enters
// this method for them, and those calls do nothing because their box is unchecked while the first
// one still is checked. With none checked, the code returns to 0 and syg is cleared and disabled.
void TForm13::optionChanged(QCheckBox* box, const char* code, QCheckBox* other1, QCheckBox* other2, bool signal) {
  if (box->isChecked()) {
    setAfterTransferAction(code);
    other1->setChecked(false);
    other2->setChecked(false);
    if (signal) {
      syg->setEnabled(true);
    } else {
      syg->setChecked(false);
      syg->setEnabled(false);
    }
  }
  if (!roz->isChecked() && !wyl->isChecked() && !cl_win->isChecked()) {
    setAfterTransferAction("0");
    syg->setChecked(false);
    syg->setEnabled(false);
  }
}

void TForm13::rozClick() { optionChanged(roz, "1", wyl, cl_win, true); }
void TForm13::wylClick() { optionChanged(wyl, "2", roz, cl_win, true); }
void TForm13::cl_winClick() { optionChanged(cl_win, "3", roz, wyl, false); }

void TForm13::anulujClick() {
  // Pending events run first; if the application terminates meanwhile, abort goes no further.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  Timer1->stop();
  AbortedByUser = true;
  bool failed = false;
  try {
    // A throw from AbortTransfer is only noted: the named buttons are still re-enabled, but the
    // settings and the delete-all menu items stay as they were.
    if (Form1 && Form1->FTP) Form1->FTP->AbortTransfer();
  } catch (...) {
    failed = true;
  }
  if (Form1) {
    // Main-window controls are found by object name; a name that finds nothing is skipped.
    const char* buttons[] = {"zamien", "komenda", "filtr2", "n_serwer", "n_dir", "usun_ftp", "sciagnij_ftp", "Cofnij"};
    for (const char* n : buttons)
      if (QWidget* w = Form1->findChild<QWidget*>(QString::fromLatin1(n))) w->setEnabled(true);
    if (!failed) {
      Form1->Ustawienia2->setEnabled(true);
      for (const char* n : {"usun_all", "usun_all2"})
        if (QAction* a = Form1->menuItem(QString::fromLatin1(n))) a->setEnabled(true);
    }
  }
  if (!failed) {
    QCoreApplication::processEvents();
    if (plat::terminated()) return;
  }
  // With abortBoxDeferred_ set, no message box is shown and the window closes straight away.
  if (!abortBoxDeferred_) {
    plat::dialogs().messageBox(this, AbortText(), orb::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
    if (plat::terminated()) return;
  }
  Close();
}

QString TForm13::AbortText() { return plat::messageText(kMessages, "aborted"); }

void TForm13::Button1Click() {
  if (!Form1) return;
  TTrayIcon* tray = Form1->tr_Icona;
  // The icon is looked up in the program folder without regard to case.
  const QString icon = programFileNoCase("ico_ftp2.ico");
  // Without a notification area the icon could not bring the windows back: nothing is hidden.
  if (QFileInfo(icon).isFile() && plat::trayArea().available()) {
    tray->loadIcon(icon);
    tray->UpdateTrayIcon();
    tray->setVisible(true);
    Form1->hide();
    hide();
    // hidden_in_tray records that both windows are hidden and only the tray icon remains.
    Form1->hidden_in_tray = true;
  }
  // The hint is set even when the icon file or the notification area was missing and nothing was
  // hidden.
  tray->setHint(QStringLiteral("Orbeline Ściąganie/wysyłanie w tle"));
}

void TForm13::FormClose() {
  Timer1->stop();
  // The sound plays before the clock resets, and only when syg is checked.
  if (syg->isChecked()) muzyka();
  ElapsedHours = 0;
  ElapsedMinutes = 0;
  ElapsedSeconds = 0;
  if (!Form1) return;
  Form1->clearDownloadQueue();
  // error.dat in the program folder is removed only after a batch that the user did not abort.
  if (!AbortedByUser) {
    const QString record = programFileNoCase("error.dat");
    if (QFileInfo::exists(record)) QFile::remove(record);
  }
  TTrayIcon* tray = Form1->tr_Icona;
  // The tray icon goes back to ico_ftp.ico and the idle hint only when the icon is showing.
  if (tray && tray->Visible()) {
    const QString icon = programFileNoCase("ico_ftp.ico");
    if (QFileInfo(icon).isFile() && tray->loadIcon(icon)) tray->UpdateTrayIcon();
    tray->setHint(QStringLiteral("Orbeline Klient-FTP"));
  }
}

void TForm13::muzyka() {
  const QString wav = programFileNoCase("Sygnal.wav");
  // A found wave file is played; without one, a plain beep sounds.
  if (QFileInfo(wav).isFile()) {
    plat::sound().play(wav);
    plat::holdPumping(1500);
  } else {
    plat::sound().beep();
  }
}

void TForm13::ShowForBatch() {
  // The main window's focused control is recorded only when this window is hidden, so repeated
  // calls during one batch keep the first control.
  if (!isVisible() && Form1) returnFocus_ = Form1->focusWidget();
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    adjustSize();
    // The window is sized, then centred on the primary screen's available area.
    move(screen->availableGeometry().center() - rect().center());
  }
  show();
  // A keyboard user reaches abort and the options at once: the window takes the focus.
  raise();
  activateWindow();
  anuluj->setFocus();
  update();
  repaint();
}

void TForm13::SetOptionCaptions(bool queueSignal) {
  GroupBox1->setTitle(windowText("options"));
  roz->setText(windowText("disconnect"));
  wyl->setText(windowText("close"));
  cl_win->setText(windowText("shutDown"));
  syg->setText(windowText(queueSignal ? "queueSignal" : "signal"));
  for (QCheckBox* b : {roz, wyl, cl_win}) b->setEnabled(true);
}

void TForm13::ShowOptionsDisabled() {
  for (QCheckBox* b : {roz, wyl, cl_win, syg}) {
    b->setChecked(false);
    b->setEnabled(false);
  }
}

void TForm13::Close() {
  FormClose();
  // Visibility is read before hiding, so the focus goes back only when the window was actually
  // showing.
  const bool shown = isVisible();
  hide();
  // The focus goes back where the batch was started, also when the window system has not made
  // this window active yet (it may still do so, or never).
  if (shown) giveFocusBack(true);
}

void TForm13::giveFocusBack(bool noted) {
  // Hidden in the notification area, the main window stays so; a modal dialog keeps its focus.
  if (!Form1 || !Form1->isVisible() || QApplication::activeModalWidget()) return;
  QWidget* control = returnFocus_;
  // The recorded control gets the focus only on a call from Close, and only if it still belongs to
  // the main window and is visible and enabled; otherwise only the main window is activated.
  if (noted && control && control->window() == Form1 && control->isVisible() && control->isEnabled())
    control->setFocus(Qt::ActiveWindowFocusReason);
  Form1->activateWindow();
}

void TForm13::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (e->spontaneous()) return;
  // Each show made by the program resets focusedSinceShow_, so the focus change that comes with
  // this show is not taken as a move from the main window.
  focusedSinceShow_ = false;
  FormActivate();
}

// A close from the window system runs the same cleanup as Close, then lets the window close.
void TForm13::closeEvent(QCloseEvent* e) {
  FormClose();
  e->accept();
}

// reject does nothing, so Esc never closes the window; it goes away only through abort, Close or a
// close event.
void TForm13::reject() {}

