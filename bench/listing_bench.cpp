// Prints how long a 100,000-line listing takes to parse, and to show in the main window's remote
// list (directory change, the client's split as the bytes arrive, parse, rows, sorted rebuild),
// with the memory it adds; then a 2,000,000-line listing (the client's ceiling) with its peak.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QListWidget>
#include <QTreeWidget>
#include <QTextEdit>
#include <malloc.h>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "App.h"
#include "AppDialogs.h"
#include "Form1.h"
#include "IdFTP.h"
#include "Listing.h"

namespace {

constexpr int kLines = 100000;
constexpr int kCeilingLines = 2000000;

std::string listingLine(int i, int lines) {
  if (i == 0) return "total 400000";
  const bool dir = i % 10 == 0;
  const std::string size = std::to_string(int64_t(i) * 7919 * (i % 3 == 0 ? 100000 : 1));
  std::string line = dir ? "drwxr-xr-x    2 1000     1000     " : "-rw-r--r--    1 ftp      ftp      ";
  line += std::string(size.size() < 12 ? 12 - size.size() : 0, ' ') + size;
  line += i % 2 ? " Dec 15 02:19 " : " Jan  5  2004 ";
  // Some names in UTF-8 and some in Windows-1250, as servers send them.
  const char* stem = i % 7 == 0 ? "2019 report " : i % 11 == 0 ? "za\xc5\xbc\xc3\xb3\xc5\x82\xc4\x87 " : i % 13 == 0 ? "\xbf\xf3\xb3w " : "file ";
  line += stem + std::to_string((int64_t(i) * 7907) % lines) + (dir ? "" : ".txt");
  return line;
}

std::vector<std::string> makeListing() {
  std::vector<std::string> lines;
  lines.reserve(kLines);
  for (int i = 0; i < kLines; ++i) lines.push_back(listingLine(i, kLines));
  return lines;
}

// Serves one directory of `lines` lines, without a network: the listing's bytes go through the
// client's split in chunks of a data connection's size, as they would arrive.
class ListingFtp : public TIdFTP {
 public:
  explicit ListingFtp(int lines) : lines_(lines), line_([lines](int i) { return listingLine(i, lines); }) {
    SetTransferTypeStored(ftASCII);
  }
  explicit ListingFtp(std::vector<std::string> listing)
      : lines_(int(listing.size())),
        line_([listing = std::make_shared<std::vector<std::string>>(std::move(listing))](int i) { return (*listing)[size_t(i)]; }) {
    SetTransferTypeStored(ftASCII);
  }
  bool Connected() override { return true; }
  void Disconnect() override {}
  void ChangeDirectory(const std::string&) override {}
  std::string QueryCurrentDirectory() override { return "/"; }
  void ListDirectory(std::vector<std::string>& dest, const std::string&, bool) override {
    TListingLines split(MaxListingLines, MaxListingBytes, [] {});
    std::string chunk;
    for (int i = 0; i < lines_; ++i) {
      chunk += line_(i);
      chunk += "\r\n";
      if (chunk.size() >= size_t(DataBufferSize)) {
        split.Write(chunk.data(), size_t(DataBufferSize));
        chunk.erase(0, size_t(DataBufferSize));
      }
    }
    split.Write(chunk.data(), chunk.size());
    if (split.TooLarge()) throw EIdFTPListingTooLarge();
    dest = split.Take();
  }

 private:
  int lines_;
  std::function<std::string(int)> line_;
};

long statusKb(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string key;
  while (status >> key) {
    if (key == name) {
      long kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 12, '\n');
  }
  return 0;
}

long residentKb() { return statusKb("VmRSS:"); }

// The peak resident size starts again from the current one.
void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

// Bytes the heap holds in use (what freed memory kept resident does not count).
long heapKb() {
  const struct mallinfo2 m = mallinfo2();
  return long((m.uordblks + m.hblkhd) / 1024);
}

double ms(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QTemporaryDir folder;
  plat::setProgramFolder(folder.path());

  const std::vector<std::string> listing = makeListing();
  QElapsedTimer t;
  t.start();
  std::vector<orb::ListingRow> rows;
  rows.reserve(listing.size());
  for (const std::string& line : listing) rows.push_back(orb::makeListingRow(line));
  const double parseMs = ms(t);
  std::size_t named = 0;
  for (const orb::ListingRow& r : rows) named += r.name().empty() ? 0 : 1;
  std::printf("parse: %d lines in %.1f ms (%zu named)\n", kLines, parseMs, named);

  TForm1 form;
  form.resize(1000, 700);
  form.show();
  form.FTP = std::make_unique<ListingFtp>(kLines);
  // The remote list as a connected session shows it.
  form.ftp_lista->hide();
  form.l3->show();
  QCoreApplication::processEvents();

  const long before = residentKb(), heapBefore = heapKb();
  t.restart();
  form.ChageDir(QStringLiteral("/"));
  form.Statusy();
  QCoreApplication::processEvents();
  const double showMs = ms(t);
  std::printf("show: %d rows in %.1f ms (goal under 1000 ms), +%ld MB resident, +%ld MB heap in use\n",
              form.l3->topLevelItemCount(), showMs, (residentKb() - before) / 1024, (heapKb() - heapBefore) / 1024);

  form.l3ColumnClick(0);
  QCoreApplication::processEvents();
  t.restart();
  form.Odwie1Click();
  QCoreApplication::processEvents();
  std::printf("show sorted: %d rows in %.1f ms\n", form.l3->topLevelItemCount(), ms(t));

  // The sorted rows in the order sorting their captions as texts gives, each showing its own row.
  {
    std::vector<QString> expected;
    for (const orb::ListingRow& r : form.remoteRows()) expected.push_back(orb::showServerBytes(r.name()));
    std::stable_sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    bool same = int(expected.size()) == form.l3->topLevelItemCount();
    for (int i = 0; same && i < form.l3->topLevelItemCount(); ++i) {
      same = form.l3->text(i, 0) == expected[size_t(i)] && form.remoteRow(i) &&
             form.l3->text(i, 0) == orb::showServerBytes(form.remoteRow(i)->name());
    }
    std::printf("sorted order: %s\n", same ? "as the captions sort" : "WRONG");
  }

  // "Zaznacz wszystkie..." and the raw listing viewer on 100,000 rows with a directory every 100
  // (zero-padded names keep that order when sorted).
  {
    std::vector<std::string> mixed;
    mixed.reserve(kLines);
    char name[32];
    for (int i = 0; i < kLines; ++i) {
      std::snprintf(name, sizeof name, "e%06d%s", i, i % 100 == 0 ? "" : ".txt");
      mixed.push_back(std::string(i % 100 == 0 ? "drwxr-xr-x    2 1000     1000         4096 Dec 15 02:19 "
                                               : "-rw-r--r--    1 ftp      ftp          1234 Dec 15 02:19 ") +
                      name);
    }
    form.FTP = std::make_unique<ListingFtp>(std::move(mixed));
    form.ChageDir(QStringLiteral("/"));
    QCoreApplication::processEvents();
    t.restart();
    form.ftp_wszystkieClick();
    QCoreApplication::processEvents();
    std::printf("select all files: %zu of %d rows selected in %.1f ms (goal under 1000 ms)\n",
                size_t(form.l3->selectionModel()->selectedRows().size()), form.l3->topLevelItemCount(), ms(t));

    new TForm16(&form);
    setModalHook([](QDialog*) { return int(QDialog::Rejected); });
    t.restart();
    form.Wicej1Click();
    QCoreApplication::processEvents();
    std::printf("listing viewer: %d lines in %.1f ms (goal under 2000 ms)\n",
                Form16->memo1->document()->blockCount(), ms(t));
    setModalHook({});
  }

  // As a disconnect empties them.
  t.restart();
  form.ListBox1->clear();
  form.l3->clear();
  QCoreApplication::processEvents();
  std::printf("clear: %.1f ms\n", ms(t));

  // The largest listing the client takes.
  form.FTP = std::make_unique<ListingFtp>(kCeilingLines);
  QCoreApplication::processEvents();
  malloc_trim(0);
  const long base = residentKb();
  resetPeakResident();
  t.restart();
  form.ChageDir(QStringLiteral("/"));
  form.Statusy();
  QCoreApplication::processEvents();
  const double bigMs = ms(t);
  const long peak = statusKb("VmHWM:");
  std::printf("show: %d rows in %.1f ms, peak %ld MB resident (+%ld MB over the %ld MB before)\n",
              form.l3->topLevelItemCount(), bigMs, peak / 1024, (peak - base) / 1024, base / 1024);
  form.ListBox1->clear();
  form.l3->clear();
  plat::setProgramFolder(QString());
  return 0;
}
