// Streams move data in blocks of the buffer size: received bytes are gathered before each write
// to the destination, a pause of the peer still gets them written, a close keeps them; files are
// read in whole blocks and a stalled peer still sees progress events.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "IdException.h"
#include "IdIdle.h"
#include "IdTCPClient.h"

namespace {

constexpr int kBlock = 1 << 20;

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 7) & 0xff);
  return s;
}

// A raw peer on loopback: accepts one connection on its own thread and runs `body` with it.
class RawPeer {
 public:
  explicit RawPeer(std::function<void(int fd)> body) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
      throw std::runtime_error("no loopback listener");
    port_ = ntohs(a.sin_port);
    thread_ = std::thread([this, body = std::move(body)] {
      int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) return;
      body(fd);
      ::close(fd);
    });
  }
  ~RawPeer() {
    ::shutdown(listener_, SHUT_RDWR);
    thread_.join();
    ::close(listener_);
  }
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

void sendAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k <= 0) return;
    p += k;
    n -= size_t(k);
  }
}

std::string recvAll(int fd) {
  std::string got;
  char buf[65536];
  for (;;) {
    ssize_t k = ::recv(fd, buf, sizeof buf, 0);
    if (k <= 0) return got;
    got.append(buf, size_t(k));
  }
}

// A flag one thread raises and another waits for, at most 10 s.
struct Signal {
  std::mutex m;
  std::condition_variable cv;
  bool raised = false;
  void raise() {
    std::lock_guard<std::mutex> l(m);
    raised = true;
    cv.notify_all();
  }
  bool wait() {
    std::unique_lock<std::mutex> l(m);
    return cv.wait_for(l, std::chrono::seconds(10), [&] { return raised; });
  }
};

// Records each write and read it is asked for.
class RecordingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  void Write(const char* buf, size_t len) override {
    writes.push_back(len);
    TMemoryStream::Write(buf, len);
    if (onWrite) onWrite();
  }
  size_t Read(char* buf, size_t len) override {
    const size_t n = TMemoryStream::Read(buf, len);
    if (n) reads.push_back(n);
    return n;
  }
  std::vector<size_t> writes, reads;
  std::function<void()> onWrite;
};

struct Client : TIdTCPClient {
  explicit Client(int port) {
    Host = "127.0.0.1";
    Port = port;
    RecvBufferSize = SendBufferSize = kBlock;
    Connect();
  }
  // Bytes that arrived and were not taken by a recv yet.
  int queued() const {
    int n = -1;
    ::ioctl(socket_->fd(), FIONREAD, &n);
    return n;
  }
};

class StreamBlocks : public ::testing::Test {
 protected:
  void TearDown() override { netpack::SetIdleHook(nullptr); }
};

TEST_F(StreamBlocks, ReceivedDataIsGatheredIntoWholeBuffersBeforeEachWrite) {
  const std::string payload = pattern(3 * kBlock + 100);
  RawPeer peer([&](int fd) {
    for (size_t off = 0; off < payload.size(); off += 4096)
      sendAll(fd, payload.data() + off, std::min<size_t>(4096, payload.size() - off));
  });
  Client c(peer.port());
  RecordingStream dest;
  using Clock = std::chrono::steady_clock;
  std::vector<Clock::time_point> at;
  dest.onWrite = [&] { at.push_back(Clock::now()); };
  std::vector<int64_t> events;
  c.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { events.push_back(n); };
  const Clock::time_point start = Clock::now();
  c.ReadStream(dest);
  EXPECT_EQ(dest.Data(), payload);
  // Each write but the last is a whole buffer, or a block whose first bytes waited a slice while
  // the peer paused (the scheduler may pause it between any two sends): its bytes all came after
  // the write before it, so the two lie at least a slice apart (less a millisecond of rounding).
  const auto slice = std::chrono::milliseconds(netpack::IdleSliceMs - 1);
  ASSERT_EQ(at.size(), dest.writes.size());
  for (size_t i = 0; i + 1 < dest.writes.size(); ++i) {
    if (dest.writes[i] == size_t(kBlock)) continue;
    EXPECT_GE(at[i] - (i ? at[i - 1] : start), slice) << "write " << i << " of " << dest.writes[i] << " bytes";
  }
  ASSERT_EQ(events.size(), dest.writes.size());  // one work event per write, with the running total
  int64_t total = 0;
  for (size_t i = 0; i < events.size(); ++i) EXPECT_EQ(events[i], total += int64_t(dest.writes[i]));
}

TEST_F(StreamBlocks, APausingPeersBytesAreWrittenAndReportedBeforeMoreCome) {
  Signal written;
  RawPeer peer([&](int fd) {
    sendAll(fd, "first", 5);
    if (written.wait()) sendAll(fd, "second", 6);  // no more until the first part reached the stream
  });
  Client c(peer.port());
  RecordingStream dest;
  dest.onWrite = [&] { written.raise(); };
  std::vector<int64_t> events;
  c.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { events.push_back(n); };
  c.ReadStream(dest);
  EXPECT_EQ(dest.Data(), "firstsecond");
  EXPECT_EQ(events, (std::vector<int64_t>{5, 11}));
}

TEST_F(StreamBlocks, ALocalCloseWhileWaitingKeepsTheBytesReceivedSoFar) {
  Signal idled, sent;
  RawPeer peer([&](int fd) {
    if (!idled.wait()) return;
    sendAll(fd, "partial", 7);
    sent.raise();
    recvAll(fd);  // until the client closes
  });
  Client c(peer.port());
  // Closed at the first idle call after the reader took the bytes: they are still gathered then.
  netpack::SetIdleHook([&] {
    idled.raise();
    std::lock_guard<std::mutex> l(sent.m);
    if (sent.raised && c.queued() == 0) c.Disconnect();
  });
  RecordingStream dest;
  int64_t reported = 0;
  c.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { reported = n; };
  EXPECT_THROW(c.ReadStream(dest), EIdConnClosedGracefully);
  EXPECT_EQ(dest.Data(), "partial");
  EXPECT_EQ(reported, 7);
}

TEST_F(StreamBlocks, FilesAreSentInWholeBuffersAndAStalledPeerStillSeesProgress) {
  // Larger than the socket buffers hold, so the send stalls while the peer does not read.
  constexpr size_t kSize = 16 * size_t(kBlock) + 5;
  const std::string payload = pattern(kSize);
  Signal progressed;
  std::string received;
  {
    RawPeer peer([&](int fd) {
      if (progressed.wait()) received = recvAll(fd);
    });
    Client c(peer.port());
    c.SendBufferSize = 16 * kBlock;
    RecordingStream src(payload);
    std::vector<int64_t> events;
    c.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) {
      events.push_back(n);
      if (n < int64_t(kSize)) progressed.raise();
    };
    c.WriteStream(src);
    c.Disconnect();
    EXPECT_EQ(src.reads, (std::vector<size_t>{16 * size_t(kBlock), 5}));
    ASSERT_GE(events.size(), 3u);  // at least one while stalled, then one per block
    EXPECT_LT(events.front(), int64_t(16 * kBlock));
    EXPECT_TRUE(std::is_sorted(events.begin(), events.end()));
    EXPECT_EQ(events.back(), int64_t(kSize));
  }
  EXPECT_EQ(received.size(), kSize);
  EXPECT_TRUE(received == payload);
}

}  // namespace
