#pragma once
// Outgoing TCP connection: resolves the host off the UI thread, connects without blocking it.
#include <functional>
#include <string>

#include "IdTCPConnection.h"

class TIdTCPClient : public TIdTCPConnection {
 public:
  std::string Host;
  int Port = 0;
  std::string BoundIP;  // local address to bind to; empty: any

  // Raises EIdAlreadyConnected when open; on failure the socket is closed before raising. A port
  // outside 1..65535 raises EIdSocketError (EINVAL) before any lookup or status.
  virtual void Connect();
  // True while Connect resolves the name or waits for the TCP connect.
  bool Connecting() const { return connecting_; }

 protected:
  void AbortPending() override;

 private:
  bool connecting_ = false;
  bool connectAborted_ = false;
};

// Resolves a host name to a dotted IPv4 address, waiting in idle slices.
// Raises EIdHostNotFound when it does not resolve; `aborted` is polled after each slice.
std::string ResolveHost(const std::string& host, const bool* aborted = nullptr);
bool IsDottedAddress(const std::string& host);

namespace netpack {
// The name lookup ResolveHost runs on its thread: 0 and the dotted address, or a resolver error
// code. Tests put in one of their own; an empty function restores the system's.
using NameLookup = std::function<int(const std::string& host, std::string& address)>;
void SetNameLookup(NameLookup lookup);
}  // namespace netpack
