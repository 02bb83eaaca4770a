/*
 * Wraps a non-blocking TCP descriptor. Every wait polls in IdleSliceMs slices and calls the idle
 * hook between slices. The blocking Recv and SendAll are built from the non-waiting RecvNow and
 * SendNow plus those waits. Close only shuts down and clears open_, so code that resumes after an
 * idle callback sees the flag and returns -1 or throws EIdConnClosedGracefully, while the
 * descriptor lives until the destructor. System errors become EIdSocketError, carrying errno and
 * its text.
 */
#include "IdSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "IdException.h"
#include "IdIdle.h"

namespace netpack {

Socket::~Socket() {
  if (fd_ >= 0) ::close(fd_);
}

void Socket::Close() {
  // A second Close does nothing, so shutdown runs once.
  if (!open_) return;
  open_ = false;
  ::shutdown(fd_, SHUT_RDWR);
}

std::string ErrorText(int err) { return std::strerror(err); }

void RaiseSocketError(int err) {
  // The message is "Socket Error # " and the number, a line break, then the system's text for that
  // number.
  throw EIdSocketError(err, "Socket Error # " + std::to_string(err) + "\n" + ErrorText(err));
}

int NewTcpSocket() {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) RaiseSocketError(errno);
  return fd;
}

static bool waitFor(Socket& s, short events) {
  for (;;) {
    // Checked before every poll because the idle hook may have closed the socket during the
    // previous slice.
    if (!s.open()) return false;
    pollfd p{s.fd(), events, 0};
    int r = ::poll(&p, 1, IdleSliceMs);
    if (r < 0) {
      if (errno == EINTR) continue;
      RaiseSocketError(errno);
    }
    // Poll also reports errors and hang-ups as ready; the following recv or send raises or returns
    // them.
    if (r > 0) return s.open();
    CallIdle();
  }
}

bool Socket::WaitReadable() { return waitFor(*this, POLLIN); }
bool Socket::WaitWritable() { return waitFor(*this, POLLOUT); }

long Socket::RecvNow(char* buf, size_t len) {
  for (;;) {
    if (!open_) return -1;
    ssize_t n = ::recv(fd_, buf, len, 0);
    // Bytes read after a local Close are reported as -1, like the closed case.
    if (n >= 0) return open_ ? n : -1;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return NothingYet;
    RaiseSocketError(errno);
  }
}

long Socket::Recv(char* buf, size_t len) {
  for (;;) {
    long n = RecvNow(buf, len);
    if (n != NothingYet) return n;
    // WaitReadable fails only after a local Close, so -1 keeps the meaning given by RecvNow.
    if (!WaitReadable()) return -1;
  }
}

size_t Socket::SendNow(const char* data, size_t len) {
  for (;;) {
    if (!open_) throw EIdConnClosedGracefully();
    ssize_t n = ::send(fd_, data, len, MSG_NOSIGNAL);
    if (n >= 0) return size_t(n);
    if (errno == EINTR) continue;
    // A full send buffer returns 0, which makes SendAll wait for writability.
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    // A failure seen while the socket is marked closed is reported as a graceful close, not a
    // system error.
    if (!open_) throw EIdConnClosedGracefully();
    RaiseSocketError(errno);
  }
}

void Socket::SendAll(const char* data, size_t len) {
  size_t done = 0;
  while (done < len) {
    size_t n = SendNow(data + done, len - done);
    done += n;
    // The loop waits only when nothing was taken: of 10 bytes, if 4 go out, the other 6 are tried
    // again at once.
    if (n == 0 && !WaitWritable()) throw EIdConnClosedGracefully();
  }
}

static std::string addrText(const sockaddr_in& a) {
  char buf[INET_ADDRSTRLEN] = {0};
  ::inet_ntop(AF_INET, &a.sin_addr, buf, sizeof buf);
  return buf;
}

std::string Socket::PeerAddress() const {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  // Returns an empty string when the socket is not connected or the call fails.
  if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0) return {};
  return addrText(a);
}

std::string Socket::LocalAddress() const {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0) return {};
  return addrText(a);
}

int Socket::LocalPort() const {
  sockaddr_in a{};
  socklen_t l = sizeof a;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &l) != 0) return 0;
  return ntohs(a.sin_port);
}

}  // namespace netpack
