// Many small files over loopback: 1,000 files of 1 KiB in one batch through the main window's real
// download batch (s_plikClick) and upload batch (w_plikClick), with the protocol log on, against
// lftp (one session: mget / mput) on the same server; with --curl also curl (one command, one
// connection, URL globbing: off by default, since curl 7.88 now and then waits a whole second
// before it opens a reused session's next data connection, which swamps 1 KiB files). Rounds are interleaved, each into a fresh folder, the disk synced before each one.
// Every line prints files per second as median and best, its ratio to lftp and the goal.
// The server is proftpd on 127.0.0.1 when /usr/sbin/proftpd exists, else pyftpdlib.
// Usage: smallfiles_bench [--files N] [--rounds N] [--size BYTES] [--server proftpd|pyftpdlib]
//                         [--only orbeline] [--no-upload] [--curl] [--dir DIR]
// The peers come from the benchmarks' install line (lftp, curl, proftpd).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "App.h"
#include "Dialogs.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "Progress.h"
#include "RealFtpServer.h"
#include "RemoteListView.h"
#include "TextFile.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// ---- Rounds: median, best, ratio and goal

struct Series {
  std::vector<double> seconds;
  double median() const {
    std::vector<double> s = seconds;
    std::sort(s.begin(), s.end());
    const size_t n = s.size();
    return n == 0 ? 0 : n % 2 ? s[n / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
  }
  double best() const { return seconds.empty() ? 0 : *std::min_element(seconds.begin(), seconds.end()); }
};

// One line: files per second (median, best), the ratio of the median to the reference's median,
// and the goal for that ratio (none when goal <= 0).
void printLine(const char* what, const Series& s, int files, const Series* reference, double goal) {
  const double med = files / s.median(), best = files / s.best();
  std::printf("  %-44s median %7.1f files/s  best %7.1f files/s", what, med, best);
  if (reference) {
    const double ratio = (files / s.median()) / (files / reference->median());
    std::printf("  ratio %.3f", ratio);
    if (goal > 0) std::printf(" (goal >= %.1f: %s)", goal, ratio >= goal ? "met" : "NOT MET");
  }
  std::printf("\n");
}

// ---- Processes

int runProgram(std::vector<std::string> args, const fs::path& cwd, bool quiet = true) {
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  if (quiet) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error(std::string("cannot start ") + argv[0] + " (is it installed?)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool haveProgram(const char* name) {
  return runProgram({"sh", "-c", std::string("command -v ") + name + " >/dev/null"}, {}) == 0;
}

int freeLoopbackPort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

bool accepting(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  ::close(fd);
  return ok;
}

// proftpd in the foreground on 127.0.0.1 with a configuration, user and group file of its own.
// The user maps to nobody, so the root folder must be world-readable (and writable for uploads).
class Proftpd {
 public:
  Proftpd(const fs::path& dir, const fs::path& root) {
    fs::create_directories(dir);
    port_ = freeLoopbackPort();
    const fs::path conf = dir / "proftpd.conf";
    std::ofstream(conf) << "ServerName \"bench\"\nServerType standalone\nDefaultServer on\nPort " << port_
                        << "\nDefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\nUser nobody\n"
                           "Group nogroup\nPidFile "
                        << (dir / "proftpd.pid").string() << "\nScoreboardFile " << (dir / "scoreboard").string()
                        << "\nDelayTable none\nWtmpLog off\nTransferLog none\nSystemLog "
                        << (dir / "system.log").string() << "\nAuthOrder mod_auth_file.c\nAuthUserFile "
                        << (dir / "passwd").string() << "\nAuthGroupFile " << (dir / "group").string()
                        << "\nRequireValidShell off\nUseReverseDNS off\nUseSendfile on\nMaxInstances 30\n"
                           "DefaultRoot ~\nAllowOverwrite on\n<Limit ALL>\n  AllowAll\n</Limit>\n";
    // The password "secret", MD5-crypt with a fixed salt.
    std::ofstream(dir / "passwd") << "bench:$1$orbbench$pNmS3KrNZTUcPguiiv7Qm.:65534:65534::" << root.string()
                                  << ":/bin/false\n";
    std::ofstream(dir / "group") << "nogroup:x:65534:\n";
    fs::permissions(dir / "passwd", fs::perms::owner_read | fs::perms::owner_write);
    fs::permissions(dir / "group", fs::perms::owner_read | fs::perms::owner_write);
    std::vector<std::string> args = {"/usr/sbin/proftpd", "-n", "-q", "-c", conf.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start proftpd");
    for (int i = 0; i < 100 && !accepting(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!accepting(port_)) throw std::runtime_error("proftpd did not come up; see " + (dir / "system.log").string());
  }
  ~Proftpd() {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

struct Server {
  int port = 0;
  std::string user, password;
};

// ---- Files

void makeFiles(const fs::path& dir, int count, int size) {
  fs::create_directories(dir);
  std::string body(size_t(size), '\0');
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < size; ++j) body[size_t(j)] = char('a' + (i * 7 + j) % 26);
    char name[32];
    std::snprintf(name, sizeof name, "f%04d.bin", i);
    std::ofstream(dir / name, std::ios::binary).write(body.data(), std::streamsize(body.size()));
  }
}

// Every file of the batch is there whole.
void checkFiles(const fs::path& dir, int count, int size, const char* who) {
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.is_regular_file() && e.file_size() == uintmax_t(size)) ++n;
  if (n != count)
    throw std::runtime_error(std::string(who) + ": " + std::to_string(n) + " of " + std::to_string(count) +
                             " files arrived whole in " + dir.string());
}

void syncDisk() { ::sync(); }

// ---- The peers

std::string lftpOpen(const Server& s) {
  return "set cmd:fail-exit yes; set ftp:passive-mode on; set ftp:ssl-allow no; set xfer:clobber on; open -u " +
         s.user + "," + s.password + " -p " + std::to_string(s.port) + " 127.0.0.1; ";
}

double lftpDownload(const Server& s, const fs::path& remoteDir, const fs::path& out) {
  fs::create_directories(out);
  syncDisk();
  const auto t0 = Clock::now();
  const int rc = runProgram({"lftp", "-c", lftpOpen(s) + "cd " + remoteDir.string() + "; mget *.bin"}, out);
  const double secs = secondsSince(t0);
  if (rc != 0) throw std::runtime_error("lftp mget failed");
  return secs;
}

double lftpUpload(const Server& s, const fs::path& source, const std::string& remoteDir) {
  syncDisk();
  const auto t0 = Clock::now();
  const int rc =
      runProgram({"lftp", "-c", lftpOpen(s) + "mkdir " + remoteDir + "; cd " + remoteDir + "; mput *.bin"}, source);
  const double secs = secondsSince(t0);
  if (rc != 0) throw std::runtime_error("lftp mput failed");
  return secs;
}

double curlDownload(const Server& s, const fs::path& remoteDir, const fs::path& out, int files) {
  fs::create_directories(out);
  char range[48];
  std::snprintf(range, sizeof range, "f[0000-%04d].bin", files - 1);
  const std::string url = "ftp://" + s.user + ":" + s.password + "@127.0.0.1:" + std::to_string(s.port) +
                          remoteDir.string() + "/" + range;
  syncDisk();
  const auto t0 = Clock::now();
  const int rc = runProgram({"curl", "-4", "-s", "-S", "--ftp-pasv", "-o", "f#1.bin", url}, out);
  const double secs = secondsSince(t0);
  if (rc != 0) throw std::runtime_error("curl failed");
  return secs;
}

// ---- The main window

// Every box is answered with OK at once.
class QuietDialogs : public plat::IDialogs {
 public:
  int messageBox(QWidget*, const QString&, const QString&, int) override { return plat::IDOK; }
  int messageDlg(QWidget*, const QString&, plat::DlgType, int) override { return plat::mrOk; }
  QString inputBox(QWidget*, const QString&, const QString&, const QString& value) override { return value; }
  void showError(QWidget*, const QString&) override {}
};

QString q(const fs::path& p) { return QString::fromStdString(p.string()); }

// A shown main window with its progress window, the protocol log on (trace ticked, protocol lines
// shown), connected through its connect command and showing the remote folder.
struct Window {
  std::unique_ptr<TForm1> form;
  TForm13* progress = nullptr;

  Window(const Server& s, const fs::path& programFolder, const fs::path& remoteDir) {
    fs::create_directories(programFolder);
    plat::setProgramFolder(q(programFolder));
    // Start not maximized, passive, servers-only layout, trace on, Polish, colours, protocol lines
    // shown, category 0, no resumption record.
    QList<QByteArray> settings = {"0", "1", "1", "1", "1", "-2147483624", "0", "1", "0", "0"};
    if (!plat::writeLines(q(programFolder / "konf.dat"), settings)) throw std::runtime_error("cannot write konf.dat");
    form = std::make_unique<TForm1>();
    progress = new TForm13(form.get());
    form->resize(1000, 700);
    form->show();
    QCoreApplication::processEvents();
    form->pasywny->setChecked(true);
    form->FTpServer->setText(QStringLiteral("127.0.0.1"));
    form->edit_port->setText(QString::number(s.port));
    form->UserID->setText(QString::fromStdString(s.user));
    form->Password2->setText(QString::fromStdString(s.password));
    form->pol2Click();
    if (!form->FTP->Connected()) throw std::runtime_error("the main window did not connect");
    form->ChageDir(q(remoteDir));
  }

  // A fresh local folder opened and every remote row selected.
  void prepareDownload(const fs::path& out, int files) {
    fs::create_directories(out);
    if (!form->katalog->setDirectory(q(out))) throw std::runtime_error("cannot open " + out.string());
    form->l3->selectAll();
    if (int(form->selectedRemoteRows().size()) != files) throw std::runtime_error("the remote list lacks rows");
  }

  double download(const fs::path& out, int files) {
    prepareDownload(out, files);
    syncDisk();
    const auto t0 = Clock::now();
    form->s_plikClick();
    const double secs = secondsSince(t0);
    if (!form->FTP->Connected()) throw std::runtime_error("the download batch lost its session");
    return secs;
  }

  // "Przerwij" queued from another thread `afterMs` into a download batch, as a mouse click waits
  // for the next event pump: milliseconds until its handler ran and until the batch ended
  // (-1 when the batch ended first), and the local files there at the end. Pressed during a
  // transfer it cuts that file and the batch goes on; pressed between two it stops the batch.
  struct Abort {
    double toHandlerMs = -1, toEndMs = -1;
    int arrived = 0;
  };
  Abort abortDownload(const fs::path& out, int files, int afterMs) {
    Abort a;
    prepareDownload(out, files);
    std::atomic<int64_t> queued{0}, handled{0};
    QPushButton* button = progress->anuluj;
    std::thread presser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
      queued = Clock::now().time_since_epoch().count();
      QMetaObject::invokeMethod(
          button,
          [&, button] {
            handled = Clock::now().time_since_epoch().count();
            button->click();
          },
          Qt::QueuedConnection);
    });
    form->s_plikClick();
    const int64_t end = Clock::now().time_since_epoch().count();
    presser.join();
    QCoreApplication::processEvents();  // a press that came after the end
    const auto ms = [](int64_t from, int64_t to) { return double(to - from) / 1e6; };
    if (handled && handled <= end) {
      a.toHandlerMs = ms(queued, handled);
      a.toEndMs = ms(queued, end);
    }
    for (const auto& e : fs::directory_iterator(out)) a.arrived += e.is_regular_file() ? 1 : 0;
    return a;
  }

  double upload(const fs::path& source, const std::string& remoteDir, const fs::path& remoteBack, int files) {
    form->FTP->MakeDirectory(remoteDir);
    form->ChageDir(QString::fromStdString(remoteDir));
    if (!form->katalog->setDirectory(q(source))) throw std::runtime_error("cannot open " + source.string());
    form->pliki->selectAll();
    if (int(form->selectedLocalFiles().size()) != files) throw std::runtime_error("the local list lacks files");
    syncDisk();
    const auto t0 = Clock::now();
    form->w_plikClick();
    const double secs = secondsSince(t0);
    if (!form->FTP->Connected()) throw std::runtime_error("the upload batch lost its session");
    form->ChageDir(q(remoteBack));
    return secs;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int files = 1000, rounds = 5, size = 1024;
  bool upload = true, peers = true, withCurl = false;
  std::string serverKind = fs::exists("/usr/sbin/proftpd") ? "proftpd" : "pyftpdlib";
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--files" && more) files = std::max(1, std::atoi(argv[++i]));
    else if (a == "--rounds" && more) rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--size" && more) size = std::max(0, std::atoi(argv[++i]));
    else if (a == "--server" && more) serverKind = argv[++i];
    else if (a == "--only" && more) peers = std::string(argv[++i]) != "orbeline";
    else if (a == "--no-upload") upload = false;
    else if (a == "--curl") withCurl = true;
    else if (a == "--dir" && more) base = argv[++i];
  }
  if (peers && !haveProgram("lftp")) {
    std::fprintf(stderr, "smallfiles_bench: lftp is not installed (apt-get install lftp curl)\n");
    return 1;
  }
  const fs::path dir = base / ("orbeline-smallfiles-bench-" + std::to_string(::getpid()));
  const fs::path root = dir / "root", local = dir / "local", source = dir / "source";
  int rc = 0;
  QuietDialogs quiet;
  plat::setDialogs(&quiet);
  plat::installIdleHook();  // as the program does: blocking calls keep the event loop turning
  try {
    fs::create_directories(root / "small");
    fs::permissions(dir, fs::perms::all);  // the proftpd user reads and writes here
    fs::permissions(root, fs::perms::all);
    fs::permissions(root / "small", fs::perms::all);
    makeFiles(root / "small", files, size);
    makeFiles(source, files, size);
    std::unique_ptr<Proftpd> proftpd;
    std::unique_ptr<RealFtpServer> pyftpd;
    Server server;
    fs::path remoteDir;  // the small files' folder as the server shows it
    if (serverKind == "proftpd") {
      proftpd = std::make_unique<Proftpd>(dir / "proftpd", root);
      server = {proftpd->port(), "bench", "secret"};
      remoteDir = "/small";
    } else {
      pyftpd = std::make_unique<RealFtpServer>(root.string());
      server = {pyftpd->port(), pyftpd->user(), pyftpd->password()};
      remoteDir = "/small";
    }
    Window window(server, dir / "program", remoteDir);

    Series orbDown, orbUp, lftpDown, lftpUp, curlDown;
    const bool curl = withCurl && peers && haveProgram("curl");
    for (int r = 0; r < rounds; ++r) {
      const std::string n = std::to_string(r);
      orbDown.seconds.push_back(window.download(local / ("orbeline" + n), files));
      checkFiles(local / ("orbeline" + n), files, size, "Orbeline download");
      if (peers) {
        lftpDown.seconds.push_back(lftpDownload(server, remoteDir, local / ("lftp" + n)));
        checkFiles(local / ("lftp" + n), files, size, "lftp mget");
      }
      if (curl) {
        curlDown.seconds.push_back(curlDownload(server, remoteDir, local / ("curl" + n), files));
        checkFiles(local / ("curl" + n), files, size, "curl");
      }
      if (upload) {
        orbUp.seconds.push_back(window.upload(source, "/up_orbeline" + n, remoteDir, files));
        checkFiles(root / ("up_orbeline" + n), files, size, "Orbeline upload");
        if (peers) {
          lftpUp.seconds.push_back(lftpUpload(server, source, "/up_lftp" + n));
          checkFiles(root / ("up_lftp" + n), files, size, "lftp mput");
        }
      }
      for (const char* who : {"orbeline", "lftp", "curl"}) fs::remove_all(local / (who + n));
      std::fprintf(stderr, "round %d of %d done\n", r + 1, rounds);
    }
    std::printf("%d files of %d bytes in one batch over loopback (%s, passive, %d interleaved rounds, "
                "protocol log on, goal: ratio to lftp):\n",
                files, size, serverKind.c_str(), rounds);
    printLine("Orbeline download batch (s_plikClick)", orbDown, files, peers ? &lftpDown : nullptr, 1.0);
    if (peers) printLine("lftp mget, one session", lftpDown, files, &lftpDown, 0);
    if (curl) printLine("curl, one connection, URL range", curlDown, files, &lftpDown, 0);
    if (upload) {
      printLine("Orbeline upload batch (w_plikClick)", orbUp, files, peers ? &lftpUp : nullptr, 1.0);
      if (peers) printLine("lftp mput, one session", lftpUp, files, &lftpUp, 0);
    }
    for (int run = 0; run < 3; ++run) {
      const fs::path out = local / ("abort" + std::to_string(run));
      const Window::Abort a = window.abortDownload(out, files, 100 + 60 * run);
      if (a.toHandlerMs < 0)
        std::printf("  Przerwij: the batch ended before the press\n");
      else
        std::printf("  Przerwij in the download batch: handled %.1f ms after the press (goal: within 100 ms); "
                    "the batch ended %.1f ms after it with %d of %d local files\n",
                    a.toHandlerMs, a.toEndMs, a.arrived, files);
      fs::remove_all(out);
    }
    std::printf("  log list at the end: %d lines, row %d selected, last \"%s\"\n", window.form->memo1->count(),
                window.form->memo1->currentRow(),
                window.form->memo1->item(window.form->memo1->count() - 1).toUtf8().constData());
    window.form->roz2Click();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "smallfiles_bench: %s\n", e.what());
    rc = 1;
  }
  plat::setDialogs(nullptr);
  plat::setProgramFolder(QString());
  std::error_code ec;
  fs::remove_all(dir, ec);
  return rc;
}
