#include "IdIdle.h"

namespace netpack {
namespace {
std::function<void()>& hookRef() {
  static std::function<void()> hook;
  return hook;
}
}  // namespace

void SetIdleHook(std::function<void()> hook) { hookRef() = std::move(hook); }

void CallIdle() {
  // A copy keeps the hook alive even if it replaces itself.
  if (auto copy = hookRef()) copy();
}

}  // namespace netpack
