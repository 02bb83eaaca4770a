/*
 * Two test fixtures. SilentListener binds a loopback listener with a backlog of zero, then opens
 * non-blocking connections until one stays pending for 300 ms, so later connects to its port hang.
 * HeldNameLookup installs a lookup hook that blocks on shared state until released or 30 s pass,
 * then answers 127.0.0.1.
 */
#include "SilentHost.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "IdTCPClient.h"

SilentListener::SilentListener() {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure port_ stays 0 and silent_ stays false.
  if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 0) != 0) return;
  socklen_t len = sizeof a;
  ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
  port_ = ntohs(a.sin_port);
  // Connections that complete fill the queue; the first one left waiting shows it is full.
  for (int i = 0; i < 16 && !silent_; ++i) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    fillers_.push_back(fd);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) continue;
    // Any error other than a pending connect leaves silent_ false.
    if (errno != EINPROGRESS) return;
    pollfd p{fd, POLLOUT, 0};
    // A poll result of 0 means the connect was still unanswered after 300 ms.
    silent_ = ::poll(&p, 1, 300) == 0;
  }
}

SilentListener::~SilentListener() {
  for (int fd : fillers_) ::close(fd);
  if (listenFd_ >= 0) ::close(listenFd_);
}

struct HeldNameLookup::State {
  std::mutex m;
  std::condition_variable cv;
  bool released = false;
};

HeldNameLookup::HeldNameLookup() : state_(std::make_shared<State>()) {
  // The hook holds its own reference to the state.
  netpack::SetNameLookup([s = state_](const std::string&, std::string& address) {
    std::unique_lock<std::mutex> lock(s->m);
    s->cv.wait_for(lock, std::chrono::seconds(30), [&] { return s->released; });
    address = "127.0.0.1";
    return 0;
  });
}

HeldNameLookup::~HeldNameLookup() {
  // The hook is removed before release, so no new lookup waits once released is set.
  netpack::SetNameLookup(nullptr);
  std::lock_guard<std::mutex> lock(state_->m);
  state_->released = true;
  state_->cv.notify_all();
}
