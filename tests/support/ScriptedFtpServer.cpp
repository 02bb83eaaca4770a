/*
 * Runs a loopback FTP control server on one background thread that serves one client connection at
 * a time, answering each received line from per-command queues of scripted replies, an optional
 * handler, or the passive, active and transfer setups. Setters and readers lock m_ and may be
 * called from the test thread while run() works; cv_ tells the wait methods about received bytes,
 * events and client closes. A byte written to the wake pipe makes every poll on the thread return,
 * which is how the destructor stops and joins it.
 */
#include "ScriptedFtpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <utility>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

// The unsigned char cast keeps bytes above 127 inside the range std::toupper accepts.
static std::string upper(std::string s) {
  for (auto& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

ScriptedFtpServer::ScriptedFtpServer() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // The zero port left by value initialisation lets the system pick a free one; getsockname then
  // reads it back into port_.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 4) != 0)
    throw std::runtime_error("scripted server: cannot listen");
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // The wake pipe's read end is polled beside every blocking socket wait, so one write interrupts
  // whatever the thread is waiting on.
  if (::pipe2(wakeFd_, O_CLOEXEC) != 0) throw std::runtime_error("scripted server: pipe");
  thread_ = std::thread([this] { run(); });
}

ScriptedFtpServer::~ScriptedFtpServer() {
  {
    std::lock_guard<std::mutex> l(m_);
    stop_ = true;
  }
  // The byte is never read, so the pipe stays readable and every later poll on the thread also
  // sees the stop.
  ssize_t w = ::write(wakeFd_[1], "x", 1);
  (void)w;
  thread_.join();
  if (pasvFd_ >= 0) ::close(pasvFd_);
  ::close(listenFd_);
  ::close(wakeFd_[0]);
  ::close(wakeFd_[1]);
}

void ScriptedFtpServer::greeting(std::string bytes, After after) {
  std::lock_guard<std::mutex> l(m_);
  greeting_ = {std::move(bytes), after};
}

void ScriptedFtpServer::greeting(Reply reply) {
  std::lock_guard<std::mutex> l(m_);
  greeting_ = std::move(reply);
}

void ScriptedFtpServer::on(const std::string& word, Reply reply) {
  std::lock_guard<std::mutex> l(m_);
  // Replies queue per uppercased word, so "noop" and "NOOP" share one queue, consumed in order by
  // serve().
  script_[upper(word)].push_back(std::move(reply));
}

void ScriptedFtpServer::scriptLogin() { scriptLogin(Login{}); }

void ScriptedFtpServer::scriptLogin(const Login& login) {
  // A Login field left empty adds no script entry, so a test can leave any of these words
  // unanswered.
  const std::pair<const char*, const std::string*> words[] = {{"USER", &login.user}, {"PASS", &login.pass},
                                                              {"TYPE", &login.type}, {"SYST", &login.syst},
                                                              {"CWD", &login.cwd},   {"PWD", &login.pwd}};
  for (const auto& [word, reply] : words)
    if (!reply->empty()) on(word, *reply);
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

// Splits at each LF and drops one trailing CR; bytes after the last LF, an unfinished line, are
// not returned.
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

// pred runs under the lock on the whole received text, once at the start and again after each
// notification of cv_.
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

// With Reset, SO_LINGER on and a zero timeout make close abort the connection with RST instead of
// a normal FIN.
static void finish(int fd, ScriptedFtpServer::After how) {
  if (how == ScriptedFtpServer::After::Reset) {
    linger lg{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
  }
  ::close(fd);
}

std::string ScriptedFtpServer::pasvFields(const std::string& addr, int port) {
  // Example: port 50000 gives "…,195,80", since 195 * 256 + 80 = 50000.
  return addr + "," + std::to_string(port / 256) + "," + std::to_string(port % 256);
}

std::string ScriptedFtpServer::pasvReply(int port) {
  return "227 Entering Passive Mode (" + pasvFields("127,0,0,1", port) + ").\r\n";
}

void ScriptedFtpServer::passive(std::function<std::string(int)> reply, bool refuse) {
  std::lock_guard<std::mutex> l(m_);
  pasv_ = std::move(reply);
  pasvRefuse_ = refuse;
}

void ScriptedFtpServer::active(std::string reply) {
  std::lock_guard<std::mutex> l(m_);
  activeOn_ = true;
  portReply_ = std::move(reply);
}

void ScriptedFtpServer::onTransfer(const std::string& word, Transfer t) {
  std::lock_guard<std::mutex> l(m_);
  transfers_[upper(word)].push_back(std::move(t));
}

std::string ScriptedFtpServer::dataReceived() const {
  std::lock_guard<std::mutex> l(m_);
  return dataReceived_;
}

std::vector<std::string> ScriptedFtpServer::events() const {
  std::lock_guard<std::mutex> l(m_);
  return events_;
}

void ScriptedFtpServer::event(const std::string& e) {
  {
    std::lock_guard<std::mutex> l(m_);
    events_.push_back(e);
  }
  cv_.notify_all();
}

// True only when fd is readable and the wake pipe is not; a timeout, a poll error or a stop gives
// false, and EINTR restarts with the full timeout.
bool ScriptedFtpServer::waitReadable(int fd, int ms) {
  pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
  for (;;) {
    int r = ::poll(p, 2, ms);
    if (r < 0 && errno == EINTR) continue;
    return r > 0 && !p[1].revents && p[0].revents;
  }
}

static bool sendAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // MSG_NOSIGNAL turns a send to a closed peer into an error return instead of a SIGPIPE.
    ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool ScriptedFtpServer::sendParts(int fd, const std::string& bytes) {
  // A pause mark, "\x01pause " then a millisecond count and a closing \x01, splits a reply: for
  // "a\x01pause 50\x01b" the thread sends "a", waits 50 ms, then sends "b".
  static const std::string mark = "\x01pause ";
  for (size_t at = 0;;) {
    const size_t m = bytes.find(mark, at);
    if (!sendAll(fd, bytes.substr(at, m == std::string::npos ? std::string::npos : m - at))) return false;
    if (m == std::string::npos) return true;
    const size_t end = bytes.find('\x01', m + mark.size());
    const int ms = std::atoi(bytes.substr(m + mark.size(), end - m - mark.size()).c_str());
    pollfd p{wakeFd_[0], POLLIN, 0};
    // The wait is on the wake pipe, so a stop cuts the pause short and the reply is abandoned.
    if (::poll(&p, 1, ms) > 0) return false;  // the server stops
    at = end == std::string::npos ? bytes.size() : end + 1;
  }
}

// Repeats bytes without end: at wraps modulo the size, so the first byte follows the last. It
// always returns false, so runTransfer answers with the broken reply.
bool ScriptedFtpServer::sendEndless(int fd, const std::string& bytes) {
  size_t at = 0;
  while (!bytes.empty()) {
    pollfd p[2] = {{fd, POLLOUT, 0}, {wakeFd_[0], POLLIN, 0}};
    const int r = ::poll(p, 2, 10000);
    if (r < 0 && errno == EINTR) continue;
    // Ends on stop, on an error or hang-up of the peer, or after 10 s without room to write.
    if (r <= 0 || p[1].revents || (p[0].revents & (POLLERR | POLLHUP))) break;
    const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    at = (at + size_t(n)) % bytes.size();
  }
  return false;
}

static int connectTo(const std::string& host, int port, const char* from) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (from) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Returns true when PASV, PORT or a word with a queued Transfer was handled here; false leaves the
// line to the scripted replies. keep turns false when the control reply could not be sent.
bool ScriptedFtpServer::dataCommand(int fd, const std::string& ln, bool& keep) {
  const std::string word = upper(ln.substr(0, ln.find(' ')));
  keep = true;
  std::unique_lock<std::mutex> l(m_);
  if (word == "PASV" && pasv_) {
    // A new listener replaces one left unused by an earlier PASV.
    if (pasvFd_ >= 0) ::close(pasvFd_);
    pasvFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(pasvFd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(pasvFd_, 4);
    socklen_t len = sizeof a;
    ::getsockname(pasvFd_, reinterpret_cast<sockaddr*>(&a), &len);
    // With pasvRefuse_ the listener is closed before the reply, so the port the reply names
    // refuses the client's connection.
    if (pasvRefuse_) {
      ::close(pasvFd_);
      pasvFd_ = -1;
    }
    std::string reply = pasv_(ntohs(a.sin_port));
    // Clearing the PORT target makes the next transfer use this passive listener.
    portHost_.clear();
    l.unlock();
    keep = sendParts(fd, reply);
    return true;
  }
  if (word == "PORT" && activeOn_) {
    int h[6] = {0};
    std::string arg = ln.size() > 5 ? ln.substr(5) : std::string();
    if (std::sscanf(arg.c_str(), "%d,%d,%d,%d,%d,%d", &h[0], &h[1], &h[2], &h[3], &h[4], &h[5]) == 6) {
      portHost_ = std::to_string(h[0]) + "." + std::to_string(h[1]) + "." + std::to_string(h[2]) + "." +
                  std::to_string(h[3]);
      portPort_ = h[4] * 256 + h[5];
    }
    // PORT drops any waiting passive listener, so the next transfer connects out to the client.
    if (pasvFd_ >= 0) ::close(pasvFd_);
    pasvFd_ = -1;
    std::string reply = portReply_;
    l.unlock();
    keep = sendParts(fd, reply);
    return true;
  }
  auto it = transfers_.find(word);
  if (it == transfers_.end() || it->second.empty()) return false;
  Transfer t = it->second.front();
  // The last queued Transfer is never removed, so it serves every later use of that word; serve()
  // treats scripted replies the same way.
  if (it->second.size() > 1) it->second.pop_front();
  l.unlock();
  runTransfer(fd, t);
  return true;
}

// Takes the listener and the PORT target under the lock and clears them, so each PASV or PORT
// setup serves exactly one transfer.
void ScriptedFtpServer::runTransfer(int ctl, const Transfer& t) {
  int listener = -1;
  std::string host;
  int port = 0;
  {
    std::lock_guard<std::mutex> l(m_);
    listener = pasvFd_;
    pasvFd_ = -1;
    host = portHost_;
    port = portPort_;
    portHost_.clear();
  }
  struct Closer {
    int& fd;
    ~Closer() {
      if (fd >= 0) ::close(fd);
    }
  } closeListener{listener};
  int data = -1, intruder = -1;
  // A passive client connects before it reads the reply: take its connection first, so a refusal
  // reaches it as a reply and not as a refused connect.
  if (listener >= 0) {
    if (waitReadable(listener, 10000)) data = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    if (data >= 0) event("<data accepted>");
  }
  // A preliminary reply not starting with '1', for example a 550 line or an empty one, is the
  // whole answer: no data flows and an accepted passive connection is closed.
  if (t.prelim.empty() || t.prelim[0] != '1') {
    sendParts(ctl, t.prelim);
    if (data >= 0) ::close(data);
    return;
  }
  if (listener >= 0) {
    if (!sendParts(ctl, t.prelim)) return;
  } else {
    // In active mode the server connects only after the 1xx reply has gone out, as a client
    // expects.
    if (!sendParts(ctl, t.prelim)) return;
    if (!host.empty()) {
      if (t.intruderFirst && (intruder = connectTo(host, port, "127.0.0.2")) >= 0) sendAll(intruder, "intruder\r\n");
      data = connectTo(host, port, nullptr);
      if (data >= 0) event("<data connected>");
    }
  }
  if (data < 0) {
    if (intruder >= 0) ::close(intruder);
    sendParts(ctl, "425 Can't open data connection.\r\n");
    return;
  }
  bool ok = true;
  // Receiving collects bytes until the client closes; 10 s of silence or a recv error marks the
  // transfer broken.
  if (t.receive) {
    char buf[65536];
    for (;;) {
      if (!waitReadable(data, 10000)) {
        ok = false;
        break;
      }
      ssize_t n = ::recv(data, buf, sizeof buf, 0);
      if (n < 0) ok = false;
      if (n <= 0) break;
      std::lock_guard<std::mutex> l(m_);
      dataReceived_.append(buf, size_t(n));
    }
  } else {
    ok = t.endless ? sendEndless(data, t.data) : sendAll(data, t.data);
    // With holdOpen the server waits up to 10 s for the client to close or send, records that, and
    // answers with the broken reply.
    if (ok && t.holdOpen) {
      char c;
      if (waitReadable(data, 10000)) ::recv(data, &c, 1, 0);
      event("<data closed by client>");
      ok = false;
    }
  }
  ::close(data);
  if (intruder >= 0) ::close(intruder);
  // The closing reply goes out only after the data socket is closed.
  sendParts(ctl, ok ? t.final : t.broken);
}

// False means the control connection is gone, closed either by the client or by this method, and
// serve() must stop.
bool ScriptedFtpServer::sendReply(int fd, const Reply& r) {
  if (!sendParts(fd, r.bytes)) {
    clientClosed(fd);  // a reply the client has gone before: it closed or reset its side
    return false;
  }
  // A flood reply hands the connection to sendFlood, which decides itself how it ends.
  if (!r.flood.empty()) return sendFlood(fd, r);
  if (r.after != After::Keep) {
    finish(fd, r.after);
    return false;
  }
  return true;
}

void ScriptedFtpServer::clientClosed(int fd) {
  {
    std::lock_guard<std::mutex> l(m_);
    clientClosed_ = true;
  }
  cv_.notify_all();
  ::close(fd);
}

// Sends r.flood every floodEveryMs, at least 1 ms, while still reading client lines into
// received_; it stops after floodForMs when that is positive, on a stop, or when the client closes
// or a send fails.
bool ScriptedFtpServer::sendFlood(int fd, const Reply& r) {
  const auto start = std::chrono::steady_clock::now();
  const auto elapsed = [&] {
    return int(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
  };
  auto next = start;
  for (;;) {
    if (r.floodForMs > 0 && elapsed() >= r.floodForMs) {
      // Keep becomes Close here, so a timed flood always ends the connection.
      finish(fd, r.after == After::Reset ? After::Reset : After::Close);
      return false;
    }
    const int wait = std::max(
        0, int(std::chrono::duration_cast<std::chrono::milliseconds>(next - std::chrono::steady_clock::now()).count()));
    pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd_[0], POLLIN, 0}};
    const int n = ::poll(p, 2, wait);
    if (n < 0 && errno == EINTR) continue;
    if (p[1].revents) {
      ::close(fd);
      return false;
    }
    if (n > 0 && p[0].revents) {
      char buf[4096];
      const ssize_t got = ::recv(fd, buf, sizeof buf, 0);
      if (got <= 0) {
        clientClosed(fd);
        return false;
      }
      {
        std::lock_guard<std::mutex> l(m_);
        received_.append(buf, size_t(got));
      }
      cv_.notify_all();
      continue;
    }
    // poll can return before next with nothing to read; the loop then waits again instead of
    // sending early.
    if (std::chrono::steady_clock::now() < next) continue;
    // MSG_DONTWAIT with EAGAIN ignored skips a tick when the client's buffer is full instead of
    // blocking the thread.
    if (::send(fd, r.flood.data(), r.flood.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0 && errno != EAGAIN) {
      clientClosed(fd);
      return false;
    }
    next += std::chrono::milliseconds(std::max(r.floodEveryMs, 1));
  }
}

// Accepts and serves connections one after another; while one is served, others wait in the listen
// backlog of 4.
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
      // clientClosed_ is reset per connection, so waitForClientClose concerns the current one.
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
  // A greeting whose After closes ends the session before any command is read.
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
      clientClosed(fd);
      return;
    }
    size_t closeAt = 0;
    After closeHow = After::Keep;
    {
      std::lock_guard<std::mutex> l(m_);
      received_.append(buf, size_t(n));
      closeAt = closeAt_;
      closeHow = closeHow_;
      // closeAt_ counts all received bytes, across connections, and fires once. Example:
      // closeAtByte(10) with "USER jan\r\n", exactly 10 bytes, closes before any reply.
      if (closeAt && received_.size() >= closeAt) closeAt_ = 0;
    }
    cv_.notify_all();
    if (closeAt && received().size() >= closeAt) {
      finish(fd, closeHow);
      return;
    }
    // pending keeps a partial line across recv calls until its LF arrives.
    pending.append(buf, size_t(n));
    for (size_t lf; (lf = pending.find('\n')) != std::string::npos;) {
      std::string ln = pending.substr(0, lf);
      pending.erase(0, lf + 1);
      if (!ln.empty() && ln.back() == '\r') ln.pop_back();
      event(ln);
      Reply r;
      bool have = false;
      {
        std::lock_guard<std::mutex> l(m_);
        // The handler runs while m_ is held, so calling a locking method of this server from it
        // would deadlock on the non-recursive mutex.
        if (handler_) have = handler_(ln, r);
      }
      if (!have) {
        bool keep = true;
        // A handler's reply takes precedence over PASV, PORT, transfers and scripted replies.
        if (dataCommand(fd, ln, keep)) {
          if (!keep) {
            clientClosed(fd);
            return;
          }
          continue;
        }
      }
      {
        std::lock_guard<std::mutex> l(m_);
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
        // An unscripted QUIT gets 221 but the connection stays open; any other unscripted word
        // gets 502.
        if (upper(ln) == "QUIT") r = {"221 Goodbye.\r\n", After::Keep};
        else r = {"502 Command not implemented.\r\n", After::Keep};
      }
      if (!sendReply(fd, r)) return;
    }
  }
}
