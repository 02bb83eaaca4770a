// The about-the-author panel: its outline, link colours, dragging, links and both closes.
#include <QAccessible>
#include <QAction>
#include <functional>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>

#include "AccessibleWalk.h"
#include "Frm_About.h"
#include "SeamTest.h"
#include "ShellDouble.h"

namespace {

using aurelko::TForm1;

// Fixture for the panel tests: each test gets a fresh TForm1 on top of SeamTest, and the form is
// destroyed before the base fixture's own teardown runs.
class Aurelko : public testsupport::SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    // The form is placed at a fixed screen point and shown, so mapToGlobal, the mask and the
    // accessibility queries all act on a visible window.
    form = std::make_unique<TForm1>();
    form->move(100, 100);
    form->show();
  }
  void TearDown() override {
    // The form is reset before SeamTest::TearDown, so it is gone before the base fixture is torn
    // down.
    form.reset();
    SeamTest::TearDown();
  }

  // Builds a mouse event whose global position comes from mapToGlobal(local). sendEvent delivers
  // it synchronously, so its effect can be checked as soon as this returns.
  static void send(QWidget* w, QEvent::Type type, const QPoint& local, Qt::MouseButton button,
                   Qt::MouseButtons buttons) {
    QMouseEvent e(type, QPointF(local), QPointF(w->mapToGlobal(local)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  // A move with no button held, at (3,3) inside `w`, which the hover tests use to put the pointer
  // over a widget.
  static void moveOver(QWidget* w) { send(w, QEvent::MouseMove, QPoint(3, 3), Qt::NoButton, Qt::NoButton); }
  // Presses the left button at `at` in `w`, moves by `by` and releases.
  void drag(QWidget* w, const QPoint& at, const QPoint& by) {
    send(w, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    // The move and the release carry the press point mapped to the screen plus `by`, so the screen
    // movement the form sees is exactly `by`; for example, pressing at (50,10) with `by` (30,20)
    // should move the form by (30,20).
    const QPoint global = w->mapToGlobal(at) + by;
    // During the move, `button` is NoButton and `buttons` is LeftButton, the pair Qt uses for a
    // move while the left button is held.
    QMouseEvent move(QEvent::MouseMove, QPointF(at + by), QPointF(global), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at + by), QPointF(global), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
  }
  // The label's text colour is read from the WindowText role of its palette, which is what the
  // link tests compare.
  static QColor colour(QLabel* l) { return l->palette().color(QPalette::WindowText); }

  std::unique_ptr<TForm1> form;
};

// A screen reader finds a named window with its texts in it, and nothing without a name.
TEST_F(Aurelko, WindowIsReadWithItsTexts) {
  // Screen-reader view of the top-level form itself.
  QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
  ASSERT_TRUE(window);
  EXPECT_EQ(window->role(), QAccessible::Window);
  EXPECT_EQ(window->text(QAccessible::Name), QStringLiteral("O autorze"));
  QStringList texts;
  // The walk goes through std::function so the lambda can call itself; it collects the names of
  // StaticText nodes at any depth.
  std::function<void(QAccessibleInterface*)> collect = [&](QAccessibleInterface* a) {
    if (a->role() == QAccessible::StaticText) texts << a->text(QAccessible::Name);
    for (int i = 0; i < a->childCount(); ++i) collect(a->child(i));
  };
  collect(window);
  EXPECT_TRUE(texts.contains(QStringLiteral("Przykładowy Autor")));
  EXPECT_TRUE(texts.contains(QStringLiteral("autor@example.org")));
  // The unnamed controls are joined into one string so a failure prints them; an empty string
  // means every control has a name.
  EXPECT_EQ(testsupport::unnamedControls(form.get()).join(QStringLiteral(", ")).toStdString(), "");
  EXPECT_EQ(testsupport::accessibleName(form->Zamknij), QStringLiteral("Zamknij"));
}

TEST_F(Aurelko, WindowIsFramelessAndShapedToItsPanels) {
  EXPECT_TRUE(form->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("O autorze"));
  EXPECT_EQ(form->size(), QSize(485, 381));
  // Expected geometry of each panel in form coordinates; the window outline should be exactly the
  // union of these six rectangles.
  const struct {
    QWidget* panel;
    QRect at;
  } panels[] = {
      {form->Panel2_S, {448, 12, 30, 24}}, {form->Panel1_S, {11, 61, 470, 316}}, {form->Panel4_S, {13, 12, 428, 24}},
      {form->Panel1, {5, 55, 468, 314}},   {form->Panel4, {1, 7, 432, 26}},      {form->Panel2, {446, 8, 25, 22}},
  };
  QRegion expected;
  for (const auto& p : panels) {
    EXPECT_EQ(p.panel->geometry(), p.at) << p.panel->objectName().toStdString();
    expected += p.at;
  }
  // BuildWindowRegion should return the union, and the mask actually applied must be the same
  // region.
  EXPECT_EQ(form->BuildWindowRegion(), expected);
  EXPECT_EQ(form->mask(), expected);
  // Gaps between the panels are outside the window.
  for (QPoint gap : {QPoint(0, 0), QPoint(443, 20), QPoint(100, 45), QPoint(2, 375), QPoint(480, 5)})
    EXPECT_FALSE(form->mask().contains(gap)) << gap.x() << "," << gap.y();
  for (QPoint inside : {QPoint(20, 20), QPoint(460, 20), QPoint(240, 200), QPoint(478, 370)})
    EXPECT_TRUE(form->mask().contains(inside)) << inside.x() << "," << inside.y();

  // A hidden child leaves the outline at the next activation.
  form->Panel2_S->hide();
  // A WindowActivate event rebuilds the outline. The point (476,33) falls only inside Panel2_S's
  // rectangle {448,12,30,24}, so once that panel is hidden the point is outside the mask.
  QEvent activate(QEvent::WindowActivate);
  QApplication::sendEvent(form.get(), &activate);
  EXPECT_FALSE(form->mask().contains(QPoint(476, 33)));
}

TEST_F(Aurelko, LinkColoursFollowThePointer) {
  const QColor red(255, 0, 0), blue(0, 0, 255);
  struct Case {
    QWidget* over;
    QColor label6, label7, label14;
  };
  // Over a link label, that label is red and the other two are blue; over GroupBox1 or Panel1, all
  // three are blue. Label7 appears again after GroupBox1 to show it turns red again after the
  // reset.
  const Case cases[] = {
      {form->Label6, red, blue, blue},      {form->Label7, blue, red, blue},
      {form->Label14, blue, blue, red},     {form->GroupBox1, blue, blue, blue},
      {form->Label7, blue, red, blue},      {form->Panel1, blue, blue, blue},
  };
  for (const Case& c : cases) {
    // Names the hovered widget in any failure message.
    SCOPED_TRACE(c.over->objectName().toStdString());
    moveOver(c.over);
    EXPECT_EQ(colour(form->Label6), c.label6);
    EXPECT_EQ(colour(form->Label7), c.label7);
    EXPECT_EQ(colour(form->Label14), c.label14);
  }
}

// ShellDouble records shell requests. A drag with a zero offset acts as a click on the label.
TEST_F(Aurelko, LinksOpenMailAndTheWebPage) {
  testsupport::ShellDouble shell;
  const QColor red(255, 0, 0);
  drag(form->Label6, QPoint(3, 3), QPoint(0, 0));
  // The clicked link turns red; clicking another link afterwards turns the first one back from
  // red.
  EXPECT_EQ(colour(form->Label6), red);
  drag(form->Label14, QPoint(3, 3), QPoint(0, 0));
  EXPECT_EQ(colour(form->Label14), red);
  EXPECT_NE(colour(form->Label6), red);
  drag(form->Label7, QPoint(3, 3), QPoint(0, 0));
  // ASSERT rather than EXPECT, so the indexed checks below never read past the end.
  ASSERT_EQ(shell.calls().size(), 3u);
  EXPECT_EQ(shell.calls()[0].target, QStringLiteral("mailto:autor@example.org"));
  EXPECT_EQ(shell.calls()[1].target, QStringLiteral("http://www.example.org/autor/"));
  EXPECT_EQ(shell.calls()[2].target, QStringLiteral("http://www.example.org/autor/"));
  for (const auto& c : shell.calls()) {
    EXPECT_EQ(c.kind, testsupport::ShellCall::Open);
    EXPECT_TRUE(c.arguments.isEmpty());
  }
}

TEST_F(Aurelko, DraggedByTitleBarAndContentNotByALink) {
  const QPoint start = form->pos();
  // Dragging the title panel moves the form by exactly the drag offset.
  drag(form->Panel3, QPoint(50, 10), QPoint(30, 20));
  EXPECT_EQ(form->pos(), start + QPoint(30, 20));

  const QPoint second = form->pos();
  drag(form->Panel1, QPoint(300, 100), QPoint(-15, 40));  // over the about text
  EXPECT_EQ(form->pos(), second + QPoint(-15, 40));

  const QPoint third = form->pos();
  // Drags starting on a link label or on GroupBox1 must leave the form where it was.
  drag(form->Label6, QPoint(3, 3), QPoint(25, 25));
  drag(form->GroupBox1, QPoint(200, 10), QPoint(25, 25));
  EXPECT_EQ(form->pos(), third);
  // Only the left button drags.
  send(form->Panel3, QEvent::MouseButtonPress, QPoint(50, 10), Qt::RightButton, Qt::RightButton);
  // A move while only the right button is held must not move the form.
  QMouseEvent move(QEvent::MouseMove, QPointF(80, 40), QPointF(form->Panel3->mapToGlobal(QPoint(80, 40))),
                   Qt::NoButton, Qt::RightButton, Qt::NoModifier);
  QApplication::sendEvent(form->Panel3, &move);
  EXPECT_EQ(form->pos(), third);
}

TEST_F(Aurelko, CloseButtonAndMenuItemEndTheProgram) {
  EXPECT_EQ(form->Zamknij->text(), QStringLiteral("X"));
  EXPECT_EQ(form->Zamknij->toolTip(), QStringLiteral("Zamknij"));
  // Both the X button and the menu item end the program through plat; the flag is cleared between
  // the two checks so the second check stands on its own.
  form->Zamknij->click();
  EXPECT_TRUE(plat::terminated());
  plat::resetTerminated();
  ASSERT_EQ(form->Zamknij1->text(), QStringLiteral("Zamknij"));
  form->Zamknij1->trigger();
  EXPECT_TRUE(plat::terminated());
}

}  // namespace
