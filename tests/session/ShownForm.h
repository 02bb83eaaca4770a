#pragma once
// The main window of the keyboard and screen-reader tests, shown as a user sees it.
#include <QApplication>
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
