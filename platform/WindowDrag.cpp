/*
 * startDrag asks the window system for a move first. When that is refused, it attaches a Follower
 * child that moves the window to the pointer minus the press offset until the left button is
 * released. dragFromAnywhere filters the window's own left presses to start drags.
 */
#include "WindowDrag.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {

// While the button is held, every pointer move places the window; the release ends the move.
class Follower : public QObject {
 public:
  static constexpr char kName[] = "windowDragFollower";

  Follower(QWidget* window, const QPoint& offset) : QObject(window), window_(window), offset_(offset) {
    setObjectName(QLatin1String(kName));
    // The filter is installed on the application, so it sees moves whichever widget receives them.
    QCoreApplication::instance()->installEventFilter(this);
  }
  void stop() {
    QCoreApplication::instance()->removeEventFilter(this);
    // deleteLater is used because stop runs inside this object's own eventFilter.
    deleteLater();
  }

 protected:
  bool eventFilter(QObject*, QEvent* e) override {
    switch (e->type()) {
      case QEvent::MouseMove: {
        auto* m = static_cast<QMouseEvent*>(e);
        // A move without the left button means the release was missed, so following ends here.
        if (!(m->buttons() & Qt::LeftButton)) {
          stop();
          return false;
        }
        window_->move(m->globalPosition().toPoint() - offset_);
        return true;
      }
      case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) stop();
        return false;
      default: return false;
    }
  }

 private:
  QWidget* window_;
  QPoint offset_;
};

class Dragger : public QObject {
 public:
  explicit Dragger(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_ || e->type() != QEvent::MouseButtonPress) return false;
    auto* m = static_cast<QMouseEvent*>(e);
    if (m->button() != Qt::LeftButton) return false;
    startDrag(window_, m->globalPosition().toPoint());
    return true;
  }

 private:
  QWidget* window_;
};

}  // namespace

void startDrag(QWidget* window, const QPoint& globalPos) {
  if (window->windowHandle() && window->windowHandle()->startSystemMove()) return;
  // A press while a move by hand runs starts it afresh.
  for (QObject* o : window->findChildren<QObject*>(QLatin1String(Follower::kName), Qt::FindDirectChildrenOnly))
    static_cast<Follower*>(o)->stop();
  // Example: with the frame at (100,50), a press at (130,60) stores the offset (30,10), and a
  // later move to (200,90) places the frame at (170,80).
  new Follower(window, globalPos - window->frameGeometry().topLeft());
}

void dragFromAnywhere(QWidget* window) { window->installEventFilter(new Dragger(window)); }

}  // namespace plat
