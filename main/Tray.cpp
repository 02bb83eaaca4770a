// The notification-area icon of the main window and its menu, the title-bar button that hides
// the window there, and the shutdown component.
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include "App.h"
#include "CaptBtn.h"
#include "Form1.h"
#include "Tray.h"

namespace {

constexpr int kCaptionButtonMargin = 92;
// The watchdog polls once a second, so a window hidden in the tray comes back at most about a
// second after the notification area goes away.
constexpr int kTrayWatchMs = 1000;

QIcon programIcon() {
  QIcon icon;
  // Three sizes are added so that the window title, the tray and the task switcher can each pick
  // the closest one.
  for (int size : {16, 32, 48}) icon.addFile(QStringLiteral(":/orbeline/orbeline-%1.png").arg(size), QSize(size, size));
  return icon;
}

}  // namespace

void TForm1::createTray() {
  setWindowIcon(programIcon());
  tr_Icona = new TTrayIcon(this);
  tr_Icona->setIcon(windowIcon());
  tr_Icona->setHint(QStringLiteral("Orbeline - Klient FTP"));
  // Menu_tray must already exist, since it is handed to the icon here and used again in
  // tr_IconaClick.
  tr_Icona->setPopupMenu(Menu_tray);
  tr_Icona->OnClick = [this](TTrayIcon* sender, Qt::MouseButton button) { tr_IconaClick(sender, button); };
  auto item = [this](const char* name, void (TForm1::*handler)()) {
    // UniqueConnection keeps a second call of createTray from connecting the same handler twice,
    // which would run it twice per click. An item that menuItem cannot find is skipped.
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, handler, Qt::UniqueConnection);
  };
  item("pokaz_okno", &TForm1::pokaz_oknoClick);
  item("Tray_zamknij", &TForm1::Tray_zamknijClick);

  CButton = new TCaptionButton(this);
  CButton->setGlyph(QPixmap(QStringLiteral(":/orbeline/caption-glyph.png")));
  CButton->setRightMargin(kCaptionButtonMargin);
  CButton->setVisible(true);
  CButton->OnClick = [this] { CButtonClick(); };

  tray_watchdog = new QTimer(this);
  tray_watchdog->setObjectName(QStringLiteral("tray_watchdog"));
  tray_watchdog->setInterval(kTrayWatchMs);
  connect(tray_watchdog, &QTimer::timeout, this, &TForm1::trayWatchdog);
  tray_watchdog->start();

  Shutdown1 = std::make_unique<TShutdown>();
  Shutdown1->MessageString = QStringLiteral("Operacja na systemie operacyjnym...");
  Shutdown1->TimeOut = 0;
  Shutdown1->AllowAbort = true;
}

void TForm1::pokaz_oknoClick() {
  setWindowState(Qt::WindowMaximized);
  show();  // the show handler still sees hidden_in_tray set
  hidden_in_tray = false;
  tr_Icona->setVisible(false);
}

void TForm1::tr_IconaClick(TTrayIcon*, Qt::MouseButton button) {
  // Only the left button opens the menu here, and only once the tray menu exists.
  if (button != Qt::LeftButton || !Menu_tray) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  // The menu opens near the bottom-right corner of the primary screen. With the fallback 800×600
  // area, it opens at (760, 580).
  Menu_tray->popup(QPoint(area.width() - 40, area.height() - 20));
}

void TForm1::CButtonClick() {
  // Without a notification area no icon could bring the window back: nothing is hidden.
  if (!plat::trayArea().available()) return;
  hidden_in_tray = true;
  tr_Icona->setVisible(true);
  hide();
}

void TForm1::trayWatchdog() {
  // Brings a tray-hidden window back when the notification area disappears while it is hidden.
  // Otherwise no icon would be left to restore it.
  if (hidden_in_tray && !isVisible() && !plat::trayArea().available()) pokaz_oknoClick();
}

void TForm1::Tray_zamknijClick() {
  // Pending events run first. If they ended the program, the close is not started a second time.
  QCoreApplication::processEvents();
  if (plat::terminated()) return;
  zamknijClick();
}
