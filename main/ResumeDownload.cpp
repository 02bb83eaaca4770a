// The re-download of a broken file: when the main window is shown and the resumption record
// exists, the program reconnects with the recorded session and fetches the file again whole.
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>

#include "AbortWatch.h"
#include "App.h"
#include "Form1.h"
#include "Gauge.h"
#include "Listing.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "Messages.h"
#include "Progress.h"
#include "Protect.h"
#include "QueueEditor.h"
#include "Resume.h"
#include "ResumeNotice.h"
#include "TextFile.h"
#include "TransferEngine.h"

namespace {

const plat::MessageText kMessages[] = {
    {"downloadNotResumedError", "Nie wznowiono ściągania (error.dat): katalog lokalny nie istnieje: ",
     "Download not resumed (error.dat): the local folder does not exist: "},
    {"automaticConnectToFtp", "Automatycznie połączono do serwera: ", "Automatic connect to FTP Server: "},
    {"notEndDowlandFile", "Nie zakończono ściągania pliku: ", "Not end dowland file: "},
    {"statusConnected", "Status: Połączono...", "Status: Connected..."},
    {"dowlandBreakFilesPlease", "Ściąganie przerwanych plików. Czekaj...", "Dowland break files. Please Wait..."},
    {"dowlandFromBreakFiles", "Ściąganie: (1) z (1) przerwanych plików...", "Dowland: (1) from (1) break files..."},
};

void processMessages() { QCoreApplication::processEvents(); }

QString recordPath() { return plat::findFileNoCase(plat::programFolder(), QStringLiteral("error.dat")); }

// Capitals of the ASCII letters only.
QString asciiUpper(QString s) {
  for (QChar& c : s)
    if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
  return s;
}

const QString kLogIndent(19, QLatin1Char(' '));

// Runs the resumption once the main window stands on the screen: at its first expose (its
// contents are painted then), not before. One waits per window; it goes when done.
class ResumeWhenPainted : public QObject {
 public:
  static constexpr const char* kName = "resumeWhenPainted";

  ResumeWhenPainted(TForm1* form, std::function<void()> run) : QObject(form), form_(form), run_(std::move(run)) {
    setObjectName(QString::fromLatin1(kName));
    form->windowHandle()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::Expose && watched == form_->windowHandle() && form_->windowHandle()->isExposed()) {
      watched->removeEventFilter(this);
      // After the expose has been painted, and outside its handling.
      QTimer::singleShot(0, form_, run_);
      deleteLater();
    }
    return false;
  }

 private:
  TForm1* form_;
  std::function<void()> run_;
};

}  // namespace

void TForm1::FormShow() {
  // Back from the notification area: the transfer that went there goes on.
  if (hidden_in_tray) {
    if (Form13) Form13->repaint();
    return;
  }
  if (settings[orb::resume_after_break] != 1 || !QFileInfo::exists(recordPath())) return;
  // The first show comes before the window is on the screen: the reconnect waits for it.
  if (findChild<QObject*>(QString::fromLatin1(ResumeWhenPainted::kName), Qt::FindDirectChildrenOnly)) return;
  if (windowHandle() && windowHandle()->isExposed())
    QTimer::singleShot(0, this, [this] { resumeAtShow(); });
  else if (windowHandle())
    new ResumeWhenPainted(this, [this] { resumeAtShow(); });
}

void TForm1::resumeAtShow() {
  if (plat::terminated() || resume_running_) return;
  // Not over a session or a batch of this run.
  if (FTP->Connected() || FTP->Busy() || batch_active_ || progress_batch_) return;
  if (settings[orb::resume_after_break] != 1 || !QFileInfo::exists(recordPath())) return;
  QString why;
  if (!orb::readResumeRecord(recordPath(), polish(), &why)) {
    memo1->addLineSelected(why);
    return;
  }
  repaint();
  if (Form20) Form20->ShowNotice();
  Laczenie_blad();
  if (plat::terminated()) return;
  if (Form20) Form20->hide();
}

void TForm1::stopResumeConnection() {
  // A connect in progress is not connected yet: the disconnect abandons it.
  if (FTP->Connected() || resume_running_) FTP->Disconnect();
}

void TForm1::Laczenie_blad() {
  if (resume_running_ || FTP->Connected() || batch_active_) return;
  const bool pl = polish();
  QString why;
  const std::optional<orb::ResumeRecord> record = orb::readResumeRecord(recordPath(), pl, &why);
  if (!record) {
    memo1->addLineSelected(why);
    return;
  }
  if (!katalog->setDirectory(record->localDir)) {
    memo1->addLineSelected(plat::messageText(kMessages, "downloadNotResumedError") + record->localDir);
    return;
  }
  resume_running_ = true;
  struct Running {
    bool& flag;
    ~Running() { flag = false; }
  } running{resume_running_};

  FTpServer->setText(record->host);
  UserID->setText(record->user);
  Password2->setText(record->password);
  if (record->port) edit_port->setText(QString::number(*record->port));
  // The directory goes back as the bytes the server sent: the change after login maps the
  // edit's text to them.
  current_remote_dir_ = record->remoteDir;
  CurrentDirEdit->setText(orb::showServerBytes(record->remoteDir));
  const QString name = orb::showServerBytes(record->fileName);
  clearDownloadQueue();
  lista_bufor->addItem(CurrentDirEdit->text());
  lista_bufor2->addItem(name);
  queue_entries_.push_back({record->remoteDir, record->fileName, 0});

  processMessages();
  if (plat::terminated()) return;
  if (Form20) {
    Form20->Label9->setText(name);
    Form20->Label4->setText(record->host);
    Form20->Label9->repaint();
    Form20->Label4->repaint();
  }
  pol2Click();
  if (plat::terminated()) return;
  // Straight into the log list: last_log_line keeps the server's last reply.
  memo1->addLineSelected(kLogIndent + plat::messageText(kMessages, "automaticConnectToFtp") + asciiUpper(record->host));
  memo1->addLineSelected(kLogIndent + plat::messageText(kMessages, "notEndDowlandFile") + asciiUpper(name));
  S_bufor2();
  if (plat::terminated()) return;
  clearDownloadQueue();
}

void TForm1::S_bufor2() {
  spr2->setText(QStringLiteral("0"));
  // Not connected: the record stays for the next show.
  if (!FTP->Connected() || queue_entries_.empty() || batch_active_ || FTP->Busy()) return;
  const QueueEntry entry = queue_entries_.front();
  const QString shown = orb::showServerBytes(entry.name);
  const QString folder = localFolder();
  const std::uint64_t serial = session_serial;
  TIdFTP* const ftp = FTP.get();
  batch_active_ = true;
  disableRemoteCommands(true);

  if (Form20) {
    Form20->Label10->setText(plat::messageText(kMessages, "statusConnected"));
    Form20->Label10->repaint();
  }
  progressBatchBegin(BatchKind::QueueOrResume, plat::messageText(kMessages, "dowlandBreakFilesPlease"));
  processMessages();
  if (plat::terminated()) return;
  if (Form13) Form13->licznik2->setText(plat::messageText(kMessages, "dowlandFromBreakFiles"));

  bool windowOpen = true;
  orb::TransferCallbacks report;
  report.more = [] { return true; };
  report.alive = [this, serial, ftp] { return batchSessionAlive(serial, ftp); };
  report.cd = [this](const std::string& dir) { return changeToEntryDirectory(dir); };
  report.expected = [this](std::int64_t size) { expected_size = size; };
  report.size = [&](std::size_t, std::int64_t size) { fetchingFileText(entry.name, size, folder, true); };
  report.failed = [&](std::size_t) {
    processMessages();
    if (plat::terminated()) return;
    progressBatchClose();
    windowOpen = false;
  };
  orb::TransferEngine engine(*FTP, report);
  AbortWatch abort(engine);

  orb::QueueFetchPlan plan;
  plan.folder = folder;
  plan.dirAsRecorded = true;  // the recorded directory itself, and the file only from there
  const orb::QueueFetchOutcome out = engine.fetchQueue({{entry.dir, entry.name}}, plan);
  if (out.ended) return;
  const bool fetched = out.complete();
  const bool alive = batchSessionAlive(serial, ftp);
  processMessages();
  if (plat::terminated()) return;
  restoreRemoteCommands();
  if (!showFetchEnd()) return;
  // The close step deletes the record unless "Przerwij" was pressed in this run; a file that
  // arrived whole all the same needs it no more.
  if (windowOpen) progressBatchClose();
  if (fetched) QFile::remove(recordPath());
  batch_active_ = false;
  const QString action = spr2->text().trimmed();
  // After "Przerwij" its own box has told what happened.
  reportNotDownloaded(fetched ? QStringList() : QStringList{shown},
                      out.userAborted || (alive && (action == QLatin1String("2") || action == QLatin1String("3"))));
  if (plat::terminated()) return;
  if (alive) afterTransferStep(BatchKind::QueueOrResume);
  spr2->setText(QStringLiteral("0"));
}

// The resumption record: written before a download batch so that a broken download can be
// fetched again at the next start.
bool TForm1::Blad_sciagania(const QByteArray& firstName, QString* error) {
  // The session that is open, not the header edits (an activation empties them, a click in the
  // server list fills them with another server).
  const QString password = QString::fromStdString(FTP->Password);
  QString protectError;
  const QByteArray stored = plat::protectPassword(password, &protectError);
  if (stored.isEmpty() && !password.isEmpty()) {
    if (error) *error = protectError;
    return false;
  }
  const QByteArray remoteDir = current_remote_dir_.empty()
                                   ? plat::toCp1250(CurrentDirEdit->text())
                                   : QByteArray(current_remote_dir_.data(), qsizetype(current_remote_dir_.size()));
  const QList<QByteArray> lines{
      plat::toCp1250(katalog->directory()),
      plat::toCp1250(QString::fromStdString(FTP->Host)),
      plat::toCp1250(QString::fromStdString(FTP->User)),
      stored,
      remoteDir,
      firstName,
      QByteArray::number(FTP->Port),
  };
  const QString path = plat::findFileNoCase(plat::programFolder(), QStringLiteral("error.dat"));
  if (!plat::writeLines(path, lines, /*secret=*/true, error)) return false;
  // The record of an earlier abort is gone now: a close without abort may delete this one.
  if (Form13) Form13->clearAbortedByUser();
  return true;
}
