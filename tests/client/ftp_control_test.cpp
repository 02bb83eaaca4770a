// The control conversation of TIdFTP against the scripted server: exact lines on the wire,
// reply handling, failures.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "IdFTP.h"
#include "IdIdle.h"
#include "IdLogDebug.h"
#include "ScriptedFtpServer.h"

using After = ScriptedFtpServer::After;
using L = std::vector<std::string>;

namespace {

// Collects every OnStatus text and counts OnDisconnected calls, so tests can check the order of
// status messages and that a disconnect is reported exactly once.
struct Recorder {
  std::vector<std::string> status;
  int disconnects = 0;
  void attach(TIdFTP& ftp) {
    ftp.OnStatus = [this](TIdComponent*, TIdStatus, const std::string& t) { status.push_back(t); };
    ftp.OnDisconnected = [this](TIdTCPConnection*) { ++disconnects; };
  }
};

// Aims `ftp` at the loopback scripted server with user jan; each test scripts the server's replies
// before it connects.
class FtpControl : public ::testing::Test {
 protected:
  void SetUp() override {
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.User = "jan";
    ftp.Password = "tajne";
    rec.attach(ftp);
  }
  // The idle hook is cleared so a lambda that captures a test's locals is not called after the
  // test ends.
  void TearDown() override { netpack::SetIdleHook(nullptr); }
  // Lines received after the login sequence.
  L after(size_t n) {
    auto all = server.lines();
    // `n` is clamped to the number of lines, so a short conversation gives an empty list instead
    // of an invalid iterator. after(4) skips the four login lines: user, pass, type, syst.
    return L(all.begin() + std::min(n, all.size()), all.end());
  }
  void standardLogin() {
    server.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
  }

  ScriptedFtpServer server;
  TIdFTP ftp;
  Recorder rec;
};

TEST_F(FtpControl, LoginSendsUserPassTypeSyst) {
  standardLogin();
  ftp.ConnectAndLogin(true);
  EXPECT_TRUE(ftp.Connected());
  // Commands go out in lower case, and the SYST text keeps the blank that follows the reply code.
  EXPECT_EQ(server.lines(), (L{"user jan", "pass tajne", "type I", "syst"}));
  EXPECT_EQ(ftp.ServerSystemText, " UNIX Type: L8");
  EXPECT_EQ(rec.status, (L{"Connecting to 127.0.0.1.", "Connected."}));
}

TEST_F(FtpControl, UserAnsweredWith230SendsNoPassword) {
  // A 230 reply to USER completes the login, so PASS is never sent.
  server.on("user", "230 Anonymous access granted\r\n");
  server.on("type", "200 ok\r\n");
  server.on("syst", "215 UNIX\r\n");
  ftp.ConnectAndLogin();
  EXPECT_EQ(server.lines(), (L{"user jan", "type I", "syst"}));
}

TEST_F(FtpControl, MultiLineGreetingIsOneReply) {
  // Both "220 Ready" and a bare "220" end the multi-line greeting. Each pass uses its own server
  // and client so the two runs don't mix.
  for (const char* last : {"220 Ready\r\n", "220\r\n"}) {
    ScriptedFtpServer s;
    s.greeting(std::string("220-Welcome\r\n220-more text\r\n") + last);
    s.on("user", "230 ok\r\n");
    s.on("type", "200 ok\r\n");
    s.on("syst", "215 UNIX\r\n");
    TIdFTP f;
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.User = "u";
    f.ConnectAndLogin();
    EXPECT_EQ(s.lines(), (L{"user u", "type I", "syst"})) << last;
    f.Disconnect();
  }
}

TEST_F(FtpControl, SystAnswers) {
  struct Case {
    std::string reply;
    bool ok;
    std::string text;
  } cases[] = {{"215 UNIX Type: L8\r\n", true, " UNIX Type: L8"},
               {"200 Windows_NT\r\n", true, " Windows_NT"},
               {"500 unknown command\r\n", true, "Unknown"},
               {"502 Not implemented\r\n", false, ""}};
  for (const auto& c : cases) {
    ScriptedFtpServer s;
    s.on("user", "230 ok\r\n");
    s.on("type", "200 ok\r\n");
    s.on("syst", c.reply);
    TIdFTP f;
    Recorder r;
    r.attach(f);
    f.Host = "127.0.0.1";
    f.Port = s.port();
    if (c.ok) {
      f.ConnectAndLogin();
      EXPECT_EQ(f.ServerSystemText, c.text);
      EXPECT_TRUE(f.Connected());
    } else {
      EXPECT_THROW(f.ConnectAndLogin(), EIdProtocolReplyError) << c.reply;
      EXPECT_FALSE(f.Connected());
      EXPECT_EQ(r.disconnects, 1);
    }
  }
}

TEST_F(FtpControl, LoginFailuresDisconnectAndRethrow) {
  struct Case {
    std::string greeting, user, pass;
    int code;
  } cases[] = {
      {"421 Too many users\r\n", "", "", 421},
      {"220 ok\r\n", "332 Need account\r\n", "", 332},
      {"220 ok\r\n", "331 pw\r\n", "530 Login incorrect\r\n", 530},
      {"220 ok\r\n", "331 pw\r\n", "202 Superfluous\r\n", 202},
  };
  for (const auto& c : cases) {
    ScriptedFtpServer s;
    s.greeting(c.greeting);
    if (!c.user.empty()) s.on("user", c.user);
    if (!c.pass.empty()) s.on("pass", c.pass);
    TIdFTP f;
    Recorder r;
    r.attach(f);
    f.Host = "127.0.0.1";
    f.Port = s.port();
    try {
      f.ConnectAndLogin();
      ADD_FAILURE() << "no error for " << c.code;
    } catch (const EIdProtocolReplyError& e) {
      EXPECT_EQ(e.ReplyErrorCode(), c.code);
      // The message is the trimmed text of the reply that failed: the PASS reply if one was
      // scripted, otherwise the USER reply, otherwise the greeting. For example, the third case
      // gives "530 Login incorrect".
      EXPECT_EQ(std::string(e.what()), IdTrim(c.pass.empty() ? (c.user.empty() ? c.greeting : c.user) : c.pass));
    }
    EXPECT_FALSE(f.Connected());
    EXPECT_EQ(r.disconnects, 1);
    EXPECT_EQ(r.status.back(), "Not connected.");
  }
}

TEST_F(FtpControl, AsciiTypeOfEarlierSessionIsSentAtNextLogin) {
  standardLogin();
  ftp.ConnectAndLogin();
  ftp.SelectTransferType(ftASCII);
  ftp.QuitSession();
  // Waiting for the server to see the close makes sure the second connect starts a new
  // conversation.
  ASSERT_TRUE(server.waitForClientClose());
  ftp.ConnectAndLogin();
  // The stored ASCII type survives QuitSession, so the next login sends "type A" where the first
  // one sent "type I".
  EXPECT_EQ(server.lines(), (L{"user jan", "pass tajne", "type I", "syst", "type A", "Quit", "user jan",
                               "pass tajne", "type A", "syst"}));
}

TEST_F(FtpControl, SelectTransferTypeSendsOnlyOnRealChange) {
  standardLogin();
  ftp.SelectTransferType(ftASCII);  // disconnected: only stored
  EXPECT_EQ(ftp.TransferType(), ftASCII);
  ftp.ConnectAndLogin();
  ftp.SelectTransferType(ftASCII);  // same value: nothing
  ftp.SelectTransferType(ftBinary);
  TIdTCPConnection fakeData;
  // While DataConnection is set, a change of type is refused, so the type stays binary and nothing
  // is sent.
  ftp.DataConnection = &fakeData;  // while a transfer runs the type cannot change
  ftp.SelectTransferType(ftASCII);
  ftp.DataConnection = nullptr;
  EXPECT_EQ(ftp.TransferType(), ftBinary);
  // Only the switch back to binary reaches the wire after login; setting the same value twice
  // sends nothing.
  EXPECT_EQ(after(4), (L{"type I"}));
  EXPECT_EQ(server.lines()[2], "type A");
}

TEST_F(FtpControl, Directories) {
  standardLogin();
  // Replies to the same command are used in order, one per PWD; a reply with no quoted path gives
  // an empty string.
  server.on("PWD", "257 \"/\" is the current directory\r\n");
  server.on("PWD", "257 no quotes here\r\n");
  server.on("PWD", "257 \"/pub/linux\" created\r\n");
  server.on("CWD", "250 ok\r\n");
  server.on("MKD", "257 \"/new dir\" created\r\n");
  server.on("RMD", "250 removed\r\n");
  server.on("DELE", "250 deleted\r\n");
  server.on("SITE", "200 done\r\n");
  ftp.ConnectAndLogin();
  EXPECT_EQ(ftp.QueryCurrentDirectory(), "/");
  EXPECT_EQ(ftp.QueryCurrentDirectory(), "");
  EXPECT_EQ(ftp.QueryCurrentDirectory(), "/pub/linux");
  ftp.ChangeDirectory("pub files");
  ftp.MakeDirectory("new dir");
  ftp.DeleteRemoteDirectory("old");
  ftp.DeleteRemoteFile(" leading.txt");
  ftp.SendSiteCommand("CHMOD 644 a.txt");
  // Arguments are sent after a single blank, exactly as given, with inner and leading blanks kept
  // ("DELE  leading.txt").
  EXPECT_EQ(after(4), (L{"PWD", "PWD", "PWD", "CWD pub files", "MKD new dir", "RMD old", "DELE  leading.txt",
                         "SITE CHMOD 644 a.txt"}));
}

TEST_F(FtpControl, RefusedCommandRaisesWithReplyText) {
  standardLogin();
  server.on("CWD", "550 No such directory.\r\n");
  ftp.ConnectAndLogin();
  try {
    ftp.ChangeDirectory("nope");
    FAIL();
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_EQ(e.ReplyErrorCode(), 550);
    // The exception carries the reply code and the trimmed reply line, and the session stays
    // connected.
    EXPECT_STREQ(e.what(), "550 No such directory.");
  }
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpControl, RenameRefusedSendsNoRnto) {
  standardLogin();
  server.on("RNFR", "550 No such file\r\n");
  ftp.ConnectAndLogin();
  EXPECT_THROW(ftp.RenameRemoteFile("a", "b"), EIdProtocolReplyError);
  ftp.QuitSession();
  ASSERT_TRUE(server.waitForClientClose());
  // A refused RNFR stops the rename, so the next line on the wire is Quit and no RNTO is sent.
  EXPECT_EQ(after(4), (L{"RNFR a", "Quit"}));
}

TEST_F(FtpControl, RenameSendsBoth) {
  standardLogin();
  server.on("RNFR", "350 Ready\r\n");
  server.on("RNTO", "250 Renamed\r\n");
  ftp.ConnectAndLogin();
  ftp.RenameRemoteFile("a.txt", "B.TXT");
  EXPECT_EQ(after(4), (L{"RNFR a.txt", "RNTO B.TXT"}));
}

TEST_F(FtpControl, QueryFileSize) {
  struct Case {
    std::string reply;
    int64_t size;
  } cases[] = {
      {"213 1048576\r\n", 1048576},
      {"213 4294967296\r\n", 4294967296LL},
      {"213 0\r\n", 0},
      {"550 SIZE not allowed in ASCII mode\r\n", -1},
      {"213 abc\r\n", -1},
      {"213 12 bytes\r\n", -1},
      {"213 99999999999999999999\r\n", -1},
      {"213-Size follows\r\n213 77\r\n", -1},
  };
  standardLogin();
  // One SIZE reply is queued per case and they are used in order, so each call below gets its own
  // case.
  for (const auto& c : cases) server.on("SIZE", c.reply);
  ftp.ConnectAndLogin();
  for (const auto& c : cases) EXPECT_EQ(ftp.QueryFileSize("f.bin"), c.size) << c.reply;
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpControl, QuitDoesNotWaitForItsReply) {
  standardLogin();
  // An empty reply means the server never answers Quit; QuitSession must return anyway.
  server.on("Quit", "");  // a server that never answers
  ftp.ConnectAndLogin();
  ftp.QuitSession();
  EXPECT_FALSE(ftp.Connected());
  ASSERT_TRUE(server.waitForClientClose());
  // The last six bytes the server received are Quit with its CRLF.
  EXPECT_EQ(server.received().substr(server.received().size() - 6), "Quit\r\n");
  EXPECT_EQ(rec.disconnects, 1);
  // A second quit while disconnected does nothing and reports no second disconnect.
  ftp.QuitSession();  // disconnected: nothing happens
  EXPECT_EQ(rec.disconnects, 1);
}

TEST_F(FtpControl, QuitAfterServerClosedWritesNothing) {
  standardLogin();
  // After::Close makes the server close the connection right after it sends the 421.
  server.on("NOOP", "421 Bye\r\n", After::Close);
  ftp.ConnectAndLogin();
  ftp.SendCmd("NOOP", {});
  // The connected test notices the closed side, disconnects, and no line goes out.
  for (int i = 0; i < 200 && ftp.Connected(); ++i) usleep(5000);
  // Polls for up to 200 × 5 ms = 1 s. Once the closed side has been noticed, Quit writes nothing,
  // so NOOP stays the last line the server received.
  ftp.QuitSession();
  EXPECT_EQ(server.lines().back(), "NOOP");
  EXPECT_EQ(rec.disconnects, 1);
}

TEST_F(FtpControl, ServerClosingMidReplyRaisesClosedGracefully) {
  // The greeting stops in the middle of a continuation line and the server closes, so no complete
  // reply ever arrives.
  server.greeting("220-Partial greeting\r\n220-and", After::Close);
  EXPECT_THROW(ftp.ConnectAndLogin(), EIdConnClosedGracefully);
  EXPECT_FALSE(ftp.Connected());
  EXPECT_EQ(rec.disconnects, 1);
  EXPECT_EQ(rec.status.back(), "Not connected.");
}

TEST_F(FtpControl, ResetConnectionIsAnErrorNotASignal) {
  standardLogin();
  // After::Reset makes the server reset the connection instead of replying to CWD.
  server.on("CWD", "", After::Reset);
  ftp.ConnectAndLogin();
  EXPECT_THROW(ftp.ChangeDirectory("x"), EIdException);
  // Writing to the reset socket must raise, not kill the process with SIGPIPE.
  for (int i = 0; i < 3; ++i) {
    try {
      ftp.ChangeDirectory("again");
    } catch (const EIdException&) {
    }
  }
  EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpControl, RefusedConnection) {
  // Binding to port 0 lets the system pick a free port, and getsockname reads which one. After
  // close nothing listens there, so the connect is refused.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);  // nothing listens on this port now
  ftp.Port = ntohs(a.sin_port);
  try {
    ftp.ConnectAndLogin();
    FAIL();
  } catch (const EIdSocketError& e) {
    EXPECT_EQ(e.LastError(), ECONNREFUSED);
  }
  EXPECT_FALSE(ftp.Connected());
  // A refused connect never counts as connected, so there is only the first status message and no
  // disconnect event.
  EXPECT_EQ(rec.status, (L{"Connecting to 127.0.0.1."}));
  EXPECT_EQ(rec.disconnects, 0);
}

TEST_F(FtpControl, NameThatDoesNotResolveKeepsIdleRunning) {
  int idles = 0;
  netpack::SetIdleHook([&] { ++idles; });
  // Names under .invalid never resolve, so the lookup fails with EIdHostNotFound while the idle
  // hook is installed.
  ftp.Host = "no-such-host.invalid";
  EXPECT_THROW(ftp.ConnectAndLogin(), EIdHostNotFound);
  EXPECT_EQ(rec.status.front(), "Resolving hostname no-such-host.invalid.");
  EXPECT_FALSE(ftp.Connected());
}

TEST_F(FtpControl, HostNameIsResolved) {
  standardLogin();
  ftp.Host = "localhost";
  ftp.ConnectAndLogin();
  // A host name is reported as being resolved before the connect message, which then shows the
  // resolved address.
  EXPECT_EQ(rec.status, (L{"Resolving hostname localhost.", "Connecting to 127.0.0.1.", "Connected."}));
}

TEST_F(FtpControl, AlreadyConnected) {
  standardLogin();
  ftp.ConnectAndLogin();
  // Connect is called through the base class to check that connecting twice is refused there as
  // well.
  TIdTCPClient& tcp = ftp;
  EXPECT_THROW(tcp.Connect(), EIdAlreadyConnected);
}

TEST_F(FtpControl, LineBreaksInArgumentsAreRefusedBeforeWriting) {
  standardLogin();
  server.on("CWD", "250 ok\r\n");
  ftp.ConnectAndLogin();
  // The bad arguments contain CR LF, LF, an embedded NUL (hence the explicit length 3) and a
  // trailing CR; each must be refused with EIdInvalidLine.
  const std::string bad[] = {"a\r\nDELE x", "a\nb", std::string("a\0b", 3), "x\r"};
  for (const auto& arg : bad) {
    EXPECT_THROW(ftp.ChangeDirectory(arg), EIdInvalidLine);
    EXPECT_THROW(ftp.RenameRemoteFile("ok", arg), EIdInvalidLine);
  }
  ftp.ChangeDirectory("fine");
  // Nothing from the refused calls reached the server; only the later valid CWD did.
  EXPECT_EQ(after(4), (L{"CWD fine"}));
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(FtpControl, OversizedRepliesAreProtocolErrorsThatDisconnect) {
  struct Case {
    std::string reply;
  } cases[] = {{"200 " + std::string(70 * 1024, 'x') + "\r\n"},
               {"200 " + std::string(70 * 1024, 'x')},  // no line end at all
               {[] {
                 std::string r = "200-start\r\n";
                 for (int i = 0; i < 1200; ++i) r += "200-more\r\n";
                 return r + "200 end\r\n";
               }()}};
  for (const auto& c : cases) {
    ScriptedFtpServer s;
    s.on("user", "230 ok\r\n");
    s.on("type", "200 ok\r\n");
    s.on("syst", "215 UNIX\r\n");
    s.on("NOOP", c.reply);
    s.on("NOOP", "200 second\r\n");
    TIdFTP f;
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.ConnectAndLogin();
    EXPECT_THROW(f.SendCmd("NOOP", {200}), EIdProtocolReplyError);
    EXPECT_FALSE(f.Connected());
  }
}

TEST_F(FtpControl, BusyGuardRefusesANestedCommand) {
  standardLogin();
  ftp.ConnectAndLogin();
  std::string nestedError;
  bool nestedDone = false;
  // The idle hook runs while the client waits for the CWD reply. The nestedDone flag makes it try
  // the nested command only once, and that command must be refused with EIdFTPBusy.
  netpack::SetIdleHook([&] {
    if (nestedDone) return;
    nestedDone = true;
    try {
      ftp.MakeDirectory("nested");
    } catch (const EIdFTPBusy& e) {
      nestedError = e.what();
    }
  });
  // Delay the reply so the wait takes at least one idle slice.
  server.handler([&](const std::string& line, ScriptedFtpServer::Reply& r) {
    // Returns false for every line that doesn't start with CWD; CWD itself is answered only after
    // a 150 ms sleep.
    if (line.rfind("CWD", 0) != 0) return false;
    usleep(150 * 1000);
    r = {"250 ok\r\n", After::Keep};
    return true;
  });
  ftp.ChangeDirectory("slow");
  EXPECT_TRUE(nestedDone);
  EXPECT_FALSE(nestedError.empty());
  EXPECT_TRUE(ftp.Connected());
  EXPECT_EQ(after(4), (L{"CWD slow"}));
  // Once the outer command finishes, the client is no longer busy and the nested command never
  // reached the wire.
  EXPECT_FALSE(ftp.Busy());
}

TEST_F(FtpControl, QuitFromInsideAWaitEndsTheCommand) {
  standardLogin();
  server.handler([&](const std::string& line, ScriptedFtpServer::Reply& r) {
    if (line.rfind("CWD", 0) != 0) return false;
    r = {"", After::Keep};  // never answers
    return true;
  });
  ftp.ConnectAndLogin();
  // QuitSession called from inside the wait ends the waiting CWD with EIdConnClosedGracefully, and
  // the disconnect is reported once.
  netpack::SetIdleHook([&] { ftp.QuitSession(); });
  EXPECT_THROW(ftp.ChangeDirectory("hang"), EIdConnClosedGracefully);
  EXPECT_FALSE(ftp.Connected());
  EXPECT_EQ(rec.disconnects, 1);
}

TEST_F(FtpControl, InterceptSeesWholeLinesAndConnectionEvents) {
  standardLogin();
  TIdLogDebug log;
  log.Active = true;
  std::vector<std::string> items, debug;
  log.OnLogItem = [&](TIdLogDebug*, std::string& t) { items.push_back(t); };
  log.DebugOutput = [&](const std::string& l) { debug.push_back(l); };
  ftp.Intercept = &log;
  ftp.ConnectAndLogin();
  ftp.Disconnect();
  // The intercept sees each whole line with Sent/Recv prefixes and <EOL> in place of the line end,
  // plus the connect and disconnect events. DebugOutput gets the same text ending in CRLF.
  EXPECT_EQ(items, (L{"Connected.", "Recv: 220 Scripted server ready<EOL>", "Sent: user jan<EOL>",
                      "Recv: 331 Password required<EOL>", "Sent: pass tajne<EOL>", "Recv: 230 Logged in<EOL>",
                      "Sent: type I<EOL>", "Recv: 200 Type set<EOL>", "Sent: syst<EOL>",
                      "Recv: 215 UNIX Type: L8<EOL>", "Disconnected."}));
  EXPECT_EQ(debug.front(), "Connected.\r\n");
}

TEST(ExtractQuotedPath, Cases) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"257 \"/pub/linux\" is current", "/pub/linux"},
               {"257 \"/\"", "/"},
               {"257 no quotes", ""},
               {"257 \"only one", ""},
               {"257 \"\"", ""},
               {"257 \"a\" and \"b\"", "a"}};
  for (const auto& c : cases) EXPECT_EQ(ExtractQuotedPath(c.in), c.out) << c.in;
}

TEST(FtpDefaults, PublishedDefaults) {
  TIdFTP f;
  // The defaults of a freshly built client, before anything is set.
  EXPECT_EQ(f.Port, 21);
  EXPECT_FALSE(f.Passive);
  EXPECT_EQ(f.TransferType(), ftBinary);
  EXPECT_EQ(f.RecvBufferSize, 8192);
  EXPECT_EQ(f.SendBufferSize, 1024);
  EXPECT_TRUE(f.InterceptEnabled);
  EXPECT_EQ(f.DataConnection, nullptr);
  EXPECT_FALSE(f.Connected());
}

}  // namespace
