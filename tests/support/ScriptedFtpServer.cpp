#include "ScriptedFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

static std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

ScriptedFtpServer::ScriptedFtpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0)
    throw std::runtime_error("scripted server: cannot listen");
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  if (::pipe2(wakeFd_, O_CLOEXEC) != 0) throw std::runtime_error("scripted server: pipe");
  thread_ = std::thread([this] { run(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  ssize_t w = ::write(wakeFd_[1], "x", 1);
  (void)w;
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFd_[0]);
  ::close(wakeFd_[1]);
}

void ScriptedFtpServer::greeting(std::string bytes, After after) {
  std::lock_guard<std::mutex> l(m_);
  greeting_ = {std::move(bytes), after};
}

void ScriptedFtpServer::on(const std::string& word, std::string bytes, After after) {
  std::lock_guard<std::mutex> l(m_);
  script_[upper(word)].push_back({std::move(bytes), after});
}

void ScriptedFtpServer::handler(std::function<bool(const std::string&, Reply&)> h) {
  std::lock_guard<std::mutex> l(m_);
  handler_ = std::move(h);
}

void ScriptedFtpServer::closeAtByte(size_t count, After how) {
  std::lock_guard<std::mutex> l(m_);
  closeAt_ = count;
  closeHow_ = how;
}

std::string ScriptedFtpServer::received() const {
  std::lock_guard<std::mutex> l(m_);
  return received_;
}

std::vector<std::string> ScriptedFtpServer::lines() const {
  std::string all = received();
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t lf; (lf = all.find('\n', start)) != std::string::npos; start = lf + 1) {
    std::string ln = all.substr(start, lf - start);
    if (!ln.empty() && ln.back() == '\r') ln.pop_back();
    out.push_back(ln);
  }
  return out;
}

bool ScriptedFtpServer::waitUntil(const std::function<bool(const std::string&)>& pred, int ms) const {
  std::unique_lock<std::mutex> l(m_);
  return cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return pred(received_); });
}

bool ScriptedFtpServer::waitForLine(const std::string& text, int ms) const {
  return waitUntil([&](const std::string& all) { return all.find(text + "\r\n") != std::string::npos; }, ms);
}

int ScriptedFtpServer::connections() const {
  std::lock_guard<std::mutex> l(m_);
  return connections_;
}

bool ScriptedFtpServer::waitForClientClose(int ms) const {
  std::unique_lock<std::mutex> l(m_);
  return cv_.wait_for(l, std::chrono::milliseconds(ms), [&] { return clientClosed_; });
}

static void finish(int fd, ScriptedFtpServer::After how) {
  if (how == ScriptedFtpServer::After::Reset) {
    linger lg{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  }
  ::close(fd);
}

bool ScriptedFtpServer::sendReply(int fd, const Reply& r) {
  size_t done = 0;
  while (done < r.bytes.size()) {
    ssize_t n = ::send(fd, r.bytes.data() + done, r.bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  if (r.after != After::Keep) {
    finish(fd, r.after);
    return false;
  }
  return true;
}

void ScriptedFtpServer::run() {
  for (;;) {
    pollfd p[2] = {{listenFd_, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[1].revents) return;
    int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    {
      std::lock_guard<std::mutex> l(m_);
      ++connections_;
      clientClosed_ = false;
    }
    cv_.notify_all();
    serve(fd);
    {
      std::lock_guard<std::mutex> l(m_);
      if (stop_) return;
    }
  }
}

void ScriptedFtpServer::serve(int fd) {
  Reply greet;
  {
    std::lock_guard<std::mutex> l(m_);
    greet = greeting_;
  }
  if (!sendReply(fd, greet)) return;
  std::string pending;
  for (;;) {
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) continue;
    if (p[1].revents) {
      ::close(fd);
      return;
    }
    char buf[4096];
    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) {
      {
        std::lock_guard<std::mutex> l(m_);
        clientClosed_ = true;
      }
      cv_.notify_all();
      ::close(fd);
      return;
    }
    size_t closeAt = 0;
    After closeHow = After::Keep;
    {
      std::lock_guard<std::mutex> l(m_);
      received_.append(buf, size_t(n));
      closeAt = closeAt_;
      closeHow = closeHow_;
      if (closeAt && received_.size() >= closeAt) closeAt_ = 0;
    }
    cv_.notify_all();
    if (closeAt && received().size() >= closeAt) {
      finish(fd, closeHow);
      return;
    }
    pending.append(buf, size_t(n));
    for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      std::string ln = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (!ln.empty() && ln.back() == '\r') ln.pop_back();
      Reply r;
      bool have = false;
      {
        std::lock_guard<std::mutex> l(m_);
        if (handler_) have = handler_(ln, r);
        if (!have) {
          std::string word = upper(ln.substr(0, ln.find(' ')));
          auto it = script_.find(word);
          if (it != script_.end() && !it->second.empty()) {
            r = it->second.front();
            if (it->second.size() > 1) it->second.pop_front();
            have = true;
          }
        }
      }
      if (!have) {
        if (upper(ln) == "QUIT") r = {"221 Goodbye.\r\n", After::Keep};
        else r = {"502 Command not implemented.\r\n", After::Keep};
      }
      if (!sendReply(fd, r)) return;
    }
  }
}
