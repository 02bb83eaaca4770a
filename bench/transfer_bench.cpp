// Large files over loopback, to disk, from a local proftpd (bench/install-peers.sh installs it and
// the peers). In interleaved rounds, each into a fresh output file with the disk synced first:
//  - a 1 GiB download through the main window's download batch (s_plikClick, progress window
//    shown) against curl, lftp and the machine's limit, a sendfile-to-recv-to-write pair with a
//    1 MiB buffer on the same disk; and the batch's peak resident memory meanwhile;
//  - a 1 GiB upload through the upload batch (w_plikClick) against curl and lftp;
//  - how soon "Przerwij" stops a running download batch: to the end of its data and to the box
//    that tells the user.
// Last, a download and an upload above 2 GiB through the client, compared byte for byte.
// Usage: transfer_bench [--rounds N] [--size MIB] [--no-big] [--dir DIR]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <thread>

#include "App.h"
#include "BenchRounds.h"
#include "BenchServer.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "IdFTP.h"
#include "LocalPanel.h"
#include "Progress.h"
#include "RemoteListView.h"
#include "TextFile.h"

namespace fs = std::filesystem;

namespace {

constexpr int64_t MiB = 1 << 20;

// Every 8-byte word holds a mix of its own offset, so a shifted or repeated block never matches.
void makeFile(const fs::path& p, int64_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + p.string());
  std::vector<char> buf(8 * MiB);
  for (int64_t off = 0; off < size;) {
    const size_t n = size_t(std::min<int64_t>(int64_t(buf.size()), size - off));
    for (size_t i = 0; i < n; i += 8) {
      const uint64_t v = uint64_t(off + int64_t(i)) * 0x9E3779B97F4A7C15ull;
      std::memcpy(buf.data() + i, &v, std::min<size_t>(8, n - i));
    }
    if (::write(fd, buf.data(), n) != ssize_t(n)) throw std::runtime_error("write failed");
    off += int64_t(n);
  }
  ::close(fd);
}

bool sameFiles(const fs::path& a, const fs::path& b) {
  if (fs::file_size(a) != fs::file_size(b)) return false;
  int fa = ::open(a.c_str(), O_RDONLY), fb = ::open(b.c_str(), O_RDONLY);
  std::vector<char> x(8 * MiB), y(8 * MiB);
  bool same = true;
  for (;;) {
    const ssize_t n = ::read(fa, x.data(), x.size());
    if (n <= 0) break;
    const ssize_t m = ::read(fb, y.data(), size_t(n));
    if (m != n || std::memcmp(x.data(), y.data(), size_t(n)) != 0) {
      same = false;
      break;
    }
  }
  ::close(fa);
  ::close(fb);
  return same;
}

void expectSize(const fs::path& p, int64_t size, const std::string& who) {
  std::error_code ec;
  if (int64_t(fs::file_size(p, ec)) != size || ec) throw std::runtime_error(who + " left a file of the wrong size");
}

// The machine's limit: one thread sends the file with sendfile over a loopback connection, the
// other receives into a 1 MiB buffer and writes each recv to the output file.
void limitPair(const fs::path& src, const fs::path& dest) {
  int l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(l, 1) != 0 ||
      ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len) != 0)
    throw std::runtime_error("no loopback listener");
  std::thread sender([&] {
    int s = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
    int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    ::fstat(in, &st);
    off_t off = 0;
    while (off < st.st_size)
      if (::sendfile(s, in, &off, size_t(st.st_size - off)) <= 0) break;
    ::close(in);
    ::close(s);
  });
  int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
  int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<char> buf(MiB);
  for (;;) {
    const ssize_t n = ::recv(c, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    if (::write(out, buf.data(), size_t(n)) != n) throw std::runtime_error("write failed");
  }
  ::close(out);
  ::close(c);
  sender.join();
  ::close(l);
}

std::string lftpOpen(const bench::ProftpdServer& server) {
  return "set net:max-retries 1; set cmd:fail-exit yes; open -u " + server.user() + "," + server.password() + " -p " +
         std::to_string(server.port()) + " 127.0.0.1; ";
}

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Every box is answered with OK at once and counted, the first one's time kept (the abort ends
// with one).
class QuietDialogs : public plat::IDialogs {
 public:
  int messageBox(QWidget*, const QString&, const QString&, int) override { return shown(), plat::IDOK; }
  int messageDlg(QWidget*, const QString&, plat::DlgType, int) override { return shown(), plat::mrOk; }
  QString inputBox(QWidget*, const QString&, const QString&, const QString& value) override { return value; }
  void showError(QWidget*, const QString&) override { shown(); }
  int boxes = 0;
  int64_t firstBoxNs = 0;

 private:
  void shown() {
    if (!boxes++) firstBoxNs = nowNs();
  }
};

// The main window connected to the server through its connect command, showing `local`.
struct Window {
  TForm1 form;
  Window(const bench::ProftpdServer& server, const fs::path& local) {
    form.resize(1000, 700);
    form.show();
    new TForm13(&form);
    QCoreApplication::processEvents();
    form.pasywny->setChecked(true);
    form.FTpServer->setText(QStringLiteral("127.0.0.1"));
    form.edit_port->setText(QString::number(server.port()));
    form.UserID->setText(QString::fromStdString(server.user()));
    form.Password2->setText(QString::fromStdString(server.password()));
    form.pol2Click();
    if (!form.FTP->Connected()) throw std::runtime_error("the main window did not connect");
    if (!form.katalog->setDirectory(QString::fromStdString(local.string())))
      throw std::runtime_error("cannot show the local folder");
  }
  void selectRemote(const QString& name) {
    form.l3->clearSelection();
    for (int i = 0; i < form.l3->topLevelItemCount(); ++i) {
      if (form.l3->text(i, 0) != name) continue;
      form.l3->setSelected(i, true);
      form.l3->setCurrentRow(i, QItemSelectionModel::Select | QItemSelectionModel::Rows);
      return;
    }
    throw std::runtime_error("the remote list does not show " + name.toStdString());
  }
  void selectLocal(const QString& name) {
    form.pliki->reread();
    form.pliki->clearSelection();
    for (int i = 0; i < form.pliki->count(); ++i)
      if (form.pliki->fileName(i) == name) {
        form.pliki->item(i)->setSelected(true);
        return;
      }
    throw std::runtime_error("the local list does not show " + name.toStdString());
  }
};

// What the progress window showed when the data of the last transfer ended.
struct AtDataEnd {
  bool shown = false;
  int64_t gauge = 0;
  int64_t atNs = 0;
};

void watchDataEnd(TIdFTP& ftp, AtDataEnd& end) {
  auto handler = ftp.OnWorkEnd;
  ftp.OnWorkEnd = [&end, handler](TIdComponent* c, TWorkMode m) {
    end.atNs = nowNs();
    end.shown = Form13 && Form13->isVisible();
    if (handler) handler(c, m);  // it shows the last figures
    end.gauge = Form13 ? Form13->Progressbar1->Position() : 0;
  };
}

void transfers(const bench::ProftpdServer& server, const fs::path& root, const fs::path& local, int64_t size,
               int rounds) {
  QuietDialogs quiet;
  plat::setDialogs(&quiet);
  Window w(server, local);
  TForm1& form = w.form;
  AtDataEnd end;
  watchDataEnd(*form.FTP, end);
  const double mib = double(size) / double(MiB);
  const fs::path src = root / "big.bin", got = local / "big.bin";
  const auto fresh = [](const fs::path& p) {
    return [p] {
      fs::remove(p);
      bench::syncDisk();
    };
  };

  // ---- Download
  std::vector<double> peakMb;
  bool windowShown = true, gaugeFull = true;
  bench::Rounds down;
  down.add("limit", [&] { limitPair(src, got); }, fresh(got), [&] { expectSize(got, size, "the limit pair"); });
  down.add(
      "Orbeline", [&] { form.s_plikClick(); },
      [&] {
        fresh(got)();
        w.selectRemote(QStringLiteral("big.bin"));
        quiet.boxes = 0;
        bench::resetPeakRss();
      },
      [&] {
        peakMb.push_back(double(bench::peakRssKb()) / 1024.0);
        expectSize(got, size, "the download batch");
        if (quiet.boxes) throw std::runtime_error("the download batch showed a box");
        windowShown = windowShown && end.shown;
        gaugeFull = gaugeFull && end.gauge == size;
      });
  // The client call alone, no window: shows what the batch and its window add. Only the call is
  // timed, as the batch's session is open before its press: proftpd now and then greets a new
  // session only some 400 ms after its connect, which would swamp the transfer.
  down.addTimed(
      "client",
      [&] {
        TIdFTP ftp;
        ftp.Host = "127.0.0.1";
        ftp.Port = server.port();
        ftp.User = server.user();
        ftp.Password = server.password();
        ftp.Passive = true;
        ftp.ConnectAndLogin();
        const auto t0 = std::chrono::steady_clock::now();
        ftp.DownloadToFile("big.bin", got.string(), true);
        const double seconds = bench::secondsSince(t0);
        ftp.QuitSession();
        return seconds;
      },
      fresh(got), [&] { expectSize(got, size, "the client"); });
  down.add("curl", [&] { bench::runProgram({"curl", "-s", "-S", "-o", got.string(), server.url("big.bin")}); },
           fresh(got), [&] { expectSize(got, size, "curl"); });
  down.add("lftp", [&] { bench::runProgram({"lftp", "-c", lftpOpen(server) + "get big.bin -o " + got.string()}); },
           fresh(got), [&] { expectSize(got, size, "lftp"); });
  down.run(rounds);
  fs::remove(got);

  const auto limit = down.rate("limit", mib), orb = down.rate("Orbeline", mib), curl = down.rate("curl", mib),
             lftp = down.rate("lftp", mib), client = down.rate("client", mib);
  const auto& faster = curl.median >= lftp.median ? curl : lftp;
  const char* fasterName = curl.median >= lftp.median ? "curl" : "lftp";
  std::printf("%.0f MiB download from proftpd into a file, %d interleaved rounds:\n", mib, rounds);
  bench::printLine("limit (sendfile, recv+write 1 MiB)", limit, "MiB/s", "ratio to limit", 1.0, "(the reference)");
  bench::printLine("curl", curl, "MiB/s", "ratio to limit", curl.median / limit.median, "(a peer)");
  bench::printLine("lftp", lftp, "MiB/s", "ratio to limit", lftp.median / limit.median, "(a peer)");
  bench::printLine("TIdFTP call alone, no window", client, "MiB/s", "ratio to limit", client.median / limit.median,
                   "(a part of the batch)");
  bench::printLine("Orbeline batch, progress window", orb, "MiB/s", "ratio to limit", orb.median / limit.median,
                   bench::goalText(orb.median / limit.median, 0.80));
  bench::printLine(std::string("Orbeline batch / ") + fasterName, orb, "MiB/s", "ratio to peer",
                   orb.median / faster.median, bench::goalText(orb.median / faster.median, 1.5));
  const bench::Figure mem{bench::median(peakMb), *std::min_element(peakMb.begin(), peakMb.end())};
  bench::printLine("Orbeline batch, peak resident memory", mem, "MB", "ratio to 64 MB", mem.median / 64.0,
                   bench::goalText(mem.median / 64.0, 1.0, false));
  std::printf("  progress window %s during every download, its gauge at the end %s\n",
              windowShown ? "shown" : "NOT SHOWN", gaugeFull ? "full" : "NOT FULL");

  // ---- Upload
  const fs::path up = local / "up.bin", stored = root / "up.bin";
  fs::create_hard_link(src, up);  // the same file goes back up
  bench::Rounds upload;
  upload.add(
      "Orbeline", [&] { form.w_plikClick(); },
      [&] {
        fresh(stored)();
        w.selectLocal(QStringLiteral("up.bin"));
        quiet.boxes = 0;
      },
      [&] {
        expectSize(stored, size, "the upload batch");
        if (quiet.boxes) throw std::runtime_error("the upload batch showed a box");
      });
  upload.add("curl", [&] { bench::runProgram({"curl", "-s", "-S", "-T", up.string(), server.url("up.bin")}); },
             fresh(stored), [&] { expectSize(stored, size, "curl"); });
  upload.add("lftp", [&] { bench::runProgram({"lftp", "-c", lftpOpen(server) + "put " + up.string() + " -o up.bin"}); },
             fresh(stored), [&] { expectSize(stored, size, "lftp"); });
  upload.run(rounds);
  fs::remove(stored);
  fs::remove(up);
  const auto uOrb = upload.rate("Orbeline", mib), uCurl = upload.rate("curl", mib), uLftp = upload.rate("lftp", mib);
  const auto& uFaster = uCurl.median >= uLftp.median ? uCurl : uLftp;
  const char* uFasterName = uCurl.median >= uLftp.median ? "curl" : "lftp";
  std::printf("%.0f MiB upload from a file to proftpd, %d interleaved rounds:\n", mib, rounds);
  bench::printLine("curl", uCurl, "MiB/s", "ratio to faster", uCurl.median / uFaster.median, "(a peer)");
  bench::printLine("lftp", uLftp, "MiB/s", "ratio to faster", uLftp.median / uFaster.median, "(a peer)");
  bench::printLine(std::string("Orbeline batch / ") + uFasterName, uOrb, "MiB/s", "ratio to peer",
                   uOrb.median / uFaster.median, bench::goalText(uOrb.median / uFaster.median, 1.2));

  // ---- "Przerwij" during a download batch: from the press entering the event queue (as a
  // mouse click waits for the next event pump) to the end of the transfer's data, and to the
  // box that tells the user.
  std::vector<double> latency, boxLatency;
  int late = 0;
  for (int r = 0; r < rounds; ++r) {
    fresh(got)();
    w.selectRemote(QStringLiteral("big.bin"));
    std::atomic<int64_t> queued{0};
    QPushButton* button = Form13->anuluj;
    end.atNs = 0;
    quiet.boxes = 0;
    quiet.firstBoxNs = 0;
    std::thread presser([&, r] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100 + 30 * r));
      queued = nowNs();
      QMetaObject::invokeMethod(button, [button] { button->click(); }, Qt::QueuedConnection);
    });
    form.s_plikClick();
    presser.join();
    QCoreApplication::processEvents();  // a press that came after the end
    std::error_code ec;
    const int64_t kept = int64_t(fs::file_size(got, ec));
    if (end.atNs > queued && kept < size) {
      latency.push_back(double(end.atNs - queued) / 1e6);
      if (quiet.firstBoxNs > queued) boxLatency.push_back(double(quiet.firstBoxNs - queued) / 1e6);
    } else {
      ++late;
    }
  }
  fs::remove(got);
  std::printf("\"Przerwij\" during the download batch, %d rounds (%d ended before the press):\n", rounds, late);
  if (!latency.empty()) {
    const double worst = *std::max_element(latency.begin(), latency.end());
    bench::printLine("press to the end of the data", bench::figureOf(latency), "ms", "worst/100 ms", worst / 100.0,
                     bench::goalText(worst / 100.0, 1.0, false));
  }
  if (!boxLatency.empty()) {
    const double worst = *std::max_element(boxLatency.begin(), boxLatency.end());
    bench::printLine("press to the abort box shown", bench::figureOf(boxLatency), "ms", "worst/100 ms", worst / 100.0,
                     "(what the user sees)");
  }
  if (boxLatency.size() != latency.size())
    std::printf("  %zu of %zu stopped downloads showed no box after the press\n", latency.size() - boxLatency.size(),
                latency.size());
  plat::setDialogs(nullptr);
}

// Above 2 GiB and not a whole number of buffers, through the client alone, both ways.
int bigFiles(const bench::ProftpdServer& server, const fs::path& root, const fs::path& local) {
  const int64_t bigSize = 2560 * MiB + 12345;
  const fs::path remote = root / "huge.bin", here = local / "huge.bin", back = root / "huge-back.bin";
  makeFile(remote, bigSize);
  TIdFTP ftp;
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = server.user();
  ftp.Password = server.password();
  ftp.Passive = true;
  int64_t counted = 0;
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { counted = n; };
  ftp.ConnectAndLogin();
  bench::syncDisk();
  auto t0 = std::chrono::steady_clock::now();
  ftp.DownloadToFile("huge.bin", here.string(), true);
  const double down = bench::secondsSince(t0);
  const int64_t downCount = counted;
  fs::remove(remote);
  bench::syncDisk();
  t0 = std::chrono::steady_clock::now();
  ftp.UploadFromFile(here.string(), "huge-back.bin", false);
  const double up = bench::secondsSince(t0);
  ftp.QuitSession();
  makeFile(remote, bigSize);
  const bool sameDown = sameFiles(remote, here), sameUp = sameFiles(remote, back);
  const double mib = double(bigSize) / double(MiB);
  std::printf("%lld bytes, one run each through the client:\n", (long long)bigSize);
  std::printf("  download %8.1f MiB/s, work count %lld, byte for byte: %s\n", mib / down, (long long)downCount,
              sameDown ? "identical" : "DIFFERENT");
  std::printf("  upload   %8.1f MiB/s, work count %lld, byte for byte: %s\n", mib / up, (long long)counted,
              sameUp ? "identical" : "DIFFERENT");
  for (const fs::path& p : {remote, here, back}) fs::remove(p);
  return sameDown && sameUp && downCount == bigSize && counted == bigSize ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool big = true;
  int rounds = 5;
  int64_t size = 1024 * MiB;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-big") == 0) big = false;
    else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) rounds = std::max(5, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--size") == 0 && i + 1 < argc) size = std::atoll(argv[++i]) * MiB;
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) base = argv[++i];
  }
  for (const char* peer : {"curl", "lftp"})
    if (!bench::onPath(peer)) {
      std::fprintf(stderr, "transfer_bench: %s is missing: run bench/install-peers.sh\n", peer);
      return 1;
    }
  const fs::path dir = base / ("orbeline-transfer-bench-" + std::to_string(::getpid()));
  const fs::path root = dir / "root", local = dir / "local", program = dir / "program";
  for (const fs::path& p : {root, local, program}) fs::create_directories(p);
  int rc = 0;
  try {
    plat::setProgramFolder(QString::fromStdString(program.string()));
    // Polish, passive, the protocol log on.
    QList<QByteArray> konf;
    for (int v : {0, 1, 1, 1, 1, -2147483624, 0, 1, 0, 0}) konf << QByteArray::number(v);
    plat::writeLines(plat::programFile(QStringLiteral("konf.dat")), konf);
    plat::installIdleHook();  // as the program does: blocking calls keep the event loop turning
    makeFile(root / "big.bin", size);
    bench::ProftpdServer server(dir / "server", root);
    transfers(server, root, local, size, rounds);
    if (big) rc = bigFiles(server, root, local);
    else std::printf("above 2 GiB: skipped (--no-big)\n");
  } catch (const std::exception& e) {
    std::fprintf(stderr, "transfer_bench: %s\n", e.what());
    rc = 1;
  }
  plat::setProgramFolder(QString());
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
