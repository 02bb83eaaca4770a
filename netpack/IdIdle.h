#pragma once
// The process-wide idle hook: every wait of the connection layer polls in slices of at most
// IdleSliceMs and calls the hook after each slice, so a program can keep its windows alive.
#include <functional>

namespace netpack {

constexpr int IdleSliceMs = 50;

void SetIdleHook(std::function<void()> hook);
// Calls the hook (if any). Anything may happen inside it: callers re-check their state after.
void CallIdle();

}  // namespace netpack
