#pragma once
// Intercept of a connection: sees every line written (whole), every chunk received, the opening
// and the closing of the connection.
#include <string>

class TIdTCPConnection;

class TIdConnectionIntercept {
 public:
  virtual ~TIdConnectionIntercept() = default;
  virtual void Connect(TIdTCPConnection* connection) = 0;
  virtual void Disconnect() = 0;
  virtual void Send(const std::string& data) = 0;
  virtual void Receive(const std::string& data) = 0;
};
