// The main window's keyboard: the key table, key preview through the application filter, the
// focus tags and what Delete acts on.
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "LocalPanel.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "StartDialogs.h"

namespace {

using KS = TForm1::KeyState;
constexpr auto Alt = Qt::AltModifier;
constexpr auto Ctrl = Qt::ControlModifier;
constexpr auto Shift = Qt::ShiftModifier;
constexpr auto None = Qt::NoModifier;

struct KeyCase {
  int key;
  Qt::KeyboardModifiers shift;
  bool connected;
  int l3, pliki, szukaj;
  bool editFocused;
  TForm1::KeyCommand command;
};

TEST(KeyTable, EachKeyRunsItsCommandUnderItsCondition) {
  const KeyCase cases[] = {
      {Qt::Key_F4, Alt, false, 0, 0, 0, false, &TForm1::zamknijClick},
      {Qt::Key_F4, Alt, true, 0, 0, 0, false, &TForm1::zamknijClick},
      {Qt::Key_F4, Alt | Qt::KeypadModifier, false, 0, 0, 0, false, &TForm1::zamknijClick},
      {Qt::Key_F4, None, false, 0, 0, 0, false, &TForm1::ranClick},
      {Qt::Key_F4, Ctrl, true, 0, 0, 0, false, &TForm1::ranClick},
      {Qt::Key_F4, Shift, false, 0, 0, 0, false, &TForm1::ranClick},
      {Qt::Key_F4, Alt | Shift, false, 0, 0, 0, false, &TForm1::ranClick},
      // Delete: the remote list when it was clicked last and connected, else the local list.
      {Qt::Key_Delete, None, true, 100, 101, 200, false, &TForm1::usun_katClick},
      {Qt::Key_Delete, None, false, 100, 101, 200, false, &TForm1::Usuplik1Click},
      {Qt::Key_Delete, None, true, 500, 101, 200, false, &TForm1::Usuplik1Click},
      {Qt::Key_Delete, None, true, 100, 0, 200, false, &TForm1::usun_katClick},
      {Qt::Key_Delete, None, false, 100, 0, 200, false, nullptr},
      {Qt::Key_Delete, None, false, 0, 0, 0, false, nullptr},  // no list clicked yet
      {Qt::Key_Delete, None, true, 100, 101, 105, false, nullptr},  // typing in the search box
      {Qt::Key_Delete, None, false, 500, 101, 0, false, nullptr},
      {Qt::Key_Delete, None, false, 500, 101, 200, true, nullptr},  // an editable edit has it
      {Qt::Key_Delete, None, true, 100, 101, 200, true, nullptr},
      {Qt::Key_Return, None, true, 0, 0, 0, false, &TForm1::l3DblClick},
      {Qt::Key_Enter, None, true, 0, 0, 0, false, &TForm1::l3DblClick},
      {Qt::Key_Return, None, false, 0, 0, 0, false, nullptr},
      {Qt::Key_Escape, None, true, 0, 0, 0, false, &TForm1::CofnijClick},
      {Qt::Key_Escape, None, false, 0, 0, 0, false, nullptr},
      {Qt::Key_F1, None, false, 0, 0, 0, false, &TForm1::pomoc1Click},
      {Qt::Key_F1, None, true, 0, 0, 0, false, &TForm1::pomoc1Click},
      {Qt::Key_F2, None, false, 0, 0, 0, false, &TForm1::nowy_sClick},
      {Qt::Key_F2, None, true, 0, 0, 0, false, nullptr},
      {Qt::Key_F3, None, false, 0, 0, 0, false, &TForm1::Edycjadanychserwera1Click},
      {Qt::Key_F3, None, true, 0, 0, 0, false, nullptr},
      {Qt::Key_F5, None, false, 0, 0, 0, false, &TForm1::pol2Click},
      {Qt::Key_F5, None, true, 0, 0, 0, false, nullptr},
      {Qt::Key_F6, None, true, 0, 0, 0, false, &TForm1::w_plikClick},
      {Qt::Key_F6, None, false, 0, 0, 0, false, nullptr},
      {Qt::Key_F7, None, true, 0, 0, 0, false, &TForm1::s_plikClick},
      {Qt::Key_F7, None, false, 0, 0, 0, false, nullptr},
      {Qt::Key_F8, None, false, 0, 0, 0, false, &TForm1::SpeedButton3Click},
      {Qt::Key_F8, None, true, 0, 0, 0, false, &TForm1::SpeedButton3Click},
      {Qt::Key_F9, None, false, 0, 0, 0, false, &TForm1::n_katalogClick},
      {Qt::Key_F9, None, true, 0, 0, 0, false, &TForm1::n_katalogClick},
      {Qt::Key_F10, None, true, 100, 101, 200, false, nullptr},
      {Qt::Key_A, None, true, 100, 101, 200, false, nullptr},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "key " << std::hex << c.key << " mods " << int(c.shift) << std::dec
                                    << " connected " << c.connected << " tags " << c.l3 << "/" << c.pliki << "/"
                                    << c.szukaj << " edit " << c.editFocused);
    KS s;
    s.key = c.key;
    s.shift = c.shift;
    s.connected = c.connected;
    s.l3Tag = c.l3;
    s.plikiTag = c.pliki;
    s.szukajTag = c.szukaj;
    s.editFocused = c.editFocused;
    EXPECT_TRUE(TForm1::keyCommand(s) == c.command);
  }
}

class Keyboard : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    writeSettings(polishSettings(0));
    form = makeForm();
    createStartDialogs(form.get());
    form->show();
    QApplication::setActiveWindow(form.get());
  }
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  // A key press and release delivered as the window system delivers it: to the focused widget.
  static void press(QWidget* focus, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key(key), mods);
  }

  std::unique_ptr<TForm1> form;
};

TEST_F(Keyboard, KeysReachTheHandlerBeforeTheFocusedControlAndRunOnce) {
  // F4 on the local list runs ranClick once (one box), whatever control is nested around it.
  boxes.answer(plat::mrOk);
  press(form->pliki, Qt::Key_F4);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie zaznaczono żadnego pliku do otwarcia lub uruchomienia"));
  // F2 while disconnected opens the new-entry dialog, from any control.
  press(form->ftp_lista, Qt::Key_F2);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Form6")});
  // A key of another window of the program is not the main window's.
  QDialog other(form.get());
  auto* edit = new QLineEdit(&other);
  other.show();
  press(edit, Qt::Key_F2);
  EXPECT_EQ(shown.size(), 1);
  // Alt+F4 that reaches the window is the close command: not connected, the program ends.
  press(form->pliki, Qt::Key_F4, Qt::AltModifier);
  EXPECT_TRUE(plat::terminated());
}

TEST_F(Keyboard, ClicksSetTheFocusTagsThatDeleteReads) {
  QFile f(file(QStringLiteral("a.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  form->katalog->setDirectory(folder());
  ASSERT_GT(form->pliki->count(), 0);
  // Before any list was clicked Delete does nothing.
  press(form->pliki, Qt::Key_Delete);
  EXPECT_EQ(boxes.count(), 0);
  // A click on the local list: l3 500, pliki 101, szukaj 200; Delete then asks to delete local files.
  const QRect first = form->pliki->visualItemRect(form->pliki->item(0));
  QTest::mouseClick(form->pliki->viewport(), Qt::LeftButton, {}, first.center());
  EXPECT_EQ(TForm1::tagOf(form->l3), 500);
  EXPECT_EQ(TForm1::tagOf(form->pliki), 101);
  EXPECT_EQ(TForm1::tagOf(form->szukaj), 200);
  boxes.answer(plat::IDNO);
  press(form->pliki, Qt::Key_Delete);
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Usunięcie"));
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("a.txt"))));
  // Typing a password into Password2: its Delete stays with the edit, no box.
  form->Password2->setReadOnly(false);
  form->Password2->setText(QStringLiteral("abc"));
  form->Password2->setCursorPosition(0);
  press(form->Password2, Qt::Key_Delete);
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(form->Password2->text(), QStringLiteral("bc"));
  // The search box: a click into it is 105 (Delete edits it), leaving it is 200.
  form->szukaj->show();
  QTest::mouseClick(form->szukaj, Qt::LeftButton);
  EXPECT_EQ(TForm1::tagOf(form->szukaj), 105);
  form->szukaj->setText(QStringLiteral("xy"));
  form->szukaj->setCursorPosition(0);
  press(form->szukaj, Qt::Key_Delete);
  EXPECT_EQ(form->szukaj->text(), QStringLiteral("y"));
  EXPECT_EQ(boxes.count(), 1);
  form->pliki->setFocus();
  EXPECT_EQ(TForm1::tagOf(form->szukaj), 200);
}

TEST_F(Keyboard, ConnectedKeysGoToTheSessionAndDisconnectedOnesDoNothing) {
  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  server.active();
  server.onTransfer("list", {});
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("jan"));
  form->Password2->setText(QStringLiteral("x"));
  // Esc and Enter do nothing while disconnected.
  press(form->l3, Qt::Key_Escape);
  press(form->l3, Qt::Key_Return);
  EXPECT_EQ(server.connections(), 0);
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  // F5, F2 and F3 do nothing while connected (no dialog, no box, no second connection).
  for (int key : {Qt::Key_F5, Qt::Key_F2, Qt::Key_F3}) press(form->l3, key);
  EXPECT_EQ(server.connections(), 1);
  EXPECT_TRUE(shown.isEmpty());
  // Esc goes one level up on the server.
  press(form->l3, Qt::Key_Escape);
  EXPECT_TRUE(server.waitForLine("CWD .."));
  // Alt+F4 while connected asks first; No keeps the program and the session.
  boxes.answer(plat::mrNo);
  press(form->l3, Qt::Key_F4, Qt::AltModifier);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_FALSE(plat::terminated());
  EXPECT_TRUE(form->FTP->Connected());
  form->FTP->Disconnect();
}


// Qt builds each key press of the window system, and each of QTest, at one place on the stack:
// every press below is a new event however alike it looks.
TEST_F(Keyboard, EveryPressRunsItsCommandAgain) {
  // The same key on the same focused list twice and three times, with Esc (nothing while
  // disconnected) between, and right after a dialog the key opened took a key of its own.
  onModal[QStringLiteral("Form6")] = [this] {
    QDialog* dialog = form->findChild<QDialog*>(QStringLiteral("Form6"));
    ASSERT_NE(dialog, nullptr);
    QTest::keyClick(dialog, Qt::Key_Escape);
  };
  const struct {
    std::vector<int> keys;
    int dialogs;
  } cases[] = {
      {{Qt::Key_F2, Qt::Key_F2}, 2},
      {{Qt::Key_F2, Qt::Key_F2, Qt::Key_F2}, 3},
      {{Qt::Key_F2, Qt::Key_Escape, Qt::Key_F2, Qt::Key_Escape, Qt::Key_F2}, 3},
  };
  for (const auto& c : cases) {
    shown.clear();
    for (int key : c.keys) press(form->ftp_lista, key);
    EXPECT_EQ(shown, QStringList(c.dialogs, QStringLiteral("Form6"))) << c.keys.size() << " keys";
  }
}

TEST_F(Keyboard, AKeyAfterAnArrowKeyRunsItsCommand) {
  write(QStringLiteral("p.dat"), {"A*0*a*a*^*21*0*", "B*0*b*b*^*21*0*"});
  form->zaladuj_P();
  ASSERT_EQ(form->ftp_lista->topLevelItemCount(), 2);
  // The list takes the arrow key itself; F3 then edits the entry the arrow selected.
  press(form->ftp_lista, Qt::Key_Down);
  ASSERT_GE(form->selectedServerRow(), 0);
  press(form->ftp_lista, Qt::Key_F3);
  EXPECT_EQ(shown, QStringList{QStringLiteral("Form4")});
  press(form->ftp_lista, Qt::Key_Down);
  press(form->ftp_lista, Qt::Key_F3);
  EXPECT_EQ(shown.size(), 2);
  // F5 after Down: the connect asks for the password first.
  boxes.answer(plat::mrOk);
  press(form->ftp_lista, Qt::Key_Down);
  press(form->ftp_lista, Qt::Key_F5);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("BŁĄD: Aby wejść na serwer FTP:")));
}

TEST_F(Keyboard, ConnectedKeysRunOnEveryPress) {
  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  server.active();
  ScriptedFtpServer::Transfer list;
  list.data = "drwxr-xr-x    2 0        0            4096 Dec 15 02:19 pub\r\n";
  server.onTransfer("list", list);
  QFile f(file(QStringLiteral("a.txt")));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  form->katalog->setDirectory(folder());
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("jan"));
  form->Password2->setText(QStringLiteral("x"));
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  ASSERT_EQ(form->l3->topLevelItemCount(), 1);
  const auto count = [&](const std::string& line) {
    const auto lines = server.lines();
    return std::count(lines.begin(), lines.end(), line);
  };
  // Down then Enter opens the folder on the first Enter; Esc after it goes up at once.
  form->l3->clearSelection();
  form->l3->setCurrentIndex(QModelIndex());
  press(form->l3, Qt::Key_Down);
  press(form->l3, Qt::Key_Return);
  EXPECT_EQ(count("CWD pub"), 1);
  press(form->l3, Qt::Key_Escape);
  EXPECT_EQ(count("CWD .."), 1);
  press(form->l3, Qt::Key_Escape);
  EXPECT_EQ(count("CWD .."), 2);
  // F7 with nothing selected says so; Esc after it still goes up.
  form->l3->clearSelection();
  boxes.answer(plat::mrOk);
  press(form->l3, Qt::Key_F7);
  ASSERT_EQ(boxes.count(), 1);
  press(form->l3, Qt::Key_Escape);
  EXPECT_EQ(count("CWD .."), 3);
  // F6 after typing in the local list (the list's own search takes the letter).
  form->pliki->clearSelection();
  boxes.answer(plat::mrOk);
  press(form->pliki, Qt::Key_A);
  form->pliki->clearSelection();
  press(form->pliki, Qt::Key_F6);
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie zaznaczono żadnego pliku do wysłania na serwer FTP"));
  form->FTP->Disconnect();
}

}  // namespace
