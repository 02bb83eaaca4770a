// Download throughput over loopback from a local FTP server: TIdFTP (work events counted) against
// a plain socket copy and against curl, all fetching the same 1 GiB file into a file. Then a
// download above 2 GiB compared byte for byte (skip it with --no-big).
// Usage: transfer_bench [--no-big] [--dir DIR]
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "IdFTP.h"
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

}  // namespace

int main(int argc, char** argv) {
  bool big = true;
  fs::path base = fs::temp_directory_path();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--no-big") == 0) big = false;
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
