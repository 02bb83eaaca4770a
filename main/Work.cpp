// Work events of the client's data connections: the gauge, speed, kilobytes, status text and
// tray hint. Per chunk only the counting runs; what is shown follows at most every
// kProgressRefreshMs, and at the first and the last event of each transfer. Inside a batch the
// events are pumped on one rhythm across its files (pumpBatchEvents), not once per file.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>

#include "App.h"
#include "Clock.h"
#include "Form1.h"
#include "Gauge.h"
#include "Progress.h"
#include "Tray.h"

namespace {

bool englishTexts(const TForm1& f) { return f.settings[orb::language] == 0; }

QString speedText(double kbPerSecond) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(kbPerSecond, 'f', 2) + QStringLiteral(" KB/s");
}

QString speedPrefix(TWorkMode mode, bool english) {
  if (mode == wmRead)
    return english ? QStringLiteral("Dowland speed:") + QString(26, QLatin1Char(' '))
                   : QStringLiteral("Szybkość ściągania:") + QString(17, QLatin1Char(' '));
  return english ? QStringLiteral("Upload speed:") + QString(27, QLatin1Char(' '))
                 : QStringLiteral("Szybkość wysyłania:") + QString(17, QLatin1Char(' '));
}

}  // namespace

void TForm1::FTPWorkBegin(TIdComponent*, TWorkMode mode, std::int64_t workCountMax) {
  transfer_start = plat::clock().nowMs();
  work_mode_ = mode;
  work_count_ = 0;
  work_shown_ = false;
  work_pending_ = false;
  // A download announces nothing: the size the batch asked for before retrieving.
  if (!Form13) return;
  Form13->Progressbar1->setMax(workCountMax > 0 ? workCountMax : expected_size);
  // Each figure starts with its transfer, and the window shows the file the batch has just named.
  Form13->Progressbar1->setPosition(0);
  Form13->sped->setText(speedPrefix(mode, englishTexts(*this)) + speedText(0));
  Form13->lbl_ilosc->setText(QString::number(transferred_kb) + QStringLiteral(" KB"));
  if (Form13->isVisible()) Form13->repaint();
}

void TForm1::FTPWork(TIdComponent*, TWorkMode mode, std::int64_t workCount) {
  work_mode_ = mode;
  work_count_ = workCount;
  // Every batch's window counts its kilobytes (the queue and the re-download at start too).
  if (progress_batch_ || (batch_count > 0 && !buffer_mode)) transferred_kb = (workCount + transferred_kb) / 1024;
  const std::int64_t now = plat::clock().nowMs();
  if (work_shown_ && now - work_refreshed_at_ < kProgressRefreshMs) {
    work_pending_ = true;
    return;
  }
  // The first event of each transfer is shown; inside a batch events run on the batch's rhythm,
  // also once a failed file has closed its progress window.
  refreshWork(now, !(progress_batch_ || batch_active_) || batchPumpDue(now));
}

bool TForm1::batchPumpDue(std::int64_t now) const {
  return events_pumped_at_ == kNeverPumped || now - events_pumped_at_ >= kProgressRefreshMs;
}

void TForm1::pumpBatchEvents() {
  const std::int64_t now = plat::clock().nowMs();
  if (!batchPumpDue(now)) return;
  events_pumped_at_ = now;
  QCoreApplication::processEvents();
}

void TForm1::refreshWork(std::int64_t now, bool pump) {
  work_shown_ = true;
  work_pending_ = false;
  work_refreshed_at_ = now;
  const bool en = englishTexts(*this);
  const std::int64_t elapsedMs = now - transfer_start;
  if (elapsedMs > 0) {
    const double speed = double(std::max<std::int64_t>(work_count_, 0)) / 1024.0 / (double(elapsedMs) / 1000.0);
    // The main window's texts are Polish only for language 1; the progress window's follow its own rule.
    StatusBar1->setPanelText(0, polish() ? QStringLiteral("Wykonywanie zadania...") : QStringLiteral("Working..."));
    if (Form13) Form13->sped->setText(speedPrefix(work_mode_, en) + speedText(speed));
  }
  if (pump) {
    events_pumped_at_ = now;
    // The abort button, "W tle" and the options work through this.
    QCoreApplication::processEvents();
    if (plat::terminated()) return;
  }
  if (Form13) {
    Form13->Progressbar1->setPosition(work_count_);
    Form13->lbl_ilosc->setText(QString::number(transferred_kb) + QStringLiteral(" KB"));
  }
  if (tr_Icona && tr_Icona->Visible())
    tr_Icona->setHint(QStringLiteral("Orbeline (w tle): Wysłano\\Ściągnięto: ") + QString::number(transferred_kb) +
                      QStringLiteral(" KB"));
}

void TForm1::FTPWorkEnd(TIdComponent*, TWorkMode) {
  // The last figures of the transfer are shown before the counters go back to 0.
  if (work_pending_) refreshWork(plat::clock().nowMs(), false);
  work_shown_ = false;
  expected_size = 0;
  transferred_kb = 0;
  StatusBar1->setPanelText(0, polish() ? QStringLiteral("Zadanie wykonane...") : QStringLiteral("End work..."));
  plat::restoreDefaultCursor();
}
