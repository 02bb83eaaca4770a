#pragma once
// The rhythm of what a transfer shows: per data chunk only counting; the figures are refreshed,
// and events pumped, at most every kRefreshMs, and always at the first and the last event.
#include <cstdint>

#include "IdComponent.h"

namespace orb {

// Where the figures of a transfer go. A refresh calls speed (when time has passed), pump, then
// count; anything may happen inside pump, the meter checks ending() after it.
class WorkDisplay {
 public:
  virtual ~WorkDisplay() = default;
  virtual void showSpeed(TWorkMode mode, double kbPerSecond) = 0;
  // Lets waiting events run; `mayPump` is false for the last figures of a transfer.
  virtual void pump(std::int64_t now, bool mayPump) = 0;
  virtual void showCount(TWorkMode mode, std::int64_t workCount) = 0;
  // The program is ending: nothing more is shown.
  virtual bool ending() const;
};

// One transfer's work events on the refresh rhythm.
class WorkMeter {
 public:
  static constexpr std::int64_t kRefreshMs = 50;

  // A transfer starts at `now`: its first event is shown.
  void begin(TWorkMode mode, std::int64_t now);
  // One work event; refreshes the display when due.
  void work(TWorkMode mode, std::int64_t workCount, std::int64_t now, WorkDisplay& display);
  // The transfer ended: figures counted since the last refresh are shown, without a pump.
  void end(std::int64_t now, WorkDisplay& display);

  std::int64_t startedAt() const { return started_; }
  std::int64_t count() const { return count_; }
  TWorkMode mode() const { return mode_; }

 private:
  void refresh(std::int64_t now, bool mayPump, WorkDisplay& display);

  std::int64_t started_ = 0;
  std::int64_t count_ = 0;
  std::int64_t refreshedAt_ = 0;
  TWorkMode mode_ = wmRead;
  bool shown_ = false;    // the first event of the running transfer has been shown
  bool pending_ = false;  // counted since the last refresh
};

// One pump rhythm across the files of a batch, so a batch of small files neither pumps nor
// repaints once per file. The first pump after reset() is always due.
class PumpRhythm {
 public:
  void reset() { pumpedAt_ = kNever; }
  bool due(std::int64_t now) const { return pumpedAt_ == kNever || now - pumpedAt_ >= WorkMeter::kRefreshMs; }
  void pumped(std::int64_t now) { pumpedAt_ = now; }

 private:
  static constexpr std::int64_t kNever = INT64_MIN;
  std::int64_t pumpedAt_ = kNever;
};

// The running kilobyte count of the windows: what a work event makes of it.
inline std::int64_t countedKb(std::int64_t workCount, std::int64_t kb) { return (workCount + kb) / 1024; }

}  // namespace orb
