#pragma once
// Mouse input of the drag tests: events sent straight to a widget, positions in its coordinates.
#include <QApplication>
#include <QMouseEvent>
#include <QPoint>
#include <QWidget>

namespace testsupport {

inline void sendMouse(QWidget* w, QEvent::Type type, const QPoint& global, Qt::MouseButton button,
                      Qt::MouseButtons buttons) {
  QMouseEvent e(type, QPointF(w->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// Presses the left button at `at` in `w`, moves by `by` in two steps and releases.
inline void dragBy(QWidget* w, const QPoint& at, const QPoint& by) {
  const QPoint start = w->mapToGlobal(at);
  sendMouse(w, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseMove, start + by / 2, Qt::NoButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseMove, start + by, Qt::NoButton, Qt::LeftButton);
  sendMouse(w, QEvent::MouseButtonRelease, start + by, Qt::LeftButton, Qt::NoButton);
}

}  // namespace testsupport
