#pragma once
// A loopback address that never answers a connect: a listener whose accept queue is full, so
// the kernel drops every further SYN and a client's connect waits for its system time-out.
#include <memory>
#include <vector>

class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;
  int port() const { return port_; }
  // False when the queue could not be filled (the test cannot show a silent host then).
  bool silent() const { return silent_; }

 private:
  int listenFd_ = -1;
  int port_ = 0;
  bool silent_ = false;
  std::vector<int> fillers_;
};

// While it lives, every name lookup of the connection layer waits (for up to 30 s) instead of
// answering; its end releases the waiting lookups and restores the system's.
class HeldNameLookup {
 public:
  HeldNameLookup();
  ~HeldNameLookup();
  HeldNameLookup(const HeldNameLookup&) = delete;
  HeldNameLookup& operator=(const HeldNameLookup&) = delete;

 private:
  struct State;
  std::shared_ptr<State> state_;
};
