/*
 * Opens an outgoing IPv4 TCP connection without blocking the caller. A host name that is not
 * already dotted is resolved on a detached thread while the caller waits in idle slices. A connect
 * that returns EINPROGRESS is then polled in the same slices. Both waits check the flag that
 * AbortPending sets, so a Disconnect made from the idle hook ends Connect with ECONNABORTED. The
 * lookup function can be replaced through SetNameLookup, and a mutex guards it.
 */
#include "IdTCPClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

#include "IdException.h"
#include "IdIdle.h"

bool IsDottedAddress(const std::string& host) {
  in_addr a{};
  return ::inet_pton(AF_INET, host.c_str(), &a) == 1;
}

namespace {
// Shared by the waiting caller and the lookup thread. m guards every field, and done tells the
// waiter that the result fields have been written.
struct Lookup {
  std::mutex m;
  std::condition_variable cv;
  bool done = false;
  int error = 0;
  std::string address;
};
}  // namespace

namespace {
int systemLookup(const std::string& host, std::string& address) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  int rc = ::getaddrinfo(host.c_str(), nullptr, &hints, &res);
  if (rc == 0 && res) {
    char buf[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr, buf, sizeof buf);
    address = buf;
  }
  if (res) ::freeaddrinfo(res);
  return rc;
}

// Guards the function that lookupRef returns; that function-local static is built on first use.
std::mutex lookupMutex;
netpack::NameLookup& lookupRef() {
  static netpack::NameLookup lookup;
  return lookup;
}
}  // namespace

void netpack::SetNameLookup(NameLookup lookup) {
  std::lock_guard<std::mutex> lock(lookupMutex);
  lookupRef() = std::move(lookup);
}

std::string ResolveHost(const std::string& host, const bool* aborted) {
  auto job = std::make_shared<Lookup>();
  netpack::NameLookup lookup;
  {
    std::lock_guard<std::mutex> lock(lookupMutex);
    // Copied under the lock, so the thread runs its own copy even if SetNameLookup replaces the
    // stored one meanwhile.
    lookup = lookupRef();
  }
  if (!lookup) lookup = systemLookup;
  // The lookup thread owns a share of the state, so an abandoned lookup ends harmlessly.
  std::thread([job, host, lookup] {
    std::string addr;
    const int rc = lookup(host, addr);
    std::lock_guard<std::mutex> lock(job->m);
    job->done = true;
    // A lookup that reports success but gives no address is turned into EAI_NONAME, so an empty
    // address is never returned.
    job->error = rc == 0 && addr.empty() ? EAI_NONAME : rc;
    job->address = addr;
    job->cv.notify_all();
  }).detach();
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(job->m);
      // Waits one idle slice at most. The predicate covers spurious wakeups and a result posted
      // before the wait began.
      if (job->cv.wait_for(lock, std::chrono::milliseconds(netpack::IdleSliceMs), [&] { return job->done; })) {
        if (job->error != 0)
          throw EIdHostNotFound(job->error, "Socket Error # " + std::to_string(job->error) + "\nHost not found: " +
                                                 host + " (" + ::gai_strerror(job->error) + ")");
        return job->address;
      }
    }
    // Runs outside the job lock, so the thread can post its result meanwhile. A handler run here
    // may set the abort flag tested next.
    netpack::CallIdle();
    if (aborted && *aborted) throw EIdSocketError(ECONNABORTED, "Socket Error # " + std::to_string(ECONNABORTED) + "\nConnection aborted.");
  }
}

void TIdTCPClient::AbortPending() {
  if (connecting_) connectAborted_ = true;
}

void TIdTCPClient::Connect() {
  if (SocketOpen()) throw EIdAlreadyConnected();
  if (connecting_) throw EIdAlreadyConnected();
  connecting_ = true;
  connectAborted_ = false;
  opened_ = false;
  // Clears connecting_ on every exit from Connect, normal or thrown.
  struct Reset {
    bool& f;
    ~Reset() { f = false; }
  } reset{connecting_};
  // Refused before anything happens: the port must not wrap into another one.
  if (Port < 1 || Port > 65535)
    throw EIdSocketError(EINVAL, "Socket Error # " + std::to_string(EINVAL) + "\nInvalid port: " + std::to_string(Port));

  std::string addr = Host;
  if (!IsDottedAddress(Host)) {
    DoStatus(hsResolving, Host);
    addr = ResolveHost(Host, &connectAborted_);
  }
  DoStatus(hsConnecting, addr);
  // An abort requested from a status handler stops Connect here, before any socket is made.
  if (connectAborted_) netpack::RaiseSocketError(ECONNABORTED);

  auto s = std::make_shared<netpack::Socket>(netpack::NewTcpSocket());
  if (!BoundIP.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, BoundIP.c_str(), &local.sin_addr);
    if (::bind(s->fd(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) netpack::RaiseSocketError(errno);
  }
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(uint16_t(Port));
  ::inet_pton(AF_INET, addr.c_str(), &remote.sin_addr);
  // After EINPROGRESS the connect goes on in the background. POLLOUT marks its end, and SO_ERROR
  // then tells whether it succeeded.
  if (::connect(s->fd(), reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    if (errno != EINPROGRESS) netpack::RaiseSocketError(errno);
    for (;;) {
      if (connectAborted_) netpack::RaiseSocketError(ECONNABORTED);
      pollfd p{s->fd(), POLLOUT, 0};
      int r = ::poll(&p, 1, netpack::IdleSliceMs);
      if (r < 0 && errno != EINTR) netpack::RaiseSocketError(errno);
      if (r > 0) break;
      netpack::CallIdle();
    }
    int err = 0;
    socklen_t len = sizeof err;
    ::getsockopt(s->fd(), SOL_SOCKET, SO_ERROR, &err, &len);
    if (err != 0) netpack::RaiseSocketError(err);
  }
  // Checked once more, so an abort that came during the waits never leads to an attached socket.
  if (connectAborted_) netpack::RaiseSocketError(ECONNABORTED);
  Attach(s, addr);
  if (InterceptEnabled && Intercept) Intercept->Connect(this);
  DoStatus(hsConnected);
}
