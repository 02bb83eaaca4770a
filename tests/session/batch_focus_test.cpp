// The keyboard after a batch: however the window system treats the progress window's activation
// (carried out while it shows, only after the batch has hidden it, or not at all), the focus goes
// back to the main window's control that had it when the batch started, and keys reach the main
// window's handler at once.
#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <functional>

#include "Progress.h"
#include "RemoteListView.h"
#include "ScriptedFtpServer.h"
#include "ShownForm.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using testsupport::BoxKind;
using Transfer = ScriptedFtpServer::Transfer;

const QString kDeleteTitle = QStringLiteral("Orbeline - Usunięcie");
const QString kDeleteRemote = QStringLiteral("Czy napewno chcesz usunąć plik(i) z serwera FTP?");
const QString kDeleteLocal = QStringLiteral("Czy napewno chcesz usunąć plik(i) z Twojego komputera? ");

// Stands in for a window manager that is slow with the progress window's activation.
class WindowManager : public QObject {
 public:
  WindowManager(QWidget* main, QWidget* progress) : main_(main), progress_(progress) {
    progress_->winId();  // its window exists before a batch shows it
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow* now) {
      if (!progress_ || now != progress_->windowHandle()) return;
      if (!progress_->isVisible()) {
        ++lateActivations_;
        if (onLate_) onLate_();
      } else if (holding_ && main_) {
        held_ = true;
        main_->activateWindow();  // not carried out (yet): the main window stays active
      }
    });
    connect(progress_->windowHandle(), &QWindow::visibleChanged, this, [this](bool visible) {
      if (visible || !activateAtHide_ || !progress_) return;
      holding_ = false;
      // Asked while the window still shows; carried out after the hide.
      progress_->windowHandle()->requestActivate();
    });
  }
  // The progress window is not made active while it shows.
  void hold() { holding_ = true; }
  // The activation reaches the progress window only after the batch has hidden it.
  void activateAtHide() { activateAtHide_ = true; }
  // Runs when the hidden progress window has become the active one.
  void onLateActivation(std::function<void()> f) { onLate_ = std::move(f); }
  bool held() const { return held_; }
  int lateActivations() const { return lateActivations_; }

 private:
  QPointer<QWidget> main_, progress_;
  bool holding_ = false;
  bool activateAtHide_ = false;
  bool held_ = false;
  int lateActivations_ = 0;
  std::function<void()> onLate_;
};

// A key as the window system delivers it: to the window it takes for the active one.
void pressInFocusWindow(int key) {
  QWindow* target = QGuiApplication::focusWindow();
  ASSERT_TRUE(target);
  QTest::keyClick(target, Qt::Key(key));
}

enum class Activation { WhileShown, AfterHide, Never };

struct Case {
  const char* name;
  int key;  // F7 from the remote list, F6 from the local file list
  Activation activation;
};

class BatchFocus : public TransferTest, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    scriptListedSession(server, fileLine("a.bin"));
    server.on("SIZE", "213 2\r\n");
    server.onTransfer("retr", data("ab"));
    Transfer store;
    store.receive = true;
    server.onTransfer("STOR", store);
    settings(1, true, 0);
    makeWindow();
    form->resize(1000, 700);
    form->show();
    form->activateWindow();
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    writeFile(at(QStringLiteral("b.bin")), "cd");
    form->pliki->reread();
    connectTo(server.port(), "jan", "tajne", true);
    QApplication::processEvents();
    if (QGuiApplication::focusWindow() != form->windowHandle()) GTEST_SKIP() << "no window focus on this platform";
  }
  // The list the batch starts from, clicked as a user does, with its entry selected.
  QWidget* chooseList(int key) {
    if (key == Qt::Key_F7) {
      selectRemoteRows(*form, {QStringLiteral("a.bin")});
      form->l3Click();
      form->l3->setFocus(Qt::MouseFocusReason);
      return form->l3;
    }
    selectLocalFiles(*form, {QStringLiteral("b.bin")});
    form->plikiClick();
    form->pliki->setFocus(Qt::MouseFocusReason);
    return form->pliki;
  }
  ScriptedFtpServer server;
};

TEST_P(BatchFocus, TheFocusGoesBackToTheListAndTheNextKeysReachTheMainWindow) {
  const Case c = GetParam();
  QWidget* list = chooseList(c.key);
  ASSERT_EQ(QApplication::focusWidget(), list);
  WindowManager wm(form.get(), win);
  if (c.activation != Activation::WhileShown) wm.hold();
  if (c.activation == Activation::AfterHide) wm.activateAtHide();

  pressInFocusWindow(c.key);
  ASSERT_EQ(boxes.count(), 0) << testsupport::describe(boxes.last()).toStdString();
  ASSERT_FALSE(win->isVisible());
  if (c.key == Qt::Key_F7) EXPECT_EQ(readAll(at(QStringLiteral("a.bin"))), QByteArray("ab"));
  else EXPECT_EQ(server.dataReceived(), "cd");
  EXPECT_EQ(wm.held(), c.activation != Activation::WhileShown);

  // Delete at once acts on the list the batch started from.
  boxes.answer(plat::IDNO);
  pressInFocusWindow(Qt::Key_Delete);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().title, kDeleteTitle);
  EXPECT_EQ(boxes.last().text, c.key == Qt::Key_F7 ? kDeleteRemote : kDeleteLocal);

  QApplication::processEvents();
  EXPECT_EQ(wm.lateActivations() > 0, c.activation == Activation::AfterHide);
  EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
  EXPECT_EQ(QApplication::activeWindow(), form.get());
  EXPECT_EQ(QApplication::focusWidget(), list);
  boxes.cancelInput();
  pressInFocusWindow(Qt::Key_F9);
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.last().kind, BoxKind::InputBox);
  EXPECT_EQ(boxes.last().title, QStringLiteral("Utwórz nowy katalog na FTP"));
}

INSTANTIATE_TEST_SUITE_P(KeysAndActivations, BatchFocus,
                         testing::Values(Case{"DownloadActivatedWhileShown", Qt::Key_F7, Activation::WhileShown},
                                         Case{"DownloadActivatedAfterHide", Qt::Key_F7, Activation::AfterHide},
                                         Case{"DownloadNeverActivated", Qt::Key_F7, Activation::Never},
                                         Case{"UploadActivatedWhileShown", Qt::Key_F6, Activation::WhileShown},
                                         Case{"UploadActivatedAfterHide", Qt::Key_F6, Activation::AfterHide},
                                         Case{"UploadNeverActivated", Qt::Key_F6, Activation::Never}),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A key that comes with the late activation, before the main window is active again, is the
// main window's: Delete asks about the local files, F9 says there is no session.
TEST_F(ShownFormTest, AKeyAtTheLateActivationOfTheHiddenProgressWindowReachesTheMainWindow) {
  openForm(1, true);
  new TForm13(form.get());
  form->plikiClick();
  form->pliki->setFocus(Qt::MouseFocusReason);
  QApplication::processEvents();
  if (QApplication::focusWidget() != form->pliki) GTEST_SKIP() << "no window focus on this platform";
  WindowManager wm(form.get(), Form13);
  wm.hold();
  wm.activateAtHide();
  std::vector<int> keys = {Qt::Key_Delete, Qt::Key_F9};
  wm.onLateActivation([&] {
    ASSERT_EQ(QGuiApplication::focusWindow(), Form13->windowHandle());
    boxes.answer(plat::IDNO).answer(plat::mrOk);
    for (int key : keys) pressInFocusWindow(key);
  });
  form->progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Wysyłanie"));
  QApplication::processEvents();
  form->progressBatchClose();
  QApplication::processEvents();
  ASSERT_EQ(wm.lateActivations(), 1);
  ASSERT_EQ(boxes.count(), 2);
  EXPECT_EQ(boxes.boxes()[0].text, kDeleteLocal);
  EXPECT_EQ(boxes.boxes()[1].kind, BoxKind::MessageDlg);
  EXPECT_EQ(QGuiApplication::focusWindow(), form->windowHandle());
  EXPECT_EQ(QApplication::focusWidget(), form->pliki);
}

}  // namespace
