// Connection layer: trace lines, work events, streams over a one-connection listener, nested close.
#include <gtest/gtest.h>

#include <cerrno>

#include "IdException.h"
#include "IdIdle.h"
#include "IdLogDebug.h"
#include "IdSimpleServer.h"
#include "IdTCPClient.h"
#include "ScriptedFtpServer.h"

using L = std::vector<std::string>;

TEST(LogDebug, ReceivedDataIsLoggedOneCompleteLineAtATime) {
  TIdLogDebug log;
  log.Active = true;
  L items;
  log.OnLogItem = [&](TIdLogDebug*, std::string& t) { items.push_back(t); };
  log.Receive("150 Opening");
  log.Receive(" data\r\n226 Done\r\n2");
  log.Receive("21 Bye");
  log.Disconnect();  // a partial line left at the close is still shown
  EXPECT_EQ(items, (L{"Recv: 150 Opening data<EOL>", "Recv: 226 Done<EOL>", "Recv: 221 Bye", "Disconnected."}));
}

TEST(LogDebug, ChangedTextReachesTheDebugOutputAndInactiveLogsNothing) {
  TIdLogDebug log;
  L debug;
  log.DebugOutput = [&](const std::string& l) { debug.push_back(l); };
  log.OnLogItem = [](TIdLogDebug*, std::string& t) {
    if (t.rfind("Sent: pass", 0) == 0) t = "Sent pass HIDDEN<EOF>";
  };
  log.Send("pass x\r\n");
  EXPECT_TRUE(debug.empty());
  log.Active = true;
  log.Send("pass secret\r\n");
  log.Send("user a\r\n");
  EXPECT_EQ(debug, (L{"Sent pass HIDDEN<EOF>\r\n", "Sent: user a<EOL>\r\n"}));
}

TEST(WorkEvents, NestPerModeOnlyOutermostFires) {
  TIdTCPConnection c;
  L ev;
  c.OnWorkBegin = [&](TIdComponent*, TWorkMode m, int64_t max) { ev.push_back("B" + std::to_string(m) + ":" + std::to_string(max)); };
  c.OnWork = [&](TIdComponent*, TWorkMode m, int64_t n) { ev.push_back("W" + std::to_string(m) + ":" + std::to_string(n)); };
  c.OnWorkEnd = [&](TIdComponent*, TWorkMode m) { ev.push_back("E" + std::to_string(m)); };
  c.DoWork(wmRead, 5);  // outside begin/end: silent
  c.BeginWork(wmRead, 0);
  c.BeginWork(wmRead, 99);
  c.DoWork(wmRead, 10);
  c.BeginWork(wmWrite, 7);
  c.EndWork(wmRead);
  c.EndWork(wmWrite);
  c.EndWork(wmRead);
  c.EndWork(wmRead);  // unbalanced end: ignored
  EXPECT_EQ(ev, (L{"B0:0", "W0:10", "B1:7", "E1", "E0"}));
}

namespace {
// A listener and a client joined on loopback. Accept waits in idle slices, so the client connects
// from inside the idle hook.
struct Pair {
  TIdSimpleServer server;
  TIdTCPClient client;
  Pair() {
    server.BoundIP = "127.0.0.1";
    server.BeginListen();
    client.Host = server.BindingIP();
    client.Port = server.BindingPort();
    bool started = false;
    netpack::SetIdleHook([&] {
      if (!started) {
        started = true;
        client.Connect();
      }
    });
    server.Listen();
    netpack::SetIdleHook(nullptr);
  }
};
}  // namespace

TEST(Streams, SendAndReceiveWithWorkEvents) {
  Pair p;
  EXPECT_EQ(p.server.PeerAddress(), "127.0.0.1");
  std::string payload(100000, '\0');
  for (size_t i = 0; i < payload.size(); ++i) payload[i] = char(i * 7);
  TMemoryStream src(payload);
  L ev;
  int64_t last = 0;
  p.client.OnWorkBegin = [&](TIdComponent*, TWorkMode m, int64_t max) { ev.push_back("B" + std::to_string(m) + ":" + std::to_string(max)); };
  p.client.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { last = n; };
  p.client.OnWorkEnd = [&](TIdComponent*, TWorkMode m) { ev.push_back("E" + std::to_string(m)); };
  p.client.WriteStream(src);
  p.client.Disconnect();
  TMemoryStream dst;
  int64_t got = 0;
  p.server.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { got = n; };
  p.server.ReadStream(dst);
  EXPECT_EQ(dst.Data(), payload);
  EXPECT_EQ(got, 100000);
  EXPECT_EQ(last, 100000);
  EXPECT_EQ(ev, (L{"B1:100000", "E1"}));
}

TEST(Streams, EmptySendReportsBeginAndEndOnly) {
  Pair p;
  TMemoryStream empty;
  L ev;
  p.client.OnWorkBegin = [&](TIdComponent*, TWorkMode, int64_t max) { ev.push_back("B" + std::to_string(max)); };
  p.client.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ev.push_back("W"); };
  p.client.OnWorkEnd = [&](TIdComponent*, TWorkMode) { ev.push_back("E"); };
  p.client.WriteStream(empty);
  EXPECT_EQ(ev, (L{"B0", "E"}));
}

TEST(Streams, LocalCloseWhileWaitingRaisesAndFreesNothingUnderTheReader) {
  Pair p;
  TMemoryStream dst;
  bool ended = false;
  p.server.OnWorkEnd = [&](TIdComponent*, TWorkMode) { ended = true; };
  netpack::SetIdleHook([&] { p.server.Disconnect(); });  // nested close from a handler
  EXPECT_THROW(p.server.ReadStream(dst), EIdConnClosedGracefully);
  netpack::SetIdleHook(nullptr);
  EXPECT_TRUE(ended);
  EXPECT_FALSE(p.server.Connected());
}

TEST(Listener, AbortWhileWaitingForThePeer) {
  TIdSimpleServer s;
  s.BoundIP = "127.0.0.1";
  s.BeginListen();
  EXPECT_GT(s.BindingPort(), 0);
  netpack::SetIdleHook([&] { s.AbortListen(); });
  EXPECT_THROW(s.Listen(), EIdConnClosedGracefully);
  netpack::SetIdleHook(nullptr);
}

TEST(Connection, WriteOnClosedConnectionRaises) {
  TIdTCPConnection c;
  EXPECT_THROW(c.WriteLn("NOOP"), EIdConnClosedGracefully);
  EXPECT_FALSE(c.Connected());
}

// "Disconnected." marks the end of a connection that was opened: an attempt refused before it
// opened adds no line, so the last logged reply of an earlier connection stays last; a connection
// that was open logs it on every disconnect, also once the socket is already closed.
TEST(LogDebug, DisconnectedIsLoggedOnlyForAConnectionThatOpened) {
  TIdLogDebug log;
  log.Active = true;
  L items;
  log.OnLogItem = [&](TIdLogDebug*, std::string& t) { items.push_back(t); };

  int refusedPort = 0;
  {
    TIdSimpleServer gone;
    gone.BoundIP = "127.0.0.1";
    gone.BeginListen();
    refusedPort = gone.BindingPort();
  }
  TIdTCPClient refused;
  refused.Intercept = &log;
  refused.InterceptEnabled = true;
  refused.Host = "127.0.0.1";
  refused.Port = refusedPort;
  EXPECT_ANY_THROW(refused.Connect());
  refused.Disconnect();
  EXPECT_EQ(items, L{});

  Pair p;
  p.client.Intercept = &log;
  p.client.InterceptEnabled = true;
  p.client.Disconnect();
  p.client.Disconnect();
  EXPECT_EQ(items, (L{"Disconnected.", "Disconnected."}));
  // A later refused attempt of the same client adds nothing either.
  p.client.Port = refusedPort;
  EXPECT_ANY_THROW(p.client.Connect());
  p.client.Disconnect();
  EXPECT_EQ(items.size(), 2u);
}

// A port outside 1..65535 is refused before any status or connect: it never wraps into another.
TEST(Connection, PortsOutsideTheRangeAreRefusedBeforeAnything) {
  ScriptedFtpServer server;
  for (long long port : {server.port() + 65536LL, 0LL, server.port() - 65536LL, 65536LL}) {
    SCOPED_TRACE(port);
    TIdTCPClient c;
    c.Host = "127.0.0.1";
    c.Port = int(port);
    L status;
    c.OnStatus = [&](TIdComponent*, TIdStatus, const std::string& text) { status.push_back(text); };
    try {
      c.Connect();
      ADD_FAILURE() << "connected";
    } catch (const EIdSocketError& e) {
      EXPECT_EQ(e.LastError(), EINVAL);
    }
    EXPECT_EQ(status, L{});
    EXPECT_FALSE(c.Connected());
    EXPECT_FALSE(c.Connecting());
  }
  EXPECT_EQ(server.connections(), 0);
}
