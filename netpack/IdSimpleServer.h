#pragma once
// Listener that accepts exactly one connection, then reads and writes like a connection.
#include <string>

#include "IdTCPConnection.h"

class TIdSimpleServer : public TIdTCPConnection {
 public:
  std::string BoundIP;  // empty: any address
  int BoundPort = 0;    // 0: the system picks a free port
  // When set, only a connection from this address is taken; any other is closed and the
  // listener keeps waiting.
  std::string AcceptFrom;

  ~TIdSimpleServer() override;
  // Binds and listens; BindingIP/BindingPort then tell where.
  void BeginListen();
  std::string BindingIP() const { return bindingIP_; }
  int BindingPort() const { return bindingPort_; }
  // Waits (in idle slices) until the peer connects (from AcceptFrom, when set); raises
  // EIdConnClosedGracefully when the listener was closed meanwhile.
  void Listen();
  // Closes the listener; a waiting Listen() ends.
  void AbortListen();
  void Disconnect() override;

 protected:
  void AbortPending() override { AbortListen(); }

 private:
  netpack::SocketPtr listener_;
  std::string bindingIP_;
  int bindingPort_ = 0;
};
