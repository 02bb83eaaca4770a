#include "IdWaitTime.h"

#include <chrono>
#include <mutex>

namespace netpack {
namespace {

struct State {
  std::mutex m;
  std::function<std::int64_t()> clock;
  int depth = 0;              // guards alive
  std::int64_t since = 0;     // steady ms when the outermost guard began
  std::int64_t uncounted = 0;  // steady ms of the guards that have ended
};

State& state() {
  static State s;
  return s;
}

std::int64_t steadyMs(const State& s) {
  if (s.clock) return s.clock();
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

std::int64_t CountedMs() {
  State& s = state();
  std::lock_guard<std::mutex> l(s.m);
  const std::int64_t now = steadyMs(s);
  return now - s.uncounted - (s.depth > 0 ? now - s.since : 0);
}

UncountedTime::UncountedTime() {
  State& s = state();
  std::lock_guard<std::mutex> l(s.m);
  if (s.depth++ == 0) s.since = steadyMs(s);
}

UncountedTime::~UncountedTime() {
  State& s = state();
  std::lock_guard<std::mutex> l(s.m);
  if (--s.depth == 0) s.uncounted += steadyMs(s) - s.since;
}

void SetSteadyClock(std::function<std::int64_t()> clock) {
  State& s = state();
  std::lock_guard<std::mutex> l(s.m);
  // The counted time goes on from where it stood, whatever the new clock reads.
  const std::int64_t before = steadyMs(s);
  const std::int64_t open = s.depth > 0 ? before - s.since : 0;
  const std::int64_t counted = before - s.uncounted - open;
  s.clock = std::move(clock);
  const std::int64_t after = steadyMs(s);
  s.since = after - open;
  s.uncounted = after - counted - open;
}

}  // namespace netpack
