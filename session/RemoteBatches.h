#pragma once
// Batches over remote entries without a window: the deletion of a snapshot of entries and the
// letter-case pass, one entry after the other on one client. The one who drives a batch learns
// what happens through RemoteBatchReport and shows it.
#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class TIdFTP;

namespace orb {

// The name with its ASCII letters (only those) in upper or lower case.
std::string asciiCase(std::string name, bool upper);
QString asciiCase(QString name, bool upper);
// index * 100 / count rounded to the nearest whole number, halves to the even neighbour.
int roundedPercent(std::int64_t index, std::int64_t count);

// One entry of a batch as its listing line names it.
struct RemoteEntry {
  std::string name;  // as the server sent it
  bool isDirectory = false;
};

// What a batch tells the one who drives it. Anything may happen inside a call-out (events run,
// the session ends, the program ends): the batch re-checks its state after each.
class RemoteBatchReport {
 public:
  virtual ~RemoteBatchReport() = default;
  // The batch still runs in the session it started in; checked before each entry's command and
  // before the directory query that ends a deletion: false stops the batch there.
  virtual bool sessionAlive() = 0;
  // The program is ending: the batch returns at once, nothing more is sent or shown.
  virtual bool ending() const;
  // An entry's turn begins (index from 0, of count), also of an entry the pass skips.
  virtual void entryBegins(std::size_t /*index*/, std::size_t /*count*/) {}
  // Lets waiting events run: the deletion does it after each entry's command and each entry.
  virtual void pump() {}
  // The entry's command was refused (or the pass refused it before sending).
  virtual void entryRefused(std::size_t /*index*/, const RemoteEntry& /*entry*/) {}
  // An entry's turn ended, done or not (a refused file of a deletion too; a refusal that ends
  // the batch has no end of turn).
  virtual void entryEnded(std::size_t /*index*/, const RemoteEntry& /*entry*/, bool /*ok*/) {}
  // Every entry of a deletion went: the current directory is asked next.
  virtual void directoryQueryBegins() {}
  // A failure the user is told of in a box, with the client's text.
  virtual void failureBox(const QString& /*text*/) {}
};

// A report made of functions, for a caller that needs only some of the call-outs. Without
// `alive` the session counts as alive.
class RemoteBatchCallbacks : public RemoteBatchReport {
 public:
  std::function<bool()> alive;
  std::function<void(std::size_t, std::size_t)> begins;
  std::function<void()> events;
  std::function<void(std::size_t, const RemoteEntry&)> refused;
  std::function<void(std::size_t, const RemoteEntry&, bool)> ended;
  std::function<void()> directoryQuery;
  std::function<void(const QString&)> box;

  bool sessionAlive() override { return !alive || alive(); }
  void entryBegins(std::size_t i, std::size_t n) override {
    if (begins) begins(i, n);
  }
  void pump() override {
    if (events) events();
  }
  void entryRefused(std::size_t i, const RemoteEntry& e) override {
    if (refused) refused(i, e);
  }
  void entryEnded(std::size_t i, const RemoteEntry& e, bool ok) override {
    if (ended) ended(i, e, ok);
  }
  void directoryQueryBegins() override {
    if (directoryQuery) directoryQuery();
  }
  void failureBox(const QString& t) override {
    if (box) box(t);
  }
};

struct RemoteBatchOutcome {
  std::vector<std::size_t> refused;  // entries refused, in order
  std::size_t stoppedAt = 0;         // the first entry not tried (the count when all were)
  bool ended = false;                // the program is ending: the caller returns at once
  // A deletion: every entry went in its session and the current directory was asked.
  bool directoryAsked = false;
  std::optional<std::string> directory;  // what the server answered; none when the query failed
  bool complete(std::size_t count) const { return !ended && refused.empty() && stoppedAt == count; }
};

class RemoteBatch {
 public:
  RemoteBatch(TIdFTP& ftp, RemoteBatchReport& report) : ftp_(ftp), report_(report) {}
  RemoteBatch(const RemoteBatch&) = delete;
  RemoteBatch& operator=(const RemoteBatch&) = delete;

  // DELE for a file, RMD for a directory, in order. A refused file is reported and the batch
  // goes on; a refused directory is reported and ends the batch. After the last entry, while the
  // session is still the batch's own: PWD (its failure reported in a box, a busy refusal not).
  RemoteBatchOutcome remove(const std::vector<RemoteEntry>& entries);

  // RNFR and RNTO for every file of `rows` to its name in the case asked, also when the name
  // stays the same; a directory or a row that names no entry is skipped but counted. A new name
  // that another entry of `listed` (the names of the whole listing) holds, as the renames so far
  // leave them, is refused before anything is sent. The first refusal ends the pass.
  RemoteBatchOutcome changeCase(const std::vector<RemoteEntry>& rows, const std::vector<std::string>& listed,
                                bool upper);

 private:
  TIdFTP& ftp_;
  RemoteBatchReport& report_;
};

}  // namespace orb
