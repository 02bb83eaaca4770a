/*
 * Maps the TShutdown options onto power requests sent to logind over the system D-Bus, through a
 * seam that tests replace with setPower. Execute either takes the NT route or builds exit flags
 * from the options. In both routes a positive TimeOut starts a single-shot timer that makes the
 * request later and shows a warning box; when aborting is allowed, that box's Cancel stops the
 * timer.
 */
#include "Power.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QTimer>

#include "Dialogs.h"

namespace plat {
namespace {

// logind's manager: the request is refused unless the user may power off without asking.
class LogindPower : public IPower {
 public:
  bool powerOff() override { return call(QStringLiteral("PowerOff")); }
  bool reboot() override { return call(QStringLiteral("Reboot")); }

 private:
  // Fails without sending when the system bus is absent or the manager cannot be reached; any
  // error reply counts as refused.
  static bool call(const QString& method) {
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) return false;
    QDBusInterface manager(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                           QStringLiteral("org.freedesktop.login1.Manager"), bus);
    if (!manager.isValid()) return false;
    const QDBusMessage reply = manager.call(method, false);  // not interactive
    return reply.type() != QDBusMessage::ErrorMessage;
  }
};

IPower*& installed() {
  static IPower* p = nullptr;
  return p;
}

}  // namespace

IPower& power() {
  static LogindPower real;
  return installed() ? *installed() : real;
}

void setPower(IPower* p) { installed() = p; }

}  // namespace plat

TShutdown::TShutdown() = default;

// The timer has no parent, so this object deletes it.
TShutdown::~TShutdown() { delete DelayTimer; }

bool TShutdown::Execute() {
  if (OperatingSystem == shWinNT) {
    // The NT route: this computer, forced, restarting only with shoReboot.
    if (TimeOut > 0) {
      // Flag 2 means reboot and flag 1 power-off, read by ExitWindowsNow when the timer fires.
      ExitFlags = (Options & shoReboot) ? 2 : 1;
      startDelayed();
    } else if (Options & shoReboot) {
      plat::power().reboot();
    } else {
      plat::power().powerOff();
    }
    return true;
  }
  ShutdownWin9x();
  return true;
}

void TShutdown::ShutdownWin9x() {
  // In ExitWindowsNow, reboot (2) wins over power-off (1 or 8), and force (4) alone asks for
  // nothing; shoForce|shoShutdown gives 5, a power-off.
  ExitFlags = 0;
  if (Options & shoForce) ExitFlags |= 4;
  if (Options & shoPoweroff) ExitFlags |= 8;
  if (Options & shoReboot) ExitFlags |= 2;
  if (Options & shoShutdown) ExitFlags |= 1;
  if (TimeOut == 0)
    ExitWindowsNow();
  else
    startDelayed();
}

void TShutdown::ExitWindowsNow() {
  if (ExitFlags & 2)
    plat::power().reboot();
  else if (ExitFlags & (1 | 8))
    plat::power().powerOff();
  // A plain log off has no power request.
}

// The timer is made once and reused; a later call restarts it with the current TimeOut, which is
// in seconds.
void TShutdown::startDelayed() {
  if (!DelayTimer) {
    DelayTimer = new QTimer;
    DelayTimer->setSingleShot(true);
    QObject::connect(DelayTimer, &QTimer::timeout, [this] { ExitWindowsNow(); });
  }
  DelayTimer->setInterval(TimeOut * 1000);
  DelayTimer->start();
  // The timer runs while the modal box is open, so the request may go out before the box is
  // answered; Cancel only stops a timer that has not yet fired.
  if (AllowAbort) {
    // The box's Cancel button stands for Abort.
    if (plat::dialogs().messageDlg(nullptr, MessageString, plat::DlgType::Warning, plat::mbCancel) == plat::mrCancel)
      DelayTimer->stop();
  } else {
    plat::dialogs().messageDlg(nullptr, MessageString, plat::DlgType::Warning, plat::mbOK);
  }
}
