// Many small files over loopback: 1,000 files of 1 KiB in one batch through the main window's real
// download batch (s_plikClick) and upload batch (w_plikClick), with the protocol log on, against
// lftp (one session: mget / mput) on the same local proftpd; with --curl also curl (one command,
// one connection, URL globbing: off by default, since curl 7.88 now and then waits a whole second
// before it opens a reused session's next data connection, which swamps 1 KiB files).
// Rounds are interleaved with the order turned each round, each run into a fresh folder after
// the disk is synced; every line prints files per second as median and best, its ratio to lftp
// and the goal. Last, how soon "Przerwij" stops a running download batch.
// Usage: smallfiles_bench [--files N] [--rounds N] [--size BYTES] [--only orbeline] [--no-upload]
//                         [--curl] [--dir DIR]
// The peers come from bench/install-peers.sh (lftp, curl, proftpd).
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
#include "BenchRounds.h"
#include "BenchServer.h"
#include "Dialogs.h"
#include "Form1.h"
#include "LocalPanel.h"
#include "LogList.h"
#include "Progress.h"
#include "RemoteListView.h"
#include "TextFile.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// One line: files per second (median, best), the ratio of the medians to lftp's and its goal
// (none when goal <= 0); without lftp in the rounds, no ratio.
void printFiles(const std::string& what, const bench::Rounds& rounds, const std::string& name, int files, bool withLftp,
                double goal) {
  const bench::Figure f = rounds.rate(name, files);
  if (!withLftp) {
    std::printf("  %-34s median %9.1f %-7s best %9.1f %-7s\n", what.c_str(), f.median, "files/s", f.best, "files/s");
    return;
  }
  const double ratio = f.median / rounds.rate("lftp", files).median;
  const std::string goalText = name == "lftp" ? "(the reference)" : goal > 0 ? bench::goalText(ratio, goal) : "(a peer)";
  bench::printLine(what, f, "files/s", "ratio to lftp", ratio, goalText);
}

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

// ---- The peers

std::string lftpOpen(const bench::ProftpdServer& s) {
  return "set cmd:fail-exit yes; set ftp:passive-mode on; set ftp:ssl-allow no; set xfer:clobber on; open -u " +
         s.user() + "," + s.password() + " -p " + std::to_string(s.port()) + " 127.0.0.1; ";
}

void lftpDownload(const bench::ProftpdServer& s, const std::string& remoteDir, const fs::path& out) {
  bench::runProgram({"lftp", "-c", lftpOpen(s) + "lcd " + out.string() + "; cd " + remoteDir + "; mget *.bin"});
}

void lftpUpload(const bench::ProftpdServer& s, const fs::path& source, const std::string& remoteDir) {
  bench::runProgram(
      {"lftp", "-c", lftpOpen(s) + "lcd " + source.string() + "; mkdir " + remoteDir + "; cd " + remoteDir + "; mput *.bin"});
}

void curlDownload(const bench::ProftpdServer& s, const std::string& remoteDir, const fs::path& out, int files) {
  char range[48];
  std::snprintf(range, sizeof range, "f[0000-%04d].bin", files - 1);
  bench::runProgram({"curl", "-4", "-s", "-S", "--ftp-pasv", "--output-dir", out.string(), "-o", "f#1.bin",
                     s.url(remoteDir.substr(1) + "/" + range)});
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

  Window(const bench::ProftpdServer& s, const fs::path& programFolder, const std::string& remoteDir) {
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
    form->edit_port->setText(QString::number(s.port()));
    form->UserID->setText(QString::fromStdString(s.user()));
    form->Password2->setText(QString::fromStdString(s.password()));
    form->pol2Click();
    if (!form->FTP->Connected()) throw std::runtime_error("the main window did not connect");
    form->ChageDir(QString::fromStdString(remoteDir));
  }

  // A fresh local folder opened and every remote row selected.
  void prepareDownload(const fs::path& out, int files) {
    fs::create_directories(out);
    if (!form->katalog->setDirectory(q(out))) throw std::runtime_error("cannot open " + out.string());
    form->l3->selectAll();
    if (int(form->selectedRemoteRows().size()) != files) throw std::runtime_error("the remote list lacks rows");
  }

  void stillConnected(const char* batch) const {
    if (!form->FTP->Connected()) throw std::runtime_error(std::string("the ") + batch + " batch lost its session");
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

  // A fresh remote folder entered and every local file selected.
  void prepareUpload(const fs::path& source, const std::string& remoteDir, int files) {
    form->FTP->MakeDirectory(remoteDir);
    form->ChageDir(QString::fromStdString(remoteDir));
    if (!form->katalog->setDirectory(q(source))) throw std::runtime_error("cannot open " + source.string());
    form->pliki->selectAll();
    if (int(form->selectedLocalFiles().size()) != files) throw std::runtime_error("the local list lacks files");
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  int files = 1000, rounds = 5, size = 1024;
  bool upload = true, peers = true, withCurl = false;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const bool more = i + 1 < argc;
    if (a == "--files" && more) files = std::max(1, std::atoi(argv[++i]));
    else if (a == "--rounds" && more) rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--size" && more) size = std::max(0, std::atoi(argv[++i]));
    else if (a == "--only" && more) peers = std::string(argv[++i]) != "orbeline";
    else if (a == "--no-upload") upload = false;
    else if (a == "--curl") withCurl = true;
    else if (a == "--dir" && more) base = argv[++i];
  }
  for (const char* peer : {"lftp", "curl"})
    if (peers && (withCurl || std::strcmp(peer, "lftp") == 0) && !bench::onPath(peer)) {
      std::fprintf(stderr, "smallfiles_bench: %s is missing: run bench/install-peers.sh\n", peer);
      return 1;
    }
  const fs::path dir = base / ("orbeline-smallfiles-bench-" + std::to_string(::getpid()));
  const fs::path root = dir / "root", local = dir / "local", source = dir / "source";
  const std::string remoteDir = "/small";  // the small files' folder as the server shows it
  int rc = 0;
  QuietDialogs quiet;
  plat::setDialogs(&quiet);
  plat::installIdleHook();  // as the program does: blocking calls keep the event loop turning
  try {
    makeFiles(root / "small", files, size);
    makeFiles(source, files, size);
    bench::ProftpdServer server(dir / "server", root, "tester", "secret", /*bigBuffers=*/false);
    Window window(server, dir / "program", remoteDir);

    // Every run into a folder of its own, emptied again after its check.
    int runs = 0;
    const auto freshLocal = [&](const char* who) {
      return [&, who] {
        const fs::path out = local / (who + std::to_string(++runs));
        fs::create_directories(out);
        bench::syncDisk();
        return out;
      };
    };
    fs::path out;
    const auto checked = [&](const char* who) {
      return [&, who] {
        checkFiles(out, files, size, who);
        fs::remove_all(out);
      };
    };
    bench::Rounds down;
    down.add(
        "Orbeline", [&] { window.form->s_plikClick(); },
        [&, fresh = freshLocal("orbeline")] {
          out = fresh();
          window.prepareDownload(out, files);
        },
        [&, check = checked("Orbeline download")] {
          window.stillConnected("download");
          check();
        });
    if (peers) {
      down.add("lftp", [&] { lftpDownload(server, remoteDir, out); }, [&, fresh = freshLocal("lftp")] { out = fresh(); },
               checked("lftp mget"));
      if (withCurl)
        down.add("curl", [&] { curlDownload(server, remoteDir, out, files); },
                 [&, fresh = freshLocal("curl")] { out = fresh(); }, checked("curl"));
    }
    down.run(rounds);

    bench::Rounds up;
    std::string upDir;
    const auto freshRemote = [&](const char* who) {
      return [&, who] {
        upDir = std::string("/up_") + who + std::to_string(++runs);
        bench::syncDisk();
      };
    };
    const auto stored = [&](const char* who) {
      return [&, who] {
        checkFiles(root / upDir.substr(1), files, size, who);
        fs::remove_all(root / upDir.substr(1));
      };
    };
    if (upload) {
      up.add(
          "Orbeline", [&] { window.form->w_plikClick(); },
          [&, fresh = freshRemote("orbeline")] {
            fresh();
            window.prepareUpload(source, upDir, files);
          },
          [&, check = stored("Orbeline upload")] {
            window.stillConnected("upload");
            window.form->ChageDir(QString::fromStdString(remoteDir));
            check();
          });
      if (peers)
        up.add("lftp", [&] { lftpUpload(server, source, upDir); }, freshRemote("lftp"), stored("lftp mput"));
      up.run(rounds);
    }

    std::printf("%d files of %d bytes in one batch over loopback (proftpd, passive, %d interleaved rounds with the "
                "order turned each round, protocol log on, goal: ratio to lftp):\n",
                files, size, rounds);
    if (peers) printFiles("lftp mget, one session", down, "lftp", files, true, 0);
    if (peers && withCurl) printFiles("curl, one connection, URL range", down, "curl", files, true, 0);
    printFiles("Orbeline download batch (s_plikClick)", down, "Orbeline", files, peers, 1.0);
    if (upload) {
      if (peers) printFiles("lftp mput, one session", up, "lftp", files, true, 0);
      printFiles("Orbeline upload batch (w_plikClick)", up, "Orbeline", files, peers, 1.0);
    }
    for (int run = 0; run < 3; ++run) {
      const fs::path abortOut = local / ("abort" + std::to_string(run));
      const Window::Abort a = window.abortDownload(abortOut, files, 100 + 60 * run);
      if (a.toHandlerMs < 0)
        std::printf("  Przerwij: the batch ended before the press\n");
      else
        std::printf("  Przerwij in the download batch: handled %.1f ms after the press (goal: within 100 ms); "
                    "the batch ended %.1f ms after it with %d of %d local files\n",
                    a.toHandlerMs, a.toEndMs, a.arrived, files);
      fs::remove_all(abortOut);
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
