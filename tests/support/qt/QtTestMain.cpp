// Entry point of the Qt test programs: one QApplication on the offscreen platform for all tests.
// Kept alone in its file so that a program with its own main() never pulls it in.
#include <QApplication>
#include <gtest/gtest.h>

#include "App.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  plat::installIdleHook();  // as the programs do: blocking calls keep the event loop turning
  return RUN_ALL_TESTS();
}
