// Download throughput over loopback from a local FTP server: TIdFTP (work events counted) against
// a plain socket copy and against curl, all fetching the same 1 GiB file into a file. Then the
// same download through the main window's client, its work events going to the window's
// handlers, with the progress window shown and without it; and how long "Przerwij" takes to end
// a running download (skip these with --no-window). Last, a download above 2 GiB compared byte
// for byte (skip it with --no-big).
// Usage: transfer_bench [--no-big] [--no-window] [--dir DIR]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "App.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Gauge.h"
#include "IdFTP.h"
#include "Progress.h"
#include "RealFtpServer.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr int64_t MiB = 1 << 20;

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Every 8-byte word holds a mix of its own offset, so a shifted or repeated block never matches.
void fillPattern(char* buf, size_t len, int64_t offset) {
  for (size_t i = 0; i < len; i += 8) {
    uint64_t v = uint64_t(offset + int64_t(i)) * 0x9E3779B97F4A7C15ull;
    std::memcpy(buf + i, &v, std::min<size_t>(8, len - i));
  }
}

void makeFile(const fs::path& p, int64_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + p.string());
  std::vector<char> buf(8 * MiB);
  for (int64_t off = 0; off < size;) {
    size_t n = size_t(std::min<int64_t>(int64_t(buf.size()), size - off));
    fillPattern(buf.data(), n, off);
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
    ssize_t n = ::read(fa, x.data(), x.size());
    ssize_t m = n > 0 ? ::read(fb, y.data(), size_t(n)) : 0;
    if (n <= 0) break;
    if (m != n || std::memcmp(x.data(), y.data(), size_t(n)) != 0) {
      same = false;
      break;
    }
  }
  ::close(fa);
  ::close(fb);
  return same;
}

double ftpDownload(const RealFtpServer& server, const std::string& name, const fs::path& dest, int64_t& counted) {
  TIdFTP ftp;
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = server.user();
  ftp.Password = server.password();
  ftp.Passive = true;
  counted = 0;
  int64_t events = 0;
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) {
    counted = n;
    ++events;
  };
  auto t0 = std::chrono::steady_clock::now();
  ftp.ConnectAndLogin();
  ftp.DownloadToFile(name, dest.string(), true);
  double s = seconds(t0);
  ftp.QuitSession();
  return s;
}

// The same retrieval on bare sockets: blocking reads into a 128 KiB buffer, written to the file.
struct Raw {
  int fd;
  std::string buf;
  std::string line() {
    for (;;) {
      size_t lf = buf.find('\n');
      if (lf != std::string::npos) {
        std::string l = buf.substr(0, lf);
        buf.erase(0, lf + 1);
        return l;
      }
      char c[4096];
      ssize_t n = ::recv(fd, c, sizeof c, 0);
      if (n <= 0) throw std::runtime_error("control connection closed");
      buf.append(c, size_t(n));
    }
  }
  std::string reply() {
    std::string l = line();
    while (l.size() > 3 && l[3] == '-') {
      std::string code = l.substr(0, 3);
      do l = line();
      while (!(l.size() > 3 && l.compare(0, 3, code) == 0 && l[3] == ' '));
    }
    return l;
  }
  std::string cmd(const std::string& c) {
    std::string s = c + "\r\n";
    if (::send(fd, s.data(), s.size(), MSG_NOSIGNAL) != ssize_t(s.size())) throw std::runtime_error("send failed");
    return reply();
  }
};

int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("connect failed");
  return fd;
}

double plainDownload(const RealFtpServer& server, const std::string& name, const fs::path& dest) {
  auto t0 = std::chrono::steady_clock::now();
  Raw c{connectLoopback(server.port()), {}};
  c.reply();
  c.cmd("USER " + server.user());
  c.cmd("PASS " + server.password());
  c.cmd("TYPE I");
  std::string pasv = c.cmd("PASV");
  int h[6];
  std::sscanf(pasv.c_str() + pasv.find('(') + 1, "%d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &h[4], &h[5]);
  int data = connectLoopback(h[4] * 256 + h[5]);
  std::string s = "RETR " + name + "\r\n";
  ::send(c.fd, s.data(), s.size(), MSG_NOSIGNAL);
  c.reply();
  int out = ::open(dest.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char> buf(128 * 1024);
  for (;;) {
    ssize_t n = ::recv(data, buf.data(), buf.size(), 0);
    if (n <= 0) break;
    if (::write(out, buf.data(), size_t(n)) != n) throw std::runtime_error("write failed");
  }
  ::close(out);
  ::close(data);
  c.reply();
  double secs = seconds(t0);
  ::close(c.fd);
  return secs;
}

double curlDownload(const RealFtpServer& server, const std::string& name, const fs::path& dest) {
  std::string url = "ftp://" + server.user() + ":" + server.password() + "@127.0.0.1:" + std::to_string(server.port()) +
                    "/" + name;
  std::string out = dest.string();
  std::vector<char*> argv = {const_cast<char*>("curl"), const_cast<char*>("-s"), const_cast<char*>("-S"),
                             const_cast<char*>("-o"), out.data(), url.data(), nullptr};
  auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start curl (is it installed?)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  double s = seconds(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return s;
}

// Every box is answered with OK at once (the abort ends with one).
class QuietDialogs : public plat::IDialogs {
 public:
  int messageBox(QWidget*, const QString&, const QString&, int) override { return plat::IDOK; }
  int messageDlg(QWidget*, const QString&, plat::DlgType, int) override { return plat::mrOk; }
  QString inputBox(QWidget*, const QString&, const QString&, const QString& value) override { return value; }
  void showError(QWidget*, const QString&) override {}
};

int64_t nowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void connectForm(TForm1& form, const RealFtpServer& server) {
  TIdFTP& ftp = *form.FTP;
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = server.user();
  ftp.Password = server.password();
  ftp.Passive = true;
  ftp.ConnectAndLogin();
}

// What the progress window showed at the end of the last download with it.
int64_t gaugeAtEnd = 0;
bool shownDuring = false;

// A one-file download batch through the main window's client: its work events go to the window's
// handlers; with `window` the progress window is shown as a batch shows it.
double formDownload(TForm1& form, const RealFtpServer& server, const std::string& name, const fs::path& dest,
                    int64_t size, bool window) {
  auto t0 = std::chrono::steady_clock::now();
  connectForm(form, server);
  if (window) form.progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Ściąganie plików z serwera FTP..."));
  form.batch_count = 1;
  form.expected_size = size;
  form.FTP->DownloadToFile(name, dest.string(), true);
  if (window) {
    gaugeAtEnd = Form13->Progressbar1->Position();
    shownDuring = Form13->isVisible();
    form.progressBatchClose();
  }
  double s = seconds(t0);
  form.batch_count = 0;
  form.FTP->QuitSession();
  return s;
}

struct AbortTiming {
  double queuedToEndMs = 0;   // from the press entering the event queue to the download's end
  double handlerToEndMs = 0;  // from the button's handler starting to the download's end
  int64_t bytesAtEnd = 0;
  bool aborted = false;
};

// Starts the download with the progress window shown; another thread "presses" Przerwij after
// `afterMs` by queueing a click on the button, as a mouse click waits for the next event pump.
AbortTiming abortDownload(TForm1& form, const RealFtpServer& server, const std::string& name, const fs::path& dest,
                          int64_t size, int afterMs) {
  AbortTiming out;
  connectForm(form, server);
  form.progressBatchBegin(TForm1::BatchKind::Transfer, QStringLiteral("Ściąganie plików z serwera FTP..."));
  form.batch_count = 1;
  form.expected_size = size;
  int64_t counted = 0;
  auto counter = form.FTP->OnWork;
  form.FTP->OnWork = [&](TIdComponent* c, TWorkMode m, int64_t n) {
    counted = n;
    counter(c, m, n);
  };
  std::atomic<int64_t> queued{0}, handled{0};
  QPushButton* button = Form13->anuluj;
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
    queued = nowNs();
    QMetaObject::invokeMethod(
        button,
        [&, button] {
          handled = nowNs();
          button->click();
        },
        Qt::QueuedConnection);
  });
  try {
    form.FTP->DownloadToFile(name, dest.string(), true);
  } catch (const std::exception&) {
    out.aborted = true;
  }
  const int64_t end = nowNs();
  presser.join();
  // A press that came after the end is still waiting in the queue.
  QCoreApplication::processEvents();
  form.FTP->OnWork = counter;
  out.bytesAtEnd = counted;
  out.aborted = out.aborted || counted < size;
  if (queued && handled && handled <= end) {
    out.queuedToEndMs = double(end - queued) / 1e6;
    out.handlerToEndMs = double(end - handled) / 1e6;
  } else {
    out.aborted = false;
  }
  if (form.progressBatchRunning()) form.progressBatchClose();
  form.batch_count = 0;
  try {
    form.FTP->QuitSession();
  } catch (const std::exception&) {
    form.FTP->Disconnect();
  }
  return out;
}

void windowRuns(const RealFtpServer& server, const fs::path& local, int64_t size) {
  QTemporaryDir folder;
  plat::setProgramFolder(folder.path());
  QuietDialogs quiet;
  plat::setDialogs(&quiet);
  plat::installIdleHook();  // as the program does: blocking calls keep the event loop turning
  {
    TForm1 form;
    form.resize(1000, 700);
    form.show();
    auto* progress = new TForm13(&form);
    (void)progress;
    QCoreApplication::processEvents();
    const double mb = double(size) / double(MiB);
    double without = 1e9, with = 1e9, curl = 1e9;
    // Best of five: the figures are mostly the kernel's copying, which varies from run to run.
    for (int run = 0; run < 5; ++run) {
      without = std::min(without, formDownload(form, server, "big.bin", local / "form.bin", size, false));
      fs::remove(local / "form.bin");
      with = std::min(with, formDownload(form, server, "big.bin", local / "form.bin", size, true));
      fs::remove(local / "form.bin");
      curl = std::min(curl, curlDownload(server, "big.bin", local / "curl.bin"));
      fs::remove(local / "curl.bin");
    }
    std::printf("1 GiB download through the main window's client (work events to its handlers, best of 5):\n");
    std::printf("  without the progress window                %8.1f MiB/s  %.3f s\n", mb / without, without);
    std::printf("  with the progress window shown             %8.1f MiB/s  %.3f s\n", mb / with, with);
    std::printf("  curl                                       %8.1f MiB/s  %.3f s\n", mb / curl, curl);
    std::printf("  progress window %s, its gauge at the end %lld of %lld\n", shownDuring ? "shown" : "NOT SHOWN",
                (long long)gaugeAtEnd, (long long)size);
    std::printf("  ratio with window / without: %.3f (goal >= 0.9)\n", without / with);
    std::printf("  ratio with window / curl:    %.3f (goal >= 0.9)\n", curl / with);

    double worst = 0, worstHandler = 0;
    int done = 0;
    for (int run = 0; run < 5; ++run) {
      const AbortTiming a = abortDownload(form, server, "big.bin", local / "abort.bin", size, 150 + 40 * run);
      fs::remove(local / "abort.bin");
      if (!a.aborted) continue;
      ++done;
      worst = std::max(worst, a.queuedToEndMs);
      worstHandler = std::max(worstHandler, a.handlerToEndMs);
      std::printf("  Przerwij: %6.1f ms from the press to the end of the download (%5.1f ms from its handler), "
                  "%lld of %lld bytes\n",
                  a.queuedToEndMs, a.handlerToEndMs, (long long)a.bytesAtEnd, (long long)size);
    }
    if (done)
      std::printf("  Przerwij, worst of %d: %.1f ms from the press, %.1f ms from its handler (goal within 100 ms)\n",
                  done, worst, worstHandler);
    else
      std::printf("  Przerwij: every download ended before the press\n");
  }
  plat::setDialogs(nullptr);
  plat::setProgramFolder(QString());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  bool big = true, window = true;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-big") == 0) big = false;
    else if (std::strcmp(argv[i], "--no-window") == 0) window = false;
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) base = argv[++i];
  }
  fs::path dir = base / ("orbeline-transfer-bench-" + std::to_string(::getpid()));
  fs::path root = dir / "root", local = dir / "local";
  fs::create_directories(root);
  fs::create_directories(local);
  int rc = 0;
  try {
    const int64_t size = 1024 * MiB;
    makeFile(root / "big.bin", size);
    RealFtpServer server(root.string());
    const double mb = double(size) / double(MiB);
    // Best of three runs each, taken in turns so page-cache state is shared fairly.
    double ftp = 1e9, plain = 1e9, curl = 1e9;
    int64_t counted = 0;
    for (int run = 0; run < 3; ++run) {
      ftp = std::min(ftp, ftpDownload(server, "big.bin", local / "ftp.bin", counted));
      fs::remove(local / "ftp.bin");
      plain = std::min(plain, plainDownload(server, "big.bin", local / "plain.bin"));
      fs::remove(local / "plain.bin");
      curl = std::min(curl, curlDownload(server, "big.bin", local / "curl.bin"));
      fs::remove(local / "curl.bin");
    }
    std::printf("1 GiB download over loopback into a file (pyftpdlib, passive, best of 3):\n");
    std::printf("  TIdFTP (work events counted: %lld bytes) %8.1f MiB/s  %.3f s\n", (long long)counted, mb / ftp, ftp);
    std::printf("  plain socket copy                          %8.1f MiB/s  %.3f s\n", mb / plain, plain);
    std::printf("  curl                                       %8.1f MiB/s  %.3f s\n", mb / curl, curl);
    std::printf("  ratio TIdFTP / curl:  %.3f (goal >= 0.9)\n", curl / ftp);
    std::printf("  ratio TIdFTP / plain: %.3f\n", plain / ftp);
    if (window) windowRuns(server, local, size);
    fs::remove(root / "big.bin");
    if (big) {
      const int64_t bigSize = 2560 * MiB + 12345;  // above 2 GiB and not a whole number of chunks
      makeFile(root / "huge.bin", bigSize);
      double s = ftpDownload(server, "huge.bin", local / "huge.bin", counted);
      bool same = sameFiles(root / "huge.bin", local / "huge.bin");
      std::printf("download of %lld bytes: %.1f MiB/s, work count %lld, byte for byte: %s\n", (long long)bigSize,
                  double(bigSize) / double(MiB) / s, (long long)counted, same ? "identical" : "DIFFERENT");
      if (!same || counted != bigSize) rc = 1;
    } else {
      std::printf("download above 2 GiB: skipped (--no-big)\n");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "transfer_bench: %s\n", e.what());
    rc = 1;
  }
  fs::remove_all(dir);
  return rc;
}
