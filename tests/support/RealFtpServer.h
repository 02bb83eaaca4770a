#pragma once
// A real FTP server for end-to-end tests: pyftpdlib under /usr/bin/python3 on 127.0.0.1,
// on a port the system picks, serving its own root folder; stopped by its process id.
#include <string>
#include <vector>

class RealFtpServer {
 public:
  // Starts the server; `root` must exist. Throws std::runtime_error when it does not come up.
  // With `idleTimeoutS` > 0 the server ends a session idle that long with its own 421 notice.
  explicit RealFtpServer(const std::string& root, const std::string& user = "tester",
                         const std::string& password = "secret", bool anonymous = false, int idleTimeoutS = 0);
  ~RealFtpServer();
  RealFtpServer(const RealFtpServer&) = delete;
  RealFtpServer& operator=(const RealFtpServer&) = delete;

  int port() const { return port_; }
  const std::string& root() const { return root_; }
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  // True when /usr/bin/python3 has pyftpdlib.
  static bool available();

 private:
  std::string root_, user_, password_;
  int pid_ = -1;
  int port_ = 0;
};
