/*
 * Backs TTrayIcon with a QSystemTrayIcon that is created only when the icon is first shown and a
 * notification area is available; setTrayArea can replace the availability check. The picture and
 * tip are stored here and pushed to that icon by UpdateTrayIcon. Activation reasons arrive in
 * shellActivated and become down, click, up and double-click callbacks.
 */
#include "Tray.h"

#include <QCursor>
#include <QImageReader>
#include <QMenu>
#include <QPointer>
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

// QObject(owner) has already appended this object to the owner's children, with trayId_ still at
// its initial 1.
TTrayIcon::TTrayIcon(QObject* owner) : QObject(owner) {
  // This icon is already among the owner's children, so it counts itself too.
  if (owner)
    for (QObject* c : owner->children())
      if (auto* t = qobject_cast<TTrayIcon*>(c); t && t->trayId_ >= trayId_) trayId_ = quint16(t->trayId_ + 1);
}

TTrayIcon::~TTrayIcon() {
  // Hiding first takes the icon out of the notification area; then shell_, which has no parent, is
  // deleted.
  setVisible(false);
  delete shell_;
}

void TTrayIcon::ensureShellIcon() {
  if (shell_) return;
  shell_ = new QSystemTrayIcon;
  shell_->setIcon(icon_);
  shell_->setToolTip(hint_);
  // The menu is opened by the icon itself on a right click, not handed to the desktop.
  connect(shell_, &QSystemTrayIcon::activated, this, &TTrayIcon::shellActivated);
}

void TTrayIcon::fire(const MouseEvent& e, Qt::MouseButton button) {
  if (e) e(this, button);
}

// down is set before OnMouseDown, so a handler that clears it (for example by calling setVisible,
// which resets all three flags) suppresses the click and the menu. The QPointer checks end the
// sequence if a handler destroyed this icon.
void TTrayIcon::pressAndRelease(Qt::MouseButton button, bool& down) {
  QPointer<TTrayIcon> self(this);
  down = true;
  fire(OnMouseDown, button);
  if (!self) return;
  if (down) {
    fire(OnClick, button);
    if (!self) return;
    if (button == Qt::RightButton && menu_) menu_->popup(menuPosition ? menuPosition() : QCursor::pos());
    if (!self) return;
  }
  down = false;
  fire(OnMouseUp, button);
}

void TTrayIcon::shellActivated(QSystemTrayIcon::ActivationReason reason) {
  switch (reason) {
    case QSystemTrayIcon::Trigger: pressAndRelease(Qt::LeftButton, lDown_); break;
    case QSystemTrayIcon::Context: pressAndRelease(Qt::RightButton, rDown_); break;
    case QSystemTrayIcon::MiddleClick: pressAndRelease(Qt::MiddleButton, mDown_); break;
    case QSystemTrayIcon::DoubleClick: fire(OnDblClick, Qt::LeftButton); break;
    case QSystemTrayIcon::Unknown: break;
  }
}

void TTrayIcon::setVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  lDown_ = rDown_ = mDown_ = false;
  if (on) {
    // visible_ stays true even without an area, so a second setVisible(true) does nothing; only
    // setVisible(false) followed by setVisible(true) tries again.
    if (!plat::trayArea().available()) return;  // nowhere to show it
    ensureShellIcon();
    shell_->show();
  } else if (shell_) {
    shell_->hide();
  }
}

void TTrayIcon::setHint(const QString& text) {
  // Example: a 70-character tip keeps its first 63 characters; if those equal the stored tip,
  // updateCount does not rise.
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
  // The count rises before the shell check, so requests made while the icon is hidden are counted
  // too.
  ++updates_;
  if (!shell_) return;  // not shown: the change waits for the next showing
  shell_->setIcon(icon_);
  shell_->setToolTip(hint_);
}

void TTrayIcon::setPopupMenu(QMenu* menu) { menu_ = menu; }
