// A peer that keeps sending lines without ever finishing a reply: the idle hook still runs every
// slice, a disconnect from it ends the read, and blank lines count toward the reply's line limit.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "IdException.h"
#include "IdIdle.h"
#include "IdTCPClient.h"
#include "ScriptedFtpServer.h"

namespace {

// Only differences between two readings are used, and the steady clock never goes back, so they
// stay valid even if the wall clock is set meanwhile.
int64_t nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Clears the idle hook when the test leaves, also when an ASSERT returns early from inside the
// loop, so a hook that captured a destroyed client never runs in a later test.
struct HookReset {
  ~HookReset() { netpack::SetIdleHook(nullptr); }
};

TEST(ReplyFlood, TheIdleHookRunsEverySliceAndADisconnectFromItEndsTheRead) {
  const struct {
    const char* what;
    std::string first, unit;
  } cases[] = {
      {"CR LF only", "", "\r\n"},
      {"blanks", "", "   \t \r\n"},
      {"lines of a reply that never ends", "220-Welcome\r\n", "220-more\r\n"},
  };
  HookReset reset;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer server;
    ScriptedFtpServer::Reply flood{c.first};
    flood.flood = c.unit;
    flood.floodEveryMs = 2;
    // The flood lasts far longer than the five slices of about 50 ms the hook waits, so the peer
    // is still sending when the client closes.
    flood.floodForMs = 3000;
    server.greeting(flood);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Connect();
    std::vector<int64_t> idles;
    int64_t stoppedAt = 0;
    // Set after Connect so that connecting adds no idle calls; the fifth call closes the client
    // from inside the waiting read, which must then throw instead of reading more of the flood.
    netpack::SetIdleHook([&] {
      idles.push_back(nowMs());
      if (idles.size() == 5) {
        stoppedAt = nowMs();
        client.Disconnect();
      }
    });
    const int64_t start = nowMs();
    EXPECT_THROW(client.GetResponse({220}), EIdConnClosedGracefully);
    const int64_t end = nowMs();
    netpack::SetIdleHook(nullptr);
    ASSERT_EQ(idles.size(), 5u);
    // Slices of 50 ms; a loaded machine may stretch one.
    EXPECT_LT(idles.front() - start, 150);
    for (size_t i = 1; i < idles.size(); ++i) EXPECT_LT(idles[i] - idles[i - 1], 150) << i;
    // The read must end within 100 ms of the close, so it gives up when the hook returns rather
    // than taking further flooded lines.
    EXPECT_LT(end - stoppedAt, 100);
    EXPECT_FALSE(client.Connected());
    // The close has to reach the peer too, not only change the client's state.
    EXPECT_TRUE(server.waitForClientClose(5000));
  }
}

TEST(ReplyFlood, BlankLinesCountTowardTheReplysLineLimit) {
  const size_t limit = TIdTCPConnection::MaxReplyLines;
  const struct {
    size_t blanks, lines;  // blank lines first, then a reply of this many lines
    bool taken;
  } cases[] = {
      {limit - 1, 1, true},
      {limit, 1, false},
      {limit / 2, limit / 2, true},
      {limit / 2 + 1, limit / 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.blanks) + " blanks, " + std::to_string(c.lines) + " lines");
    std::string greeting;
    // Alternates lines of spaces with bare CR LF, so blanks of both kinds are counted.
    for (size_t i = 0; i < c.blanks; ++i) greeting += i % 2 ? "\r\n" : "  \r\n";
    // Starts at 1 because the closing "220 Ready" line is also one of the reply's c.lines.
    for (size_t i = 1; i < c.lines; ++i) greeting += "220-line\r\n";
    greeting += "220 Ready\r\n";
    ScriptedFtpServer server;
    server.greeting(greeting);
    TIdTCPClient client;
    client.Host = "127.0.0.1";
    client.Port = server.port();
    client.Connect();
    if (c.taken) {
      EXPECT_EQ(client.GetResponse({220}), 220);
      // Lines holds only the reply's own lines: the blanks before it count toward the limit but
      // are not kept.
      EXPECT_EQ(client.LastCmdResult().Lines.size(), c.lines);
      EXPECT_TRUE(client.Connected());
    } else {
      // Going over the limit raises a protocol error and drops the connection.
      EXPECT_THROW(client.GetResponse({220}), EIdProtocolReplyError);
      EXPECT_FALSE(client.Connected());
    }
  }
}

}  // namespace
