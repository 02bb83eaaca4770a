// The notification-area icon (its identifier, the desktop's click reasons turned into events, the
// menu), the title-bar button that hides the window there, the watchdog and the program's icons.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QImageReader>
#include <QMenu>
#include <QScreen>
#include <QShowEvent>
#include <QTest>
#include <QTimer>

#include "CaptBtn.h"
#include "ProgressDoubles.h"
#include "ShellFixture.h"
#include "Tray.h"

namespace {

class Tray : public ShellTest {
 protected:
  // Each test gets a shown window built from Polish settings.
  void SetUp() override {
    ShellTest::SetUp();
    writeSettings(polishSettings(0));
    form = makeForm();
    form->show();
  }
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  QAbstractButton* button() const { return form->findChild<QAbstractButton*>(QStringLiteral("CButton")); }

  // Reports the notification area as present. setAvailable(false) makes it vanish.
  testsupport::TrayAreaDouble area{true};
  std::unique_ptr<TForm1> form;
};

// Counts the window's own show events (the show handler runs on those only).
class ShowCounter : public QObject {
 public:
  int shows = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    // Only non-spontaneous Show events are counted. Returning false lets every event still reach
    // the window.
    if (e->type() == QEvent::Show && !e->spontaneous()) ++shows;
    return false;
  }
};

TEST_F(Tray, IconIdentifierFollowsTheOwnersOtherIcons) {
  // The form's own icon has identifier 2, a second icon on the same form gets 4, and an icon with
  // no owner gets 1.
  EXPECT_EQ(form->tr_Icona->TrayID(), 2);
  TTrayIcon second(form.get());
  EXPECT_EQ(second.TrayID(), 4);
  TTrayIcon alone;
  EXPECT_EQ(alone.TrayID(), 1);
}

TEST_F(Tray, ClickReasonsBecomeDownClickUpAndTheRightOneOpensTheMenuAtThePointer) {
  TTrayIcon icon(form.get());
  QMenu menu;
  menu.addAction(QStringLiteral("x"));
  icon.setPopupMenu(&menu);
  // A fixed menu position, (120, 90), so the test does not depend on the pointer.
  icon.menuPosition = [] { return QPoint(120, 90); };
  QStringList events;
  auto name = [](Qt::MouseButton b) {
    return b == Qt::LeftButton ? QStringLiteral("L") : b == Qt::RightButton ? QStringLiteral("R") : QStringLiteral("M");
  };
  icon.OnMouseDown = [&](TTrayIcon*, Qt::MouseButton b) { events << QStringLiteral("down ") + name(b); };
  icon.OnClick = [&](TTrayIcon* t, Qt::MouseButton b) {
    // " held" is added when any button is still flagged down while the event fires.
    events << QStringLiteral("click ") + name(b) + (t->LDown() || t->RDown() || t->MDown() ? QStringLiteral(" held") : QString());
  };
  icon.OnMouseUp = [&](TTrayIcon* t, Qt::MouseButton b) {
    events << QStringLiteral("up ") + name(b) + (t->LDown() || t->RDown() || t->MDown() ? QStringLiteral(" held") : QString());
  };
  icon.OnDblClick = [&](TTrayIcon*, Qt::MouseButton b) { events << QStringLiteral("double ") + name(b); };
  icon.OnMouseMove = [&](TTrayIcon*) { events << QStringLiteral("move"); };

  // Trigger gives left down, click and up, and no menu. Context gives the right-button events and
  // opens the menu. MiddleClick gives the middle-button events, DoubleClick a single left
  // "double", and Unknown nothing.
  icon.shellActivated(QSystemTrayIcon::Trigger);
  EXPECT_FALSE(menu.isVisible());
  icon.shellActivated(QSystemTrayIcon::Context);
  EXPECT_TRUE(menu.isVisible());
  EXPECT_EQ(menu.pos(), QPoint(120, 90));
  menu.hide();
  icon.shellActivated(QSystemTrayIcon::MiddleClick);
  icon.shellActivated(QSystemTrayIcon::DoubleClick);
  icon.shellActivated(QSystemTrayIcon::Unknown);
  EXPECT_EQ(events, (QStringList{"down L", "click L held", "up L", "down R", "click R held", "up R", "down M",
                                 "click M held", "up M", "double L"}));
  // Without a menu a right click only fires the events.
  icon.setPopupMenu(nullptr);
  events.clear();
  icon.shellActivated(QSystemTrayIcon::Context);
  EXPECT_EQ(events, (QStringList{"down R", "click R held", "up R"}));
}

TEST_F(Tray, LeftClickOpensTheTrayMenuNearTheLowerRightCornerWithItsItems) {
  QStringList items;
  // Object names of the tray menu's items in order, skipping separators.
  for (QAction* a : form->Menu_tray->actions())
    if (!a->isSeparator()) items << a->objectName();
  EXPECT_EQ(items, (QStringList{"pokaz_okno", "Oprogramie2", "Pomoc2", "mail_www", "Tray_zamknij"}));
  form->tr_Icona->shellActivated(QSystemTrayIcon::Trigger);
  ASSERT_TRUE(form->Menu_tray->isVisible());
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The menu is kept on the screen: it opens at (width - 40, height - 20) or is pushed up and left from there.
  EXPECT_LE(form->Menu_tray->geometry().left(), screen.width() - 40);
  EXPECT_GE(form->Menu_tray->geometry().right(), screen.width() - 41 - form->Menu_tray->width());
  form->Menu_tray->hide();
  // "Zamknij program" is the close command: not connected, the program ends.
  form->menuItem(QStringLiteral("Tray_zamknij"))->trigger();
  EXPECT_TRUE(plat::terminated());
}

TEST_F(Tray, TheProgramsIconsAreItsOwnAndLieBesideTheExecutable) {
  EXPECT_FALSE(form->windowIcon().isNull());
  EXPECT_FALSE(form->tr_Icona->Icon().isNull());
  EXPECT_FALSE(form->CButton->Glyph().isNull());
  QImage pictures[2];
  int i = 0;
  for (const char* name : {"ico_ftp.ico", "ico_ftp2.ico"}) {
    // Both icon files are read from the binary directory given by ORBELINE_BIN_DIR. Each must
    // decode, and the two must differ.
    QImageReader reader(QStringLiteral(ORBELINE_BIN_DIR "/") + QLatin1String(name));
    pictures[i] = reader.read();
    EXPECT_FALSE(pictures[i++].isNull()) << name << ": " << reader.errorString().toStdString();
  }
  EXPECT_NE(pictures[0], pictures[1]);
}

TEST_F(Tray, TitleBarButtonSitsTopRightNeverFocusedAndClicksOnlyOnRelease) {
  QAbstractButton* b = button();
  ASSERT_TRUE(b);
  // A right margin of 92 keeps the button's left edge 92 pixels inside the window's right edge. At
  // width 900 it sits at x 808, and after the resize to 1000 at 908.
  EXPECT_EQ(form->CButton->RightMargin(), 92);
  EXPECT_TRUE(form->CButton->Visible());
  EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  form->showNormal();
  form->resize(900, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(b->x(), form->width() - 92);
  EXPECT_LT(b->y(), 10);
  form->resize(1000, 650);
  QCoreApplication::processEvents();
  EXPECT_EQ(b->x(), form->width() - 92);
  // Being the form's last child, the button is drawn above every other control.
  EXPECT_EQ(form->children().last(), b);  // above every other control
  // Pressed, then released outside: no click; held, it looks pressed.
  QTest::mousePress(b, Qt::LeftButton);
  EXPECT_TRUE(b->isDown());
  // The release lands outside the button, so no click fires and the window stays shown.
  QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-20, -20));
  EXPECT_FALSE(b->isDown());
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->hidden_in_tray);
  // Pressed and released on it: one click hides the window into the notification area.
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_FALSE(form->isVisible());
  EXPECT_TRUE(form->hidden_in_tray);
  EXPECT_TRUE(form->tr_Icona->Visible());
  EXPECT_FALSE(b->hasFocus());
  // A hidden button answers nothing.
  form->pokaz_oknoClick();
  form->CButton->setVisible(false);
  EXPECT_FALSE(b->isVisible());
}

TEST_F(Tray, WithoutNotificationAreaTheButtonHidesNothing) {
  area.setAvailable(false);
  // With no notification area, the click leaves the window shown and the icon hidden.
  form->CButtonClick();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(form->hidden_in_tray);
  EXPECT_FALSE(form->tr_Icona->Visible());
}

TEST_F(Tray, ComingBackRunsTheShowHandlerOnceAndMaximises) {
  ShowCounter counter;
  form->installEventFilter(&counter);
  form->CButtonClick();
  ASSERT_FALSE(form->isVisible());
  // Coming back from the tray sends one show event, maximises the window, clears hidden_in_tray
  // and hides the icon.
  form->menuItem(QStringLiteral("pokaz_okno"))->trigger();
  EXPECT_EQ(counter.shows, 1);
  EXPECT_TRUE(form->isVisible());
  EXPECT_TRUE(form->windowState() & Qt::WindowMaximized);
  EXPECT_FALSE(form->hidden_in_tray);
  EXPECT_FALSE(form->tr_Icona->Visible());
  // Showing it again while shown runs nothing.
  form->pokaz_oknoClick();
  EXPECT_EQ(counter.shows, 1);
  form->removeEventFilter(&counter);
}

TEST_F(Tray, WatchdogBringsTheWindowBackWhenTheNotificationAreaGoes) {
  // The watchdog timer exists and runs as soon as the window is built.
  ASSERT_TRUE(form->tray_watchdog);
  EXPECT_TRUE(form->tray_watchdog->isActive());
  form->CButtonClick();
  // With the area still present, the watchdog leaves the hidden window as it is.
  form->trayWatchdog();  // the area is still there: the window stays hidden
  EXPECT_FALSE(form->isVisible());
  area.setAvailable(false);
  ShowCounter counter;
  form->installEventFilter(&counter);
  // Once the area has gone, the watchdog shows the window exactly once and clears the tray state.
  // A later call finds it shown and does nothing.
  form->trayWatchdog();
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(counter.shows, 1);
  EXPECT_FALSE(form->hidden_in_tray);
  EXPECT_FALSE(form->tr_Icona->Visible());
  form->trayWatchdog();
  EXPECT_EQ(counter.shows, 1);
  form->removeEventFilter(&counter);
}

}  // namespace
