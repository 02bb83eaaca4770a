// Every command the main window shows runs a handler: each item of the eight popup menus and each
// button of its toolbars and button bars has a receiver.
#include <QAction>
#include <QMenu>
#include <QMetaMethod>
#include <QToolButton>

#include <map>
#include <string>

#include "ShellFixture.h"

namespace {

// QObject::receivers is protected; a member pointer taken in a subclass reaches it.
struct SignalPeek : QObject {
  static int receiversOf(const QObject* o, const char* signal) { return (o->*(&SignalPeek::receivers))(signal); }
};

// Every menu that holds an action listens to its triggered signal itself; a handler is one more.
bool wired(const QAction* a) {
  int menus = 0;
  for (const QObject* o : a->associatedObjects())
    if (qobject_cast<const QMenu*>(o)) ++menus;
  return SignalPeek::receiversOf(a, SIGNAL(triggered(bool))) > menus ||
         SignalPeek::receiversOf(a, SIGNAL(toggled(bool))) > 0;
}

// A tool button listens to its own pressed and released signals; clicked is left to handlers.
bool wired(const QToolButton* b) {
  return SignalPeek::receiversOf(b, SIGNAL(clicked(bool))) > 0 || SignalPeek::receiversOf(b, SIGNAL(toggled(bool))) > 0 ||
         b->menu();
}

// Items of a menu and of its submenus; separators and submenu entries are no commands.
void collect(const QMenu* menu, std::vector<const QAction*>& out) {
  for (const QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    if (a->menu()) {
      collect(a->menu(), out);
      continue;
    }
    out.push_back(a);
  }
}

TEST_F(ShellTest, EveryMenuItemAndButtonRunsAHandlerOrIsStillToCome) {
  auto form = makeForm();
  std::vector<const QAction*> items;
  int menus = 0;
  for (const QMenu* m : {form->menu_servery, form->menu_help, form->menu_ftp, form->menu_ftp_2, form->menu_pliki,
                         form->menu_katalog, form->menu_logi, form->Menu_tray}) {
    ASSERT_NE(m, nullptr);
    ++menus;
    collect(m, items);
  }
  EXPECT_EQ(menus, 8);
  EXPECT_GT(items.size(), 80u);
  for (const QAction* a : items) {
    const std::string name = a->objectName().toStdString();
    EXPECT_FALSE(name.empty()) << a->text().toStdString();
    EXPECT_TRUE(wired(a)) << "menu item " << name << " runs nothing";
  }
  const auto buttons = form->findChildren<QToolButton*>();
  EXPECT_GT(buttons.size(), 30);
  for (const QToolButton* b : buttons) {
    const std::string name = b->objectName().toStdString();
    EXPECT_TRUE(wired(b)) << "button " << name << " runs nothing";
  }
}

// The menu's connect item runs the connect command: with no server chosen it says so, as pol2 does.
TEST_F(ShellTest, ConnectItemOfTheServerMenuConnectsAsTheButtonDoes) {
  writeSettings(polishSettings());
  auto form = makeForm();
  boxes.answer(plat::IDOK);
  form->menuItem(QStringLiteral("Polacz1"))->trigger();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("BŁĄD: Aby wejść na serwer FTP:"))) << describe(boxes.last()).toStdString();
  boxes.answer(plat::IDOK);
  form->pol2->click();
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.boxes()[0].text, boxes.boxes()[1].text);
}

}  // namespace
