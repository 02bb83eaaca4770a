#pragma once
// Protocol-trace intercept: turns the traffic of a connection into log lines
// ("Sent: ...", "Recv: ...", "Connected.", "Disconnected.", each CR LF shown as "<EOL>").
// Received data is logged one complete line at a time, so a line never depends on how the
// network split the data. Each line goes to OnLogItem (which may change it), then to DebugOutput.
#include <functional>
#include <string>

#include "IdIntercept.h"

class TIdLogDebug : public TIdConnectionIntercept {
 public:
  bool Active = false;
  bool LogTime = false;
  std::function<void(TIdLogDebug* sender, std::string& text)> OnLogItem;
  // Debugger output; a line with CR LF appended. Unset: nothing is written.
  std::function<void(const std::string& line)> DebugOutput;

  void Connect(TIdTCPConnection* connection) override;
  void Disconnect() override;
  void Send(const std::string& data) override;
  void Receive(const std::string& data) override;

 private:
  void Log(std::string text);
  std::string pending_;  // received bytes not yet ended by LF
};

// Replaces every CR LF by "<EOL>".
std::string ReplaceEol(const std::string& s);
