#include "FocusFrame.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>

namespace plat {
namespace {

class FocusFramePainter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::Paint || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // The control paints itself first; the mark goes over it.
    static_cast<QObject*>(w)->event(e);
    if (w->hasFocus()) {
      QPainter p(w);
      QStyleOptionFocusRect option;
      option.initFrom(w);
      // Shown however the focus came, not only after a key moved it.
      option.state |= QStyle::State_KeyboardFocusChange | QStyle::State_HasFocus;
      option.rect = w->rect().adjusted(1, 1, -1, -1);
      option.backgroundColor = w->palette().color(w->backgroundRole());
      w->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &p, w);
    }
    return true;
  }
};

FocusFramePainter* painter() {
  static QPointer<FocusFramePainter> f;
  if (!f) f = new FocusFramePainter(QCoreApplication::instance());
  return f;
}

}  // namespace

void showFocusFrame(QWidget* w) {
  if (!w) return;
  w->removeEventFilter(painter());
  w->installEventFilter(painter());
}

}  // namespace plat
