#pragma once
// One TCP socket. Shared between the connection and every blocking frame using it: a close from
// a nested handler only shuts the socket down and marks it closed; the descriptor is released
// when the last frame lets go, so an outer frame can never read a reused descriptor number.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace netpack {

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket();
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;

  bool open() const { return open_; }
  int fd() const { return fd_; }
  // Shuts down and marks closed; the descriptor itself is closed by the destructor.
  void Close();

  // Waits for readability (or writability) in idle slices; returns false when the socket was
  // closed meanwhile. Raises EIdSocketError on a poll failure.
  bool WaitReadable();
  bool WaitWritable();
  // One recv: >0 bytes, 0 = peer closed. Raises EIdSocketError on an error (reset included).
  // Returns -1 when the socket was closed locally.
  long Recv(char* buf, size_t len);
  // Recv that never waits: NothingYet when no byte has arrived.
  static constexpr long NothingYet = -2;
  long RecvNow(char* buf, size_t len);
  // Sends all bytes, never raising SIGPIPE. Raises EIdConnClosedGracefully when closed locally,
  // EIdSocketError on a system error.
  void SendAll(const char* data, size_t len);
  // One send that never waits: the count taken, 0 when the send buffer is full. Raises as SendAll.
  size_t SendNow(const char* data, size_t len);

  std::string PeerAddress() const;
  std::string LocalAddress() const;
  int LocalPort() const;

 private:
  int fd_;
  bool open_ = true;
};

using SocketPtr = std::shared_ptr<Socket>;

// Creates a non-blocking TCP socket.
int NewTcpSocket();
std::string ErrorText(int err);
[[noreturn]] void RaiseSocketError(int err);

}  // namespace netpack
