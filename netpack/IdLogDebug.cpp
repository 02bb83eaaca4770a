/*
 * Turns connection traffic into log lines. Send logs each write at once. Receive collects chunks
 * in pending_ and logs only lines ended by LF, and Disconnect flushes any unfinished tail before
 * "Disconnected.". Every line passes through Log, which drops it while inactive.
 */
#include "IdLogDebug.h"

std::string ReplaceEol(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 8);
  for (size_t i = 0; i < s.size(); ++i) {
    // Only the CR LF pair becomes "<EOL>"; a lone CR or LF is copied, so "a\r\nb\n" gives
    // "a<EOL>b\n".
    if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
      out += "<EOL>";
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

void TIdLogDebug::Log(std::string text) {
  if (!Active) return;
  if (auto cb = OnLogItem) cb(this, text);
  // OnLogItem receives the text by reference, so its changes reach DebugOutput.
  if (auto out = DebugOutput) out(text + "\r\n");
}

void TIdLogDebug::Connect(TIdTCPConnection*) {
  pending_.clear();
  Log("Connected.");
}

void TIdLogDebug::Disconnect() {
  if (!pending_.empty()) {
    std::string rest;
    rest.swap(pending_);
    Log("Recv: " + ReplaceEol(rest));
  }
  Log("Disconnected.");
}

void TIdLogDebug::Send(const std::string& data) { Log("Sent: " + ReplaceEol(data)); }

void TIdLogDebug::Receive(const std::string& data) {
  // While inactive the buffered bytes are dropped, so a later activation does not begin with a
  // stale fragment.
  if (!Active) {
    pending_.clear();
    return;
  }
  // Only the new bytes are searched: a long line arriving in many chunks costs no rescans.
  size_t from = pending_.size();
  pending_ += data;
  size_t start = 0;
  for (;;) {
    size_t lf = pending_.find('\n', from);
    if (lf == std::string::npos) break;
    // With chunks "US" and "ER x\r\nPA", the first logs nothing; the second logs "Recv: USER
    // x<EOL>" and keeps "PA".
    Log("Recv: " + ReplaceEol(pending_.substr(start, lf + 1 - start)));
    start = from = lf + 1;
  }
  // All complete lines are removed in one erase after the loop, not one by one.
  pending_.erase(0, start);
}
