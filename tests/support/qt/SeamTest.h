#pragma once
// Base fixture of the Qt tests: a fresh temporary program folder, the dialog double installed
// and the terminate flag cleared, all put back after the test.
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "App.h"
#include "DialogDouble.h"
#include "Language.h"
#include "Protect.h"

namespace testsupport {

class SeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    ASSERT_TRUE(keys_.isValid());
    plat::setProgramFolder(folder_.path());
    plat::setProtectKeyFolder(keys_.path());  // never the user's own key
    plat::resetTerminated();
  }
  void TearDown() override {
    plat::setProgramFolder(QString());
    plat::setProtectKeyFolder(QString());
    plat::setUiLanguagePolish(false);  // a window made in Polish leaves Qt's texts English again
    plat::resetTerminated();
  }

  QString folder() const { return folder_.path(); }
  QString file(const QString& name) const { return folder_.filePath(name); }

  DialogDouble boxes;

 private:
  QTemporaryDir folder_;
  QTemporaryDir keys_;
};

}  // namespace testsupport
