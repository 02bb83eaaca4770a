#include "WindowDrag.h"

#include <QMouseEvent>
#include <QObject>
#include <QPoint>
#include <QWidget>
#include <QWindow>

namespace plat {
namespace {

class Dragger : public QObject {
 public:
  explicit Dragger(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != window_) return false;
    switch (e->type()) {
      case QEvent::MouseButtonPress: {
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() != Qt::LeftButton) return false;
        if (window_->windowHandle() && window_->windowHandle()->startSystemMove()) return true;
        dragging_ = true;
        offset_ = m->globalPosition().toPoint() - window_->frameGeometry().topLeft();
        return true;
      }
      case QEvent::MouseMove:
        if (!dragging_) return false;
        window_->move(static_cast<QMouseEvent*>(e)->globalPosition().toPoint() - offset_);
        return true;
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        return false;
      default: return false;
    }
  }

 private:
  QWidget* window_;
  bool dragging_ = false;
  QPoint offset_;
};

}  // namespace

void dragFromAnywhere(QWidget* window) { window->installEventFilter(new Dragger(window)); }

}  // namespace plat
