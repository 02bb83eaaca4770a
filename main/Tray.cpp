// The notification-area icon of the main window, its menu's "show the window", and the
// shutdown component.
#include <QAction>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>

#include "Form1.h"
#include "Tray.h"

void TForm1::createTray() {
  tr_Icona = new TTrayIcon(this);
  tr_Icona->setIcon(windowIcon());
  tr_Icona->setHint(QStringLiteral("Orbeline - Klient FTP"));
  tr_Icona->setPopupMenu(Menu_tray);
  tr_Icona->OnClick = [this](TTrayIcon* sender, Qt::MouseButton button) { tr_IconaClick(sender, button); };
  if (QAction* a = menuItem(QStringLiteral("pokaz_okno"))) connect(a, &QAction::triggered, this, &TForm1::pokaz_oknoClick);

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
  if (button != Qt::LeftButton || !Menu_tray) return;
  const QScreen* screen = QGuiApplication::primaryScreen();
  const QRect area = screen ? screen->geometry() : QRect(0, 0, 800, 600);
  Menu_tray->popup(QPoint(area.width() - 40, area.height() - 20));
}
