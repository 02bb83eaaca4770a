#pragma once
// Powering the computer off behind a seam, and the shutdown component built on it.
// The real seam asks logind over the system D-Bus; tests record the requests.
#include <QString>
#include <cstdint>

class QTimer;

namespace plat {

class IPower {
 public:
  virtual ~IPower() = default;
  // Each returns whether the request was accepted.
  virtual bool powerOff() = 0;
  virtual bool reboot() = 0;
};

IPower& power();
void setPower(IPower* p);  // nullptr restores the real one

}  // namespace plat

// Which shutdown route the component takes.
enum TShOs { shWin95, shWinNT };
enum TShutdownOption : unsigned { shoForce = 1, shoLogoff = 2, shoPoweroff = 4, shoReboot = 8, shoShutdown = 16 };
using TshutdownOptions = unsigned;  // a set of TShutdownOption

// Shuts the computer down at once or after TimeOut seconds. Both routes end in the power seam.
class TShutdown {
 public:
  TShutdown();
  ~TShutdown();
  TShutdown(const TShutdown&) = delete;
  TShutdown& operator=(const TShutdown&) = delete;

  TShOs OperatingSystem = shWin95;
  TshutdownOptions Options = 0;
  QString NTMachineName;  // empty: this computer (no other one can be asked here)
  QString MessageString;
  int TimeOut = 0;  // seconds
  bool AllowAbort = false;

  bool Execute();
  // The exit flags of the last run of the 9x route (force 4, log off 0, power off 8, reboot 2,
  // shut down 1).
  int exitFlags() const { return ExitFlags; }
  QTimer* delayTimer() const { return DelayTimer; }

 private:
  void ShutdownWin9x();
  void ExitWindowsNow();
  void startDelayed();

  QTimer* DelayTimer = nullptr;
  int ExitFlags = 0;
};
