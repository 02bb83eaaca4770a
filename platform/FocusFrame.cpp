#include "FocusFrame.h"

#include <QAbstractScrollArea>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QWidget>
#include <algorithm>

namespace plat {
namespace {

class FocusFramePainter : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (!watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    // A scroll area repaints only its viewport when the focus comes or goes.
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) {
      w->update();
      return false;
    }
    if (e->type() != QEvent::Paint) return false;
    // The control paints itself first; the mark goes over it.
    static_cast<QObject*>(w)->event(e);
    if (w->hasFocus() && qobject_cast<QAbstractScrollArea*>(w)) {
      // The viewport covers the face: the mark is the frame, in the highlight colour.
      const int width = std::max(1, static_cast<QFrame*>(w)->frameWidth());
      QPainter p(w);
      p.setPen(Qt::NoPen);
      p.setBrush(w->palette().color(QPalette::Highlight));
      const QRect r = w->rect();
      p.drawRect(QRect(r.left(), r.top(), r.width(), width));
      p.drawRect(QRect(r.left(), r.bottom() - width + 1, r.width(), width));
      p.drawRect(QRect(r.left(), r.top(), width, r.height()));
      p.drawRect(QRect(r.right() - width + 1, r.top(), width, r.height()));
    } else if (w->hasFocus()) {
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
