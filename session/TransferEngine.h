#pragma once
// The transfer batches without a window: downloads and uploads of a snapshot of entries, one
// file after the other on one client, with the checks each file passes before anything is sent,
// and the steps around them (the SIZE count, the queued file's size, the folder upload, what is
// said of the files not fetched). The one who drives a batch learns what happens through
// TransferReport and shows it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TIdFTP;

namespace orb {

// What a batch tells the one who drives it. Anything may happen inside a call-out (events run,
// the session ends, the program ends): the engine re-checks its state after each.
class TransferReport {
 public:
  virtual ~TransferReport() = default;
  // Checked at the start of every file's turn: false stops the batch there.
  virtual bool goOn() { return sessionAlive(); }
  // The batch still runs in the session it started in; checked before a file's first command
  // and after its directory was entered: false fails the file.
  virtual bool sessionAlive() = 0;
  // The program is ending: the batch returns at once, nothing more is done or shown.
  virtual bool ending() const;
  // A file's turn begins (index from 0, of count).
  virtual void fileBegins(std::size_t /*index*/, std::size_t /*count*/) {}
  // Enters the directory of a download entry that names one; false fails the file.
  virtual bool enterDirectory(std::size_t /*index*/) { return true; }
  // Changes into `dir` for a queued file (and shows it): the directory the server then said it
  // stands in, none when it said none.
  virtual std::optional<std::string> changeDirectory(const std::string& /*dir*/) { return std::nullopt; }
  // The first SIZE answer of a download, before its data flows (the gauge's maximum).
  virtual void expectedSize(std::int64_t /*bytes*/) {}
  // The size a download is shown with, asked once more (Orbeline's batches).
  virtual void sizeKnown(std::size_t /*index*/, std::int64_t /*bytes*/) {}
  // A download arrived whole under this local name.
  virtual void fileFetched(std::size_t /*index*/, const QString& /*localName*/) {}
  // A file failed (the batch goes on unless it stops at the first failure). A download reports
  // it before the end of the file's turn, an upload after it.
  virtual void fileFailed(std::size_t /*index*/) {}
  // A file's turn ended, done or not (an upload that "Przerwij" reaches while its turn ends is
  // reported failed after it).
  virtual void fileEnded(std::size_t /*index*/, bool /*ok*/) {}
  // A line for the protocol log.
  virtual void logLine(const QString& /*line*/) {}
  // A failure the user is told of in a box (the window owns the box seam).
  virtual void failureBox(const QString& /*text*/) {}
  // "Przerwij" was pressed during the batch: the one box that says so, with the text naming the
  // files not fetched (empty when every file arrived).
  virtual void abortBox(const QString& /*names*/) {}
};

// A report made of functions, for a caller that needs only some of the call-outs. Without
// `alive` the session counts as alive; without `more` a turn begins while it is.
class TransferCallbacks : public TransferReport {
 public:
  std::function<bool()> more, alive;
  std::function<void(std::size_t, std::size_t)> begins;
  std::function<bool(std::size_t)> enter;
  std::function<std::optional<std::string>(const std::string&)> cd;
  std::function<void(std::int64_t)> expected;
  std::function<void(std::size_t, std::int64_t)> size;
  std::function<void(std::size_t, const QString&)> fetched;
  std::function<void(std::size_t)> failed;
  std::function<void(std::size_t, bool)> ended;
  std::function<void(const QString&)> log, box, aborted;

  bool goOn() override { return more ? more() : sessionAlive(); }
  bool sessionAlive() override { return !alive || alive(); }
  void fileBegins(std::size_t i, std::size_t n) override {
    if (begins) begins(i, n);
  }
  bool enterDirectory(std::size_t i) override { return !enter || enter(i); }
  std::optional<std::string> changeDirectory(const std::string& d) override {
    return cd ? cd(d) : std::optional<std::string>();
  }
  void expectedSize(std::int64_t b) override {
    if (expected) expected(b);
  }
  void sizeKnown(std::size_t i, std::int64_t b) override {
    if (size) size(i, b);
  }
  void fileFetched(std::size_t i, const QString& n) override {
    if (fetched) fetched(i, n);
  }
  void fileFailed(std::size_t i) override {
    if (failed) failed(i);
  }
  void fileEnded(std::size_t i, bool ok) override {
    if (ended) ended(i, ok);
  }
  void logLine(const QString& l) override {
    if (log) log(l);
  }
  void failureBox(const QString& t) override {
    if (box) box(t);
  }
  void abortBox(const QString& names) override {
    if (aborted) aborted(names);
  }
};

// How "Przerwij" (requestAbort) acts on a download batch. Under either rule a file counts as
// fetched exactly when its retrieve completed: one that a press did not cut arrived whole.
enum class AbortRule {
  None,        // no abort: a file arrives when the client raised nothing
  StopsBatch,  // a retrieve it cut fails its file; pressed between retrieves it stops the batch
               // before the next one
  FailsFile,   // a retrieve it cut fails its file; the batch goes on with the next one
};

struct DownloadEntry {
  std::string name;        // the name as the server sent it
  bool enterDirectory = false;  // TransferReport::enterDirectory runs for it
};

struct DownloadPlan {
  QString folder;                 // the local folder the files go into
  AbortRule abort = AbortRule::None;
  bool sizeTwice = true;          // SIZE for the gauge, then once more for the shown size
  bool enterAfterNameCheck = false;  // the directory is entered only for a name that can be saved
  bool stopAtFirstFailure = false;
  // The local name is appended to the folder as it stands (a folder given ending in "/"),
  // not joined with a "/".
  bool appendToFolder = false;
};

// A file of the download queue, fetched only from its own remote directory.
struct QueuedFile {
  std::string dir;   // the remote directory as the server sent it
  std::string name;  // the name as the server sent it
};

struct QueueFetchPlan {
  QString folder;  // the local folder the files go into
  // The directory is changed into as recorded (the re-download at start), not with a "/" after
  // it (the queue's entries).
  bool dirAsRecorded = false;
};

struct QueueFetchOutcome {
  bool ended = false;        // the program is ending: the caller returns at once
  bool userAborted = false;  // "Przerwij" was pressed during the fetch
  // The files not fetched, in order: those that failed, then those the end of the session left
  // untried.
  std::vector<std::size_t> notFetched;
  bool complete() const { return !ended && notFetched.empty(); }
};

struct UploadEntry {
  QByteArray localPath;   // native bytes
  std::string remoteName; // sent as these bytes
};

struct UploadPlan {
  bool checkName = true;  // a name with CR, LF or NUL (or none) fails before anything is sent
};

// The steps of a folder upload that belong to the one who drives it. Anything may happen inside
// a call-out: the engine re-checks the session and the end of the program after each.
class FolderUploadSteps {
 public:
  virtual ~FolderUploadSteps() = default;
  // Changes into the new remote directory (and shows it); false: it was not entered.
  virtual bool enterRemote(const std::string& /*name*/) { return true; }
  // Opens the local folder; the files to send, or none when it could not be opened.
  virtual std::optional<std::vector<UploadEntry>> openLocal() = 0;
  // The files are about to go.
  virtual void filesBegin() {}
  // Every file went.
  virtual void filesSent() {}
  // The session is still the batch's own: the current directory is asked next.
  virtual void directoryQueryBegins() {}
};

// Folder steps made of functions. Without `open` the local folder cannot be opened.
class FolderUploadCallbacks : public FolderUploadSteps {
 public:
  std::function<bool(const std::string&)> enter;
  std::function<std::optional<std::vector<UploadEntry>>()> open;
  std::function<void()> begin, sent, directoryQuery;

  bool enterRemote(const std::string& name) override { return !enter || enter(name); }
  std::optional<std::vector<UploadEntry>> openLocal() override {
    return open ? open() : std::optional<std::vector<UploadEntry>>();
  }
  void filesBegin() override {
    if (begin) begin();
  }
  void filesSent() override {
    if (sent) sent();
  }
  void directoryQueryBegins() override {
    if (directoryQuery) directoryQuery();
  }
};

struct BatchOutcome {
  std::vector<std::size_t> failed;  // files that failed, in order
  std::size_t stoppedAt = 0;        // the first file not tried (the count when all were)
  bool ended = false;               // the program is ending: the caller returns at once
  bool userAborted = false;         // "Przerwij" was pressed during the batch
  QString failure;                  // an upload's failure as the client put it (empty: a check refused it)
  bool complete(std::size_t count) const { return !ended && failed.empty() && stoppedAt == count; }
};

struct FolderUploadOutcome {
  bool ended = false;    // the program is ending: the caller returns at once
  bool refused = false;  // the directory could not be made or entered: nothing was sent
  bool opened = false;   // the local folder was opened and its files' turn began
  BatchOutcome files;    // the upload of the folder's files
  bool directoryAsked = false;           // every file went in its session and PWD was sent
  std::optional<std::string> directory;  // what the server answered; none when the query failed
};

class TransferEngine {
 public:
  TransferEngine(TIdFTP& ftp, TransferReport& report) : ftp_(ftp), report_(report) {}
  TransferEngine(const TransferEngine&) = delete;
  TransferEngine& operator=(const TransferEngine&) = delete;

  BatchOutcome download(const std::vector<DownloadEntry>& entries, const DownloadPlan& plan);
  // Stops at the first file that fails. An interrupted send is never a sent file: "Przerwij"
  // fails the file whose turn it reaches (its store completed or not, whatever the server
  // answered), or the next one, unsent, when pressed between two turns.
  BatchOutcome upload(const std::vector<UploadEntry>& entries, const UploadPlan& plan);

  // The count before a download batch: one SIZE per name, in list order, the answers not kept
  // and a refusal passed over. Stops before a name when the session is no longer the batch's
  // own. Gives the number of names asked.
  std::size_t askSizes(const std::vector<std::string>& names);

  // The fetch of the download queue (and of the file broken at the last run): each file from its
  // own directory, entered through TransferReport::changeDirectory, where the server must then
  // say it stands; a file whose directory was not reached fails. "Przerwij" fails the file whose
  // retrieve it cut and the fetch goes on (AbortRule::FailsFile); a retrieve that completed is
  // a fetched file. The end of the session stops it, and the files left are not fetched.
  QueueFetchOutcome fetchQueue(const std::vector<QueuedFile>& files, const QueueFetchPlan& plan);

  // The size of a file about to be queued: TYPE I (servers refuse SIZE in the ASCII mode a
  // listing leaves), then SIZE, -1 when the server gives none. None when a request raised or
  // the session ended under it.
  std::optional<std::int64_t> queueSize(const std::string& name);

  // MKD `remoteName` (a name with CR, LF or NUL, or none, is refused before anything is sent),
  // enter it, open the local folder, send every file of it like upload(), then, while the
  // session is still the batch's own, PWD.
  FolderUploadOutcome uploadFolder(const std::string& remoteName, FolderUploadSteps& steps);

  // The files a download did not fetch (as shown): a log line each, then, unless `quiet`, one
  // box: the abort box when "Przerwij" was pressed (`aborted`), else the failure box naming them
  // when there are any.
  void reportNotFetched(const QStringList& failed, bool polish, bool quiet, bool aborted = false);

  // "Przerwij" was pressed; what it does to a download follows the running batch's AbortRule.
  void requestAbort() { abortPending_ = userAborted_ = true; }

  // The checks of a file, alone.
  // A local name may be stored under: not empty, no CR, LF or NUL.
  static bool sendableName(const std::string& name);
  // Only regular files are sent: opening a FIFO or a device could block or never end.
  static bool regularFile(const QByteArray& nativePath);
  // A download may go to a path that is missing or a regular file; the test opens nothing.
  static bool downloadTarget(const QByteArray& nativePath);
  // "folder/name", with one "/" between.
  static QString localPath(const QString& folder, const QString& name);

 private:
  enum class Step { Done, Failed, Stopped, Ended };
  Step downloadOne(const DownloadEntry& e, std::size_t k, const DownloadPlan& plan);
  Step uploadOne(const UploadEntry& e, const UploadPlan& plan, QString* failure);

  bool enterQueued(const QueuedFile& f, bool asRecorded);

  TIdFTP& ftp_;
  TransferReport& report_;
  // The files of a running queue fetch: their turns enter their directories.
  const std::vector<QueuedFile>* queue_ = nullptr;
  bool queueAsRecorded_ = false;
  bool abortPending_ = false;
  bool userAborted_ = false;
};

}  // namespace orb
