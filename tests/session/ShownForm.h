#pragma once
// The main window of the keyboard and screen-reader tests, shown as a user sees it, and whether
// a control shows the focus.
#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>

#include "ShellFixture.h"

class ShownFormTest : public ShellTest {
 protected:
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  // The main window, shown (and made active when `active`), in Polish (1) or English (0).
  void openForm(int language, bool active) {
    auto s = polishSettings(0);
    s[4] = language;
    writeSettings(s);
    form = makeForm();
    form->resize(1000, 700);
    form->show();
    if (active) form->activateWindow();
    QApplication::processEvents();
  }
  std::unique_ptr<TForm1> form;
};

// The control looks different with the focus than without it.
inline bool focusShows(QWidget* w) {
  w->clearFocus();
  QApplication::processEvents();
  const QImage without = w->grab().toImage();
  w->setFocus(Qt::TabFocusReason);
  QApplication::processEvents();
  if (!w->hasFocus()) return false;
  return w->grab().toImage() != without;
}
