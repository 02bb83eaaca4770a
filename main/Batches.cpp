// The transfer batches of the main window: the upload of the selected local files, the download
// of the selected remote rows and the upload of a local folder. Each works on a snapshot taken
// when it starts and stops when the session it started in ends.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "AbortWatch.h"
#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "Listing.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "Messages.h"
#include "NativeNames.h"
#include "Progress.h"
#include "RemoteListView.h"
#include "TransferEngine.h"
#include "TransferTexts.h"
#include "WaitCursor.h"

namespace {

// Each message is looked up by the name in its first field, which gives the Polish or English
// text. %1 and %2 are filled with arg() where the text is used.
const plat::MessageText kMessages[] = {
    {"youCannotUploadFile", "Nie masz wystarczających praw dostępu aby wysłać plik",
     "You cannot upload file: Permision danied"},
    {"notSelectAnymoreFile", "Nie zaznaczono żadnego pliku do wysłania na serwer FTP",
     "Not select anymore file from list on The sent"},
    {"uploadFilesPleaseWait", "Wysyłanie plików. Proszę Czekać...", "Upload files. Please Wait..."},
    {"sendingFile", "Wysyłanie pliku: ", "Sending file: "},
    {"sendingFromFilesOn", "Wysyłanie: (%1) z (%2) plików na serwer FTP",
     "Sending: (%1) from (%2) files on The FTP server"},
    {"noSelectAnymoreFile", "Nie zaznaczono żadnego pliku do ściągnięcia lub nie jesteś połączony z serwerem...",
     "No select anymore file for dowland or You not connect with FTP server..."},
    {"cannotWriteErrorDat", "Nie można zapisać pliku error.dat", "Cannot write error.dat"},
    {"dowlandFromFiles", "Ściąganie: (%1) z (%2) plików...", "Dowland: (%1) from (%2) files..."},
    {"dowlandFile", "Ściąganie pliku: ", "Dowland file: "},
    {"size", "[Rozmiar: ", "[Size: "},
    {"dowlandFilesPleaseWait", "Ściąganie plików. Proszę Czekać...", "Dowland files. Please Wait..."},
    {"endDowlandFiles", "Ściąganie plików zakończono", "End dowland files"},
    {"all", "Całość...", "All..."},
    {"youCannotUploadDirectory", "Nie masz wystarczających praw dostępu aby wysłać katalog",
     "You cannot upload directory: Permision danied"},
};

// Lets repaints and the "Przerwij" click through during a batch. Afterwards the code checks
// plat::terminated(), because the program may have ended inside this call.
void processMessages() { QCoreApplication::processEvents(); }

void defaultCursor() { plat::restoreDefaultCursor(); }

void hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

// Copies exactly a.size() bytes, so embedded zero bytes survive.
std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

}  // namespace

QString TForm1::localPathOf(const QString& folder, const QString& name) {
  return orb::TransferEngine::localPath(folder, name);
}

bool TForm1::batchSessionAlive(std::uint64_t serial, const TIdFTP* ftp) const {
  // A batch stays alive only while the serial and the FTP object it captured at its start are
  // still current and connected. A newer session fails this check even when it is connected.
  return !plat::terminated() && serial == session_serial && FTP.get() == ftp && FTP->Connected();
}

std::vector<orb::UploadEntry> TForm1::uploadEntries(const QString& folder,
                                                   const std::vector<TFileListBox::Entry>& files) {
  std::vector<orb::UploadEntry> out;
  out.reserve(files.size());
  for (const TFileListBox::Entry& f : files)
    out.push_back({plat::toNativePath(localPathOf(folder, f.name)), bytes(plat::toNativePath(f.name))});
  return out;
}

// Hourglass, then the current remote directory is asked and listed again.
void TForm1::relistRemoteDirectory() {
  hourglass();
  try {
    // Any failure of the directory query or the relisting is swallowed. The caller then resets the
    // cursor itself.
    ChageDirBytes(FTP->QueryCurrentDirectory());
  } catch (...) {
  }
}

// Closes the progress window and reports the first file that could not be sent.
void TForm1::uploadFailedBox() {
  progressBatchClose();
  plat::dialogs().messageDlg(this, plat::messageText(kMessages, "youCannotUploadFile"), plat::DlgType::Error,
                             plat::mbOK);
}

// ---- The remote command controls

void TForm1::disableRemoteCommands(bool trayItem) {
  // Every control is stored with its previous enabled state, so the restore returns it to that
  // state rather than enabling everything. The list is cleared first so it holds only this batch's
  // controls.
  batch_disabled_.clear();
  const auto off = [this](QObject* o) {
    if (auto* w = qobject_cast<QWidget*>(o)) {
      batch_disabled_.emplace_back(w, w->isEnabled());
      w->setEnabled(false);
    } else if (auto* a = qobject_cast<QAction*>(o)) {
      batch_disabled_.emplace_back(a, a->isEnabled());
      a->setEnabled(false);
    }
  };
  // A null control is skipped.
  for (QWidget* w : std::initializer_list<QWidget*>{zamien, komenda, filtr2, n_serwer, n_dir, usun_ftp, sciagnij_ftp,
                                                    Cofnij, run_ftp, Ustawienia2})
    if (w) off(w);
  for (const char* n : {"sciagnij_pl", "usun_pl1", "otworz_katalog", "nowy_kat1", "Wicej1", "ftp_wszystkie", "ftp_nic",
                        "wlasciwosci", "otworz_plik_ftp", "usun_all", "usun_all2"})
    if (QAction* a = menuItem(QString::fromLatin1(n))) off(a);
  // Only the download batch passes true, which also disables the "pokaz_okno" menu entry.
  if (trayItem)
    if (QAction* a = menuItem(QStringLiteral("pokaz_okno"))) off(a);
}

void TForm1::restoreRemoteCommands() {
  for (auto& [o, enabled] : batch_disabled_) {
    // A control deleted while the batch ran is skipped.
    if (!o) continue;
    if (auto* w = qobject_cast<QWidget*>(o.data())) w->setEnabled(enabled);
    else if (auto* a = qobject_cast<QAction*>(o.data())) a->setEnabled(enabled);
  }
  batch_disabled_.clear();
}

void TForm1::ftp_nicClick() {
  if (!FTP->Connected()) {
    orb::notConnectedBox(this, polish(), orb::NotConnected::From);
    return;
  }
  l3->clearSelection();
}

// ---- Upload of the selected local files

void TForm1::w_plikClick() {
  if (!FTP->Connected()) {
    // spr2 holds the after-transfer choice that the download reads at its end; "0" resets it.
    spr2->setText(QStringLiteral("0"));
    return;
  }
  // A batch or a server command is running already: a second one is not started.
  if (batch_active_ || FTP->Busy()) return;
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageDlg(this, plat::messageText(kMessages, "notSelectAnymoreFile"), plat::DlgType::Information,
                               plat::mbOK);
    spr2->setText(QStringLiteral("0"));
    return;
  }
  // The files, folder, serial and FTP object are captured before any events are processed.
  // Selection or folder changes during the batch therefore do not reach it.
  const std::vector<TFileListBox::Entry> files = selectedLocalFiles();
  const QString folder = localFolder();
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;

  progressBatchBegin(BatchKind::Transfer, plat::messageText(kMessages, "uploadFilesPleaseWait"));
  disableRemoteCommands(false);
  defaultCursor();
  processMessages();
  // The program may have ended while events were processed; nothing more runs then.
  if (plat::terminated()) return;

  orb::TransferCallbacks report;
  // A session that ended under the batch fails the file like a refused store.
  report.more = [] { return true; };
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  // files outlives the engine, so capturing it by reference is fine. k indexes it in the same
  // order as the upload entries. For k = 0 of 3, the counter reads "(1) z (3)".
  report.begins = [&](std::size_t k, std::size_t) {
    if (!Form13) return;
    Form13->licznik->setText(plat::messageText(kMessages, "sendingFile") + plat::nameCaption(files[k].name));
    Form13->licznik2->setText(plat::messageText(kMessages, "sendingFromFilesOn").arg(k + 1).arg(batch_count));
  };
  report.ended = [this](std::size_t, bool) { pumpBatchEvents(); };
  orb::TransferEngine engine(*FTP, report);
  // "Przerwij" ends the batch as a failed send, whatever the server answered.
  AbortWatch abortWatch(engine);
  const orb::BatchOutcome out = engine.upload(uploadEntries(folder, files), {});
  // When the engine reports that the batch ended, everything after this is skipped, including the
  // restore of the controls.
  if (out.ended) return;
  // On a failed file the window closes with the error box and the controls come back. The remote
  // list is not refreshed.
  if (!out.failed.empty()) {
    uploadFailedBox();
    restoreRemoteCommands();
    defaultCursor();
    batch_active_ = false;
    return;
  }

  progressBatchClose();
  // Liveness is checked before the relist, so no query goes to a session that has ended.
  const bool alive = batchSessionAlive(serial, ftp);
  if (alive) relistRemoteDirectory();
  if (plat::terminated()) return;
  odznaczClick();
  defaultCursor();
  restoreRemoteCommands();
  if (Form13) Form13->Progressbar1->setPosition(0);
  Statusy();
  processMessages();
  batch_active_ = false;
  if (plat::terminated()) return;
  // A batch cut short by the end of its session carries out no action of its own.
  if (alive) afterTransferStep(BatchKind::Transfer);
  spr2->setText(QStringLiteral("0"));
}

// ---- Download of the selected remote rows

bool TForm1::zaznaczone_sciagnij() { return zaznaczone_sciagnij(selectedRemoteRows()); }

bool TForm1::zaznaczone_sciagnij(const std::vector<orb::ListingRow>& rows) {
  // The count is clamped so that more than INT32_MAX rows cannot overflow the int32 counter.
  batch_count = std::int32_t(std::min<size_t>(rows.size(), INT32_MAX));
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  std::vector<std::string> names;
  names.reserve(rows.size());
  for (const orb::ListingRow& row : rows) names.push_back(row.nameBytes());
  orb::TransferCallbacks report;
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  // The SIZE requests go out in row order and stop mattering once the session is no longer alive.
  // The return value only says whether any row was given.
  orb::TransferEngine(*FTP, report).askSizes(names);
  return !rows.empty();
}

void TForm1::s_plikClick() {
  std::vector<orb::ListingRow> rows = selectedRemoteRows();
  // A row that names nothing (a "total" line) is no entry to fetch.
  std::erase_if(rows, [](const orb::ListingRow& r) { return r.name().empty(); });
  // An empty selection and a missing connection both give the same box.
  if (rows.empty() || !FTP->Connected()) {
    plat::dialogs().messageDlg(this, plat::messageText(kMessages, "noSelectAnymoreFile"), plat::DlgType::Information,
                               plat::mbOK);
    return;
  }
  if (batch_active_ || FTP->Busy()) return;
  spr2->setText(QStringLiteral("0"));
  // In buffer mode the rows go to S_bufor instead, and no batch starts.
  if (buffer_mode) {
    S_bufor();
    processMessages();
    return;
  }
  Password2->setText(kopia_haslo->text());
  // When resuming after a break is on, a failed write of the first name stops the download before
  // batch_active_ is set. The message is the returned error, or the generic "error.dat" text if
  // that error is empty.
  if (settings[orb::resume_after_break] == 1) {
    QString error;
    const std::string first = rows.front().nameBytes();
    if (!Blad_sciagania(QByteArray(first.data(), qsizetype(first.size())), &error)) {
      if (error.isEmpty()) error = plat::messageText(kMessages, "cannotWriteErrorDat");
      plat::dialogs().messageDlg(this, error, plat::DlgType::Error, plat::mbOK);
      return;
    }
  }
  const QString folder = localFolder();
  // For example, a folder of "C:/" gets one blank before "[Rozmiar: ", while "C:/dir" gets two.
  const bool atRoot = folder.endsWith(QLatin1Char('/'));  // the file line has one blank less there
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;
  disableRemoteCommands(true);

  // The count and its SIZE requests go over the snapshot, in list order.
  zaznaczone_sciagnij(rows);
  if (plat::terminated()) return;

  QStringList failed;
  // Tracks the progress window, so the first failed file closes it only once.
  bool windowOpen = true;
  std::vector<orb::DownloadEntry> entries;
  entries.reserve(rows.size());
  for (const orb::ListingRow& row : rows) entries.push_back({row.nameBytes()});
  orb::TransferCallbacks report;
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  report.begins = [&](std::size_t k, std::size_t) {
    if (batch_count > 1 && Form13)
      Form13->licznik2->setText(plat::messageText(kMessages, "dowlandFromFiles").arg(k + 1).arg(batch_count));
  };
  report.expected = [this](std::int64_t size) { expected_size = size; };
  // k indexes entries, which follows the order of rows. The name is shown as the server's bytes,
  // followed by the size in whole KB.
  report.size = [&](std::size_t k, std::int64_t size) {
    if (Form13)
      Form13->licznik->setText(plat::messageText(kMessages, "dowlandFile") + orb::showServerBytes(entries[k].name) +
                               (atRoot ? QStringLiteral(" ") : QStringLiteral("  ")) +
                               plat::messageText(kMessages, "size") + QString::number(orb::wholeKb(size)) +
                               QStringLiteral(" KB]"));
  };
  // Each fetched local name is appended to last_fetched_files; this batch never clears that list.
  report.fetched = [this](std::size_t, const QString& localName) { last_fetched_files << localName; };
  report.failed = [&](std::size_t k) {
    failed << orb::showServerBytes(entries[k].name);
    processMessages();
    if (plat::terminated()) return;
    // The window stays closed for the rest of the batch.
    if (windowOpen) progressBatchClose();
    windowOpen = false;
  };
  orb::TransferEngine engine(*FTP, report);

  // "Przerwij" fails the file whose transfer it cut. Pressed between transfers (TYPE, SIZE, the
  // final reply of a file received whole) it stops the batch at the next file. The batch then
  // ends with the one box that says so.
  AbortWatch abortWatch(engine, /*deferBox=*/true);

  progressBatchBegin(BatchKind::Transfer, plat::messageText(kMessages, "dowlandFilesPleaseWait"));
  processMessages();
  if (plat::terminated()) return;

  orb::DownloadPlan plan;
  plan.folder = folder;
  plan.abort = orb::AbortRule::StopsBatch;
  const orb::BatchOutcome out = engine.download(entries, plan);
  if (out.ended) return;
  const bool userAborted = out.userAborted;
  const bool alive = batchSessionAlive(serial, ftp);
  // Entries the end of the session left out were not fetched either.
  for (size_t k = out.stoppedAt; k < rows.size(); ++k) failed << orb::showServerBytes(rows[k].name());

  restoreRemoteCommands();
  processMessages();
  if (plat::terminated()) return;
  // The remote list is refreshed first. Its selection is then cleared only if the session is still
  // connected.
  odswiezClick();
  if (FTP->Connected()) l3->clearSelection();
  Statusy();
  defaultCursor();
  if (Form13) {
    Form13->licznik->setText(plat::messageText(kMessages, "endDowlandFiles"));
    Form13->licznik2->setText(plat::messageText(kMessages, "all"));
    Form13->Progressbar1->setPosition(0);
  }
  processMessages();
  if (plat::terminated()) return;
  progressBatchClose();
  batch_active_ = false;

  // The choice is trimmed, so " 2 " still counts. Only choices 2 and 3 on a live session tell the
  // report that the program ends.
  const QString action = spr2->text().trimmed();
  const bool programEnds = alive && (action == QLatin1String("2") || action == QLatin1String("3"));
  reportNotDownloaded(failed, programEnds, userAborted);
  if (plat::terminated()) return;
  if (alive) afterTransferStep(BatchKind::Transfer);
  spr2->setText(QStringLiteral("0"));
}

// ---- Upload of a local folder

void TForm1::kat_wyslijClick() {
  // Without a connection the not-connected box is shown in the default wording.
  if (!FTP->Connected()) {
    orb::notConnectedBox(this, polish());
    return;
  }
  Button2Click();
}

void TForm1::folderRefusedBox() {
  plat::dialogs().messageDlg(this, plat::messageText(kMessages, "youCannotUploadDirectory"), plat::DlgType::Error,
                             plat::mbOK);
  defaultCursor();
  processMessages();
}

// Called by the engine through steps.begin. It sets the batch flags and shows the progress window
// directly, instead of going through progressBatchBegin.
void TForm1::folderUploadWindow() {
  batch_active_ = true;
  processMessages();
  if (plat::terminated()) return;
  progress_batch_ = true;
  batch_pump_.reset();
  if (Form13) {
    Form13->ShowForBatch();
    Form13->komunikat->setText(plat::messageText(kMessages, "uploadFilesPleaseWait"));
    // No after-transfer step follows this batch: its options cannot be chosen.
    Form13->ShowOptionsDisabled();
  }
  processMessages();
}

void TForm1::Button2Click() {
  // Returns silently when not connected, during another batch, or while the server is busy.
  if (!FTP->Connected() || batch_active_ || FTP->Busy()) return;
  const int row = katalog->highlightedRow();
  // highlightedRow() gives -1 when no folder is highlighted, and nothing happens then.
  if (row < 0) return;
  const QString name = katalog->entryName(row);
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  hourglass();

  std::vector<TFileListBox::Entry> files;
  orb::FolderUploadCallbacks steps;
  steps.enter = [this](const std::string& dir) { return ChageDirBytes(dir); };
  // Opens the highlighted local folder, or gives nullopt when that fails. files is filled from
  // pliki after the folder is opened, so report.begins indexes the same order as the entries.
  steps.open = [&]() -> std::optional<std::vector<orb::UploadEntry>> {
    if (!katalog->openHighlighted()) return std::nullopt;
    const QString folder = localFolder();
    for (int i = 0; i < pliki->count(); ++i) files.push_back(pliki->entry(i));
    return uploadEntries(folder, files);
  };
  steps.begin = [this] { folderUploadWindow(); };
  // Runs once the files are sent: it closes the window and clears the batch flag.
  steps.sent = [this] {
    Statusy();
    progressBatchClose();
    batch_active_ = false;
  };
  steps.directoryQuery = [] { hourglass(); };
  orb::TransferCallbacks report;
  report.more = [] { return true; };
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  report.begins = [&](std::size_t k, std::size_t) {
    if (Form13)
      Form13->licznik->setText(plat::messageText(kMessages, "sendingFile") + plat::nameCaption(files[k].name));
  };
  orb::TransferEngine engine(*FTP, report);
  AbortWatch abortWatch(engine);
  // The folder name is sent to the server as UTF-8 bytes.
  const orb::FolderUploadOutcome out = engine.uploadFolder(bytes(name.toUtf8()), steps);
  if (out.ended) return;
  if (out.refused) {
    folderRefusedBox();
    return;
  }
  // A folder that could not be opened only resets the cursor.
  if (!out.opened) {
    defaultCursor();
    return;
  }
  if (!out.files.failed.empty()) {
    uploadFailedBox();
    defaultCursor();
    batch_active_ = false;
    return;
  }
  // The remote directory is relisted only when the engine asked for it and got an answer; an asked
  // but unanswered query leaves the list as it is.
  if (out.directoryAsked) {
    if (out.directory) ChageDirBytes(*out.directory);
    if (plat::terminated()) return;
    processMessages();
  }
  defaultCursor();
}
