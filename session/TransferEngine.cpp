#include "TransferEngine.h"

#include <cerrno>
#include <sys/stat.h>

#include "App.h"
#include "IdFTP.h"
#include "NativeNames.h"
#include "ServerNames.h"
#include "TransferTexts.h"

namespace orb {

namespace {

std::string bytes(const QByteArray& a) { return std::string(a.constData(), size_t(a.size())); }

// A directory as compared after a change: without trailing "/", the root as "/".
std::string normalDir(std::string d) {
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

}  // namespace

bool TransferReport::ending() const { return plat::terminated(); }

bool TransferEngine::sendableName(const std::string& name) {
  return !name.empty() && name.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

bool TransferEngine::regularFile(const QByteArray& nativePath) {
  struct stat st {};
  return ::stat(nativePath.constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool TransferEngine::downloadTarget(const QByteArray& nativePath) {
  struct stat st {};
  if (::lstat(nativePath.constData(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

QString TransferEngine::localPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

BatchOutcome TransferEngine::download(const std::vector<DownloadEntry>& entries, const DownloadPlan& plan) {
  BatchOutcome out;
  const std::size_t n = entries.size();
  std::size_t k = 0;
  for (; k < n; ++k) {
    if (!report_.goOn() || (plan.abort == AbortRule::StopsBatch && abortPending_)) break;
    report_.fileBegins(k, n);
    const Step step = downloadOne(entries[k], k, plan);
    if (step == Step::Ended) {
      out.ended = true;
      break;
    }
    if (step == Step::Stopped) break;
    const bool ok = step == Step::Done;
    if (!ok) {
      out.failed.push_back(k);
      report_.fileFailed(k);
      if (report_.ending()) {
        out.ended = true;
        break;
      }
    }
    report_.fileEnded(k, ok);
    if (report_.ending()) {
      out.ended = true;
      break;
    }
    if (!ok && plan.stopAtFirstFailure) {
      ++k;
      break;
    }
  }
  out.stoppedAt = k;
  out.userAborted = userAborted_;
  return out;
}

TransferEngine::Step TransferEngine::downloadOne(const DownloadEntry& e, std::size_t k, const DownloadPlan& plan) {
  const auto enter = [&] {
    const bool entered = queue_ ? enterQueued((*queue_)[k], queueAsRecorded_) : report_.enterDirectory(k);
    if (report_.ending()) return Step::Ended;
    return entered && report_.sessionAlive() ? Step::Done : Step::Failed;
  };
  if (e.enterDirectory && !plan.enterAfterNameCheck)
    if (const Step s = enter(); s != Step::Done) return s;
  // A name that is not one path component, as sent or as decoded, could point outside the
  // local folder.
  const QString localName = plat::localFileName(e.name);
  if (localName.isEmpty()) return Step::Failed;
  if (e.enterDirectory && plan.enterAfterNameCheck)
    if (const Step s = enter(); s != Step::Done) return s;
  bool retrieving = false, fetched = false;
  try {
    ftp_.SelectTransferType(ftBinary);
    report_.expectedSize(ftp_.QueryFileSize(e.name));
    if (plan.sizeTwice) report_.sizeKnown(k, ftp_.QueryFileSize(e.name));
    if (plan.abort == AbortRule::StopsBatch && abortPending_) return Step::Stopped;  // before this retrieve
    const QByteArray target =
        plat::toNativePath(plan.appendToFolder ? plan.folder + localName : localPath(plan.folder, localName));
    // A FIFO or a device under the name would block the transfer or never end.
    if (!downloadTarget(target)) return Step::Failed;
    retrieving = true;
    ftp_.DownloadToFile(e.name, bytes(target), true);
    // A press that came while no data moved (TYPE, SIZE, the final reply of a file received
    // whole) leaves the retrieve complete: the file arrived.
    fetched = plan.abort == AbortRule::None || !ftp_.LastTransferAborted();
    if (fetched) report_.fileFetched(k, localName);
  } catch (...) {
  }
  if (report_.ending()) return Step::Ended;
  // The press stopped this file's retrieve: the batch goes on.
  if (retrieving && plan.abort == AbortRule::StopsBatch && ftp_.LastTransferAborted()) abortPending_ = false;
  return fetched ? Step::Done : Step::Failed;
}

bool TransferEngine::enterQueued(const QueuedFile& f, bool asRecorded) {
  // Each file only from its own directory: not from wherever a refused change left the server.
  const std::optional<std::string> reached = report_.changeDirectory(asRecorded ? f.dir : f.dir + "/");
  return reached && !reached->empty() && normalDir(*reached) == normalDir(f.dir);
}

QueueFetchOutcome TransferEngine::fetchQueue(const std::vector<QueuedFile>& files, const QueueFetchPlan& plan) {
  std::vector<DownloadEntry> entries;
  entries.reserve(files.size());
  for (const QueuedFile& f : files) entries.push_back({f.name, /*enterDirectory=*/true});
  DownloadPlan p;
  p.folder = plan.folder;
  p.abort = AbortRule::FailsFile;
  queue_ = &files;
  queueAsRecorded_ = plan.dirAsRecorded;
  const BatchOutcome batch = download(entries, p);
  queue_ = nullptr;
  QueueFetchOutcome out;
  out.ended = batch.ended;
  out.userAborted = batch.userAborted;
  if (out.ended) return out;
  out.notFetched = batch.failed;
  for (std::size_t k = batch.stoppedAt; k < files.size(); ++k) out.notFetched.push_back(k);
  return out;
}

std::size_t TransferEngine::askSizes(const std::vector<std::string>& names) {
  std::size_t asked = 0;
  for (const std::string& name : names) {
    if (report_.ending() || !report_.sessionAlive()) break;
    ++asked;
    try {
      ftp_.QueryFileSize(name);
    } catch (...) {
    }
  }
  return asked;
}

std::optional<std::int64_t> TransferEngine::queueSize(const std::string& name) {
  std::int64_t size = -1;
  try {
    ftp_.SelectTransferType(ftBinary);
    size = ftp_.QueryFileSize(name);
  } catch (...) {
    return std::nullopt;
  }
  if (report_.ending() || !report_.sessionAlive()) return std::nullopt;
  return size;
}

FolderUploadOutcome TransferEngine::uploadFolder(const std::string& remoteName, FolderUploadSteps& steps) {
  FolderUploadOutcome out;
  const auto ends = [&] { return out.ended = report_.ending(); };
  try {
    if (!sendableName(remoteName)) throw EIdException("refused name");
    ftp_.MakeDirectory(remoteName);
  } catch (...) {
    out.ended = report_.ending();
    out.refused = true;
    return out;
  }
  const bool entered = steps.enterRemote(remoteName);
  if (ends()) return out;
  // The files go only into the new directory: nowhere else when it could not be entered. A
  // session that ended meanwhile refuses nothing.
  if (!report_.sessionAlive()) return out;
  if (!entered) {
    out.refused = true;
    return out;
  }
  const std::optional<std::vector<UploadEntry>> files = steps.openLocal();
  if (ends()) return out;
  if (!files) return out;
  steps.filesBegin();
  if (ends()) return out;
  out.opened = true;
  out.files = upload(*files, {});
  out.ended = out.files.ended;
  if (out.ended) return out;
  if (!out.files.failed.empty()) return out;
  steps.filesSent();
  if (ends()) return out;
  if (!report_.sessionAlive()) return out;
  steps.directoryQueryBegins();
  if (ends()) return out;
  out.directoryAsked = true;
  try {
    out.directory = ftp_.QueryCurrentDirectory();
  } catch (...) {
  }
  out.ended = report_.ending();
  return out;
}

void TransferEngine::reportNotFetched(const QStringList& failed, bool polish, bool quiet, bool aborted) {
  const NotFetchedReport r = notFetchedReport(failed, polish);
  for (const QString& line : r.logLines) report_.logLine(line);
  if (quiet) return;
  if (aborted) report_.abortBox(r.boxText);
  else if (!r.boxText.isEmpty()) report_.failureBox(r.boxText);
}

BatchOutcome TransferEngine::upload(const std::vector<UploadEntry>& entries, const UploadPlan& plan) {
  BatchOutcome out;
  const std::size_t n = entries.size();
  std::size_t k = 0;
  for (; k < n; ++k) {
    if (report_.ending()) {
      out.ended = true;
      break;
    }
    if (!report_.goOn()) break;
    report_.fileBegins(k, n);
    QString failure;
    // The whole file may have sat in the socket buffers when "Przerwij" came: the server then
    // confirms the store (226, or 426 and 226), yet the send was interrupted.
    bool ok = uploadOne(entries[k], plan, &failure) == Step::Done && !abortPending_;
    if (report_.ending()) {
      out.ended = true;
      break;
    }
    report_.fileEnded(k, ok);
    if (report_.ending()) {
      out.ended = true;
      break;
    }
    // A press while the turn ended reaches this file too.
    if (abortPending_) ok = false;
    if (!ok) {
      out.failed.push_back(k);
      out.failure = failure;
      report_.fileFailed(k);
      out.ended = report_.ending();
      ++k;
      break;
    }
  }
  out.stoppedAt = k;
  out.userAborted = userAborted_;
  return out;
}

TransferEngine::Step TransferEngine::uploadOne(const UploadEntry& e, const UploadPlan& plan, QString* failure) {
  // A session that ended under the batch fails the file like a refused store; after "Przerwij"
  // nothing more is sent.
  if (!report_.sessionAlive() || abortPending_) return Step::Failed;
  if (plan.checkName && !sendableName(e.remoteName)) return Step::Failed;
  if (!regularFile(e.localPath)) return Step::Failed;
  try {
    ftp_.SelectTransferType(ftBinary);
    ftp_.UploadFromFile(bytes(e.localPath), e.remoteName, false);
    return Step::Done;
  } catch (const std::exception& x) {
    *failure = QString::fromUtf8(x.what()).trimmed();
  } catch (...) {
  }
  return Step::Failed;
}

}  // namespace orb
