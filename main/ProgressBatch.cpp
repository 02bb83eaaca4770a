// How a batch drives the progress window, the after-transfer step and the shutdown.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "App.h"
#include "Form1.h"
#include "Progress.h"

void TForm1::progressBatchBegin(BatchKind kind, const QString& headline) {
  progress_batch_ = true;
  batch_pump_.reset();
  if (!Form13) return;
  Form13->ShowForBatch();
  Form13->komunikat->setText(headline);
  Form13->SetOptionCaptions(kind == BatchKind::QueueOrResume);
}

void TForm1::progressBatchClose() {
  progress_batch_ = false;
  if (Form13) Form13->Close();
}

void TForm1::afterTransferStep(BatchKind kind) {
  const bool queue = kind == BatchKind::QueueOrResume;
  const auto signal = [queue] {
    if (queue && Form13 && Form13->syg->isChecked()) Form13->muzyka();
  };
  bool ok = false;
  const int action = spr2->text().trimmed().toInt(&ok);
  switch (ok ? action : 0) {
    case 1:
      signal();
      roz2Click();
      break;
    case 2:
      signal();
      roz2Click();
      // Ends at once: the close query and its confirmation do not run.
      plat::terminate();
      break;
    case 3:
      roz2Click();
      Akcja();
      break;
    default:
      break;
  }
  spr2->setText(QStringLiteral("0"));
}

void TForm1::Akcja() {
  if (platform_id == 1 || platform_id == 2) {
    Shutdown1->OperatingSystem = platform_id == 1 ? shWin95 : shWinNT;
    Shutdown1->Options = shoForce | shoLogoff | shoShutdown;
  }
  Shutdown1->Execute();  // a refusal leaves the program running, already disconnected
}
