// The one window drag: a frameless window follows the left button from wherever no control of
// its own takes the press, and a drag started by hand follows until the release.
#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

#include "MouseDrag.h"
#include "WindowDrag.h"

namespace {

using testsupport::dragBy;
using testsupport::sendMouse;

// A frameless top-level window with a label and a button at fixed places, shown at once. The press
// point (200, 150) used below falls on the window's own background: the label covers 10..110 by
// 10..30 and the button covers 10..90 by 100..130.
struct Window {
  QWidget w{nullptr, Qt::FramelessWindowHint};
  QLabel* label = new QLabel(QStringLiteral("text"), &w);
  QPushButton* button = new QPushButton(QStringLiteral("OK"), &w);
  Window() {
    w.setGeometry(100, 100, 300, 200);
    label->setGeometry(10, 10, 100, 20);
    button->setGeometry(10, 100, 80, 30);
    w.show();
  }
};

TEST(WindowDrag, FromTheBackgroundAndALabelNotFromAButton) {
  Window win;
  plat::dragFromAnywhere(&win.w);
  // Each expected position below is an offset from this shown position, so the test does not
  // depend on where the window manager put it.
  const QPoint start = win.w.pos();
  dragBy(&win.w, QPoint(200, 150), QPoint(30, 20));
  EXPECT_EQ(win.w.pos(), start + QPoint(30, 20));

  // The offsets add up. The label drag adds (-10, 15) to the earlier (30, 20), so the window ends
  // at start + (20, 35).
  dragBy(win.label, QPoint(5, 5), QPoint(-10, 15));
  EXPECT_EQ(win.w.pos(), start + QPoint(20, 35));

  const QPoint before = win.w.pos();
  // The press on the button is taken by the button itself, so the window must stay exactly where
  // the label drag left it.
  dragBy(win.button, QPoint(5, 5), QPoint(40, 40));
  EXPECT_EQ(win.w.pos(), before);
}

TEST(WindowDrag, OnlyTheLeftButtonAndOnlyUntilItsRelease) {
  Window win;
  plat::dragFromAnywhere(&win.w);
  const QPoint start = win.w.pos();
  const QPoint at = win.w.mapToGlobal(QPoint(200, 150));
  // A right-button press and a move with the right button held must not move the window. The
  // release clears the right button so that the left-button drag below begins from no press.
  sendMouse(&win.w, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
  sendMouse(&win.w, QEvent::MouseMove, at + QPoint(25, 25), Qt::NoButton, Qt::RightButton);
  EXPECT_EQ(win.w.pos(), start);
  sendMouse(&win.w, QEvent::MouseButtonRelease, at + QPoint(25, 25), Qt::RightButton, Qt::NoButton);

  dragBy(&win.w, QPoint(200, 150), QPoint(10, 10));
  ASSERT_EQ(win.w.pos(), start + QPoint(10, 10));
  const QPoint after = win.w.pos();
  const QPoint now = win.w.mapToGlobal(QPoint(200, 150));
  // This move still reports the left button as held, but it comes after dragBy's release. The
  // window stays put because the drag ends at the release, whatever button state a later move
  // reports.
  sendMouse(&win.w, QEvent::MouseMove, now + QPoint(50, 50), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(win.w.pos(), after);
}

TEST(WindowDrag, StartedByHandFromAPressOnAChild) {
  Window win;  // no drag installed: the press is handed over by the window's own code
  const QPoint start = win.w.pos();
  const QPoint at = win.label->mapToGlobal(QPoint(5, 5));
  // startDrag takes the global press point. Moves delivered to the label then move the window by
  // their offset from that point, (7, -3) here.
  plat::startDrag(&win.w, at);
  sendMouse(win.label, QEvent::MouseMove, at + QPoint(7, -3), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(win.w.pos(), start + QPoint(7, -3));
  sendMouse(win.label, QEvent::MouseButtonRelease, at + QPoint(7, -3), Qt::LeftButton, Qt::NoButton);
  sendMouse(win.label, QEvent::MouseMove, at + QPoint(40, 40), Qt::NoButton, Qt::LeftButton);
  EXPECT_EQ(win.w.pos(), start + QPoint(7, -3));
}

}  // namespace
