// The start routine: splash, windows in order, a start prompt that ends the program, a failing
// step.
#include <QApplication>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <stdexcept>

#include "ShellFixture.h"
#include "ServerEntryDialogs.h"
#include "StartChooser.h"
#include "Startup.h"

namespace {

class StartupTest : public ShellTest {
 protected:
  // Ends the program this test started and restores the application name the start changed.
  void TearDown() override {
    endOrbeline();
    QCoreApplication::setApplicationName(savedName_);
    ShellTest::TearDown();
  }
  QString savedName_ = QCoreApplication::applicationName();
};

TEST_F(StartupTest, StartMakesEveryWindowAndShowsTheMainOne) {
  bool splashDuringCreation = false;
  write(QStringLiteral("pas.dat"), {"secret"});
  // Records whether the splash Form3 is visible while the prompt runs modally, which shows that it
  // covers window creation.
  onModal[QStringLiteral("Form14")] = [&] { splashDuringCreation = Form3 && Form3->isVisible(); };
  // Makes the prompt accept so that the start reaches the main window.
  acceptStartPassword();

  ASSERT_EQ(startOrbeline(), StartResult::Run);
  EXPECT_TRUE(splashDuringCreation);
  EXPECT_EQ(Form3, nullptr);  // released
  ASSERT_NE(Form1, nullptr);
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_EQ(Form1->windowType(), Qt::Window);  // keeps its taskbar entry
  EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Orbeline 2.5.5"));
  // Each of these dialogs is created as a child of Form1.
  for (const char* name : {"Form4", "Powiekszenie", "Form6", "Ustawienia", "Form8", "Form9", "Form10", "Form11",
                           "Form12", "Form13", "Form15", "Form16", "Form17", "Form20", "Form21", "Formy",
                           "F_kreator", "Form18"})
    EXPECT_NE(Form1->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
  // The start prompt is not kept as a child of the main window.
  EXPECT_EQ(Form1->findChild<QWidget*>(QStringLiteral("Form14")), nullptr);
  // Showing activated the window: the counters are filled (English, as without a settings file).
  EXPECT_EQ(Form1->status_ftp->panelText(0), QStringLiteral("Saved servers: 0"));
}

TEST_F(StartupTest, StartPromptThatEndsTheProgramEndsItBeforeTheMainWindowShows) {
  write(QStringLiteral("pas.dat"), {"secret"});
  // The program is ended from inside the prompt. The splash is already released, no later dialog
  // such as Form4 is made, and Form1 exists but was never shown.
  onModal[QStringLiteral("Form14")] = [] { plat::terminate(); };
  EXPECT_EQ(startOrbeline(), StartResult::Ended);
  EXPECT_EQ(Form3, nullptr);
  ASSERT_NE(Form1, nullptr);
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_EQ(Form4, nullptr);  // no dialog made after it
  endOrbeline();
  // endOrbeline destroys the main window as well.
  EXPECT_EQ(Form1, nullptr);

  // The whole program returns without entering its main loop (the loop would be noticed here).
  plat::resetTerminated();
  // A 1 ms timer checks whether any event loop is running. If one is, it records that and exits
  // it, so runOrbeline cannot hang and the check fails.
  bool loopRan = false;
  QTimer watch;
  watch.setInterval(1);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (QThread::currentThread()->loopLevel() > 0) {
      loopRan = true;
      QCoreApplication::exit(0);
    }
  });
  watch.start();
  EXPECT_EQ(runOrbeline(*qApp), 0);
  watch.stop();
  EXPECT_FALSE(loopRan);
  // Form14 appears twice: once from startOrbeline above and once from runOrbeline.
  EXPECT_EQ(shown, QStringList({QStringLiteral("Form14"), QStringLiteral("Form14")}));
}

TEST_F(StartupTest, SplashIsReleasedWhenAStepFails) {
  write(QStringLiteral("pas.dat"), {"secret"});
  // An exception thrown from the prompt gives Failed. Its message is shown in an error box, and
  // the splash and every window are released.
  onModal[QStringLiteral("Form14")] = [] { throw std::runtime_error("prompt broke"); };
  boxes.acceptError();
  EXPECT_EQ(startOrbeline(), StartResult::Failed);
  EXPECT_EQ(boxes.last().text, QStringLiteral("prompt broke"));
  EXPECT_EQ(Form3, nullptr);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(F_kreator, nullptr);
  EXPECT_EQ(Form18, nullptr);
  // No top-level widget named Form3 may survive, even outside the global pointer.
  for (QWidget* w : QApplication::topLevelWidgets()) EXPECT_NE(w->objectName(), QStringLiteral("Form3"));
}

}  // namespace
