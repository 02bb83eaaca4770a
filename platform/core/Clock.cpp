/*
 * clock() returns the double set by setClock, or a static RealClock built on QElapsedTimer.
 * holdPumping measures its wait with whichever clock is current.
 */
#include "Clock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <algorithm>

namespace plat {
namespace {

class RealClock : public IClock {
 public:
  RealClock() { timer_.start(); }
  std::int64_t nowMs() override { return timer_.elapsed(); }
  void pause(int ms) override {
    if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
  }

 private:
  QElapsedTimer timer_;  // monotonic on Linux
};

IClock*& installed() {
  static IClock* c = nullptr;
  return c;
}

}  // namespace

IClock& clock() {
  static RealClock real;
  return installed() ? *installed() : real;
}

void setClock(IClock* c) { installed() = c; }

void holdPumping(std::int64_t ms) {
  IClock& c = clock();
  const std::int64_t start = c.nowMs();
  for (;;) {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const std::int64_t elapsed = c.nowMs() - start;
    if (elapsed >= ms) break;
    // Each pause lasts at most 10 ms so events keep flowing; for example, a 25 ms hold pauses 10,
    // 10, then 5 ms when each pause takes exactly its length.
    c.pause(int(std::min<std::int64_t>(10, ms - elapsed)));
  }
}

}  // namespace plat
