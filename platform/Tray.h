#pragma once
// The notification-area icon: an icon with a tip of at most 63 characters and a popup menu,
// realised with QSystemTrayIcon. Whether a notification area exists goes through a seam.
// The desktop reports clicks only: a left click arrives as down, click, up; a right click as
// down, click, the menu at the pointer, up; a middle click likewise; and double clicks. The
// icon never reports pointer moves.
#include <QIcon>
#include <QSystemTrayIcon>
#include <QObject>
#include <QPoint>
#include <QString>
#include <functional>

class QMenu;

namespace plat {

class ITrayArea {
 public:
  virtual ~ITrayArea() = default;
  virtual bool available() = 0;
};

ITrayArea& trayArea();
void setTrayArea(ITrayArea* t);  // nullptr restores the real test of the desktop

}  // namespace plat

class TTrayIcon : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxHint = 63;

  // Takes the identifier after those of the owner's other icons (the first one gets 2).
  explicit TTrayIcon(QObject* owner = nullptr);
  ~TTrayIcon() override;

  bool Visible() const { return visible_; }
  // Adds the icon to the notification area or removes it; the same value does nothing.
  void setVisible(bool on);
  QString Hint() const { return hint_; }
  // Cut to 63 characters; a tip equal to the stored one asks nothing.
  void setHint(const QString& text);
  const QIcon& Icon() const { return icon_; }
  void setIcon(const QIcon& icon);
  // Loads the picture of a file into Icon (shown at the next UpdateTrayIcon); false, and the
  // picture kept, when the file cannot be read.
  bool loadIcon(const QString& path);
  QString iconFile() const { return iconFile_; }  // the file Icon came from last
  // Hands the stored picture and tip to the notification area.
  void UpdateTrayIcon();
  int updateCount() const { return updates_; }  // requests to change the shown icon or tip

  QMenu* PopupMenu() const { return menu_; }
  void setPopupMenu(QMenu* menu);

  // The icon's identifier among the owner's icons.
  quint16 TrayID() const { return trayId_; }
  // A button went down on the icon and has not come up yet.
  bool LDown() const { return lDown_; }
  bool RDown() const { return rDown_; }
  bool MDown() const { return mDown_; }

  // What the desktop reports for the icon, turned into the events below.
  void shellActivated(QSystemTrayIcon::ActivationReason reason);

  using MouseEvent = std::function<void(TTrayIcon* sender, Qt::MouseButton button)>;
  MouseEvent OnClick;  // a press and release of a mouse button on the icon
  MouseEvent OnMouseDown;
  MouseEvent OnMouseUp;
  MouseEvent OnDblClick;
  std::function<void(TTrayIcon* sender)> OnMouseMove;
  // Where the menu of a right click opens; the pointer's position when empty (tests set it).
  std::function<QPoint()> menuPosition;

 private:
  void ensureShellIcon();
  void fire(const MouseEvent& e, Qt::MouseButton button);
  // Down, click (with the menu for the right button), up: one whole press and release.
  void pressAndRelease(Qt::MouseButton button, bool& down);

  QSystemTrayIcon* shell_ = nullptr;  // made when the icon is first shown in a notification area
  QIcon icon_;
  QString iconFile_;
  QString hint_;
  QMenu* menu_ = nullptr;
  bool visible_ = false;
  int updates_ = 0;
  quint16 trayId_ = 1;
  bool lDown_ = false;
  bool rDown_ = false;
  bool mDown_ = false;
};
