/*
 * Throttles a transfer's work events. Each event records the mode and count, but the display is
 * refreshed only when nothing has been shown since begin() or kRefreshMs have passed; end() then
 * shows whatever was counted since the last refresh.
 */
#include "WorkMeter.h"

#include "App.h"
#include "TransferTexts.h"

namespace orb {

bool WorkDisplay::ending() const { return plat::terminated(); }

void WorkMeter::begin(TWorkMode mode, std::int64_t now) {
  started_ = now;
  mode_ = mode;
  count_ = 0;
  shown_ = false;
  pending_ = false;
}

void WorkMeter::work(TWorkMode mode, std::int64_t workCount, std::int64_t now, WorkDisplay& display) {
  mode_ = mode;
  count_ = workCount;
  // After a refresh at 1000, an event at 1030 is only marked pending, and one at 1050 refreshes.
  if (shown_ && now - refreshedAt_ < kRefreshMs) {
    pending_ = true;
    return;
  }
  refresh(now, true, display);
}

void WorkMeter::end(std::int64_t now, WorkDisplay& display) {
  if (pending_) refresh(now, false, display);
  shown_ = false;
  pending_ = false;
}

void WorkMeter::refresh(std::int64_t now, bool mayPump, WorkDisplay& display) {
  shown_ = true;
  pending_ = false;
  refreshedAt_ = now;
  const std::int64_t elapsedMs = now - started_;
  // With no elapsed time the speed is skipped rather than divided by zero.
  if (elapsedMs > 0) display.showSpeed(mode_, kbPerSecond(count_, elapsedMs));
  display.pump(now, mayPump);
  if (display.ending()) return;
  display.showCount(mode_, count_);
}

}  // namespace orb
