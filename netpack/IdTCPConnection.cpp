#include "IdTCPConnection.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <utility>
#include <poll.h>
#include <sys/socket.h>

#include "IdException.h"
#include "IdIdle.h"
#include "IdWaitTime.h"

static int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string IdTrim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

TIdTCPConnection::~TIdTCPConnection() {
  if (socket_) socket_->Close();
}

void TIdTCPConnection::Attach(netpack::SocketPtr socket, const std::string& peer) {
  socket_ = std::move(socket);
  peerAddress_ = peer;
  inbuf_.clear();
  peerClosed_ = unread_ = false;
  opened_ = socket_ != nullptr;
}

std::string TIdTCPConnection::LocalAddress() const {
  return socket_ ? socket_->LocalAddress() : std::string();
}

bool TIdTCPConnection::Connected() {
  try {
    if (!SocketOpen()) return false;
    if (!inbuf_.empty() || unread_) return true;
    pollfd p{socket_->fd(), POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
      char c;
      ssize_t n = ::recv(socket_->fd(), &c, 1, MSG_PEEK | MSG_DONTWAIT);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        Disconnect();
        return false;
      }
    }
    return SocketOpen();
  } catch (...) {
    return SocketOpen();
  }
}

void TIdTCPConnection::Disconnect() {
  AbortPending();
  unread_ = false;
  if (SocketOpen() && !disconnecting_) {
    disconnecting_ = true;
    auto s = socket_;
    try {
      DoStatus(hsDisconnecting, peerAddress_);
    } catch (...) {
    }
    s->Close();
    disconnecting_ = false;
    DoStatus(hsDisconnected);
    if (auto cb = OnDisconnected) cb(this);
  }
  if (opened_ && InterceptEnabled && Intercept) Intercept->Disconnect();
}

void TIdTCPConnection::WriteLn(const std::string& text) {
  if (text.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) throw EIdInvalidLine();
  if (!SocketOpen()) throw EIdConnClosedGracefully();
  std::string line = text + "\r\n";
  if (InterceptEnabled && Intercept) Intercept->Send(line);
  auto s = socket_;  // held: a nested close must not free the descriptor under us
  s->SendAll(line.data(), line.size());
}

bool TIdTCPConnection::FillBuffer() {
  auto s = socket_;
  if (!s || !s->open()) return false;
  // Every slice re-reads the limits: a handler run by the idle hook may set one meanwhile. The
  // hook runs once a slice has passed since the read began or since its last call, also while
  // data keeps arriving: a peer that never stops sending cannot starve it.
  // The limits run on the counted time: a box open meanwhile does not use them up.
  for (;;) {
    if (!s->open()) return false;
    int64_t now = nowMs();
    const int64_t counted = netpack::CountedMs();
    const bool abortLimit = abortDeadlineMs_ != 0 && abortDeadlineMs_ <= counted;
    if (abortLimit || (readDeadlineMs_ != 0 && readDeadlineMs_ <= counted)) {
      // What has arrived by the limit is read all the same; only nothing at all times out.
      const long n = takeChunk(*s, false);
      if (n >= 0) return n > 0;
      if (abortLimit) {
        abortDeadlineMs_ = 0;
        Disconnect();
      }
      throw EIdReadTimeout();
    }
    if (now - lastIdleMs_ >= netpack::IdleSliceMs) {
      lastIdleMs_ = now;
      netpack::CallIdle();
      continue;
    }
    int64_t slice = lastIdleMs_ + netpack::IdleSliceMs - now;
    for (int64_t d : {readDeadlineMs_, abortDeadlineMs_})
      if (d != 0) slice = std::min(slice, d - counted);
    pollfd p{s->fd(), POLLIN, 0};
    int r = ::poll(&p, 1, int(std::max<int64_t>(slice, 0)));
    if (r < 0 && errno != EINTR) netpack::RaiseSocketError(errno);
    if (r > 0) break;
  }
  return takeChunk(*s, true) > 0;
}

long TIdTCPConnection::takeChunk(netpack::Socket& s, bool wait) {
  char buf[8192];
  const size_t want = std::min(sizeof buf, size_t(std::max(RecvBufferSize, 1)));
  const long n = wait ? s.Recv(buf, want) : s.RecvNow(buf, want);
  if (n <= 0) return n;
  std::string chunk(buf, size_t(n));
  inbuf_ += chunk;
  if (InterceptEnabled && Intercept && &s == socket_.get()) Intercept->Receive(chunk);
  return n;
}

TIdTCPConnection::ReadScope::ReadScope(TIdTCPConnection& c) : c_(c) {
  if (c_.reading_++ == 0) c_.lastIdleMs_ = nowMs();
}

TIdTCPConnection::ReadScope::~ReadScope() { --c_.reading_; }

void TIdTCPConnection::LimitReplyWaits(int ms) {
  const int64_t at = netpack::CountedMs() + std::max(ms, 1);
  if (abortDeadlineMs_ == 0 || at < abortDeadlineMs_) abortDeadlineMs_ = at;
}

void TIdTCPConnection::RaiseTooLarge(const char* what) {
  Disconnect();
  throw EIdProtocolReplyError(0, what);
}

std::string TIdTCPConnection::ReadLn() {
  ReadScope scope(*this);
  return readLine();
}

std::string TIdTCPConnection::readLine() {
  size_t scanned = 0;
  for (;;) {
    size_t lf = inbuf_.find('\n', scanned);
    if (lf != std::string::npos) {
      if (lf > MaxLineLength) RaiseTooLarge("Reply line too long.");
      std::string line = inbuf_.substr(0, lf);
      inbuf_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    scanned = inbuf_.size();
    if (scanned > MaxLineLength) RaiseTooLarge("Reply line too long.");
    if (!FillBuffer()) {
      // Peer closed (or a nested handler closed us): nothing more will come.
      if (SocketOpen()) Disconnect();
      throw EIdConnClosedGracefully();
    }
  }
}

static int replyCode(const std::string& text) {
  if (text.size() < 3) return 0;
  int v = 0;
  for (int i = 0; i < 3; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    v = v * 10 + (text[i] - '0');
  }
  return v;
}

// The end line of a multi-line reply, as the server sent it: its code and a blank at the very
// start, or the code alone. A line that begins with a blank is inside the reply, whatever follows.
static bool isEndLine(const std::string& raw, const std::string& code) {
  if (raw.size() < 3 || raw.compare(0, 3, code) != 0) return false;
  if (raw.size() == 3) return true;
  return raw[3] == ' ' || (IdTrim(raw).size() == 3 && raw[3] <= ' ');
}

// One reply into lastReply_; `lines` counts every line read, blank ones included, against
// MaxReplyLines. The lines are kept trimmed; the end line is found on the line as sent.
void TIdTCPConnection::readReply(size_t& lines) {
  if (std::exchange(unread_, false)) return;
  std::string raw;
  const auto next = [&] {
    if (lines >= MaxReplyLines) RaiseTooLarge("Reply has too many lines.");
    ++lines;
    raw = readLine();
    return IdTrim(raw);
  };
  TIdReply reply;
  std::string line;
  do line = next();
  while (line.empty());
  reply.Lines.push_back(line);
  if (line.size() > 3 && line[3] == '-') {
    const std::string code = line.substr(0, 3);
    do {
      line = next();
      reply.Lines.push_back(line);
    } while (!isEndLine(raw, code));
  }
  reply.Text = reply.Lines.back();
  reply.Code = replyCode(reply.Text);
  lastReply_ = std::move(reply);
}

static bool holds(const TIdReplyCodes& codes, int code) {
  return std::find(codes.begin(), codes.end(), code) != codes.end();
}

int TIdTCPConnection::CheckReply(const TIdReplyCodes& allowed) const {
  if (!allowed.empty() && !holds(allowed, lastReply_.Code)) throw EIdProtocolReplyError(lastReply_.Code, lastReply_.Text);
  return lastReply_.Code;
}

int TIdTCPConnection::GetResponse(const TIdReplyCodes& allowed) {
  ReadScope scope(*this);
  size_t lines = 0;
  readReply(lines);
  return CheckReply(allowed);
}

namespace {
// A time limit for one read of replies, lifted when it ends.
struct ReadLimit {
  int64_t& d;
  const bool set;
  ReadLimit(int64_t& deadline, int timeoutMs) : d(deadline), set(timeoutMs > 0) {
    if (set) d = netpack::CountedMs() + timeoutMs;
  }
  ~ReadLimit() {
    if (set) d = 0;
  }
};
}  // namespace

int TIdTCPConnection::GetResponseWithin(const TIdReplyCodes& allowed, int timeoutMs) {
  ReadLimit limit(readDeadlineMs_, std::max(timeoutMs, 1));
  return GetResponse(allowed);
}

int TIdTCPConnection::ReadFinalReply(const TIdReplyCodes& keep, int timeoutMs) {
  ReadLimit limit(readDeadlineMs_, timeoutMs);
  ReadScope scope(*this);
  size_t lines = 0;
  for (;;) {
    readReply(lines);
    const int code = lastReply_.Code;
    if (code < 100 || code > 199 || holds(keep, code)) return code;
  }
}

int TIdTCPConnection::GetFinalResponse(const TIdReplyCodes& allowed) {
  ReadFinalReply(allowed);
  return CheckReply(allowed);
}

int TIdTCPConnection::SendCmd(const std::string& cmd, const TIdReplyCodes& allowed) {
  if (!cmd.empty()) WriteLn(cmd);
  return GetFinalResponse(allowed);
}

bool TIdTCPConnection::InputWaiting() {
  // A peer that never stops sending is taken in a line's worth at a time.
  while (inbuf_.size() < MaxLineLength) {
    auto s = socket_;
    if (!s || !s->open() || peerClosed_) break;
    const long n = takeChunk(*s, false);
    if (n == 0) peerClosed_ = true;
    if (n <= 0) break;
  }
  return !inbuf_.empty();
}

bool TIdTCPConnection::WaitForInput(int timeoutMs) {
  if (unread_ || InputWaiting() || peerClosed_) return true;
  ReadLimit limit(readDeadlineMs_, std::max(timeoutMs, 1));
  ReadScope scope(*this);
  try {
    FillBuffer();
  } catch (const EIdReadTimeout&) {
    if (!SocketOpen()) throw;  // the abort's limit ran out: disconnected
    return false;
  }
  return true;
}

namespace {
struct WorkScope {
  TIdComponent& c;
  TWorkMode mode;
  WorkScope(TIdComponent& comp, TWorkMode m, int64_t max) : c(comp), mode(m) { c.BeginWork(m, max); }
  ~WorkScope() {
    try {
      c.EndWork(mode);
    } catch (...) {
    }
  }
};
}  // namespace

// Waits up to `ms` for `events` on the socket; false when the time ran out.
static bool pollFor(netpack::Socket& s, short events, int64_t ms) {
  pollfd p{s.fd(), events, 0};
  int r = ::poll(&p, 1, int(std::clamp<int64_t>(ms, 0, netpack::IdleSliceMs)));
  if (r < 0 && errno != EINTR) netpack::RaiseSocketError(errno);
  return r != 0;
}

void TIdTCPConnection::ReadStream(TStream& stream) {
  streamReadToEnd_ = false;
  WorkScope work(*this, wmRead, 0);
  int64_t total = 0;
  if (!inbuf_.empty()) {
    stream.Write(inbuf_.data(), inbuf_.size());
    total += int64_t(inbuf_.size());
    inbuf_.clear();
    DoWork(wmRead, total);
  }
  // What arrives is gathered into one block of the receive-buffer size before it is written,
  // since every write to a file has a fixed cost. A block is written early once its first bytes
  // are a slice old and the data pauses, so a slow peer still gives a work event per slice; and
  // whatever ends the transfer, the stream gets every byte received before it ends.
  const size_t cap = size_t(std::max(RecvBufferSize, 1));
  std::unique_ptr<char[]> buf(new char[cap]);
  size_t held = 0;
  int64_t heldSince = 0;
  const auto flush = [&] {
    if (held == 0) return;
    const size_t n = std::exchange(held, 0);
    stream.Write(buf.get(), n);
    total += int64_t(n);
    DoWork(wmRead, total);
  };
  const int64_t slice = netpack::IdleSliceMs;
  int64_t lastIdle = nowMs();
  try {
    for (;;) {
      auto s = socket_;
      if (!s || !s->open()) break;  // closed between two chunks: a normal end
      const long n = s->RecvNow(buf.get() + held, cap - held);
      if (n == 0) {
        flush();
        streamReadToEnd_ = true;
        break;
      }
      if (n == -1) throw EIdConnClosedGracefully();
      int64_t now = nowMs();
      if (n > 0) {
        if (held == 0) heldSince = now;
        held += size_t(n);
        if (held == cap) flush();
      } else if (held > 0 && now - heldSince >= slice) {
        flush();
      } else {
        int64_t until = lastIdle + slice;
        if (held > 0) until = std::min(until, heldSince + slice);
        if (pollFor(*s, POLLIN, until - now)) continue;
        now = nowMs();
        if (now - lastIdle < slice) continue;  // the held block is due: written on the next turn
        lastIdle = now;
        netpack::CallIdle();
        if (!s->open()) throw EIdConnClosedGracefully();  // closed locally while waiting
        continue;
      }
      // Data that never stops must not starve the idle hook.
      now = nowMs();
      if (now - lastIdle >= slice) {
        lastIdle = now;
        netpack::CallIdle();
      }
    }
  } catch (...) {
    try {
      flush();
    } catch (...) {
    }
    throw;
  }
  flush();
}

void TIdTCPConnection::WriteStream(TStream& stream) {
  int64_t remaining = stream.Size() - stream.Position();
  WorkScope work(*this, wmWrite, remaining);
  const size_t cap = size_t(std::max(SendBufferSize, 1));
  std::unique_ptr<char[]> buf(new char[cap]);
  const int64_t slice = netpack::IdleSliceMs;
  int64_t total = 0;
  int64_t lastIdle = nowMs(), lastWork = lastIdle, reported = 0;
  for (;;) {
    const size_t n = stream.Read(buf.get(), cap);
    if (n == 0) break;
    auto s = socket_;
    if (!s || !s->open()) throw EIdConnClosedGracefully();
    // A block the peer takes slowly still reports its progress once per slice.
    for (size_t sent = 0; sent < n;) {
      const size_t k = s->SendNow(buf.get() + sent, n - sent);
      sent += k;
      int64_t now = nowMs();
      const bool unreported = reported < total + int64_t(sent);
      if (unreported && sent < n && now - lastWork >= slice) {
        lastWork = now;
        reported = total + int64_t(sent);
        DoWork(wmWrite, reported);
        continue;
      }
      if (k > 0) continue;
      const int64_t until = unreported ? std::min(lastIdle, lastWork) + slice : lastIdle + slice;
      if (pollFor(*s, POLLOUT, until - now)) continue;
      now = nowMs();
      if (now - lastIdle < slice) continue;
      lastIdle = now;
      netpack::CallIdle();
    }
    total += int64_t(n);
    lastWork = nowMs();
    reported = total;
    DoWork(wmWrite, total);
    const int64_t now = nowMs();
    if (now - lastIdle >= slice) {
      lastIdle = now;
      netpack::CallIdle();
    }
  }
}
