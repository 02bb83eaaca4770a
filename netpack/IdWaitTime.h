#pragma once
// The time that reply limits count. While a modal window is open (a box or a dialog opened from
// inside a wait, through the idle hook) an UncountedTime is held: the user reading it costs no
// wait its limit.
#include <cstdint>
#include <functional>

namespace netpack {

// Steady milliseconds less the time spent while an UncountedTime was held; never decreases.
std::int64_t CountedMs();

// Leaves the time while it lives out of CountedMs. Nests; user-interface thread or any other.
class UncountedTime {
 public:
  UncountedTime();
  ~UncountedTime();
  UncountedTime(const UncountedTime&) = delete;
  UncountedTime& operator=(const UncountedTime&) = delete;
};

// The steady clock (ms) behind CountedMs; an empty function restores the system's. For tests
// that let time pass without waiting for it.
void SetSteadyClock(std::function<std::int64_t()> clock);

}  // namespace netpack
