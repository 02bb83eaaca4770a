#pragma once
// The main window in a language with the dialogs of the start, for the tests of those dialogs.
#include <memory>

#include "AppDialogs.h"
#include "ShellFixture.h"
#include "StartDialogs.h"

class StartedWindowTest : public ShellTest {
 protected:
  void start(int language) {
    auto s = polishSettings(0);
    s[4] = language;
    writeSettings(s);
    form = makeForm();
    createStartDialogs(form.get());
  }
  void TearDown() override {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
    form.reset();
    ShellTest::TearDown();
  }
  std::unique_ptr<TForm1> form;
};
