// The main window on the screen: placed whole and centred in the normal state, never made wider
// than it is by the left panel, and laid out at a first start without the settings file.
#include <QGuiApplication>
#include <QScreen>
#include <QTreeWidget>

#include "ShellFixture.h"
#include "Startup.h"

namespace {

class WindowPlaceTest : public ShellTest {
 protected:
  void TearDown() override {
    endOrbeline();
    ShellTest::TearDown();
  }
  static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
  // Normal state, servers above remote files.
  void writeNormalSettings() { writeSettings({0, 0, 0, 1, 1, -2147483624, 0, 1, 0, 0}); }
};

TEST_F(WindowPlaceTest, NormalWindowIsCentredAtItsRealSizeAndWholeOnTheScreen) {
  writeNormalSettings();
  ASSERT_EQ(startOrbeline(), StartResult::Run);
  ASSERT_NE(Form1, nullptr);
  EXPECT_EQ(Form1->windowState(), Qt::WindowNoState);
  const QRect frame = Form1->frameGeometry();
  // Its real size: what its layout needs, not a default size.
  EXPECT_GE(Form1->width(), std::min(Form1->minimumSizeHint().width(), area().width()));
  EXPECT_GE(Form1->height(), std::min(Form1->minimumSizeHint().height(), area().height()));
  EXPECT_TRUE(area().contains(frame)) << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                                      << frame.height();
  EXPECT_LE(std::abs((frame.left() - area().left()) - (area().right() - frame.right())), 1);
  EXPECT_LE(std::abs((frame.top() - area().top()) - (area().bottom() - frame.bottom())), 1);
}

TEST_F(WindowPlaceTest, DraggingTheLeftPanelWiderNeverWidensTheWindow) {
  writeNormalSettings();
  write(QStringLiteral("roz.dat"), {"337"});
  ASSERT_EQ(startOrbeline(), StartResult::Run);
  QCoreApplication::processEvents();
  const int before = Form1->width();
  Form1->Splitter1->moveTo(5000);
  QCoreApplication::processEvents();
  EXPECT_EQ(Form1->width(), before);
  EXPECT_LE(Form1->frameGeometry().width(), area().width());
  EXPECT_LT(Form1->Panel2->width(), before);
  EXPECT_EQ(Form1->saved_panel_width, Form1->Panel2->width());
  // Back to the stored width at the next activation: the window is as wide as it was.
  Form1->FormActivate();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form1->Panel2->width(), 337);
  EXPECT_EQ(Form1->width(), before);
  // A stored width that the window cannot hold is held as far as it can.
  write(QStringLiteral("roz.dat"), {"4000"});
  Form1->FormActivate();
  QCoreApplication::processEvents();
  EXPECT_EQ(Form1->width(), before);
  EXPECT_EQ(Form1->saved_panel_width, 4000);
}

TEST_F(WindowPlaceTest, FirstStartWithoutSettingsShowsRemoteFilesBelowTheServers) {
  auto form = makeForm();
  // settings[3] is 0: servers above remote files, so a connected session has its panel.
  EXPECT_FALSE(form->ftp_lista->isHidden());
  EXPECT_FALSE(form->Splitter3->isHidden());
  EXPECT_FALSE(form->l3->isHidden());
  form->zmiana_polacz2();
  EXPECT_FALSE(form->l3->isHidden());
}

}  // namespace
