// The listing of 1,000,000 and of 100,000 lines as the user gets it: the main window connects to
// a local FTP server and lists the start directory into l3 and ListBox1. Each round runs in a
// fresh process and gives the time until the rows are shown and the peak memory above the empty
// window; lftp lists the same directory from the same server into /dev/null in between (its
// peak resident size from wait4). Figures are medians and bests of interleaved rounds.
// Then "Zaznacz wszystkie..." on 100,000 rows alternating files and folders, each round in a fresh
// process: the first press, a second press over the 50,000 runs it selected, "Odznacz
// wszystkie..." after that, and how long an accessibility client asking the list for the number
// of its selected rows, and then for the rows, waits after a first press.
// With --details: parse, sorted rebuild, select all, the listing viewer and the 2,000,000-line
// ceiling, in this process. With --select-only: the select-all rounds alone (no lftp needed).
// Usage: listing_bench [--rounds N] [--details | --select-only]
#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QTreeWidget>
#include <QTextEdit>
#include <malloc.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "App.h"
#include "AppDialogs.h"
#include "Form1.h"
#include "IdFTP.h"
#include "Listing.h"
#include "ListingViewer.h"
#include "RemoteListView.h"
#include "ScriptedFtpServer.h"

extern char** environ;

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

// A server in a child process serving `lines` lines for every LIST; its port comes back.
struct ServerProcess {
  pid_t pid = -1;
  int port = 0;
  explicit ServerProcess(int lines) {
    int fds[2];
    if (::pipe(fds) != 0) std::abort();
    pid = ::fork();
    if (pid == 0) {
      ::close(fds[0]);
      std::string listing;
      for (int i = 0; i < lines; ++i) listing += listingLine(i, lines) + "\r\n";
      ScriptedFtpServer server;
      server.scriptLogin();
      server.passive();
      ScriptedFtpServer::Transfer t;
      t.data = std::move(listing);
      server.onTransfer("list", t);
      const int p = server.port();
      if (::write(fds[1], &p, sizeof p) != sizeof p) ::_exit(1);
      ::close(fds[1]);
      for (;;) ::pause();
    }
    ::close(fds[1]);
    if (::read(fds[0], &port, sizeof port) != sizeof port) std::abort();
    ::close(fds[0]);
  }
  ~ServerProcess() {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
  }
};

struct Figure {
  double ms = 0;
  double mb = 0;  // peak memory: above the empty window for Orbeline, whole process for lftp
};

// Runs argv, its stdout into `out` (nullptr: /dev/null); the wall time and its peak resident size.
Figure runChild(std::vector<std::string> args, std::string* out) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  if (out)
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  else
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  QElapsedTimer t;
  t.start();
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
    if (out) out->append(buf, size_t(n));
  ::close(fds[0]);
  int status = 0;
  struct rusage ru {};
  ::wait4(pid, &status, 0, &ru);
  Figure f;
  f.ms = ms(t);
  f.mb = double(ru.ru_maxrss) / 1024.0;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "%s ended with status %d\n", argv[0], status);
    std::exit(1);
  }
  return f;
}

// One round of the window: an empty main window, then connect and list as the user does.
int windowRound(int argc, char** argv, int port, int lines) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  plat::setProgramFolder(folder.path());
  // konf.dat: passive mode on, the rest as a fresh installation has it.
  {
    std::ofstream konf((folder.path() + QStringLiteral("/konf.dat")).toStdString(), std::ios::binary);
    konf << "0\r\n1\r\n1\r\n1\r\n1\r\n-2147483624\r\n0\r\n1\r\n0\r\n0\r\n";
  }
  ::alarm(300);  // a box nobody answers would hold the round forever
  TForm1 form;
  form.resize(1000, 700);
  form.show();
  form.FTpServer->setText(QStringLiteral("127.0.0.1"));
  form.edit_port->setText(QString::number(port));
  form.UserID->setText(QStringLiteral("bench"));
  form.Password2->setText(QStringLiteral("bench"));
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  malloc_trim(0);
  const long before = residentKb();
  resetPeakResident();
  QElapsedTimer t;
  t.start();
  form.pol2Click();
  QCoreApplication::processEvents();
  const double shown = ms(t);
  const long peak = statusKb("VmHWM:");
  if (form.l3->topLevelItemCount() != lines || form.ListBox1->count() != lines) {
    std::fprintf(stderr, "shown %d rows and %d lines of %d\n", form.l3->topLevelItemCount(), form.ListBox1->count(), lines);
    return 1;
  }
  std::printf("%.3f %.3f\n", shown, double(peak - before) / 1024.0);
  std::fflush(stdout);
  plat::setProgramFolder(QString());
  ::_exit(0);  // the figures are out; tearing 1,000,000 rows down is not part of them
}

// 100,000 rows alternating files and folders: "Zaznacz wszystkie..." selects every other one.
std::vector<std::string> alternatingListing(int lines) {
  std::vector<std::string> out;
  out.reserve(size_t(lines));
  char name[32];
  for (int i = 0; i < lines; ++i) {
    const bool dir = i % 2 == 1;
    std::snprintf(name, sizeof name, "e%06d%s", i, dir ? "" : ".txt");
    out.push_back(std::string(dir ? "drwxr-xr-x    2 1000     1000         4096 Dec 15 02:19 "
                                  : "-rw-r--r--    1 ftp      ftp          1234 Dec 15 02:19 ") +
                  name);
  }
  return out;
}

// This thread's processor time: what a round costs whatever else the machine runs.
double threadCpuMs() {
  timespec ts{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// The wait of an accessibility client's question, as a figure: its milliseconds, or -2 when the
// round had to end without an answer.
struct Probe {
  double ms = -1;  // -1: not asked
  long long answer = -1;
};

// One select-all round: the window shows the alternating rows, then "Zaznacz wszystkie..." until
// the list has taken the selection, the same press again, and "Odznacz wszystkie...". With
// `probe`, a press selects the files once more (the state after the first press) and an
// accessibility client asks the list's table for the number of selected rows, then for the rows,
// each given at most `probeLimitS` seconds. Prints "ms cpuMs selected secondMs secondCpuMs
// secondSelected deselectMs deselectCpuMs countMs count rowsMs rows" (a question's ms -1: not
// asked or no table offered, -2: no answer in time; the round ends there).
// With QT_LINUX_ACCESSIBILITY_ALWAYS_ON set on a display with an accessibility bus, the presses
// are timed once the window's accessibility is on (at most 10 s of waiting), as with a screen
// reader running; "accessibility on" or "off" goes to standard error.
int selectAllRound(int argc, char** argv, int lines, bool probe, int probeLimitS) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  plat::setProgramFolder(folder.path());
  TForm1 form;
  form.resize(1000, 700);
  form.show();
  form.FTP = std::make_unique<ListingFtp>(alternatingListing(lines));
  form.ftp_lista->hide();
  form.l3->show();
  form.ChageDir(QStringLiteral("/"));
  QCoreApplication::processEvents();
  if (form.l3->topLevelItemCount() != lines) return 1;
  if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
    QElapsedTimer wait;
    wait.start();
    while (!QAccessible::isActive() && wait.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::fprintf(stderr, "accessibility %s\n", QAccessible::isActive() ? "on" : "off");
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QElapsedTimer t;
  const double cpu0 = threadCpuMs();
  t.start();
  form.ftp_wszystkieClick();
  QCoreApplication::processEvents();
  const double selectMs = ms(t), selectCpuMs = threadCpuMs() - cpu0;
  const size_t selected = form.l3->selectedRows().size();
  std::printf("%.3f %.3f %zu", selectMs, selectCpuMs, selected);
  std::fflush(stdout);
  double cpu1 = threadCpuMs();
  t.restart();
  form.ftp_wszystkieClick();
  QCoreApplication::processEvents();
  const double secondMs = ms(t), secondCpuMs = threadCpuMs() - cpu1;
  const size_t secondSelected = form.l3->selectedRows().size();
  const double cpu2 = threadCpuMs();
  t.restart();
  form.ftp_nicClick();
  QCoreApplication::processEvents();
  const double deselectMs = ms(t), deselectCpuMs = threadCpuMs() - cpu2;
  std::printf(" %.3f %.3f %zu %.3f %.3f", secondMs, secondCpuMs, secondSelected, deselectMs, deselectCpuMs);
  std::fflush(stdout);
  if (!probe) {
    std::printf(" -1 -1 -1 -1\n");
    std::fflush(stdout);
    ::_exit(0);
  }
  form.ftp_wszystkieClick();
  QCoreApplication::processEvents();
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form.l3);
  QAccessibleTableInterface* table = view ? view->tableInterface() : nullptr;
  if (!table) {
    std::printf(" -1 -1 -1 -1\n");
    std::fflush(stdout);
    ::_exit(0);
  }
  // One watch for both questions: the one asked when the limit passes gets -2.
  static std::atomic<int> asking{0};
  std::thread([probeLimitS] {
    for (int question = 1; question <= 2; ++question) {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(probeLimitS);
      while (asking.load() <= question && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (asking.load() == question) {
        std::printf(question == 1 ? " -2 -1 -2 -1\n" : " -2 -1\n");  // no answer in time
        std::fflush(stdout);
        ::_exit(0);
      }
    }
  }).detach();
  asking = 1;
  t.restart();
  const int count = table->selectedRowCount();
  const double countMs = ms(t);
  std::printf(" %.3f %d", countMs, count);
  std::fflush(stdout);
  asking = 2;
  t.restart();
  const QList<int> rows = table->selectedRows();
  const double rowsMs = ms(t);
  asking = 3;
  std::printf(" %.3f %lld\n", rowsMs, static_cast<long long>(rows.size()));
  std::fflush(stdout);
  ::_exit(0);
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}
double best(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

// "Zaznacz wszystkie..." on 100,000 alternating rows, each round a fresh process: the first press,
// the second one, "Odznacz wszystkie...", then an accessibility client's questions for the number
// of selected rows and for the rows after a first press. A round whose question found no answer
// in time leaves the questions out of the later rounds.
int selectAllRounds(const char* exe, int rounds) {
  constexpr int kProbeLimitS = 30;
  std::vector<double> selectMs, selectCpuMs, secondMs, secondCpuMs, deselectMs, deselectCpuMs, countMs, rowsMs;
  size_t selected = 0, secondSelected = 0;
  long long count = -1, rows = -1;
  bool probe = true, unanswered = false, noTable = false;
  for (int r = 0; r < rounds; ++r) {
    std::string out;
    runChild({exe, "--select-round", std::to_string(kLines), probe ? "1" : "0", std::to_string(kProbeLimitS)}, &out);
    double m = 0, cpu = 0, m2 = 0, cpu2 = 0, off = 0, offCpu = 0, cMs = -1, rMs = -1;
    long long c = -1, n = -1;
    if (std::sscanf(out.c_str(), "%lf %lf %zu %lf %lf %zu %lf %lf %lf %lld %lf %lld", &m, &cpu, &selected, &m2, &cpu2,
                    &secondSelected, &off, &offCpu, &cMs, &c, &rMs, &n) < 8)
      return 1;
    selectMs.push_back(m);
    selectCpuMs.push_back(cpu);
    secondMs.push_back(m2);
    secondCpuMs.push_back(cpu2);
    deselectMs.push_back(off);
    deselectCpuMs.push_back(offCpu);
    if (!probe) continue;
    if (cMs == -2 || rMs == -2) {
      unanswered = true;
      probe = false;
    } else if (cMs < 0) {
      noTable = true;
      probe = false;
    }
    if (cMs >= 0) {
      countMs.push_back(cMs);
      count = c;
    }
    if (rMs >= 0) {
      rowsMs.push_back(rMs);
      rows = n;
    }
  }
  const auto goal = [](double ms) { return ms < 100 ? "met" : "NOT met"; };
  const double selectMedian = median(selectMs), secondMedian = median(secondMs), deselectMedian = median(deselectMs);
  std::printf("select all files of %d rows alternating files and folders: %zu selected, median %.1f ms, best %.1f ms "
              "(processor time median %.1f ms); goal under 100 ms: %s\n",
              kLines, selected, selectMedian, best(selectMs), median(selectCpuMs), goal(selectMedian));
  std::printf("  pressed again over those %zu rows: %zu selected, median %.1f ms, best %.1f ms (processor time median "
              "%.1f ms); goal under 100 ms: %s\n",
              selected, secondSelected, secondMedian, best(secondMs), median(secondCpuMs), goal(secondMedian));
  std::printf("  then \"Odznacz wszystkie...\": median %.1f ms, best %.1f ms (processor time median %.1f ms); goal "
              "under 100 ms: %s\n",
              deselectMedian, best(deselectMs), median(deselectCpuMs), goal(deselectMedian));
  const auto question = [&](const char* what, const std::vector<double>& figures, long long answer) {
    if (!figures.empty())
      std::printf("  after the first press, an accessibility client asking the list for %s: %lld in median %.1f ms, "
                  "best %.1f ms (%zu rounds); goal under 100 ms: %s\n",
                  what, answer, median(figures), best(figures), figures.size(), goal(median(figures)));
    else if (unanswered)
      std::printf("  after the first press, an accessibility client asking the list for %s: no answer within %d s\n",
                  what, kProbeLimitS);
    else if (noTable)
      std::printf("  after the first press, an accessibility client asking the list for %s: the list offers no "
                  "table\n",
                  what);
  };
  question("the number of its selected rows", countMs, count);
  question("its selected rows", rowsMs, rows);
  return 0;
}

int details(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int rounds = 5;
  bool withDetails = false;
  bool selectOnly = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--round" && i + 2 < argc) return windowRound(1, argv, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
    if (a == "--select-round" && i + 3 < argc)
      return selectAllRound(1, argv, std::atoi(argv[i + 1]), std::atoi(argv[i + 2]) != 0, std::atoi(argv[i + 3]));
    if (a == "--rounds" && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
    if (a == "--details") withDetails = true;
    if (a == "--select-only") selectOnly = true;
    if (a == "--serve" && i + 1 < argc) {  // a server alone, for profiling one round
      ServerProcess server(std::atoi(argv[i + 1]));
      std::printf("%d\n", server.port);
      std::fflush(stdout);
      ::pause();
    }
  }
  if (withDetails) return details(argc, argv);
  const std::string self = "/proc/self/exe";
  char exe[4096];
  const ssize_t len = ::readlink(self.c_str(), exe, sizeof exe - 1);
  if (len <= 0) return 1;
  exe[len] = 0;
  if (selectOnly) return selectAllRounds(exe, rounds);
  if (::access("/usr/bin/lftp", X_OK) != 0) {
    std::fprintf(stderr, "lftp is missing: run bench/install-peers.sh\n");
    return 1;
  }
  struct Size {
    int lines;
    const char* label;
    double goalMs;
    double goalMb;  // 0: none
    std::unique_ptr<ServerProcess> server;
    std::vector<double> ms, mb, lftpMs, lftpMb;
  };
  Size sizes[] = {{1000000, "1,000,000", 2000, 250, nullptr, {}, {}, {}, {}},
                  {100000, "100,000", 300, 0, nullptr, {}, {}, {}, {}}};
  for (Size& s : sizes) s.server = std::make_unique<ServerProcess>(s.lines);
  for (int r = 0; r < rounds; ++r) {
    for (Size& s : sizes) {
      ::sync();
      std::string out;
      runChild({exe, "--round", std::to_string(s.server->port), std::to_string(s.lines)}, &out);
      double shown = 0, mb = 0;
      if (std::sscanf(out.c_str(), "%lf %lf", &shown, &mb) != 2) return 1;
      s.ms.push_back(shown);
      s.mb.push_back(mb);
      ::sync();
      const Figure peer = runChild({"/usr/bin/lftp", "-c",
                                    "set ftp:ssl-allow no; set ftp:prefer-epsv no; set net:max-retries 1; "
                                    "set cmd:interactive no; open -u bench,bench -p " +
                                        std::to_string(s.server->port) + " 127.0.0.1; ls"},
                                   nullptr);
      s.lftpMs.push_back(peer.ms);
      s.lftpMb.push_back(peer.mb);
    }
  }
  std::printf("%d rounds, interleaved; Orbeline: connect and list until shown in l3 and ListBox1, memory is the peak "
              "above the empty window; lftp: ls into /dev/null, memory is its whole peak\n",
              rounds);
  for (const Size& s : sizes) {
    const double m = median(s.ms), peer = median(s.lftpMs);
    std::printf("%s lines shown: median %.0f ms, best %.0f ms; lftp median %.0f ms, best %.0f ms; ratio %.2f of "
                "lftp's time; goal under %.0f ms: %s\n",
                s.label, m, best(s.ms), peer, best(s.lftpMs), m / peer, s.goalMs, m < s.goalMs ? "met" : "NOT met");
    const double mb = median(s.mb), peerMb = median(s.lftpMb);
    std::printf("%s lines memory: median +%.0f MB, best +%.0f MB; lftp peak median %.0f MB, best %.0f MB; ratio "
                "%.2f of lftp's; goal %s\n",
                s.label, mb, best(s.mb), peerMb, best(s.lftpMb), mb / peerMb,
                s.goalMb > 0 ? (std::string("under ") + std::to_string(int(s.goalMb)) + " MB: " +
                                (mb < s.goalMb ? "met" : "NOT met"))
                                   .c_str()
                             : "none");
  }
  return selectAllRounds(exe, rounds);
}

namespace {

int details(int argc, char** argv) {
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

}  // namespace
