/*
 * Turns a connection status into its text for OnStatus, and counts work nesting for each mode.
 * OnWorkBegin and OnWorkEnd fire only at the outermost level, and OnWork only between them.
 */
#include "IdComponent.h"

std::string StatusText(TIdStatus status, const std::string& arg) {
  switch (status) {
    case hsResolving: return "Resolving hostname " + arg + ".";
    case hsConnecting: return "Connecting to " + arg + ".";
    case hsConnected: return "Connected.";
    case hsDisconnecting: return "Disconnecting from " + arg + ".";
    case hsDisconnected: return "Not connected.";
    case hsText: return arg;
  }
  // Reached only for a value outside the enum; the argument is then passed through as the text.
  return arg;
}

void TIdComponent::DoStatus(TIdStatus status, const std::string& arg) {
  // Copying the handler into cb keeps it alive even if the handler reassigns OnStatus while
  // running.
  if (auto cb = OnStatus) cb(this, status, StatusText(status, arg));
}

void TIdComponent::BeginWork(TWorkMode mode, int64_t max) {
  if (workLevel_[mode]++ == 0)
    if (auto cb = OnWorkBegin) cb(this, mode, max);
}

void TIdComponent::DoWork(TWorkMode mode, int64_t count) {
  if (workLevel_[mode] > 0)
    if (auto cb = OnWork) cb(this, mode, count);
}

void TIdComponent::EndWork(TWorkMode mode) {
  // An unmatched EndWork is ignored, so the level never goes below 0.
  if (workLevel_[mode] == 0) return;
  if (--workLevel_[mode] == 0)
    if (auto cb = OnWorkEnd) cb(this, mode);
}
