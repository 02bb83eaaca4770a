#include "Tray.h"

#include <QImageReader>
#include <QMenu>
#include <QSystemTrayIcon>

namespace plat {
namespace {

class RealTrayArea : public ITrayArea {
 public:
  bool available() override { return QSystemTrayIcon::isSystemTrayAvailable(); }
};

ITrayArea*& installed() {
  static ITrayArea* t = nullptr;
  return t;
}

}  // namespace

ITrayArea& trayArea() {
  static RealTrayArea real;
  return installed() ? *installed() : real;
}

void setTrayArea(ITrayArea* t) { installed() = t; }

}  // namespace plat

TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner) {}

TTrayIcon::~TTrayIcon() {
  setVisible(false);
  delete shell_;
}

void TTrayIcon::ensureShellIcon() {
  if (shell_) return;
  shell_ = new QSystemTrayIcon;
  shell_->setIcon(icon_);
  shell_->setToolTip(hint_);
  shell_->setContextMenu(menu_);
  connect(shell_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    if (!OnClick) return;
    if (reason == QSystemTrayIcon::Trigger)
      OnClick(this, Qt::LeftButton);
    else if (reason == QSystemTrayIcon::MiddleClick)
      OnClick(this, Qt::MiddleButton);
  });
}

void TTrayIcon::setVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  if (on) {
    if (!plat::trayArea().available()) return;  // nowhere to show it
    ensureShellIcon();
    shell_->show();
  } else if (shell_) {
    shell_->hide();
  }
}

void TTrayIcon::setHint(const QString& text) {
  const QString cut = text.left(kMaxHint);
  if (cut == hint_) return;
  hint_ = cut;
  UpdateTrayIcon();
}

void TTrayIcon::setIcon(const QIcon& icon) {
  icon_ = icon;
  iconFile_.clear();
  if (visible_) UpdateTrayIcon();
}

bool TTrayIcon::loadIcon(const QString& path) {
  if (!QImageReader(path).canRead()) return false;  // the icon keeps its picture
  icon_ = QIcon(path);
  iconFile_ = path;
  return true;
}

void TTrayIcon::UpdateTrayIcon() {
  ++updates_;
  if (!shell_) return;  // not shown: the change waits for the next showing
  shell_->setIcon(icon_);
  shell_->setToolTip(hint_);
}

void TTrayIcon::setPopupMenu(QMenu* menu) {
  menu_ = menu;
  if (shell_) shell_->setContextMenu(menu);
}
