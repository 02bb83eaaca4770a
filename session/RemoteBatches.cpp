/*
 * Runs the remote deletion and letter-case passes over a list of entries, one command after
 * another through ftp_, and tells report_ about each step. Every call-out to the report can run
 * events or end the program, so both passes check ending() after each one. When the program is
 * ending, they return at once through a local helper that marks the outcome as ended. The outcome
 * records which indices were refused and where the pass stopped. For a deletion it also records
 * whether PWD was asked and what it answered. asciiCase and roundedPercent are free helpers that
 * callers use for names and progress.
 */
#include "RemoteBatches.h"

#include <string_view>
#include <unordered_map>

#include "App.h"
#include "IdFTP.h"

namespace orb {

namespace {

// A row that names an entry a command may act on.
bool namesEntry(std::string_view name) { return !name.empty() && name != "." && name != ".."; }

}  // namespace

// Only bytes 'a'-'z' or 'A'-'Z' change, so the bytes of a UTF-8 multibyte sequence pass through
// untouched.
std::string asciiCase(std::string name, bool upper) {
  for (char& c : name) {
    if (upper && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    else if (!upper && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return name;
}

// Works on UTF-16 code units; anything outside the ASCII letters, including surrogates, is left as
// it is.
QString asciiCase(QString name, bool upper) {
  for (QChar& c : name) {
    const char16_t u = c.unicode();
    if (upper && u >= u'a' && u <= u'z') c = QChar(char16_t(u - u'a' + u'A'));
    else if (!upper && u >= u'A' && u <= u'Z') c = QChar(char16_t(u - u'A' + u'a'));
  }
  return name;
}

// A count of zero or less returns 0 before any division. Examples: (2, 3) gives 200/3 = 66 with
// remainder 2, twice 4 > 3, so 67; (1, 40) gives 2 with remainder 20, twice 40 == 40 and 2 is
// even, so 2; (3, 40) gives 7, the half case again with 7 odd, so 8.
int roundedPercent(std::int64_t index, std::int64_t count) {
  if (count <= 0) return 0;
  const std::int64_t num = index * 100;
  std::int64_t q = num / count;
  const std::int64_t twice = 2 * (num % count);
  if (twice > count || (twice == count && q % 2 != 0)) ++q;
  return int(q);
}

bool RemoteBatchReport::ending() const { return plat::terminated(); }

RemoteBatchOutcome RemoteBatch::remove(const std::vector<RemoteEntry>& entries) {
  RemoteBatchOutcome out;
  // Sets ended and stoppedAt on the shared outcome and returns a copy of it, so each early return
  // carries what was gathered so far.
  const auto ended = [&](std::size_t at) {
    out.ended = true;
    out.stoppedAt = at;
    return out;
  };
  const std::size_t n = entries.size();
  std::size_t k = 0;
  for (; k < n; ++k) {
    // A dead session breaks instead of returning, so stoppedAt becomes k, and since k < n no
    // directory query follows.
    if (!report_.sessionAlive()) break;
    const RemoteEntry& e = entries[k];
    report_.entryBegins(k, n);
    if (report_.ending()) return ended(k);
    bool ok = true;
    try {
      if (e.isDirectory) ftp_.DeleteRemoteDirectory(e.name);
      else ftp_.DeleteRemoteFile(e.name);
    } catch (...) {
      ok = false;
    }
    if (report_.ending()) return ended(k);
    report_.pump();
    if (report_.ending()) return ended(k);
    if (!ok) {
      out.refused.push_back(k);
      report_.entryRefused(k, e);
      // Entry k was tried, so the first untried entry is k + 1.
      if (report_.ending()) return ended(k + 1);
      // A refused directory ends the deletion.
      if (e.isDirectory) {
        // This entry gets no entryEnded, and the entries after it stay untried.
        out.stoppedAt = k + 1;
        return out;
      }
    }
    report_.entryEnded(k, e, ok);
    report_.pump();
    if (report_.ending()) return ended(k + 1);
  }
  out.stoppedAt = k;
  // PWD is asked only when all n entries were tried and the session is still the batch's own.
  if (k < n || !report_.sessionAlive()) return out;

  report_.directoryQueryBegins();
  if (report_.ending()) return ended(n);
  out.directoryAsked = true;
  try {
    // A busy refusal is caught before the general handler, so it shows no box and leaves directory
    // empty, like any failure.
    out.directory = ftp_.QueryCurrentDirectory();
  } catch (const EIdFTPBusy&) {
  } catch (const std::exception& x) {
    // Checked before the box, so nothing is shown once the program is ending.
    if (report_.ending()) return ended(n);
    report_.failureBox(QString::fromUtf8(x.what()));
  }
  if (report_.ending()) return ended(n);
  return out;
}

RemoteBatchOutcome RemoteBatch::changeCase(const std::vector<RemoteEntry>& rows, const std::vector<std::string>& listed,
                                           bool upper) {
  RemoteBatchOutcome out;
  const auto ended = [&](std::size_t at) {
    out.ended = true;
    out.stoppedAt = at;
    return out;
  };
  // Names of the whole listing as the renames so far leave them: none is replaced.
  std::unordered_map<std::string, int> taken;
  taken.reserve(listed.size());
  // Counts rather than a set, so a name listed twice needs two renames away before it counts as
  // free.
  for (const std::string& name : listed) ++taken[name];
  const std::size_t n = rows.size();
  for (std::size_t k = 0; k < n; ++k) {
    report_.entryBegins(k, n);
    if (report_.ending()) return ended(k);
    const RemoteEntry& e = rows[k];
    // A skipped row has had its entryBegins but gets neither a refusal nor an entryEnded.
    if (e.isDirectory || !namesEntry(e.name)) continue;
    const std::string to = asciiCase(e.name, upper);
    const auto holder = taken.find(to);
    // A dead session also makes a refusal. For example, with listed {"a.txt", "A.TXT"} and upper,
    // "a.txt" maps to "A.TXT", whose count is 1, so it is refused before RNFR and the pass ends.
    bool ok = report_.sessionAlive() && (to == e.name || holder == taken.end() || holder->second == 0);
    if (ok) {
      try {
        ftp_.RenameRemoteFile(e.name, to);
      } catch (...) {
        ok = false;
      }
    }
    if (report_.ending()) return ended(k);
    if (!ok) {
      out.refused.push_back(k);
      report_.entryRefused(k, e);
      // stoppedAt is k + 1 whether or not the program is ending.
      out.ended = report_.ending();
      out.stoppedAt = k + 1;
      return out;
    }
    // Moving one count from the old name to the new one lets later rows see a name freed by an
    // earlier rename.
    --taken[e.name];
    ++taken[to];
    report_.entryEnded(k, e, true);
    if (report_.ending()) return ended(k + 1);
  }
  // Every row was tried or skipped.
  out.stoppedAt = n;
  return out;
}

}  // namespace orb
