// A 1 GiB download through Sendora's window (hand-off file, start, "Ściągnij", the work events
// driving its labels and gauge) against curl fetching the same file from the same local server.
// Usage: sendora_bench [--dir DIR] [--size MIB]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "App.h"
#include "Dialogs.h"
#include "Gauge.h"
#include "Handoff.h"
#include "Protect.h"
#include "RealFtpServer.h"
#include "SendoraForm.h"
#include "TextFile.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

constexpr std::int64_t MiB = 1 << 20;

double seconds(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void makeFile(const fs::path& p, std::int64_t size) {
  int fd = ::open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) throw std::runtime_error("cannot create " + p.string());
  std::vector<char> buf(8 * MiB);
  for (std::int64_t off = 0; off < size;) {
    const size_t n = size_t(std::min<std::int64_t>(std::int64_t(buf.size()), size - off));
    for (size_t i = 0; i < n; i += 8) {
      const std::uint64_t v = std::uint64_t(off + std::int64_t(i)) * 0x9E3779B97F4A7C15ull;
      std::memcpy(buf.data() + i, &v, std::min<size_t>(8, n - i));
    }
    if (::write(fd, buf.data(), n) != ssize_t(n)) throw std::runtime_error("write failed");
    off += std::int64_t(n);
  }
  ::close(fd);
}

double curlDownload(const RealFtpServer& server, const std::string& name, const fs::path& dest) {
  std::string path;
  for (char c : name) path += c == ' ' ? std::string("%20") : std::string(1, c);
  std::string url = "ftp://" + server.user() + ":" + server.password() + "@127.0.0.1:" + std::to_string(server.port()) +
                    "/" + path;
  std::string out = dest.string();
  std::vector<char*> argv = {const_cast<char*>("curl"), const_cast<char*>("-s"), const_cast<char*>("-S"),
                             const_cast<char*>("-o"), out.data(), url.data(), nullptr};
  const auto t0 = std::chrono::steady_clock::now();
  pid_t pid;
  if (::posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
    throw std::runtime_error("cannot start curl (is it installed?)");
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double s = seconds(t0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("curl failed");
  return s;
}

// Every box is answered at once and printed.
class PrintingDialogs : public plat::IDialogs {
 public:
  int messageBox(QWidget*, const QString& text, const QString&, int) override { return say(text, plat::IDOK); }
  int messageDlg(QWidget*, const QString& text, plat::DlgType, int) override { return say(text, plat::mrOk); }
  QString inputBox(QWidget*, const QString&, const QString&, const QString& value) override { return value; }
  void showError(QWidget*, const QString& text) override { say(text, 0); }
  int boxes = 0;

 private:
  int say(const QString& text, int answer) {
    ++boxes;
    std::fprintf(stderr, "box: %s\n", text.toUtf8().constData());
    return answer;
  }
};

// The batch as Sendora runs it once started: from its show to its end.
double sendoraDownload(const RealFtpServer& server, const std::string& name, const fs::path& folder,
                       PrintingDialogs& boxes, std::int64_t& gaugeAtEnd) {
  plat::SessionHandoff h;
  h.mode = plat::SessionHandoff::Download;
  h.host = "127.0.0.1";
  h.user = QByteArray::fromStdString(server.user());
  h.password = QString::fromStdString(server.password());
  h.localFolder = QFile::encodeName(QString::fromStdString(folder.string())) + '/';
  h.remoteDirectory = "/";
  h.port = QByteArray::number(server.port());
  h.passive = true;
  h.entries = {QByteArray::fromStdString(name)};
  QList<QByteArray> lines;
  QString error;
  if (!plat::encodeHandoff(h, &lines, nullptr, &error) ||
      !plat::writeLines(plat::programFile(QString::fromLatin1(plat::kHandoffFileName)), lines, true, &error))
    throw std::runtime_error("cannot write the hand-off file: " + error.toStdString());

  const auto t0 = std::chrono::steady_clock::now();
  TForm1 form;
  form.show();
  QElapsedTimer wait;
  wait.start();
  while (!form.activated() && wait.elapsed() < 30000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  if (!form.Button2->isEnabled()) throw std::runtime_error("Sendora did not connect");
  form.Button2->click();
  const double s = seconds(t0);
  gaugeAtEnd = form.pasek->Position();
  if (!plat::terminated() || boxes.boxes) throw std::runtime_error("the batch did not end cleanly");
  plat::resetTerminated();
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path base = fs::temp_directory_path();
  std::int64_t size = 1024 * MiB;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--dir") && i + 1 < argc) base = argv[++i];
    else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) size = std::atoll(argv[++i]) * MiB;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("Sendora"));
  plat::installIdleHook();
  if (!RealFtpServer::available()) {
    std::fprintf(stderr, "pyftpdlib is not installed\n");
    return 1;
  }
  const fs::path work = base / ("sendora_bench." + std::to_string(::getpid()));
  const fs::path root = work / "root", local = work / "local", program = work / "program", keys = work / "keys";
  for (const fs::path& p : {root, local, program, keys}) fs::create_directories(p);
  plat::setProgramFolder(QString::fromStdString(program.string()));
  plat::setProtectKeyFolder(QString::fromStdString(keys.string()));
  PrintingDialogs boxes;
  plat::setDialogs(&boxes);
  int rc = 0;
  try {
    const std::string name = "big file.bin";
    makeFile(root / name, size);
    RealFtpServer server(root.string());
    const double mb = double(size) / double(MiB);
    double curl = 1e99, sendora = 1e99;
    std::int64_t gauge = 0;
    // Best of two for each, taken in turns.
    for (int round = 0; round < 2; ++round) {
      curl = std::min(curl, curlDownload(server, name, local / "curl.bin"));
      fs::remove(local / "curl.bin");
      sendora = std::min(sendora, sendoraDownload(server, name, local, boxes, gauge));
      if (std::int64_t(fs::file_size(local / name)) != size) throw std::runtime_error("the download is short");
      fs::remove(local / name);
    }
    const double ratio = curl / sendora;
    std::printf("download of %.0f MiB over loopback, best of two\n", mb);
    std::printf("  curl           %7.3f s  %8.1f MiB/s\n", curl, mb / curl);
    std::printf("  Sendora window %7.3f s  %8.1f MiB/s\n", sendora, mb / sendora);
    std::printf("  Sendora / curl throughput: %.3f (wanted at least 0.9: %s)\n", ratio, ratio >= 0.9 ? "yes" : "NO");
    std::printf("  gauge at the end: %lld of %lld\n", static_cast<long long>(gauge), static_cast<long long>(size));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "sendora_bench: %s\n", e.what());
    rc = 1;
  }
  plat::setDialogs(nullptr);
  std::error_code ec;
  fs::remove_all(work, ec);
  return rc;
}
