#include "App.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <memory>
#include <set>

#include "IdIdle.h"
#include "IdWaitTime.h"

namespace plat {
namespace {

QString& injectedFolder() {
  static QString folder;
  return folder;
}

QString executableFolder() {
  static const QString folder = [] {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).path();
  }();
  return folder;
}

std::atomic<bool> terminatedFlag{false};
bool loopsTold = false;  // terminate() told Qt's event loops to end

// While any modal window of the program is shown (a box, a dialog run modally, a file dialog),
// the connection layer's reply limits stand still: the user reading it costs no wait its time.
class ModalTime final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    const QEvent::Type t = e->type();
    if ((t != QEvent::Show && t != QEvent::Hide) || !o->isWidgetType()) return false;
    if (t == QEvent::Hide) {
      shown_.erase(o);
    } else if (o->property("modal").toBool() && shown_.insert(o).second && watched_.insert(o).second) {
      connect(o, &QObject::destroyed, this, [this](QObject* gone) {
        watched_.erase(gone);
        shown_.erase(gone);
        update();
      });
    }
    update();
    return false;
  }

 private:
  // Holds the guard exactly while a modal window is shown.
  void update() {
    if (shown_.empty())
      open_.reset();
    else if (!open_)
      open_ = std::make_unique<netpack::UncountedTime>();
  }
  std::set<QObject*> shown_;    // modal windows shown now
  std::set<QObject*> watched_;  // windows whose destruction is watched
  std::unique_ptr<netpack::UncountedTime> open_;
};

}  // namespace

QString programFolder() {
  return injectedFolder().isEmpty() ? executableFolder() : injectedFolder();
}

void setProgramFolder(const QString& folder) {
  QString f = folder;
  while (f.size() > 1 && f.endsWith(QLatin1Char('/'))) f.chop(1);
  injectedFolder() = f;
}

QString programFile(const QString& name) {
  const QString folder = programFolder();
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

void terminate() {
  terminatedFlag = true;
  // exit() leaves every event loop of the thread, the nested ones of modal dialogs included.
  if (QCoreApplication::instance()) {
    QCoreApplication::exit(0);
    loopsTold = true;
  }
}

bool terminated() { return terminatedFlag; }

void resetTerminated() {
  terminatedFlag = false;
  // After exit() Qt ends every event loop at once until exec() has run again; a short exec()
  // that leaves at its first turn clears that, so later loops (and tests) run normally.
  if (loopsTold && QCoreApplication::instance()) {
    loopsTold = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }
}

void installIdleHook() {
  static QPointer<ModalTime> modalTime;
  if (auto* app = QCoreApplication::instance(); app && !modalTime) {
    modalTime = new ModalTime(app);
    app->installEventFilter(modalTime);
  }
  netpack::SetIdleHook([] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
}

}  // namespace plat
