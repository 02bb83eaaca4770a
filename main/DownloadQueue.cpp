// The download queue: queue mode, the add step, emptying, the editor's commands of the main
// window, and the fetch of the whole queue, each file from its own remote directory.
#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <optional>

#include "NativeNames.h"
#include "AbortWatch.h"
#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "Listing.h"
#include "LogList.h"
#include "Messages.h"
#include "Progress.h"
#include "QueueEditor.h"
#include "RemoteListView.h"
#include "TransferEngine.h"
#include "TransferTexts.h"
#include "WaitCursor.h"

namespace {

// Each row holds a key, its Polish text and its English text, looked up by key through
// plat::messageText. The %1 and %2 are filled with arg().
const plat::MessageText kMessages[] = {
    {"dowlandBreakFile", "Ściąganie przerwanego pliku: ", "Dowland break file: "},
    {"dowlandFile", "Ściąganie pliku: ", "Dowland file: "},
    {"size", "[Rozmiar: ", "[Size: "},
    {"endDowlandFiles", "Ściąganie plików zakończono", "End dowland files"},
    {"all", "Całość...", "All..."},
    {"notBufferedAnymoreFiles", "Nie masz zabuforowanych żadnych plików", "Not buffered anymore files"},
    {"dowlandBufferedFilesPlease", "Ściąganie zabuforowanych plików. Czekaj...",
     "Dowland buffered files. Please Wait..."},
    {"dowlandFromBufferedFiles", "Ściąganie: (%1) z (%2) zabuforowanych plików...",
     "Dowland: (%1) from (%2) buffered files..."},
};

// Pending events, such as repaints and clicks, are handled between steps of a longer run.
void processMessages() { QCoreApplication::processEvents(); }

// The byte count is passed with the data, so zero bytes inside the array are kept.
std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

void enableItems(const TForm1& f, std::initializer_list<const char*> names, bool on) {
  // A menu item that cannot be found by name is skipped.
  for (const char* n : names)
    if (QAction* a = f.menuItem(QString::fromLatin1(n))) a->setEnabled(on);
}

}  // namespace

void TForm1::bindDownloadQueue() {
  // Actions are found by object name, and each command has two menu items bound to the same
  // handler. The edit and select-all items start disabled until queue mode is turned on.
  const auto bind = [this](const char* name, void (TForm1::*handler)()) {
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
  };
  if (QAction* a = menuItem(QStringLiteral("wlacz_bufor"))) {
    a->setCheckable(true);
    // The click handler decides by the check mark as it stood before the click.
    connect(a, &QAction::triggered, this, [this, a] {
      // Triggering a checkable action has already toggled it. Toggling it back gives
      // wlacz_buforClick the state from before the click, and the handler then sets the new state
      // itself.
      a->setChecked(!a->isChecked());
      wlacz_buforClick();
    });
  }
  bind("MenuItem16", &TForm1::wlacz_buforClick);
  bind("edycja_bufor", &TForm1::edycja_buforClick);
  bind("MenuItem17", &TForm1::edycja_buforClick);
  bind("bufor_zaznacz_all", &TForm1::bufor_zaznacz_allClick);
  bind("MenuItem19", &TForm1::bufor_zaznacz_allClick);
  bind("usun_bufor", &TForm1::usun_buforClick);
  bind("MenuItem21", &TForm1::usun_buforClick);
  enableItems(*this, {"edycja_bufor", "bufor_zaznacz_all", "MenuItem17", "MenuItem19"}, false);
}

// ---- Queue mode

void TForm1::queueModeOffControls() {
  l3->setSelectionMode(QAbstractItemView::ExtendedSelection);
  enableItems(*this, {"bufor_zaznacz_all", "edycja_bufor", "MenuItem19", "MenuItem17"}, false);
  enableItems(*this, {"ftp_wszystkie", "otworz_plik_ftp", "ftp_nic"}, true);
  if (run_ftp) run_ftp->setEnabled(true);
}

void TForm1::wlacz_buforClick() {
  QAction* item = menuItem(QStringLiteral("wlacz_bufor"));
  // An unchecked or missing item means queue mode is being turned on. The log memo is hidden, the
  // listing allows single selection, and panel 4 shows BUF. The queue commands are enabled, while
  // run_ftp and the ftp_ items are disabled.
  if (!(item && item->isChecked())) {
    memo1->hide();
    if (item) item->setChecked(true);
    l3->setSelectionMode(QAbstractItemView::SingleSelection);
    buffer_mode = true;
    StatusBar1->setPanelText(4, QStringLiteral("BUF"));
    enableItems(*this, {"bufor_zaznacz_all", "edycja_bufor", "MenuItem19", "MenuItem17"}, true);
    if (run_ftp) run_ftp->setEnabled(false);
    enableItems(*this, {"ftp_wszystkie", "otworz_plik_ftp", "ftp_nic"}, false);
    if (Form21) Form21->show();
    return;
  }
  memo1->show();
  if (item) item->setChecked(false);
  buffer_mode = false;
  // Leaving queue mode discards every queued entry before the controls are restored and the editor
  // is closed.
  clearDownloadQueue();
  StatusBar1->setPanelText(4, QStringLiteral("N-BUF"));
  queueModeOffControls();
  closeQueueEditor();
}

void TForm1::edycja_buforClick() {
  memo1->hide();
  if (!Form21) return;
  // Shown again while open, it is activated: its lists are rebuilt with their directories.
  if (Form21->isVisible()) Form21->FormActivate();
  Form21->show();
  Form21->raise();
  Form21->update();
  // repaint paints at once instead of waiting for the event loop.
  Form21->repaint();
}

void TForm1::usun_buforClick() { clearDownloadQueue(); }

void TForm1::closeQueueEditor() {
  if (!Form21) return;
  // A visible editor is closed as a window. A hidden one only has FormClose called.
  if (Form21->isVisible()) Form21->close();
  else Form21->FormClose();
}

// ---- The queue's lists

void TForm1::clearDownloadQueue() {
  // The three lists and queue_entries_ are kept index-aligned: row k of each describes the same
  // queued file.
  lista_bufor->clear();
  lista_bufor2->clear();
  lista_bufor3->clear();
  queue_entries_.clear();
  if (Form21) {
    Form21->ListBox1->clear();
    Form21->ListBox2->clear();
    Form21->resetTotal();
    // The counters say what the emptied lists hold.
    Form21->showCounters();
  }
}

void TForm1::removeQueueEntry(int i) {
  // Each list is bounds-checked on its own, so an index past the end of one list still removes the
  // row from the others.
  for (QListWidget* l : {lista_bufor, lista_bufor2, lista_bufor3})
    if (i >= 0 && i < l->count()) delete l->takeItem(i);
  if (i >= 0 && size_t(i) < queue_entries_.size()) queue_entries_.erase(queue_entries_.begin() + i);
}

void TForm1::queueAddStep(int row, bool fromClick) {
  const orb::ListingRow* bound = remoteRow(row);
  if (!bound) return;
  // The listing row is copied before queueAdd, because the listing may change while the file's
  // size is being asked.
  queueAdd(orb::ListingRow(*bound), l3->text(row, 0), fromClick);
}

bool TForm1::queueAdd(const orb::ListingRow& row, const QString& caption, bool fromClick) {
  // A row naming nothing, or a directory, is no file to queue; nothing is asked of a client
  // that is busy or running a batch.
  if (row.name().empty() || row.entry.isDirectory) return false;
  if (batch_active_ || progress_batch_ || FTP->Busy() || !FTP->Connected()) return false;
  // The wait cursor is shown only for a single click; the select-all loop sets its own.
  std::optional<plat::WaitCursor> wait;
  if (fromClick) wait.emplace();
  const QString dirText = CurrentDirEdit->text();
  // The stored directory is the last path the server reported, or the edit's text in UTF-8 when
  // none is known.
  const std::string dir = current_remote_dir_.empty() ? bytes(dirText.toUtf8()) : current_remote_dir_;
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  orb::TransferCallbacks report;
  // The serial and client pointer are captured so the size request stops if the session changes or
  // closes meanwhile.
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  const std::optional<std::int64_t> size = orb::TransferEngine(*FTP, report).queueSize(row.nameBytes());
  if (!size) return false;  // nothing of the file is queued: the lists stay in step
  // The size is kept in whole KB, and the same kb goes to the lists, the entry and the editor's
  // total.
  const std::int64_t kb = orb::wholeKb(*size);
  const QString sizeText = TForm21::sizeText(kb);
  // The display lists get the edit's text, while queue_entries_ keeps the raw directory and name
  // bytes that the fetch uses.
  lista_bufor->addItem(dirText + QLatin1Char('/'));
  lista_bufor2->addItem(caption);
  lista_bufor3->addItem(sizeText);
  queue_entries_.push_back({dir, row.nameBytes(), kb});
  if (Form21) {
    Form21->addToTotal(kb);
    // A clicked file is shown with its directory, and a file added by select-all is shown by its
    // caption only.
    Form21->ListBox1->addItem(fromClick ? dirText + QLatin1Char('/') + caption : caption);
    Form21->ListBox2->addItem(sizeText);
    Form21->ListBox1->repaint();
    Form21->ListBox2->repaint();
    // Polish in both languages.
    Form21->StatusBar1->setPanelText(0, QStringLiteral("Zabuforowano plików: ") + QString::number(lista_bufor->count()));
    Form21->StatusBar2->setPanelText(0, QStringLiteral("Rozmiar całkowity: ") + TForm21::sizeText(Form21->bufferTotalKB()));
  }
  return true;
}

void TForm1::bufor_zaznacz_allClick() {
  plat::WaitCursor wait;
  // The files of the list as it stands now: the list may change while each size is asked.
  std::vector<std::pair<orb::ListingRow, QString>> files;
  const int n = l3->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    if (ImageIndex(i) != 1) continue;
    if (const orb::ListingRow* row = remoteRow(i)) files.emplace_back(*row, l3->text(i, 0));
  }
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  for (const auto& [row, caption] : files) {
    // The loop stops only when the session has ended. A file whose add fails is skipped and the
    // rest still go in.
    if (!batchSessionAlive(serial, ftp)) break;
    queueAdd(row, caption, false);
    processMessages();
  }
}

// ---- Fetching

std::optional<std::string> TForm1::changeToEntryDirectory(const std::string& dir) {
  // Only a PWD answered in this change says where the server stands.
  const std::string before = current_remote_dir_;
  // Clearing first lets an empty value after ChageDirBytes mean that no PWD answer came. The
  // earlier directory is then put back, so a failed change leaves it as it was.
  current_remote_dir_.clear();
  ChageDirBytes(dir);
  const std::string reached = current_remote_dir_;
  if (reached.empty()) {
    current_remote_dir_ = before;
    return std::nullopt;
  }
  return reached;
}

void TForm1::fetchingFileText(const std::string& name, std::int64_t size, const QString& folder, bool resume) {
  if (!Form13) return;
  // A folder ending in '/' takes one space before the size bracket; any other folder takes two.
  const bool atRoot = folder.endsWith(QLatin1Char('/'));
  // The re-download names its file as broken, unless the local folder is a root.
  const QString head = resume && !atRoot ? plat::messageText(kMessages, "dowlandBreakFile")
                                         : plat::messageText(kMessages, "dowlandFile");
  Form13->licznik->setText(head + orb::localFileName(name) + (atRoot ? QStringLiteral(" ") : QStringLiteral("  ")) +
                           plat::messageText(kMessages, "size") + QString::number(orb::wholeKb(size)) +
                           QStringLiteral(" KB]"));
}

// Returns false when the application is ending at either event pump. Callers then stop without
// touching more state.
bool TForm1::showFetchEnd() {
  processMessages();
  if (plat::terminated()) return false;
  odswiezClick();
  Statusy();
  plat::restoreDefaultCursor();
  if (Form13) {
    Form13->licznik->setText(plat::messageText(kMessages, "endDowlandFiles"));
    Form13->licznik2->setText(plat::messageText(kMessages, "all"));
    Form13->Progressbar1->setPosition(0);
  }
  processMessages();
  return !plat::terminated();
}

void TForm1::reportNotDownloaded(const QStringList& failed, bool quiet, bool aborted) {
  orb::TransferCallbacks report;
  // Straight into the log list: last_log_line keeps the server's last reply.
  report.log = [this](const QString& line) { memo1->addLineSelected(line); };
  report.box = [this](const QString& names) {
    plat::dialogs().messageDlg(this, names, plat::DlgType::Error, plat::mbOK);
  };
  report.aborted = [this](const QString& names) {
    plat::dialogs().messageBox(this, TForm13::AbortText() + (names.isEmpty() ? QString() : QStringLiteral("\r\n") + names),
                               orb::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
  };
  // polish() picks the language of the texts. The engine chooses between the log line, the error
  // box and the abort box.
  orb::TransferEngine(*FTP, report).reportNotFetched(failed, polish(), quiet, aborted);
}

void TForm1::S_bufor() {
  // spr2 holds the action code that is read once the fetch ends. It is reset to 0 at the start and
  // at the end.
  spr2->setText(QStringLiteral("0"));
  if (!FTP->Connected()) return;
  if (batch_active_ || FTP->Busy()) return;
  if (queue_entries_.empty()) {
    plat::dialogs().messageDlg(this, plat::messageText(kMessages, "notBufferedAnymoreFiles"),
                               plat::DlgType::Information, plat::mbOK);
    return;
  }
  // The queue as it stands now, with what the editor shows of each entry.
  const std::vector<QueueEntry> entries = queue_entries_;
  QStringList shown;
  for (size_t i = 0; i < entries.size(); ++i) {
    const int r = int(i);
    // Rows present in both display lists show directory and caption. Otherwise the stored bytes
    // are shown, so every entry has a name for the failure report.
    shown << (r < lista_bufor->count() && r < lista_bufor2->count()
                  ? lista_bufor->item(r)->text() + lista_bufor2->item(r)->text()
                  : orb::showServerBytes(entries[i].dir) + QLatin1Char('/') + orb::showServerBytes(entries[i].name));
  }
  const QString folder = localFolder();
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  // batch_active_ makes queueAdd and a second S_bufor return while this runs.
  batch_active_ = true;
  disableRemoteCommands(true);
  // The editor's remove commands are disabled, and their earlier states are kept under QPointers.
  // An object destroyed meanwhile reads null and is skipped when the states are restored.
  std::vector<std::pair<QPointer<QObject>, bool>> editorOff;
  if (Form21)
    for (QObject* o : std::initializer_list<QObject*>{Form21->usun_jeden, Form21->usun_wszystkie, Form21->menu_usun_jeden,
                                                      Form21->menu_usun_wszystkie}) {
      if (auto* w = qobject_cast<QWidget*>(o)) {
        editorOff.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
      } else if (auto* a = qobject_cast<QAction*>(o)) {
        editorOff.emplace_back(a, a->isEnabled());
        a->setEnabled(false);
      }
    }
  const auto restoreEditor = [&editorOff] {
    for (auto& [o, on] : editorOff) {
      if (auto* w = qobject_cast<QWidget*>(o.data())) w->setEnabled(on);
      else if (auto* a = qobject_cast<QAction*>(o.data())) a->setEnabled(on);
    }
  };

  progressBatchBegin(BatchKind::QueueOrResume, plat::messageText(kMessages, "dowlandBufferedFilesPlease"));
  processMessages();
  if (plat::terminated()) return;

  QStringList failed;
  bool windowOpen = true;
  const size_t n = entries.size();
  // The engine gets only directory and name. Each index k in the callbacks refers to this order,
  // which also indexes entries and shown.
  std::vector<orb::QueuedFile> files;
  files.reserve(n);
  for (const QueueEntry& e : entries) files.push_back({e.dir, e.name});
  orb::TransferCallbacks report;
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  report.begins = [&](std::size_t k, std::size_t) {
    // k counts from zero, so it is shown as k + 1 of n.
    if (Form13) Form13->licznik2->setText(plat::messageText(kMessages, "dowlandFromBufferedFiles").arg(k + 1).arg(n));
  };
  report.cd = [this](const std::string& dir) { return changeToEntryDirectory(dir); };
  report.expected = [this](std::int64_t size) { expected_size = size; };
  report.size = [&](std::size_t k, std::int64_t size) { fetchingFileText(entries[k].name, size, folder, false); };
  // The first failure closes the progress window; windowOpen keeps later failures from closing it
  // again.
  report.failed = [&](std::size_t) {
    processMessages();
    if (plat::terminated()) return;
    if (windowOpen) progressBatchClose();
    windowOpen = false;
  };
  report.ended = [this](std::size_t, bool) { pumpBatchEvents(); };
  orb::TransferEngine engine(*FTP, report);
  // "Przerwij" ends the running file without an error of the client: it is not fetched.
  AbortWatch abort(engine);

  orb::QueueFetchPlan plan;
  plan.folder = folder;
  const orb::QueueFetchOutcome out = engine.fetchQueue(files, plan);
  if (out.ended) return;
  const bool alive = batchSessionAlive(serial, ftp);
  // notFetched holds indexes into files, which are mapped to their shown names for the report.
  for (const std::size_t k : out.notFetched) failed << shown[qsizetype(k)];

  restoreRemoteCommands();
  restoreEditor();
  // The listing is refreshed and the status updated before the report. false means the application
  // is ending.
  if (!showFetchEnd()) return;
  progressBatchClose();
  batch_active_ = false;
  const QString action = spr2->text().trimmed();
  // spr2 is read only now, so a value set while the files were fetched takes effect here.
  reportNotDownloaded(failed, alive && (action == QLatin1String("2") || action == QLatin1String("3")));
  if (plat::terminated()) return;
  if (alive) afterTransferStep(BatchKind::QueueOrResume);
  if (plat::terminated()) return;
  processMessages();
  if (plat::terminated()) return;
  // The editor is closed once the fetch is over, and spr2 is reset for the next run.
  closeQueueEditor();
  spr2->setText(QStringLiteral("0"));
}
