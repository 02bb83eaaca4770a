#pragma once
// The notification-area icon: an icon with a tip of at most 63 characters and a popup menu,
// realised with QSystemTrayIcon. Whether a notification area exists goes through a seam.
#include <QIcon>
#include <QObject>
#include <QString>
#include <functional>

class QMenu;
class QSystemTrayIcon;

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

  // A press and release of a mouse button on the icon.
  std::function<void(TTrayIcon* sender, Qt::MouseButton button)> OnClick;

 private:
  void ensureShellIcon();

  QSystemTrayIcon* shell_ = nullptr;  // made when the icon is first shown in a notification area
  QIcon icon_;
  QString iconFile_;
  QString hint_;
  QMenu* menu_ = nullptr;
  bool visible_ = false;
  int updates_ = 0;
};
