// A 1 GiB download through Sendora's window (hand-off file, start, "Ściągnij", the work events
// driving its labels and gauge) against curl and lftp fetching the same file from the same local
// proftpd (bench/install-peers.sh), in interleaved rounds with the order turned each round and
// the disk synced before each run. Sendora's time runs from the press of "Ściągnij" (its window
// started and logged in before, untimed) to the last byte in the local file; a peer's from its
// start to its end. Figures are medians and bests.
// Usage: sendora_bench [--dir DIR] [--size MIB] [--rounds N]
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "App.h"
#include "BenchRounds.h"
#include "BenchServer.h"
#include "Dialogs.h"
#include "Gauge.h"
#include "Handoff.h"
#include "IdFTP.h"
#include "Protect.h"
#include "SendoraForm.h"
#include "TextFile.h"

namespace fs = std::filesystem;

namespace {

// 1 << 20 is 1,048,576 bytes; --size is given in these units and the default of 1024 of them makes
// the 1 GiB file.
constexpr std::int64_t MiB = 1 << 20;

// Writes the file in 8 MiB chunks and throws if it cannot be created or a write comes up short.
// Each 8-byte word is its byte offset times a fixed 64-bit multiplier, so the content is the same
// on every run.
void makeFile(const fs::path& p, std::int64_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + p.string());
  std::vector<char> buf(8 * MiB);
  for (std::int64_t off = 0; off < size;) {
    // The last chunk can be shorter than the buffer: a 20 MiB file is written as 8, 8 and 4 MiB.
    const size_t n = size_t(std::min<std::int64_t>(std::int64_t(buf.size()), size - off));
    for (size_t i = 0; i < n; i += 8) {
      const std::uint64_t v = std::uint64_t(off + std::int64_t(i)) * 0x9E3779B97F4A7C15ull;
      // A length that is not a multiple of 8 ends in a partial word. For n = 20, words start at 0,
      // 8 and 16, and the last one copies only 4 bytes.
      std::memcpy(buf.data() + i, &v, std::min<size_t>(8, n - i));
    }
    // A short write is treated as a failure, with no retry.
    if (::write(fd, buf.data(), n) != ssize_t(n)) throw std::runtime_error("write failed");
    off += std::int64_t(n);
  }
  ::close(fd);
}

// "big file.bin" -> "big%20file.bin".
std::string urlPath(const std::string& name) {
  std::string path;
  // Only spaces are escaped; every other character passes unchanged into the URL.
  for (char c : name) path += c == ' ' ? std::string("%20") : std::string(1, c);
  return path;
}

std::string lftpOpen(const bench::ProftpdServer& server) {
  // Allows one retry, stops at the first failing command, turns off TLS and logs in on loopback at
  // the server's port. The trailing "; " lets a get command be appended.
  return "set net:max-retries 1; set cmd:fail-exit yes; set ftp:ssl-allow no; open -u " + server.user() + "," +
         server.password() + " -p " + std::to_string(server.port()) + " 127.0.0.1; ";
}

void expectSize(const fs::path& p, std::int64_t size, const std::string& who) {
  std::error_code ec;
  // A missing or unreadable file sets ec and also fails, so the check covers both a bad size and
  // an absent file.
  if (std::int64_t(fs::file_size(p, ec)) != size || ec) throw std::runtime_error(who + " left a file of the wrong size");
}

// Every box is answered at once and printed.
class PrintingDialogs : public plat::IDialogs {
 public:
  int messageBox(QWidget*, const QString& text, const QString&, int) override { return say(text, plat::IDOK); }
  int messageDlg(QWidget*, const QString& text, plat::DlgType, int) override { return say(text, plat::mrOk); }
  // An input box returns its given value and is neither counted nor printed.
  QString inputBox(QWidget*, const QString&, const QString&, const QString& value) override { return value; }
  void showError(QWidget*, const QString& text) override { say(text, 0); }
  // The Sendora round sets this count to zero before starting the form, and any nonzero count
  // after the run fails that round.
  int boxes = 0;

 private:
  int say(const QString& text, int answer) {
    ++boxes;
    std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    return answer;
  }
};

// Sendora started from a hand-off file and logged in, its "Ściągnij" not yet pressed.
std::unique_ptr<TForm1> startSendora(const bench::ProftpdServer& server, const std::string& name,
                                     const fs::path& folder) {
  plat::SessionHandoff h;
  h.mode = plat::SessionHandoff::Download;
  h.host = "127.0.0.1";
  h.user = QByteArray::fromStdString(server.user());
  h.password = QString::fromStdString(server.password());
  // The encoded folder name gets a trailing '/'.
  h.localFolder = QFile::encodeName(QString::fromStdString(folder.string())) + '/';
  h.remoteDirectory = "/";
  h.port = QByteArray::number(server.port());
  h.passive = true;
  h.entries = {QByteArray::fromStdString(name)};
  QList<QByteArray> lines;
  QString error;
  // The hand-off lines go to the hand-off file in the program folder before the form is built. A
  // failure in either step throws with the reported error.
  if (!plat::encodeHandoff(h, &lines, nullptr, &error) ||
      !plat::writeLines(plat::programFile(QString::fromLatin1(plat::kHandoffFileName)), lines, true, &error))
    throw std::runtime_error("cannot write the hand-off file: " + error.toStdString());
  auto form = std::make_unique<TForm1>();
  form->show();
  QElapsedTimer wait;
  wait.start();
  while (!form->activated() && wait.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The form waits up to 30 s for activation. An enabled Button2 is taken as proof of login, so a
  // timeout leaves it disabled and throws.
  if (!form->Button2->isEnabled()) throw std::runtime_error("Sendora did not connect");
  return form;
}

// "Ściągnij" pressed: seconds until the end of the data, when the last byte is in the file.
double pressDownload(TForm1& form, const fs::path& dest, std::int64_t size) {
  // If OnWorkEnd never fires, onDisk stays -1 and the size check below throws.
  std::chrono::steady_clock::time_point lastByte{};
  std::int64_t onDisk = -1;
  // The form's own handler is saved. The wrapper records the time and file size, then calls it,
  // and the handler is put back after the click.
  auto handler = form.FTP2->OnWorkEnd;
  form.FTP2->OnWorkEnd = [&, handler](TIdComponent* c, TWorkMode m) {
    lastByte = std::chrono::steady_clock::now();
    std::error_code ec;
    onDisk = std::int64_t(fs::file_size(dest, ec));
    if (handler) handler(c, m);
  };
  const auto t0 = std::chrono::steady_clock::now();
  // The check right after click() relies on OnWorkEnd having fired before click() returns.
  form.Button2->click();
  form.FTP2->OnWorkEnd = handler;
  if (onDisk != size) throw std::runtime_error("Sendora's file was short at the end of its data");
  // Time from the press to the end of the data, in seconds; for example, 1 GiB in 2.0 s gives 512
  // MiB/s.
  return std::chrono::duration<double>(lastByte - t0).count();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::temp_directory_path();
  std::int64_t size = 1024 * MiB;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    // Unknown arguments, and a flag with no value after it, are ignored. A non-numeric --rounds
    // becomes 1 through std::max.
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) base = argv[++i];
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) size = std::atoll(argv[++i]) * MiB;
    else if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) rounds = std::max(1, std::atoi(argv[++i]));
  }
  // Uses the offscreen platform unless one is already set. This must happen before QApplication is
  // constructed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
  plat::installIdleHook();
  for (const char* peer : {"curl", "lftp"})
    if (!bench::onPath(peer)) {
      std::fprintf(stderr, "sendora_bench: %s is missing: run bench/install-peers.sh\n", peer);
      return 1;
    }
  // The process id keeps work folders from concurrent runs apart. Everything is removed at the
  // end.
  const fs::path work = base / ("sendora_bench." + std::to_string(::getpid()));
  const fs::path root = work / "root", local = work / "local", program = work / "program", keys = work / "keys";
  for (const fs::path& p : {root, local, program, keys}) fs::create_directories(p);
  // Sends the program folder, which receives the hand-off file, and the key folder into the work
  // folder.
  plat::setProgramFolder(QString::fromStdString(program.string()));
  plat::setProtectKeyFolder(QString::fromStdString(keys.string()));
  PrintingDialogs boxes;
  plat::setDialogs(&boxes);
  int rc = 0;
  try {
    const std::string name = "big file.bin";
    makeFile(root / name, size);
    bench::ProftpdServer server(work / "server", root);
    const fs::path got = local / name;
    // Runs before every timed run: it deletes the last result and syncs the disk.
    const auto fresh = [&] {
      fs::remove(got);
      bench::syncDisk();
    };
    std::unique_ptr<TForm1> sendora;
    std::int64_t gauge = 0;
    // Starts true and is ANDed in every Sendora round, so one short gauge marks the whole run.
    bool gaugeFull = true;
    bench::Rounds down;
    // The timed function measures its own seconds. The setup starts and logs in the form untimed.
    // The check reads the gauge, destroys the form, then requires the terminated flag with no
    // boxes, clears the flag and checks the file size.
    down.addTimed(
        "Sendora", [&] { return pressDownload(*sendora, got, size); },
        [&] {
          fresh();
          boxes.boxes = 0;
          sendora = startSendora(server, name, local);
        },
        [&] {
          gauge = sendora->pasek->Position();
          gaugeFull = gaugeFull && gauge == size;
          sendora.reset();
          if (!plat::terminated() || boxes.boxes) throw std::runtime_error("the batch did not end cleanly");
          plat::resetTerminated();
          expectSize(got, size, "Sendora");
        });
    // -s silences progress while -S still prints errors. The space in the name is sent as %20.
    down.add("curl", [&] { bench::runProgram({"curl", "-s", "-S", "-o", got.string(), server.url(urlPath(name))}); },
             fresh, [&] { expectSize(got, size, "curl"); });
    down.add("lftp",
             [&] { bench::runProgram({"lftp", "-c", lftpOpen(server) + "get \"" + name + "\" -o \"" + got.string() + "\""}); },
             fresh, [&] { expectSize(got, size, "lftp"); });
    down.run(rounds);
    fs::remove(got);

    // Rates are given in MiB, so the figures are MiB/s; the default size gives 1024.
    const double mib = double(size) / double(MiB);
    const bench::Figure s = down.rate("Sendora", mib), curl = down.rate("curl", mib), lftp = down.rate("lftp", mib);
    std::printf("%.0f MiB download from proftpd into a file, %d interleaved rounds; Sendora from \"Ściągnij\" to "
                "the last byte in the file:\n",
                mib, rounds);
    bench::printLine("curl", curl, "MiB/s", "ratio to curl", 1.0, "(the reference)");
    // The ratios compare medians: an lftp median of 900 against a curl median of 1000 gives 0.9.
    bench::printLine("lftp", lftp, "MiB/s", "ratio to curl", lftp.median / curl.median, "(a peer)");
    // 0.9 of curl's median is the goal passed to goalText.
    bench::printLine("Sendora window / curl", s, "MiB/s", "ratio to curl", s.median / curl.median,
                     bench::goalText(s.median / curl.median, 0.9));
    bench::printLine("Sendora window / lftp", s, "MiB/s", "ratio to lftp", s.median / lftp.median, "(a peer)");
    // The numbers shown come from the last Sendora round only.
    std::printf("  gauge at the end %s (last: %lld of %lld)\n", gaugeFull ? "full in every round" : "NOT FULL",
                static_cast<long long>(gauge), static_cast<long long>(size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sendora_bench: %s\n", e.what());
    rc = 1;
  }
  // The dialog sink is removed before boxes goes out of scope.
  plat::setDialogs(nullptr);
  std::error_code ec;
  // Uses the error_code form, so a failed cleanup does not change the exit code.
  fs::remove_all(work, ec);
  return rc;
}
