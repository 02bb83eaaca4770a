// Entry point of the tests that link no window library: one QCoreApplication for all tests.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "App.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  plat::installIdleHook();  // as the programs do: blocking calls keep the event loop turning
  return RUN_ALL_TESTS();
}
