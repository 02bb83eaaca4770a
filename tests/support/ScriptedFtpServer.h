#pragma once
// In-process FTP server for tests: answers each command from a script, records every byte it
// receives, and can close or reset the connection at chosen points.
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedFtpServer {
 public:
  enum class After { Keep, Close, Reset };
  struct Reply {
    std::string bytes;  // sent as is (give the CR LF yourself, or use line())
    After after = After::Keep;
  };
  // "220 Ready" -> "220 Ready\r\n".
  static std::string line(const std::string& text) { return text + "\r\n"; }

  ScriptedFtpServer();
  ~ScriptedFtpServer();
  ScriptedFtpServer(const ScriptedFtpServer&) = delete;
  ScriptedFtpServer& operator=(const ScriptedFtpServer&) = delete;

  int port() const { return port_; }

  // Sent when a client connects (default "220 Scripted server ready").
  void greeting(std::string bytes, After after = After::Keep);
  // Replies to a command word (the text before the first blank, compared without regard to
  // case). Several replies for one word are used in order; the last one is then repeated.
  // Unscripted commands get "502 Command not implemented.".
  void on(const std::string& word, std::string bytes, After after = After::Keep);
  // Full control: consulted first; return true and fill `reply` to answer a line.
  void handler(std::function<bool(const std::string& line, Reply& reply)> h);
  // Closes (or resets) the connection as soon as this many bytes have been received.
  void closeAtByte(size_t count, After how);

  // Everything received so far, over all connections.
  std::string received() const;
  // Received command lines (without CR LF).
  std::vector<std::string> lines() const;
  // Waits (up to `ms`) until `pred(received())` holds.
  bool waitUntil(const std::function<bool(const std::string&)>& pred, int ms = 10000) const;
  bool waitForLine(const std::string& lineText, int ms = 10000) const;
  // Number of connections accepted so far.
  int connections() const;
  // Waits until the current client has closed its side.
  bool waitForClientClose(int ms = 10000) const;

 private:
  void run();
  void serve(int fd);
  bool sendReply(int fd, const Reply& r);

  int listenFd_ = -1;
  int wakeFd_[2] = {-1, -1};
  int port_ = 0;
  std::thread thread_;
  mutable std::mutex m_;
  mutable std::condition_variable cv_;
  Reply greeting_{"220 Scripted server ready\r\n", After::Keep};
  std::map<std::string, std::deque<Reply>> script_;
  std::function<bool(const std::string&, Reply&)> handler_;
  size_t closeAt_ = 0;
  After closeHow_ = After::Keep;
  std::string received_;
  int connections_ = 0;
  bool clientClosed_ = false;
  bool stop_ = false;
};
