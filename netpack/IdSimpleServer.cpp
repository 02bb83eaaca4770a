/*
 * A one-shot listener. BeginListen binds and listens with a backlog of 1 and must come first.
 * Listen then waits through the socket's idle-slice wait and accepts until a peer matching
 * AcceptFrom arrives; it attaches that socket as the connection and closes the listener.
 * AbortListen, which Disconnect, AbortPending and the destructor all run, closes the listener, so
 * a Listen waiting in an idle callback throws EIdConnClosedGracefully.
 */
#include "IdSimpleServer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "IdException.h"

TIdSimpleServer::~TIdSimpleServer() { AbortListen(); }

void TIdSimpleServer::BeginListen() {
  auto l = std::make_shared<netpack::Socket>(netpack::NewTcpSocket());
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(BoundPort));
  if (BoundIP.empty()) a.sin_addr.s_addr = htonl(INADDR_ANY);
  else if (::inet_pton(AF_INET, BoundIP.c_str(), &a.sin_addr) != 1) netpack::RaiseSocketError(EINVAL);
  if (::bind(l->fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) netpack::RaiseSocketError(errno);
  if (::listen(l->fd(), 1) != 0) netpack::RaiseSocketError(errno);
  bindingIP_ = BoundIP.empty() ? l->LocalAddress() : BoundIP;
  bindingPort_ = l->LocalPort();
  // listener_ is set only after every step succeeded; on a throw the local pointer releases the
  // socket.
  listener_ = l;
}

void TIdSimpleServer::Listen() {
  // The local copy keeps the socket alive when AbortListen resets listener_ during an idle
  // callback; WaitReadable then returns false.
  auto l = listener_;
  if (!l) throw EIdConnClosedGracefully();
  for (;;) {
    if (!l->WaitReadable()) throw EIdConnClosedGracefully();
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    int fd = ::accept4(l->fd(), reinterpret_cast<sockaddr*>(&peer), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      // Transient accept failures, including a peer that reset before being taken, just wait
      // again.
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED) continue;
      netpack::RaiseSocketError(errno);
    }
    char buf[INET_ADDRSTRLEN] = {0};
    ::inet_ntop(AF_INET, &peer.sin_addr, buf, sizeof buf);
    if (!AcceptFrom.empty() && AcceptFrom != buf) {
      ::close(fd);  // not our peer: keep waiting for it
      continue;
    }
    Attach(std::make_shared<netpack::Socket>(fd), buf);
    l->Close();
    // Reset only when no nested call has replaced listener_ meanwhile.
    if (listener_ == l) listener_.reset();
    return;
  }
}

void TIdSimpleServer::AbortListen() {
  if (listener_) {
    listener_->Close();
    listener_.reset();
  }
}

void TIdSimpleServer::Disconnect() {
  AbortListen();
  TIdTCPConnection::Disconnect();
}
