#pragma once
// Helpers of the tests of the start-up chooser, the start password, help, the about box and the
// address book: mouse clicks on list rows, and acting on a real modal dialog once it is open.
#include <QAbstractItemView>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>

#include "ShellFixture.h"

class EdgeDialogTest : public ShellTest {
 protected:
  // The main window in `language`, started in `category` (12: nothing opened).
  std::unique_ptr<TForm1> windowIn(int language, int category = 0) {
    auto s = polishSettings(category);
    s[4] = language;
    writeSettings(s);
    return makeForm();
  }
  static void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  static QPoint rowPoint(QAbstractItemView* view, int row) {
    view->doItemsLayout();  // the view lays its rows out lazily
    return view->visualRect(view->model()->index(row, 0)).center();
  }
  static void click(QAbstractItemView* view, QPoint at) {
    mouse(view->viewport(), QEvent::MouseButtonPress, at);
    mouse(view->viewport(), QEvent::MouseButtonRelease, at);
  }
  static void doubleClick(QAbstractItemView* view, QPoint at) {
    click(view, at);
    mouse(view->viewport(), QEvent::MouseButtonDblClick, at);
    mouse(view->viewport(), QEvent::MouseButtonRelease, at);
  }
  static void clickRow(QAbstractItemView* view, int row) { click(view, rowPoint(view, row)); }
  static void key(QWidget* w, int k) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }

  // The real modal loops of the dialogs (not the fixture's stand-in).
  void realModalLoops() { setModalHook({}); }
  // Queues `act` for the dialog `name`: it runs once that dialog is the open modal window. The
  // queued actions run in order, one per turn of the event loop. With `ready`, the action waits
  // until it also holds for the dialog (a dialog may still be refilling after a nested one closed).
  void whenOpen(const QString& name, std::function<void(QDialog*)> act,
                std::function<bool(QDialog*)> ready = {}) {
    actions_.push_back({name, std::move(act), std::move(ready)});
    if (!poll_) {
      poll_ = std::make_unique<QTimer>();
      poll_->setInterval(2);
      QObject::connect(poll_.get(), &QTimer::timeout, [this] {
        if (actions_.empty()) return;
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->objectName() != actions_.front().name) return;
        if (actions_.front().ready && !actions_.front().ready(d)) return;
        auto act = std::move(actions_.front().act);
        actions_.erase(actions_.begin());
        // Run from a timer of its own: an action may open a nested modal loop, in which this
        // poll must go on turning.
        QTimer::singleShot(0, d, [act = std::move(act), dialog = QPointer<QDialog>(d)] {
          if (dialog) act(dialog);
        });
      });
      poll_->start();
    }
  }
  int actionsLeft() const { return int(actions_.size()); }

  void TearDown() override {
    poll_.reset();
    ShellTest::TearDown();
  }

 private:
  struct Action {
    QString name;
    std::function<void(QDialog*)> act;
    std::function<bool(QDialog*)> ready;
  };
  std::vector<Action> actions_;
  std::unique_ptr<QTimer> poll_;
};
