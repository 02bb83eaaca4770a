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

#include <sys/stat.h>

#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "Listing.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "NativeNames.h"
#include "Progress.h"
#include "RemoteListView.h"

namespace {

void processMessages() { QCoreApplication::processEvents(); }

void defaultCursor() { plat::restoreDefaultCursor(); }

void hourglass() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }

std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

// Local names a store may carry: no line break and no NUL.
bool sendableName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('\r')) && !name.contains(QLatin1Char('\n')) &&
         !name.contains(QChar(0));
}

// Only regular files are sent: opening a FIFO or a device could block or never end.
bool regularFile(const QString& path) {
  struct stat st {};
  return ::stat(plat::toNativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// Names listed in the failure message; the log list holds all of them.
constexpr int kNamesInMessage = 30;

}  // namespace

QString TForm1::localPathOf(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

bool TForm1::batchSessionAlive(std::uint64_t serial, const TIdFTP* ftp) const {
  return !plat::terminated() && serial == session_serial && FTP.get() == ftp && FTP->Connected();
}

bool TForm1::uploadOne(const QString& folder, const TFileListBox::Entry& file, std::uint64_t serial,
                       const TIdFTP* ftp) {
  const QString path = localPathOf(folder, file.name);
  // A session that ended under the batch fails the file like a refused store.
  if (!batchSessionAlive(serial, ftp) || !sendableName(file.name) || !regularFile(path)) return false;
  try {
    FTP->SelectTransferType(ftBinary);
    FTP->UploadFromFile(bytes(plat::toNativePath(path)), bytes(plat::toNativePath(file.name)), false);
    return true;
  } catch (...) {
    return false;
  }
}

// Hourglass, then the current remote directory is asked and listed again.
void TForm1::relistRemoteDirectory() {
  hourglass();
  try {
    ChageDirBytes(FTP->QueryCurrentDirectory());
  } catch (...) {
  }
}

// Closes the progress window and reports the first file that could not be sent.
void TForm1::uploadFailedBox() {
  progressBatchClose();
  plat::dialogs().messageDlg(this,
                             polish() ? QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać plik")
                                      : QStringLiteral("You cannot upload file: Permision danied"),
                             plat::DlgType::Error, plat::mbOK);
}

// ---- The remote command controls

void TForm1::disableRemoteCommands(bool trayItem) {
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
  for (QWidget* w : std::initializer_list<QWidget*>{zamien, komenda, filtr2, n_serwer, n_dir, usun_ftp, sciagnij_ftp,
                                                    Cofnij, run_ftp, Ustawienia2})
    if (w) off(w);
  for (const char* n : {"sciagnij_pl", "usun_pl1", "otworz_katalog", "nowy_kat1", "Wicej1", "ftp_wszystkie", "ftp_nic",
                        "wlasciwosci", "otworz_plik_ftp", "usun_all", "usun_all2"})
    if (QAction* a = menuItem(QString::fromLatin1(n))) off(a);
  if (trayItem)
    if (QAction* a = menuItem(QStringLiteral("pokaz_okno"))) off(a);
}

void TForm1::restoreRemoteCommands() {
  for (auto& [o, enabled] : batch_disabled_) {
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
    spr2->setText(QStringLiteral("0"));
    return;
  }
  // A batch or a server command is running already: a second one is not started.
  if (batch_active_ || FTP->Busy()) return;
  const bool pl = polish();
  if (!zaznaczone_pliki()) {
    plat::dialogs().messageDlg(this,
                               pl ? QStringLiteral("Nie zaznaczono żadnego pliku do wysłania na serwer FTP")
                                  : QStringLiteral("Not select anymore file from list on The sent"),
                               plat::DlgType::Information, plat::mbOK);
    spr2->setText(QStringLiteral("0"));
    return;
  }
  const std::vector<TFileListBox::Entry> files = selectedLocalFiles();
  const QString folder = localFolder();
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;

  progressBatchBegin(BatchKind::Transfer,
                     pl ? QStringLiteral("Wysyłanie plików. Proszę Czekać...") : QStringLiteral("Upload files. Please Wait..."));
  disableRemoteCommands(false);
  defaultCursor();
  processMessages();
  if (plat::terminated()) return;

  int k = 0;
  for (const TFileListBox::Entry& file : files) {
    if (plat::terminated()) return;
    ++k;
    if (Form13) {
      Form13->licznik->setText((pl ? QStringLiteral("Wysyłanie pliku: ") : QStringLiteral("Sending file: ")) + plat::nameCaption(file.name));
      Form13->licznik2->setText(pl ? QStringLiteral("Wysyłanie: (%1) z (%2) plików na serwer FTP").arg(k).arg(batch_count)
                                   : QStringLiteral("Sending: (%1) from (%2) files on The FTP server").arg(k).arg(batch_count));
    }
    const bool sent = uploadOne(folder, file, serial, ftp);
    if (plat::terminated()) return;
    pumpBatchEvents();
    if (plat::terminated()) return;
    if (!sent) {
      uploadFailedBox();
      restoreRemoteCommands();
      defaultCursor();
      batch_active_ = false;
      return;
    }
  }

  progressBatchClose();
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

bool TForm1::zaznaczone_sciagnij() {
  const std::vector<orb::ListingRow> rows = selectedRemoteRows();
  batch_count = std::int32_t(std::min<size_t>(rows.size(), INT32_MAX));
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  for (const orb::ListingRow& row : rows) {
    if (!batchSessionAlive(serial, ftp)) break;
    try {
      FTP->QueryFileSize(row.nameBytes());
    } catch (...) {
    }
  }
  return !rows.empty();
}

void TForm1::s_plikClick() {
  const bool pl = polish();
  std::vector<orb::ListingRow> rows = selectedRemoteRows();
  // A row that names nothing (a "total" line) is no entry to fetch.
  std::erase_if(rows, [](const orb::ListingRow& r) { return r.name().empty(); });
  if (rows.empty() || !FTP->Connected()) {
    plat::dialogs().messageDlg(this,
                               pl ? QStringLiteral("Nie zaznaczono żadnego pliku do ściągnięcia lub nie jesteś połączony "
                                                   "z serwerem...")
                                  : QStringLiteral("No select anymore file for dowland or You not connect with FTP server..."),
                               plat::DlgType::Information, plat::mbOK);
    return;
  }
  if (batch_active_ || FTP->Busy()) return;
  spr2->setText(QStringLiteral("0"));
  if (buffer_mode) {
    S_bufor();
    processMessages();
    return;
  }
  Password2->setText(kopia_haslo->text());
  if (settings[orb::resume_after_break] == 1) {
    QString error;
    const std::string first = rows.front().nameBytes();
    if (!Blad_sciagania(QByteArray(first.data(), qsizetype(first.size())), &error)) {
      if (error.isEmpty())
        error = pl ? QStringLiteral("Nie można zapisać pliku error.dat") : QStringLiteral("Cannot write error.dat");
      plat::dialogs().messageDlg(this, error, plat::DlgType::Error, plat::mbOK);
      return;
    }
  }
  const QString folder = localFolder();
  const bool atRoot = folder.endsWith(QLatin1Char('/'));  // the file line has one blank less there
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;
  disableRemoteCommands(true);

  // The count and its SIZE requests go over the snapshot, in list order.
  batch_count = std::int32_t(std::min<size_t>(rows.size(), INT32_MAX));
  for (const orb::ListingRow& row : rows) {
    if (!batchSessionAlive(serial, ftp)) break;
    try {
      FTP->QueryFileSize(row.nameBytes());
    } catch (...) {
    }
  }
  if (plat::terminated()) return;

  // "Przerwij" fails the file whose transfer it cut. Pressed between transfers (TYPE, SIZE, the
  // final reply of a file received whole) it stops the batch at the next file. The batch then
  // ends with the one box that says so.
  bool abortPending = false, userAborted = false;
  QMetaObject::Connection abortWatch;
  if (Form13) {
    abortWatch = connect(Form13->anuluj, &QPushButton::clicked, this, [&] { abortPending = userAborted = true; });
    Form13->DeferAbortBox(true);
  }
  struct Unwatch {
    QMetaObject::Connection& c;
    ~Unwatch() {
      QObject::disconnect(c);
      if (Form13) Form13->DeferAbortBox(false);
    }
  } unwatch{abortWatch};

  progressBatchBegin(BatchKind::Transfer,
                     pl ? QStringLiteral("Ściąganie plików. Proszę Czekać...") : QStringLiteral("Dowland files. Please Wait..."));
  processMessages();
  if (plat::terminated()) return;

  QStringList failed;
  bool windowOpen = true;
  size_t k = 0;
  for (; k < rows.size(); ++k) {
    if (!batchSessionAlive(serial, ftp) || abortPending) break;
    const std::string name = rows[k].nameBytes();
    const QString shown = orb::showServerBytes(name);
    if (batch_count > 1 && Form13)
      Form13->licznik2->setText(pl ? QStringLiteral("Ściąganie: (%1) z (%2) plików...").arg(k + 1).arg(batch_count)
                                   : QStringLiteral("Dowland: (%1) from (%2) files...").arg(k + 1).arg(batch_count));
    bool fetched = false;
    // A name that is not one path component, as sent or as decoded, could point outside the
    // local folder.
    const QString localName = orb::localFileName(name);
    if (!localName.isEmpty()) {
      bool retrieving = false;
      try {
        FTP->SelectTransferType(ftBinary);
        expected_size = FTP->QueryFileSize(name);
        const std::int64_t size = FTP->QueryFileSize(name);
        const std::int64_t kb = size > 0 ? size / 1024 : 0;
        if (Form13)
          Form13->licznik->setText((pl ? QStringLiteral("Ściąganie pliku: ") : QStringLiteral("Dowland file: ")) + shown +
                                   (atRoot ? QStringLiteral(" ") : QStringLiteral("  ")) +
                                   (pl ? QStringLiteral("[Rozmiar: ") : QStringLiteral("[Size: ")) +
                                   QString::number(kb) + QStringLiteral(" KB]"));
        if (abortPending) break;  // pressed before this file's transfer began
        retrieving = true;
        FTP->DownloadToFile(name, bytes(plat::toNativePath(localPathOf(folder, localName))), true);
        fetched = !FTP->LastTransferAborted();
        if (fetched) last_fetched_files << localName;
      } catch (...) {
      }
      if (plat::terminated()) return;
      if (retrieving && FTP && FTP->LastTransferAborted()) abortPending = false;  // it stopped this file
    }
    if (plat::terminated()) return;
    if (!fetched) {
      failed << shown;
      processMessages();
      if (plat::terminated()) return;
      // The window stays closed for the rest of the batch.
      if (windowOpen) progressBatchClose();
      windowOpen = false;
    }
  }
  const bool alive = batchSessionAlive(serial, ftp);
  // Entries the end of the session left out were not fetched either.
  for (; k < rows.size(); ++k) failed << orb::showServerBytes(rows[k].name());

  restoreRemoteCommands();
  processMessages();
  if (plat::terminated()) return;
  odswiezClick();
  if (FTP->Connected()) l3->clearSelection();
  Statusy();
  defaultCursor();
  if (Form13) {
    Form13->licznik->setText(pl ? QStringLiteral("Ściąganie plików zakończono") : QStringLiteral("End dowland files"));
    Form13->licznik2->setText(pl ? QStringLiteral("Całość...") : QStringLiteral("All..."));
    Form13->Progressbar1->setPosition(0);
  }
  processMessages();
  if (plat::terminated()) return;
  progressBatchClose();
  batch_active_ = false;

  const QString action = spr2->text().trimmed();
  const bool programEnds = alive && (action == QLatin1String("2") || action == QLatin1String("3"));
  // Straight into the log list: last_log_line keeps the server's last reply.
  for (const QString& n : failed)
    memo1->addLineSelected((pl ? QStringLiteral("Nie ściągnięto pliku: ") : QStringLiteral("File not downloaded: ")) + n);
  if ((userAborted || !failed.isEmpty()) && !programEnds) {
    QStringList listed = failed.mid(0, kNamesInMessage);
    if (failed.size() > kNamesInMessage)
      listed << (pl ? QStringLiteral("... i %1 innych").arg(failed.size() - kNamesInMessage)
                    : QStringLiteral("... and %1 more").arg(failed.size() - kNamesInMessage));
    const QString names = failed.isEmpty() ? QString()
                                           : (pl ? QStringLiteral("Nie udało się ściągnąć plików:\r\n")
                                                 : QStringLiteral("These files were not downloaded:\r\n")) +
                                                 listed.join(QStringLiteral("\r\n"));
    if (userAborted)
      plat::dialogs().messageBox(this, TForm13::AbortText() + (names.isEmpty() ? QString() : QStringLiteral("\r\n") + names),
                                 orb::kBoxTitle, plat::MB_OK | plat::MB_ICONSTOP);
    else
      plat::dialogs().messageDlg(this, names, plat::DlgType::Error, plat::mbOK);
    if (plat::terminated()) return;
  }
  if (alive) afterTransferStep(BatchKind::Transfer);
  spr2->setText(QStringLiteral("0"));
}

// ---- Upload of a local folder

void TForm1::kat_wyslijClick() {
  if (!FTP->Connected()) {
    orb::notConnectedBox(this, polish());
    return;
  }
  Button2Click();
}

void TForm1::Button2Click() {
  if (!FTP->Connected() || batch_active_ || FTP->Busy()) return;
  const int row = katalog->highlightedRow();
  if (row < 0) return;
  const bool pl = polish();
  const QString name = katalog->entryName(row);
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  const auto refused = [this, pl] {
    plat::dialogs().messageDlg(this,
                               pl ? QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać katalog")
                                  : QStringLiteral("You cannot upload directory: Permision danied"),
                               plat::DlgType::Error, plat::mbOK);
    defaultCursor();
    processMessages();
  };
  hourglass();
  const QByteArray remote = name.toUtf8();
  try {
    if (!sendableName(name)) throw EIdException("refused name");
    FTP->MakeDirectory(bytes(remote));
  } catch (...) {
    if (plat::terminated()) return;
    refused();
    return;
  }
  const bool entered = ChageDirBytes(bytes(remote));
  if (plat::terminated()) return;
  // The files go only into the new directory: nowhere else when it could not be entered.
  if (!batchSessionAlive(serial, ftp) || !entered) {
    if (batchSessionAlive(serial, ftp)) refused();
    else defaultCursor();
    return;
  }
  if (!katalog->openHighlighted()) {
    defaultCursor();
    return;
  }
  const QString folder = localFolder();
  std::vector<TFileListBox::Entry> files;
  for (int i = 0; i < pliki->count(); ++i) files.push_back(pliki->entry(i));
  batch_active_ = true;
  processMessages();
  if (plat::terminated()) return;
  progress_batch_ = true;
  events_pumped_at_ = kNeverPumped;
  if (Form13) {
    Form13->ShowForBatch();
    Form13->komunikat->setText(pl ? QStringLiteral("Wysyłanie plików. Proszę Czekać...")
                                  : QStringLiteral("Upload files. Please Wait..."));
    // No after-transfer step follows this batch: its options cannot be chosen.
    Form13->ShowOptionsDisabled();
  }
  processMessages();
  if (plat::terminated()) return;

  for (const TFileListBox::Entry& file : files) {
    if (plat::terminated()) return;
    if (Form13)
      Form13->licznik->setText((pl ? QStringLiteral("Wysyłanie pliku: ") : QStringLiteral("Sending file: ")) + plat::nameCaption(file.name));
    const bool sent = uploadOne(folder, file, serial, ftp);
    if (plat::terminated()) return;
    if (!sent) {
      uploadFailedBox();
      defaultCursor();
      batch_active_ = false;
      return;
    }
  }
  Statusy();
  progressBatchClose();
  batch_active_ = false;
  if (batchSessionAlive(serial, ftp)) {
    relistRemoteDirectory();
    if (plat::terminated()) return;
    processMessages();
  }
  defaultCursor();
}
