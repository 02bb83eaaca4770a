#pragma once
// Doubles of the clock, power, sound and notification-area seams. Each installs itself while it
// lives and puts back what was installed before.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "Clock.h"
#include "Power.h"
#include "Sound.h"
#include "Tray.h"

namespace testsupport {

// A clock that moves only when told to (set, advance) or when something pauses on it.
class ClockDouble : public plat::IClock {
 public:
  ClockDouble();
  ~ClockDouble() override;
  std::int64_t nowMs() override { return now_; }
  void pause(int ms) override;
  void set(std::int64_t ms) { now_ = ms; }
  void advance(std::int64_t ms) { now_ += ms; }
  std::int64_t paused() const { return paused_; }  // total of every pause
  std::function<void()> onPause;                   // runs at each pause

 private:
  std::int64_t now_ = 1000000;
  std::int64_t paused_ = 0;
  plat::IClock* previous_;
};

// Records power requests; never reaches the machine's power management.
class PowerDouble : public plat::IPower {
 public:
  PowerDouble();
  ~PowerDouble() override;
  bool powerOff() override;
  bool reboot() override;
  QStringList requests;  // "powerOff", "reboot" in order
  bool accept = true;

 private:
  plat::IPower* previous_;
};

class SoundDouble : public plat::ISound {
 public:
  SoundDouble();
  ~SoundDouble() override;
  void play(const QString& wavPath) override;
  void beep() override;
  QStringList calls;  // "play <path>", "beep"
  std::function<void()> onPlay;

 private:
  plat::ISound* previous_;
};

class TrayAreaDouble : public plat::ITrayArea {
 public:
  explicit TrayAreaDouble(bool available = true);
  ~TrayAreaDouble() override;
  bool available() override { return available_; }
  void setAvailable(bool on) { available_ = on; }

 private:
  bool available_;
  plat::ITrayArea* previous_;
};

}  // namespace testsupport
