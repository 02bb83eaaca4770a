#pragma once
// Lets steady time pass at once for the connection layer's reply limits: while it lives, the
// clock behind netpack::CountedMs runs `ahead` milliseconds before the system's.
#include <chrono>
#include <cstdint>

#include "IdWaitTime.h"

namespace testsupport {

class SteadyClockShift {
 public:
  SteadyClockShift() {
    netpack::SetSteadyClock([this] {
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      return std::int64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + ahead;
    });
  }
  ~SteadyClockShift() { netpack::SetSteadyClock({}); }
  SteadyClockShift(const SteadyClockShift&) = delete;
  SteadyClockShift& operator=(const SteadyClockShift&) = delete;

  // As if `ms` milliseconds had passed.
  void pass(std::int64_t ms) { ahead += ms; }

 private:
  std::int64_t ahead = 0;
};

}  // namespace testsupport
