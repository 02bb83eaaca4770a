/*
 * Clock, power, sound and tray doubles, each swapping itself into its plat seam on construction
 * and restoring the previous one on destruction. The clock moves only through set, advance or
 * pause; the others record calls and answer from public fields.
 */
#include "ProgressDoubles.h"

namespace testsupport {

ClockDouble::ClockDouble() : previous_(&plat::clock()) { plat::setClock(this); }
ClockDouble::~ClockDouble() { plat::setClock(previous_); }

// Both the clock and the pause total grow by ms before onPause runs, so the callback sees the
// advanced time; pause(50) from the default start reads 1000050.
void ClockDouble::pause(int ms) {
  now_ += ms;
  paused_ += ms;
  if (onPause) onPause();
}

PowerDouble::PowerDouble() : previous_(&plat::power()) { plat::setPower(this); }
PowerDouble::~PowerDouble() { plat::setPower(previous_); }

bool PowerDouble::powerOff() {
  // Recorded whether or not accept is set.
  requests << QStringLiteral("powerOff");
  return accept;
}

bool PowerDouble::reboot() {
  requests << QStringLiteral("reboot");
  return accept;
}

SoundDouble::SoundDouble() : previous_(&plat::sound()) { plat::setSound(this); }
SoundDouble::~SoundDouble() { plat::setSound(previous_); }

void SoundDouble::play(const QString& wavPath) {
  // Recorded before onPlay runs, so the callback already sees this call in calls.
  calls << QStringLiteral("play ") + wavPath;
  if (onPlay) onPlay();
}

void SoundDouble::beep() { calls << QStringLiteral("beep"); }

TrayAreaDouble::TrayAreaDouble(bool available) : available_(available), previous_(&plat::trayArea()) {
  plat::setTrayArea(this);
}
TrayAreaDouble::~TrayAreaDouble() { plat::setTrayArea(previous_); }

}  // namespace testsupport
