#include "App.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <atomic>

#include "IdIdle.h"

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
  netpack::SetIdleHook([] {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  });
}

}  // namespace plat
