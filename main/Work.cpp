// Work events of the client's data connections: the gauge, speed, kilobytes, status text and
// tray hint. Per chunk only the counting runs; what is shown follows at most every
// kProgressRefreshMs, and at the first and the last event of each transfer. Inside a batch the
// events are pumped on one rhythm across its files (pumpBatchEvents), not once per file.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLabel>

#include "App.h"
#include "Clock.h"
#include "Form1.h"
#include "Gauge.h"
#include "Messages.h"
#include "Progress.h"
#include "TransferTexts.h"
#include "Tray.h"
#include "WaitCursor.h"

namespace {

bool englishTexts(const TForm1& f) { return f.settings[orb::language] == 0; }

// The speed lines follow the progress window's rule (Polish for any language but 0), the status
// panel the message rule.
const plat::MessageText kMessages[] = {
    {"downloadSpeed", "Szybkość ściągania:                 ", "Dowland speed:                          "},
    {"uploadSpeed", "Szybkość wysyłania:                 ", "Upload speed:                           "},
    {"working", "Wykonywanie zadania...", "Working..."},
    {"workDone", "Zadanie wykonane...", "End work..."},
};

QString speedPrefix(TWorkMode mode, bool english) {
  return plat::messageText(kMessages, mode == wmRead ? "downloadSpeed" : "uploadSpeed", !english);
}

}  // namespace

void TForm1::FTPWorkBegin(TIdComponent*, TWorkMode mode, std::int64_t workCountMax) {
  transfer_start = plat::clock().nowMs();
  work_meter_.begin(mode, transfer_start);
  // A download announces nothing: the size the batch asked for before retrieving.
  if (!Form13) return;
  Form13->Progressbar1->setMax(workCountMax > 0 ? workCountMax : expected_size);
  // Each figure starts with its transfer. Nothing is painted here: the window shows the file the
  // batch has just named, with these figures, at the next refresh of the batch's rhythm.
  Form13->Progressbar1->setPosition(0);
  Form13->sped->setText(speedPrefix(mode, englishTexts(*this)) + orb::speedText(0));
  Form13->lbl_ilosc->setText(orb::kbText(transferred_kb));
}

void TForm1::FTPWork(TIdComponent*, TWorkMode mode, std::int64_t workCount) {
  // Every batch's window counts its kilobytes (the queue and the re-download at start too).
  if (progress_batch_ || (batch_count > 0 && !buffer_mode)) transferred_kb = orb::countedKb(workCount, transferred_kb);
  work_meter_.work(mode, workCount, plat::clock().nowMs(), *this);
}

void TForm1::pumpBatchEvents() {
  const std::int64_t now = plat::clock().nowMs();
  if (!batch_pump_.due(now)) return;
  batch_pump_.pumped(now);
  QCoreApplication::processEvents();
}

void TForm1::showSpeed(TWorkMode mode, double kbPerSecond) {
  // The main window's texts are Polish only for language 1; the progress window's follow its own rule.
  StatusBar1->setPanelText(0, plat::messageText(kMessages, "working"));
  if (Form13) Form13->sped->setText(speedPrefix(mode, englishTexts(*this)) + orb::speedText(kbPerSecond));
}

void TForm1::pump(std::int64_t now, bool mayPump) {
  // Inside a batch events run on the batch's rhythm, also once a failed file has closed its
  // progress window.
  if (!mayPump || ((progress_batch_ || batch_active_) && !batch_pump_.due(now))) return;
  batch_pump_.pumped(now);
  // The abort button, "W tle" and the options work through this.
  QCoreApplication::processEvents();
}

void TForm1::showCount(TWorkMode, std::int64_t workCount) {
  if (Form13) {
    Form13->Progressbar1->setPosition(workCount);
    Form13->lbl_ilosc->setText(orb::kbText(transferred_kb));
  }
  if (tr_Icona && tr_Icona->Visible())
    tr_Icona->setHint(QStringLiteral("Orbeline (w tle): Wysłano\\Ściągnięto: ") + orb::kbText(transferred_kb));
}

void TForm1::FTPWorkEnd(TIdComponent*, TWorkMode) {
  // The last figures of the transfer are shown before the counters go back to 0.
  work_meter_.end(plat::clock().nowMs(), *this);
  expected_size = 0;
  transferred_kb = 0;
  StatusBar1->setPanelText(0, plat::messageText(kMessages, "workDone"));
  plat::restoreDefaultCursor();
}
