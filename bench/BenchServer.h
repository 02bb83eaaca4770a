#pragma once
// The benchmarks' FTP server: proftpd (bench/install-peers.sh) in the foreground on 127.0.0.1, on
// a free port, with a configuration, user file and root folder of its own; stopped by its process
// id. It sends files with sendfile and reads stores in blocks as large as its socket's receive
// buffer, which is set to 4 MiB here, so neither direction is held back by the server.
#include <arpa/inet.h>
#include <crypt.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace bench {

class ProftpdServer {
 public:
  // `work` is a folder of the server's own (configuration, logs); `root` the folder it serves.
  // `bigBuffers`: 4 MiB socket buffers for large files; the server then also fills a buffer of
  // that size for every transfer, which small files pay for on every file.
  ProftpdServer(const std::filesystem::path& work, const std::filesystem::path& root,
                const std::string& user = "tester", const std::string& password = "secret", bool bigBuffers = true)
      : user_(user), password_(password) {
    namespace fs = std::filesystem;
    fs::create_directories(work);
    port_ = freePort();
    const std::string salt = "$6$benchsalt$";
    const char* hash = ::crypt(password.c_str(), salt.c_str());
    if (!hash) throw std::runtime_error("crypt failed");
    const fs::path users = work / "passwd";
    {
      std::ofstream f(users);
      f << user << ":" << hash << ":0:0::" << root.string() << ":/bin/sh\n";
    }
    ::chmod(users.c_str(), 0600);  // refused when others can read it
    const fs::path conf = work / "proftpd.conf";
    {
      std::ofstream f(conf);
      f << "ServerType standalone\nServerName \"bench\"\nPort " << port_
        << "\nDefaultAddress 127.0.0.1\nSocketBindTight on\nUseIPv6 off\nUseReverseDNS off\n"
        << "PidFile " << (work / "proftpd.pid").string() << "\nScoreboardFile " << (work / "scoreboard").string()
        << "\nSystemLog " << (work / "system.log").string()
        << "\nDelayTable none\nWtmpLog off\nTransferLog none\n"
        << "AuthOrder mod_auth_file.c\nAuthUserFile " << users.string()
        << "\nRequireValidShell off\nUseFTPUsers off\nRootLogin on\nDefaultRoot ~\nAllowOverwrite on\n"
        << "MaxInstances 30\nUser root\nGroup root\n" << (bigBuffers ? "SocketOptions rcvbuf 4194304\n" : "");
    }
    const std::string program = ::access("/usr/sbin/proftpd", X_OK) == 0 ? "/usr/sbin/proftpd" : "proftpd";
    std::vector<std::string> args = {program, "-n", "-q", "-c", conf.string()};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (::posix_spawnp(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
      throw std::runtime_error("cannot start proftpd (run bench/install-peers.sh)");
    // Up once it greets.
    for (int i = 0; i < 200; ++i) {
      if (greets()) return;
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        throw std::runtime_error("proftpd ended at its start; see " + (work / "system.log").string());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    stop();
    throw std::runtime_error("proftpd did not come up");
  }
  ~ProftpdServer() { stop(); }
  ProftpdServer(const ProftpdServer&) = delete;
  ProftpdServer& operator=(const ProftpdServer&) = delete;

  int port() const { return port_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // ftp://user:password@127.0.0.1:port/name
  std::string url(const std::string& name) const {
    return "ftp://" + user_ + ":" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + name;
  }

 private:
  static int freePort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no free loopback port");
    ::close(fd);
    return ntohs(a.sin_port);
  }
  bool greets() const {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port_));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    char c[4] = {0};
    ok = ok && ::recv(fd, c, 3, MSG_WAITALL) == 3 && std::string(c, 3) == "220";
    ::close(fd);
    return ok;
  }
  void stop() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

  std::string user_, password_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace bench
