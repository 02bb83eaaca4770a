#include <QCoreApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <gtest/gtest.h>

#include "App.h"
#include "IdIdle.h"
#include "SeamTest.h"
#include "WaitCursor.h"

namespace {

class AppTest : public testsupport::SeamTest {};

TEST_F(AppTest, ProgramFolderIsInjectedAndRestored) {
  EXPECT_EQ(plat::programFolder(), folder());
  EXPECT_EQ(plat::programFile("konf.dat"), folder() + "/konf.dat");

  plat::setProgramFolder(folder() + "//");
  EXPECT_EQ(plat::programFile("roz.dat"), folder() + "/roz.dat");

  plat::setProgramFolder("/");
  EXPECT_EQ(plat::programFile("pas.dat"), "/pas.dat");

  plat::setProgramFolder(QString());
  EXPECT_EQ(plat::programFolder(), QCoreApplication::applicationDirPath());
}

// A terminate from a nested handler ends the loop that runs it and leaves the flag for the
// code after it to see.
TEST_F(AppTest, TerminateEndsTheRunningLoopAndSetsTheFlag) {
  EXPECT_FALSE(plat::terminated());
  QEventLoop outer, inner;
  bool innerEnded = false;
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [] { plat::terminate(); });
    inner.exec();
    innerEnded = true;
  });
  // A watchdog ends the test instead of hanging it when terminate() fails to end the loops.
  QTimer watchdog;
  watchdog.setSingleShot(true);
  bool timedOut = false;
  QObject::connect(&watchdog, &QTimer::timeout, [&] {
    timedOut = true;
    inner.exit(1);
    outer.exit(1);
  });
  watchdog.start(10000);
  outer.exec();
  EXPECT_FALSE(timedOut);
  EXPECT_TRUE(innerEnded);
  EXPECT_TRUE(plat::terminated());
  plat::resetTerminated();
  EXPECT_FALSE(plat::terminated());

  // Once reset, event loops run again instead of ending at once.
  QEventLoop after;
  QTimer::singleShot(0, [&] { after.exit(7); });
  EXPECT_EQ(after.exec(), 7);
}

TEST_F(AppTest, IdleHookRunsPendingEvents) {
  plat::installIdleHook();
  bool fired = false;
  QTimer::singleShot(0, [&] { fired = true; });
  netpack::CallIdle();
  EXPECT_TRUE(fired);
}

TEST_F(AppTest, WaitCursorNests) {
  ASSERT_EQ(plat::WaitCursor::depth(), 0);
  ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
  {
    plat::WaitCursor outer;
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    {
      plat::WaitCursor inner;
      EXPECT_EQ(plat::WaitCursor::depth(), 2);
    }
    EXPECT_EQ(plat::WaitCursor::depth(), 1);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  }
  EXPECT_EQ(plat::WaitCursor::depth(), 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
