/*
 * restart() hands out the double set by setRestart, else a static RealRestart that starts this
 * program's own executable detached, with no arguments and standard input read from the null
 * device.
 */
#include "Restart.h"

#include <QCoreApplication>
#include <QProcess>

namespace plat {

namespace {

class RealRestart : public IRestart {
 public:
  bool startNewInstance(QString* error) override {
    QProcess process;
    process.setProgram(QCoreApplication::applicationFilePath());
    process.setArguments({});
    process.setStandardInputFile(QProcess::nullDevice());
    if (process.startDetached()) return true;
    if (error) *error = process.errorString();
    return false;
  }
};

// A function-local static, so the pointer exists before any caller reaches it.
IRestart*& installed() {
  static IRestart* r = nullptr;
  return r;
}

}  // namespace

IRestart& restart() {
  static RealRestart real;
  return installed() ? *installed() : real;
}

void setRestart(IRestart* r) { installed() = r; }

}  // namespace plat
