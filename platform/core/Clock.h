#pragma once
// Monotonic clock behind a seam: elapsed times are 64-bit milliseconds that never go back.
// Tests install a settable double.
#include <cstdint>

namespace plat {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary fixed point; never decreases.
  virtual std::int64_t nowMs() = 0;
  // Lets about `ms` milliseconds pass (the real clock sleeps; a double moves its time on).
  virtual void pause(int ms) = 0;
};

IClock& clock();
void setClock(IClock* c);  // nullptr restores the real clock

// Holds the calling thread for `ms` milliseconds of the clock while pumping Qt events.
void holdPumping(std::int64_t ms);

}  // namespace plat
