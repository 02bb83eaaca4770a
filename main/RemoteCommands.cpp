// The commands of the remote list: new directory, deletion through the progress window, rename,
// select all, what a click on a row records, abort, opening a fetched remote file, the FTP menu
// button and the command-line dialog. Every command acts on the bytes of the row's bound line.
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTreeWidget>
#include <algorithm>
#include <vector>

#include "App.h"
#include "AppDialogs.h"
#include "CaseDialog.h"
#include "CommandDialog.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "Listing.h"
#include "Messages.h"
#include "Progress.h"
#include "RemoteBatches.h"
#include "RemoteListView.h"
#include "RemoteProperties.h"
#include "ReplyTexts.h"
#include "Shell.h"
#include "WaitCursor.h"

namespace {

// Runs pending events, including repaints, so the progress window and boxes update during a long
// command.
void processMessages() { QCoreApplication::processEvents(); }
// Qt keeps override cursors on a stack; each call here pushes one more wait cursor.
void hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
void defaultCursor() { plat::restoreDefaultCursor(); }

// Copies exactly size() bytes, so any embedded zero bytes stay in the server name.
std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

// A row that names an entry a command may act on.
bool namesEntry(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

// Files that start a program when the desktop opens them.
bool mayRunProgram(const QString& path) {
  // Matched against the lower-cased file name, so "Setup.SH" matches ".sh".
  static const char* const kSuffixes[] = {".desktop", ".sh", ".py", ".pl", ".exe", ".jar", ".appimage", ".run"};
  const QString lower = QFileInfo(path).fileName().toLower();
  for (const char* s : kSuffixes)
    if (lower.endsWith(QLatin1String(s))) return true;
  QFile f(path);
  // A file that cannot be opened is treated as one that does not run a program.
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  // Without a matching suffix, the first bytes decide: a "#!" script line or the four bytes that
  // start an ELF binary.
  return head.startsWith("#!") || head == QByteArray("\x7f" "ELF", 4);
}

const plat::MessageText kMessages[] = {
    {"newDirectoryTitle", "Utwórz nowy katalog na FTP", "Create new directory on The FTP"},
    {"newDirectoryPrompt", "Nazwa tworzonego katalogu", "Directory name"},
    {"newDirectoryRefused", "Nie masz wystarczających praw dostępu aby tworzyć nowy katalog",
     "You cannot Create new directory: Permision danied"},
    {"nothingToDelete", "Nie zaznaczono żadnego pliku - katalogu na liście do usunięcia",
     "No select anymore file - directory for deleting"},
    {"deletingFiles", "Usuwanie plików...", "Deleting files..."},
    {"deleteDirectoryRefused", "Nie masz wystarczających praw dostępu aby usunąć katalog",
     "You cannot delete directory: Permision danied"},
    {"deletingDirectory", "Usuwanie katalogu: ", "Delete directory: "},
    {"deleteFileRefused", "Nie masz wystarczających praw dostępu aby usunąć plik",
     "You cannot delete file: Permision danied"},
    {"deletingFile", "Usuwanie pliku: ", "Delete file: "},
    {"nothingToRename",
     "Nie jesteś połączony z żadnym serwerem FTP, lub nie zaznaczono żadnego katalogu/pliku do zmiany nazwy",
     "You are not connect from anymore FTP server, or not select anymore directory/file to change name"},
    {"renameTitle", "Zmień nazwę katalogu lub pliku", "Change directory or file name"},
    {"renamePrompt", "Nowa nazwa...", "New name..."},
    {"renameRefused", "Nie masz wystarczających praw dostępu aby zmienić nazwę katalogu",
     "You cannot rename directory: Permision danied"},
    {"openFailed", "Wystąpiły nieznane błędy: Nie mogę otworzyć pliku...",
     "There was unknow errors .I can not open file..."},
    {"mayRunProgram", "Plik %1 może uruchomić program. Otworzyć go?", "The file %1 can run a program. Open it?"},
};

QString message(const char* name) { return plat::messageText(kMessages, name); }

// The information box of a command that needs a session.
void notConnectedBox(TForm1* form, orb::NotConnected english = orb::NotConnected::FromAnymore) {
  orb::notConnectedBox(form, english);
}

// What a deletion shows of its entries: the progress window's line, the boxes, and the
// disconnect after a refused directory.
orb::RemoteBatchCallbacks deletionDisplay(TForm1* form) {
  orb::RemoteBatchCallbacks report;
  report.events = processMessages;
  // The progress batch is closed before any box, so the boxes appear with the progress window
  // already gone.
  report.refused = [form](std::size_t, const orb::RemoteEntry& e) {
    form->progressBatchClose();
    if (e.isDirectory) {
      const QString code = form->LastReplyCode();
      // Reply 421 picks the timed-out text, 550 picks the no-rights text, and any other code picks
      // the port/list refusal text.
      const QString warning = orb::replyText(code == QLatin1String("421")   ? orb::ReplyText::TimedOut
                                             : code == QLatin1String("550") ? orb::ReplyText::NoDeleteRights
                                                                            : orb::ReplyText::PortListRefused);
      plat::dialogs().messageDlg(form, warning, plat::DlgType::Warning, plat::mbOK);
      // If the program is ending after the box, nothing more on the form is touched.
      if (plat::terminated()) return;
      defaultCursor();
      form->roz2Click();
      plat::dialogs().messageDlg(form, message("deleteDirectoryRefused"), plat::DlgType::Error, plat::mbOK);
    } else {
      plat::dialogs().messageDlg(form, message("deleteFileRefused"), plat::DlgType::Error, plat::mbOK);
      if (plat::terminated()) return;
      // Puts the wait cursor back after the file box, for whatever the batch does next.
      hourglass();
    }
  };
  // The line names the entry just handled, a refused file too.
  report.ended = [](std::size_t, const orb::RemoteEntry& e, bool) {
    if (!Form13) return;
    Form13->licznik->setText(message(e.isDirectory ? "deletingDirectory" : "deletingFile") +
                             orb::showServerBytes(e.name));
    // Paints the line at once, because the deletion runs inside this call and only pumps events
    // between entries.
    Form13->licznik->repaint();
  };
  report.directoryQuery = hourglass;
  report.box = [form](const QString& text) { plat::dialogs().showError(form, text); };
  return report;
}

}  // namespace

// ---- Shared by the remote commands

bool TForm1::remoteCommandsIdle() const { return !batch_active_ && !FTP->Busy(); }

// Empty while disconnected.
QString TForm1::sessionHost() const { return FTP->Connected() ? QString::fromStdString(FTP->Host) : QString(); }

int TForm1::firstSelectedRemoteRow() const {
  int first = -1;
  for (const QItemSelectionRange& r : l3->selectionModel()->selection())
    if (!r.parent().isValid() && (first < 0 || r.top() < first)) first = r.top();
  return first;
}

bool TForm1::remoteNameTaken(const std::string& from, const std::string& to) const {
  // Renaming to the same name is never a conflict; otherwise any listed row with exactly those
  // bytes is.
  if (to == from) return false;
  for (const orb::ListingRow& r : remoteRows())
    if (r.name() == to) return true;
  return false;
}

void TForm1::bindRemoteCommands() {
  // Menu items are bound in pairs, the main menu entry and its popup twin, to the same handler;
  // names not found are skipped.
  const auto item = [this](const char* name, void (TForm1::*handler)()) {
    if (QAction* a = menuItem(QString::fromLatin1(name)))
      connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  item("nowy_kat1", &TForm1::n_katalogClick);
  item("MenuItem7", &TForm1::n_katalogClick);
  item("usun_pl1", &TForm1::usun_katClick);
  item("MenuItem4", &TForm1::usun_katClick);
  item("ftp_wszystkie", &TForm1::ftp_wszystkieClick);
  item("MenuItem12", &TForm1::ftp_wszystkieClick);
  item("otworz_plik_ftp", &TForm1::otworz_plik_ftpClick);
  item("MenuItem10", &TForm1::otworz_plik_ftpClick);
  item("wlasciwosci", &TForm1::wlasciwosciClick);
  item("MenuItem25", &TForm1::wlasciwosciClick);
  item("Wicej1", &TForm1::Wicej1Click);
  item("MenuItem8", &TForm1::Wicej1Click);
  // MenuItem10 stays off; its twin follows the clicked row.
  for (const char* name : {"otworz_plik_ftp", "MenuItem10"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) a->setEnabled(false);
  connect(stop, &QToolButton::clicked, this, &TForm1::stopClick);
  connect(SpeedButton4, &QToolButton::clicked, this, &TForm1::SpeedButton4Click);
  connect(l3, &QAbstractItemView::clicked, this, [this] { l3Click(); });
  connect(CurrentDirEdit, &QLineEdit::textChanged, this, &TForm1::CurrentDirEditChange);
}

// kopia_dir always mirrors the current remote directory field.
void TForm1::CurrentDirEditChange() { kopia_dir->setText(CurrentDirEdit->text()); }

// ---- New directory

void TForm1::n_katalogClick() {
  // Idle is checked again after the input box, because events run while it is open and a batch may
  // have started.
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this);
    return;
  }
  const QString answer =
      plat::dialogs().inputBox(this, message("newDirectoryTitle"), message("newDirectoryPrompt"), QString());
  if (plat::terminated() || !remoteCommandsIdle()) return;
  try {
    // An empty answer creates nothing but still relists; the name is sent as its UTF-8 bytes.
    if (!answer.isEmpty()) FTP->MakeDirectory(bytes(answer.toUtf8()));
    ChageDir(CurrentDirEdit->text());
    if (plat::terminated()) return;
    Statusy();
  } catch (const EIdFTPBusy&) {
  } catch (...) {
    // A busy error passes without a word; any other failure shows the refusal box unless the
    // program is ending.
    if (plat::terminated()) return;
    plat::dialogs().messageDlg(this, message("newDirectoryRefused"), plat::DlgType::Error, plat::mbOK);
  }
}

// ---- Deletion

bool TForm1::zaznaczone_ftp() {
  std::int64_t n = 0;
  for (const QItemSelectionRange& r : l3->selectionModel()->selection())
    if (!r.parent().isValid()) n += r.height();
  // Clamped into the 32-bit batch_count; the return value still says whether anything at all is
  // selected.
  batch_count = std::int32_t(std::min<std::int64_t>(n, INT32_MAX));
  return n > 0;
}

void TForm1::usun_katClick() {
  if (!remoteCommandsIdle()) return;
  const int answer = plat::dialogs().messageBox(this, QStringLiteral("Czy napewno chcesz usunąć plik(i) z serwera FTP?"),
                                                QStringLiteral("Orbeline - Usunięcie"),
                                                plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
  if (plat::terminated() || answer != plat::IDYES || !remoteCommandsIdle()) return;
  // With "0", afterTransferStep chooses its default case and runs no action after a deletion.
  spr2->setText(QStringLiteral("0"));
  if (!FTP->Connected()) {
    notConnectedBox(this);
    return;
  }
  // The entries as they are now: nothing that happens while they go changes what goes.
  std::vector<orb::ListingRow> rows = selectedRemoteRows();
  // "." and ".." and nameless rows are dropped before anything is sent.
  std::erase_if(rows, [](const orb::ListingRow& r) { return !namesEntry(r.name()); });
  // zaznaczone_ftp runs first and sets batch_count from the whole selection, even when every
  // selected row was dropped.
  if (!zaznaczone_ftp() || rows.empty()) {
    plat::dialogs().messageDlg(this, message("nothingToDelete"), plat::DlgType::Information, plat::mbOK);
    return;
  }
  // The session serial and connection object at the start are passed to batchSessionAlive before
  // each entry, to check the session is still the one this batch began with.
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  // The progressBatchBegin steps written out in place, with this headline and without
  // SetOptionCaptions, which would turn the options back on.
  batch_active_ = true;
  disableRemoteCommands(false);
  progress_batch_ = true;
  batch_pump_.reset();
  if (Form13) {
    Form13->ShowForBatch();
    Form13->komunikat->setText(message("deletingFiles"));
    Form13->repaint();
    // No after-transfer action can be chosen for a deletion.
    for (QCheckBox* b : {Form13->roz, Form13->wyl, Form13->cl_win, Form13->syg}) b->setEnabled(false);
  }

  std::vector<orb::RemoteEntry> entries;
  entries.reserve(rows.size());
  for (const orb::ListingRow& row : rows) {
    orb::RemoteEntry e;
    // Each entry takes its name and directory flag from the raw listing line, parsed once before
    // the batch starts.
    GetNameFromDirLine(row.raw, e.isDirectory, e.name);
    entries.push_back(std::move(e));
  }
  orb::RemoteBatchCallbacks report = deletionDisplay(this);
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  const orb::RemoteBatchOutcome out = orb::RemoteBatch(*FTP, report).remove(entries);
  // When the batch reports that it ended, the function returns here and none of the closing steps
  // below run.
  if (out.ended) return;

  if (out.directoryAsked) {
    // The directory is relisted only when the batch asked for it and named one.
    if (out.directory) ChageDirBytes(*out.directory);
    if (plat::terminated()) return;
    processMessages();
    if (plat::terminated()) return;
  }

  if (Form13) {
    Form13->Progressbar1->setPosition(0);
    // The options are turned back on before the close, for the batches that offer them.
    for (QCheckBox* b : {Form13->roz, Form13->wyl, Form13->cl_win, Form13->syg}) b->setEnabled(true);
  }
  progressBatchClose();
  restoreRemoteCommands();
  // Cleared only after the window is closed and the commands are restored, so remoteCommandsIdle
  // refuses new commands until then.
  batch_active_ = false;
  Statusy();
  defaultCursor();
  processMessages();
}

// ---- A click on a remote row

void TForm1::l3Click() {
  if (!remoteCommandsIdle()) return;
  l3->setProperty("Tag", 100);
  szukaj->setProperty("Tag", 200);
  const int item = firstSelectedRemoteRow();
  if (item < 0) return;
  try {
    // The clicked name is recorded even while disconnected; the later open commands look it up
    // among the local files.
    selected_remote_file = l3->text(item, 0);
    drag_allowed = true;
    if (!FTP->Connected()) return;
    QAction* properties = menuItem(QStringLiteral("wlasciwosci"));
    QAction* openDir = menuItem(QStringLiteral("otworz_katalog"));
    QAction* openFile = menuItem(QStringLiteral("otworz_plik_ftp"));
    const auto set = [](QAction* a, bool on) {
      if (a) a->setEnabled(on);
    };
    const orb::ListingRow* row = remoteRow(item);
    // A row with image index 0 turns on only otworz_katalog and turns off properties, file opening
    // and run_ftp.
    if (ImageIndex(item) == 0) {
      set(properties, false);
      set(openDir, true);
      set(openFile, false);
      run_ftp->setEnabled(false);
      return;
    }
    // A row that names no file has nothing to open or queue.
    const bool named = row && namesEntry(row->name());
    set(properties, named);
    set(openDir, false);
    const QAction* queueOn = menuItem(QStringLiteral("wlacz_bufor"));
    // Opening and running stay off while the wlacz_bufor menu item is checked.
    const bool open = named && !(queueOn && queueOn->isChecked());
    set(openFile, open);
    run_ftp->setEnabled(open);
    // In buffer mode a click on a named row also adds it to the queue, under a wait cursor.
    if (buffer_mode && named) {
      plat::WaitCursor wait;
      queueAddStep(item, true);
    }
  } catch (...) {
  }
}

// ---- Select all

void TForm1::ftp_wszystkieClick() {
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this, orb::NotConnected::From);
    return;
  }
  // The rows to stand selected: those selected now and every file row. The union is made here,
  // row by row, and the list is given it anew: asking the selection model to add runs to a
  // standing selection would merge each run into every standing range, which grows with the
  // product of their numbers (a second press on alternating rows: 50,000 by 50,000).
  QItemSelectionModel* selection = l3->selectionModel();
  QAbstractItemModel* model = l3->model();
  const int lastColumn = model->columnCount() - 1;
  const int n = l3->topLevelItemCount();
  std::vector<char> chosen(size_t(n), 0);
  for (const QItemSelectionRange& r : selection->selection()) {
    if (r.parent().isValid()) continue;
    // Range ends are clamped to the row count, so a range that goes past the list cannot index
    // outside chosen.
    for (int i = std::max(r.top(), 0); i <= r.bottom() && i < n; ++i) chosen[size_t(i)] = 1;
  }
  bool adds = false;
  for (int i = 0; i < n; ++i) {
    const orb::ListingRow* row = remoteRow(i);
    // Rows already chosen, directories, "." and ".." and rows with no listing are skipped.
    if (chosen[size_t(i)] || !row || row->entry.isDirectory || !namesEntry(row->name())) continue;
    chosen[size_t(i)] = 1;
    adds = true;
  }
  if (!adds) return;  // every file row stands selected already
  // One range over whole rows per run of chosen rows, applied in one call onto an empty selection.
  QItemSelection runs;
  // n / 2 + 1 is the most runs there can be, reached when every other row is chosen.
  runs.reserve(n / 2 + 1);
  int start = -1;
  // Runs to n inclusive so that a run reaching the last row is closed; chosen 1,1,0,1 gives ranges
  // 0–1 and 3–3.
  for (int i = 0; i <= n; ++i) {
    const bool on = i < n && chosen[size_t(i)];
    if (on && start < 0) start = i;
    if (!on && start >= 0) {
      runs.append(QItemSelectionRange(model->index(start, 0), model->index(i - 1, lastColumn)));
      start = -1;
    }
  }
  // The old selection is cleared first because the runs already include it; adding onto it would
  // trigger the slow merging described above.
  if (selection->hasSelection()) selection->clearSelection();
  selection->select(runs, QItemSelectionModel::Select);
}

// ---- Rename

void TForm1::n_serwerClick() {
  if (!remoteCommandsIdle()) return;
  std::optional<orb::ListingRow> chosen;
  // Only the first selected row that names an entry is renamed; a disconnected session finds none.
  if (FTP->Connected())
    for (orb::ListingRow& r : selectedRemoteRows())
      if (namesEntry(r.name())) {
        chosen = std::move(r);
        break;
      }
  if (!chosen) {
    plat::dialogs().messageDlg(this, message("nothingToRename"), plat::DlgType::Information, plat::mbOK);
    return;
  }
  const std::string from = chosen->nameBytes();
  const QString shown = orb::showServerBytes(from);
  const QString answer = plat::dialogs().inputBox(this, message("renameTitle"), message("renamePrompt"), shown);
  if (plat::terminated() || !remoteCommandsIdle() || answer.isEmpty()) return;
  // An unchanged name goes back as the bytes it came in.
  const std::string to = answer == shown ? from : bytes(answer.toUtf8());
  const auto refused = [this] {
    plat::dialogs().messageDlg(this, message("renameRefused"), plat::DlgType::Error, plat::mbOK);
  };
  // The server would replace the other entry: refused before anything is sent.
  if (remoteNameTaken(from, to)) {
    refused();
    return;
  }
  try {
    // Sent as bytes; the listing is reloaded afterwards so the new name shows.
    FTP->RenameRemoteFile(from, to);
    ChageDir(CurrentDirEdit->text());
  } catch (const EIdFTPBusy&) {
  } catch (...) {
    if (plat::terminated()) return;
    refused();
  }
}

// ---- Abort

void TForm1::stopClick() {
  try {
    // Any error from the abort is swallowed.
    FTP->AbortTransfer();
  } catch (...) {
  }
}

// ---- Opening a remote file

int TForm1::Znajdz(const QString& name) const {
  // The first local file whose name matches exactly; -1 when there is none.
  for (int i = 0; i < pliki->count(); ++i)
    if (pliki->fileName(i) == name) return i;
  return -1;
}

void TForm1::openFetchedFile(bool reportFailure) {
  const auto failed = [this, reportFailure] {
    if (!reportFailure) return;
    plat::dialogs().messageDlg(this, message("openFailed"), plat::DlgType::Error, plat::mbOK);
  };
  // Only what this download has just written: a file it did not fetch is an older one.
  const int row = last_fetched_files.contains(selected_remote_file) ? Znajdz(selected_remote_file) : -1;
  if (row < 0) {
    failed();
    return;
  }
  // The local row is selected and made current so the file list shows which file is being opened.
  pliki->item(row)->setSelected(true);
  pliki->setCurrentRow(row, QItemSelectionModel::Select);
  const QString path = pliki->filePath(row);
  // Files that can start a program are opened only after the user answers yes.
  if (mayRunProgram(path)) {
    const int answer = plat::dialogs().messageBox(this, message("mayRunProgram").arg(pliki->fileName(row)),
                                                  orb::kBoxTitle, plat::MB_YESNO | plat::MB_ICONEXCLAMATION);
    if (plat::terminated() || answer != plat::IDYES) return;
  }
  // Opened with its default program, never started itself.
  if (!plat::shell().openDocument(path, QStringLiteral("/"))) failed();
}

void TForm1::otworz_plik_ftpClick() {
  if (!remoteCommandsIdle()) return;
  // Clearing the record first means openFetchedFile accepts only a name recorded during this
  // download.
  last_fetched_files.clear();
  s_plikClick();
  if (plat::terminated()) return;
  processMessages();
  if (plat::terminated()) return;
  pliki->reread();
  // Unlike run_ftpClick, this deselects first and reports a failure to open with a box.
  odznaczClick();
  openFetchedFile(true);
}

void TForm1::run_ftpClick() {
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this);
    return;
  }
  last_fetched_files.clear();
  s_plikClick();
  if (plat::terminated()) return;
  processMessages();
  if (plat::terminated()) return;
  pliki->reread();
  // Without a failure box: when the fetched file is missing or cannot be opened, nothing is shown.
  openFetchedFile(false);
}

// ---- The FTP menu button and the command line

void TForm1::SpeedButton4Click() {
  if (!remoteCommandsIdle()) return;
  const QRect frame = frameGeometry();
  // Opens below the button: with the frame at (100, 50) and the button at x 200, the menu opens at
  // (315, 95).
  menu_ftp_2->popup(QPoint(frame.left() + SpeedButton4->x() + 15, frame.top() + 45));
}

void TForm1::komendaClick() {
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this);
    return;
  }
  if (Form9) execModal(Form9);
}

// ---- Properties and letter case of remote files

void TForm1::wlasciwosciClick() {
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this, orb::NotConnected::ForAnymore);
    return;
  }
  const orb::ListingRow* row = remoteRow(firstSelectedRemoteRow());
  // Properties are shown only for files; directories, "." and ".." do nothing.
  if (!row || row->entry.isDirectory || !namesEntry(row->name())) return;
  if (Form11) execModal(Form11);
}

void TForm1::zamienClick() {
  if (!remoteCommandsIdle()) return;
  if (!FTP->Connected()) {
    notConnectedBox(this);
    return;
  }
  if (!Form15) return;
  Form15->Edit1->setText(QStringLiteral("0"));  // remote files
  execModal(Form15);
}
