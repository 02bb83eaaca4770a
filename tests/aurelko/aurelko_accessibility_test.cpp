// The about-the-author panel by keyboard: Tab reaches the three links and the close button, each
// shows the focus, and Enter or Space on a link opens what a click opens.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>

#include "AccessibleWalk.h"
#include "Frm_About.h"
#include "SeamTest.h"
#include "ShellDouble.h"

namespace {

using aurelko::TForm1;

// Each test gets a freshly shown and activated panel so that focus and key events reach its
// controls. TearDown destroys the panel before the base fixture is torn down.
class AurelkoKeys : public testsupport::SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    form = std::make_unique<TForm1>();
    form->show();
    form->activateWindow();
    QApplication::processEvents();
  }
  void TearDown() override {
    form.reset();
    SeamTest::TearDown();
  }
  // Sends the press and the release straight to the widget, whatever has the focus, so each link's
  // key handling is tested on its own.
  static void press(QWidget* w, Qt::Key key) {
    QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier);
    QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QApplication::sendEvent(w, &up);
  }
  std::unique_ptr<TForm1> form;
};

TEST_F(AurelkoKeys, TabReachesTheLinksAndTheCloseButton) {
  // The chain starts at Label6 and must hold exactly these four controls in this order, so any new
  // focusable control changes the joined string.
  EXPECT_EQ(testsupport::tabChain(form.get(), form->Label6).join(QLatin1Char(' ')),
            QStringLiteral("Label6 Label7 Label14 Zamknij"));
  // Every control that takes the focus has a name.
  EXPECT_EQ(testsupport::unnamedControls(form.get()).join(QStringLiteral(", ")).toStdString(), "");
}

TEST_F(AurelkoKeys, EveryFocusedControlShowsTheFocus) {
  for (QWidget* w : std::initializer_list<QWidget*>{form->Label6, form->Label7, form->Label14, form->Zamknij}) {
    SCOPED_TRACE(w->objectName().toStdString());
    w->clearFocus();
    QApplication::processEvents();
    const QImage without = w->grab().toImage();
    w->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    // Without window focus the grab would not change, so the test skips rather than fails.
    if (!w->hasFocus()) GTEST_SKIP() << "no window focus on this platform";
    EXPECT_NE(w->grab().toImage(), without);
  }
}

TEST_F(AurelkoKeys, EnterAndSpaceOnALinkOpenWhatAClickOpens) {
  // The shell double records each open instead of launching it, so the targets can be compared.
  testsupport::ShellDouble shell;
  press(form->Label6, Qt::Key_Return);
  press(form->Label7, Qt::Key_Space);
  // Both the Return key and the keypad Enter key are covered.
  press(form->Label14, Qt::Key_Enter);
  // ASSERT ends the test before calls() is indexed when fewer than three opens were recorded.
  ASSERT_EQ(shell.calls().size(), 3u);
  EXPECT_EQ(shell.calls()[0].target, QStringLiteral("mailto:autor@example.org"));
  EXPECT_EQ(shell.calls()[1].target, QStringLiteral("http://www.example.org/autor/"));
  EXPECT_EQ(shell.calls()[2].target, QStringLiteral("http://www.example.org/autor/"));
  EXPECT_FALSE(plat::terminated());
  // Other keys open nothing.
  press(form->Label6, Qt::Key_A);
  EXPECT_EQ(shell.calls().size(), 3u);
}

}  // namespace
