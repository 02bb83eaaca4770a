#pragma once
// Status and work-event dispatch shared by every connection.
#include <cstdint>
#include <functional>
#include <string>

enum TIdStatus { hsResolving, hsConnecting, hsConnected, hsDisconnecting, hsDisconnected, hsText };

// 0 while receiving, 1 while sending.
enum TWorkMode { wmRead = 0, wmWrite = 1 };

class TIdComponent;
using TIdStatusEvent = std::function<void(TIdComponent* sender, TIdStatus status, const std::string& asStatusText)>;
using TWorkBeginEvent = std::function<void(TIdComponent* sender, TWorkMode mode, int64_t workCountMax)>;
using TWorkEvent = std::function<void(TIdComponent* sender, TWorkMode mode, int64_t workCount)>;
using TWorkEndEvent = std::function<void(TIdComponent* sender, TWorkMode mode)>;

class TIdBaseComponent {
 public:
  virtual ~TIdBaseComponent() = default;
};

class TIdComponent : public TIdBaseComponent {
 public:
  TIdStatusEvent OnStatus;
  TWorkBeginEvent OnWorkBegin;
  TWorkEvent OnWork;
  TWorkEndEvent OnWorkEnd;

  // Work nests per mode: only the outermost begin and end fire, and work outside them is silent.
  void BeginWork(TWorkMode mode, int64_t max);
  void DoWork(TWorkMode mode, int64_t count);
  void EndWork(TWorkMode mode);

 protected:
  // Fires OnStatus with the status text, "%s" filled with arg.
  void DoStatus(TIdStatus status, const std::string& arg = {});

 private:
  int workLevel_[2] = {0, 0};
};

// The status texts, "%s" replaced by arg.
std::string StatusText(TIdStatus status, const std::string& arg);
