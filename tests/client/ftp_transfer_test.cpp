// Data connections of TIdFTP against the scripted server: wire order in both modes, PASV replies,
// final replies, stores, abort and the replies it leaves owed, local files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AimedClient.h"
#include "IdFTP.h"
#include "IdIdle.h"
#include "ScriptedFtpServer.h"

namespace fs = std::filesystem;
using L = std::vector<std::string>;
using Transfer = ScriptedFtpServer::Transfer;

namespace {

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char((i * 131 + i / 7) & 0xff);
  return s;
}

std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Each test runs twice: the parameter is true for passive mode and false for active mode, as the
// instantiation's names show.
class FtpTransfer : public ::testing::TestWithParam<bool> {
 protected:
  // The server is scripted first: login with "/home" as the PWD answer, a 225 reply for ABOR, and
  // both data modes enabled. Only then is the client aimed at it in this run's mode.
  void SetUp() override {
    server.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
    server.on("ABOR", "225 ABOR command successful.\r\n");
    server.passive();
    server.active();
    clienttest::aim(ftp, server, GetParam());
  }
  // Idle hooks in the tests capture test-body locals by reference, so the hook is cleared here and
  // cannot run after those locals are gone.
  void TearDown() override { netpack::SetIdleHook(nullptr); }
  // Events after the login.
  L after() {
    // The first four events belong to the login. The min keeps begin()+n inside the vector when
    // fewer events were logged.
    auto all = server.events();
    return L(all.begin() + std::min<size_t>(4, all.size()), all.end());
  }
  // In passive mode the server accepts the client's data connection; in active mode it connects to
  // the client's listener.
  std::string dataOpen() const { return GetParam() ? "<data accepted>" : "<data connected>"; }
  std::string setup() const { return GetParam() ? "PASV" : "PORT"; }
  // The session is in step: a command gets its own reply.
  void expectInStep() {
    // PWD must come back with the login script's "/home". If an owed reply were still unread, PWD
    // would get that reply instead.
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/home");
    EXPECT_TRUE(ftp.Connected());
  }

  // The server is declared before the client, so the client is destroyed first while the server
  // still exists.
  ScriptedFtpServer server;
  TIdFTP ftp;
};

INSTANTIATE_TEST_SUITE_P(Modes, FtpTransfer, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// More than three data buffers and not a whole number of them.
const size_t kSeveralBuffers = 3 * size_t(TIdFTP::DataBufferSize) + 12345;

// The payload spans more than three buffers and ends in a partial one. Its file name has a space,
// which must reach the wire unchanged.
TEST_P(FtpTransfer, RetrievalWireOrderDataAndWorkEvents) {
  const std::string payload = pattern(kSeveralBuffers);
  Transfer t;
  t.data = payload;
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  L ev;
  int64_t last = -1;
  size_t chunks = 0;
  bool senderIsData = true;
  // senderIsData only ever goes from true to false, so one event from the wrong sender fails the
  // test for good.
  ftp.OnWorkBegin = [&](TIdComponent* s, TWorkMode m, int64_t max) {
    senderIsData = senderIsData && s == ftp.DataConnection && s != &ftp;
    ev.push_back("B" + std::to_string(m) + ":" + std::to_string(max));
  };
  ftp.OnWork = [&](TIdComponent* s, TWorkMode, int64_t n) {
    senderIsData = senderIsData && s == ftp.DataConnection;
    // The first step is measured from 0, not -1. With buffer size B, counts such as B, 2B, 3B,
    // 3B+12345 pass, but any jump larger than B fails.
    EXPECT_LE(n - std::max<int64_t>(last, 0), TIdFTP::DataBufferSize);
    last = n;
    ++chunks;
    ftp.SelectTransferType(ftASCII);  // no effect while a transfer runs
  };
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode m) { ev.push_back("E" + std::to_string(m)); };
  TMemoryStream dest;
  ftp.DownloadToStream("a b.bin", dest);
  EXPECT_EQ(dest.Data(), payload);
  // A retrieval reports reading (mode 0) with max 0, since no size is known in advance, and
  // exactly one begin and one end.
  EXPECT_EQ(ev, (L{"B0:0", "E0"}));
  EXPECT_EQ(last, int64_t(kSeveralBuffers));
  EXPECT_GE(chunks, 4u);
  EXPECT_TRUE(senderIsData);
  // The ASCII selection made during the transfer left the type binary.
  EXPECT_EQ(ftp.TransferType(), ftBinary);
  EXPECT_EQ(ftp.DataConnection, nullptr);
  L got = after();
  // ASSERT stops the test here so that got[0..2] is never read out of range.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].substr(0, 4), setup());
  EXPECT_EQ(got[1], "retr a b.bin");
  EXPECT_EQ(got[2], dataOpen());
  // In active mode the PORT command must advertise the loopback address; rfind at position 0 is a
  // prefix test.
  if (!GetParam()) {
    EXPECT_EQ(got[0].rfind("PORT 127,0,0,1,", 0), 0u);
  }
  expectInStep();
}

TEST_P(FtpTransfer, ListingLinesAndEmptyListing) {
  Transfer t;
  // The listing mixes a CRLF line, a bare-LF line and a last line with no terminator. All three
  // must come out as lines without their endings.
  t.data = "drwxr-xr-x 2 0 0 4096 Jan 01 10:00 pub files\r\nlast\nno end";
  server.onTransfer("list", t);
  Transfer empty;
  server.onTransfer("nlst", empty);
  ftp.ConnectAndLogin();
  // The stale entry shows that the listing replaces the vector's contents rather than appending to
  // it.
  std::vector<std::string> lines{"stale"};
  ftp.ListDirectory(lines, "", true);
  EXPECT_EQ(lines, (L{"drwxr-xr-x 2 0 0 4096 Jan 01 10:00 pub files", "last", "no end"}));
  // The empty nlst transfer must leave the vector empty, not keep the earlier lines.
  ftp.ListDirectory(lines, "  *.txt ", false);
  EXPECT_TRUE(lines.empty());
  L got = after();
  EXPECT_NE(std::find(got.begin(), got.end(), "list"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "nlst   *.txt"), got.end());  // trimmed at both ends only
}

TEST_P(FtpTransfer, FinalRepliesAfter426) {
  struct Case {
    std::string final;
    bool ok;
  } cases[] = {
      {"426 Broken\r\n226 Done\r\n", true},
      {"426 Broken\r\n225 Aborted\r\n", true},
      {"250 Done\r\n", true},
      {"426 Broken\r\n550 Odd\r\n", false},
      {"426 Broken\r\n", false},  // never confirmed: the transfer broke
      {"451 Local error\r\n", false},
  };
  // Kept short so that any wait for a reply that never comes in these cases stays brief.
  ftp.OwedReplyTimeoutMs = 300;
  // One script is queued per case, in the order the second loop downloads. The first case's script
  // therefore serves the first download.
  for (const auto& c : cases) {
    Transfer t;
    t.data = "xyz";
    t.final = c.final;
    server.onTransfer("retr", t);
  }
  ftp.ConnectAndLogin();
  for (const auto& c : cases) {
    TMemoryStream dest;
    if (c.ok) {
      EXPECT_NO_THROW(ftp.DownloadToStream("f", dest)) << c.final;
    } else {
      EXPECT_THROW(ftp.DownloadToStream("f", dest), EIdProtocolReplyError) << c.final;
    }
    // The data arrives in every case; only the final reply decides success or failure.
    EXPECT_EQ(dest.Data(), "xyz");
    // Even after a failing case, the next command still gets its own reply.
    expectInStep();
  }
}

TEST_P(FtpTransfer, StoresSendTheWholeStreamFromItsStart) {
  const std::string payload = pattern(70000);
  Transfer t;
  t.receive = true;
  server.onTransfer("STOR", t);
  // The same receiving script serves all three store commands.
  server.onTransfer("APPE", t);
  server.onTransfer("STOU", t);
  ftp.ConnectAndLogin();
  TMemoryStream src(payload);
  // The stream is moved off its start. The upload must still send all 70000 bytes and announce
  // 70000, not 69500, as its max.
  src.Seek(500);
  L ev;
  ftp.OnWorkBegin = [&](TIdComponent*, TWorkMode m, int64_t max) { ev.push_back("B" + std::to_string(m) + ":" + std::to_string(max)); };
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode m) { ev.push_back("E" + std::to_string(m)); };
  ftp.UploadFromStream(src, "up.bin", false);
  EXPECT_EQ(server.dataReceived(), payload);
  EXPECT_EQ(ev, (L{"B1:70000", "E1"}));
  TMemoryStream small("ab");
  // The first upload left small at its end, so "ab" arriving twice proves each upload rewinds the
  // stream. true selects APPE.
  ftp.UploadFromStream(small, "up.bin", true);
  // An empty remote name with no append sends STOU with an empty argument, logged as "STOU ".
  ftp.UploadFromStream(small, "", false);
  EXPECT_EQ(server.dataReceived(), payload + "abab");
  L got = after();
  EXPECT_NE(std::find(got.begin(), got.end(), "STOR up.bin"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "APPE up.bin"), got.end());
  EXPECT_NE(std::find(got.begin(), got.end(), "STOU "), got.end());
}

TEST_P(FtpTransfer, EmptyFileUploadSendsNoDataAndReportsBeginMaxZeroThenEnd) {
  // The process id in the name keeps concurrent test processes from sharing the file.
  fs::path file = fs::temp_directory_path() / ("orbeline-empty-" + std::to_string(::getpid()));
  std::ofstream(file).close();
  Transfer t;
  t.receive = true;
  server.onTransfer("STOR", t);
  ftp.ConnectAndLogin();
  L ev;
  ftp.OnWorkBegin = [&](TIdComponent*, TWorkMode m, int64_t max) { ev.push_back("B" + std::to_string(m) + ":" + std::to_string(max)); };
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ev.push_back("W"); };
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode m) { ev.push_back("E" + std::to_string(m)); };
  ftp.UploadFromFile(file.string(), "empty.txt", false);
  // Mode 1 is writing. With zero bytes no OnWork fires, yet begin and end are still reported.
  EXPECT_EQ(ev, (L{"B1:0", "E1"}));
  EXPECT_EQ(server.dataReceived(), "");
  fs::remove(file);
}

TEST_P(FtpTransfer, Store110IsAcceptedInPassiveModeOnly) {
  Transfer t;
  // The 110 reply arrives before the data connection is used.
  t.prelim = "110 Restart marker\r\n";
  t.receive = true;
  server.onTransfer("STOR", t);
  ftp.ConnectAndLogin();
  TMemoryStream src("data");
  if (GetParam()) {
    ftp.UploadFromStream(src, "x", false);
    EXPECT_EQ(server.dataReceived(), "data");
  } else {
    EXPECT_THROW(ftp.UploadFromStream(src, "x", false), EIdProtocolReplyError);
  }
  expectInStep();  // in active mode the final reply of the refused store is read first
}

TEST_P(FtpTransfer, AbortFromAWorkEventEndsWithoutErrorAndOwesNothing) {
  Transfer t;
  t.data = pattern(kSeveralBuffers);
  // holdOpen keeps the server's data side open, so only the client's abort can end the transfer.
  t.holdOpen = true;
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  ftp.OwedReplyTimeoutMs = 200;
  // The abort fires on the first work event, before the full payload arrives.
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ftp.AbortTransfer(); };
  TMemoryStream dest;
  EXPECT_NO_THROW(ftp.DownloadToStream("f", dest));
  // Only a part of the payload was stored before the abort took effect.
  EXPECT_LT(dest.Size(), int64_t(kSeveralBuffers));
  EXPECT_EQ(ftp.OwedReplies(), 0);  // 426 and the ABOR reply were read by the transfer
  expectInStep();
  EXPECT_NE(std::find(server.events().begin(), server.events().end(), "ABOR"), server.events().end());
}

// The abort runs from inside a wait rather than from a work event. The transfer then fails, and
// its replies stay owed to the next command.
TEST_P(FtpTransfer, AbortFromAWaitLeavesRepliesThatTheNextCommandReadsFirst) {
  Transfer t;
  t.data = "first part";
  t.holdOpen = true;
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  int64_t got = 0;
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t n) { got = n; };
  // "first part" is 10 bytes, so the idle hook aborts once the whole held-open payload has been
  // counted.
  netpack::SetIdleHook([&] {
    if (got == 10) ftp.AbortTransfer();
  });
  TMemoryStream dest;
  EXPECT_THROW(ftp.DownloadToStream("f", dest), EIdConnClosedGracefully);
  // got stays 10, so a hook left installed would abort again while expectInStep waits for PWD.
  netpack::SetIdleHook(nullptr);
  EXPECT_EQ(dest.Data(), "first part");
  EXPECT_EQ(ftp.DataConnection, nullptr);
  // Two replies are owed. The PWD in expectInStep reads both before its own, which brings the
  // count to zero.
  EXPECT_EQ(ftp.OwedReplies(), 2);
  expectInStep();
  EXPECT_EQ(ftp.OwedReplies(), 0);
}

TEST_P(FtpTransfer, AbortedStoreIsNeverReportedAsDone) {
  Transfer t;
  t.receive = true;
  server.onTransfer("STOR", t);
  ftp.ConnectAndLogin();
  // Aborting in the first work event interrupts a 200000-byte store. The store must then throw,
  // never complete normally.
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ftp.AbortTransfer(); };
  TMemoryStream src(pattern(200000));
  EXPECT_THROW(ftp.UploadFromStream(src, "x", false), EIdConnClosedGracefully);
  // Cleared so that no further work event can trigger another abort.
  ftp.OnWork = nullptr;
  expectInStep();
}

TEST_P(FtpTransfer, AborWithNoTransferRunningHasItsReplyReadBeforeTheNextCommand) {
  ftp.ConnectAndLogin();
  // Nothing is transferring, so the 225 for ABOR stays owed. PWD reads it first, and the wire
  // shows ABOR then PWD.
  ftp.AbortTransfer();
  EXPECT_EQ(ftp.OwedReplies(), 1);
  expectInStep();
  EXPECT_EQ(after(), (L{"ABOR", "PWD"}));
}

TEST_P(FtpTransfer, OwedReplyThatNeverComesDisconnectsAfterTheBoundedWait) {
  // The handler claims only ABOR and returns false for every other line, which leaves them to the
  // normal script.
  server.handler([](const std::string& line, ScriptedFtpServer::Reply& r) {
    if (line != "ABOR") return false;
    r.bytes.clear();  // a server that never answers ABOR
    return true;
  });
  ftp.ConnectAndLogin();
  ftp.OwedReplyTimeoutMs = 200;
  int idles = 0;
  // Counting idle calls shows the bounded wait keeps running the idle hook.
  netpack::SetIdleHook([&] { ++idles; });
  ftp.AbortTransfer();
  // The 200 ms wait for the ABOR reply ends in a read timeout and a disconnect, and the client is
  // no longer busy afterwards.
  EXPECT_THROW(ftp.QueryCurrentDirectory(), EIdReadTimeout);
  EXPECT_FALSE(ftp.Connected());
  EXPECT_GT(idles, 0);
  EXPECT_FALSE(ftp.Busy());
}

TEST_P(FtpTransfer, RefusedRetrievalLeavesAnExistingLocalFileUntouched) {
  fs::path file = fs::temp_directory_path() / ("orbeline-keep-" + std::to_string(::getpid()));
  // The old content is longer than "new". Without truncation the file would read "new content that
  // is longer".
  std::ofstream(file, std::ios::binary) << "old content that is longer";
  Transfer refused;
  refused.prelim = "550 No such file\r\n";
  server.onTransfer("retr", refused);
  Transfer ok;
  ok.data = "new";
  server.onTransfer("retr", ok);
  ftp.ConnectAndLogin();
  // The 550 refuses the retrieval, so the local file must not be opened for writing or truncated.
  EXPECT_THROW(ftp.DownloadToFile("missing", file.string(), true), EIdProtocolReplyError);
  EXPECT_EQ(readFile(file), "old content that is longer");
  EXPECT_THROW(ftp.DownloadToFile("f", file.string(), false), EIdFTPFileAlreadyExists);
  ftp.DownloadToFile("f", file.string(), true);
  EXPECT_EQ(readFile(file), "new");  // an accepted retrieval truncates
  fs::remove(file);
  expectInStep();
}

TEST_P(FtpTransfer, BadPasvReplyRaisesBeforeTheCommandIsSent) {
  if (!GetParam()) GTEST_SKIP() << "passive mode only";
  // The fifth field, 256, is outside the 0–255 range of one PASV byte.
  server.passive([](int) { return std::string("227 Entering Passive Mode (127,0,0,1,256,4).\r\n"); });
  ftp.ConnectAndLogin();
  TMemoryStream dest;
  EXPECT_THROW(ftp.DownloadToStream("f", dest), EIdProtocolReplyError);
  // Only PASV reached the wire; the retrieval command was never sent.
  EXPECT_EQ(after(), (L{"PASV"}));
  expectInStep();
}

TEST_P(FtpTransfer, PasvReplyFormsAndForeignAddressGoToTheControlPeer) {
  if (!GetParam()) GTEST_SKIP() << "passive mode only";
  using F = std::function<std::string(int)>;
  F forms[] = {
      [](int p) { return "227 Entering Passive Mode (" + ScriptedFtpServer::pasvFields("127,0,0,1", p) + ")\r\n"; },
      [](int p) { return "227 Entering Passive Mode (" + ScriptedFtpServer::pasvFields("127,0,0,1", p) + ").\r\n"; },
      [](int p) { return "227 Entering Passive Mode " + ScriptedFtpServer::pasvFields("127,0,0,1", p) + "\r\n"; },
      [](int p) { return "227 Entering Passive Mode " + ScriptedFtpServer::pasvFields("10,11,12,13", p) + ".\r\n"; },
      [](int p) { return "227 Entering Passive Mode (" + ScriptedFtpServer::pasvFields("192,0,2,7", p) + ")\r\n"; },
  };
  Transfer t;
  t.data = "ok";
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  for (auto& f : forms) {
    server.passive(f);
    TMemoryStream dest;
    ftp.DownloadToStream("f", dest);
    EXPECT_EQ(dest.Data(), "ok");
  }
}

// The PASV reply is valid, but the data connection fails. The retrieval's reply is then left owed.
TEST_P(FtpTransfer, FailedPassiveConnectHasTheCommandReplyReadLater) {
  if (!GetParam()) GTEST_SKIP() << "passive mode only";
  server.passive(ScriptedFtpServer::pasvReply, true);
  Transfer t;
  server.onTransfer("retr", t);  // answers 150, then 425 as nobody connected
  ftp.ConnectAndLogin();
  TMemoryStream dest;
  // The socket error leaves no data connection and exactly one owed reply, which the next PWD
  // reads first.
  EXPECT_THROW(ftp.DownloadToStream("f", dest), EIdSocketError);
  EXPECT_EQ(ftp.DataConnection, nullptr);
  EXPECT_EQ(ftp.OwedReplies(), 1);
  expectInStep();
}

TEST_P(FtpTransfer, ActiveListenerTakesOnlyTheControlPeer) {
  if (GetParam()) GTEST_SKIP() << "active mode only";
  Transfer t;
  t.data = "genuine";
  // The server first lets another connection reach the client's listener. The client must accept
  // only the control peer's connection, so the data is "genuine".
  t.intruderFirst = true;
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  TMemoryStream dest;
  ftp.DownloadToStream("f", dest);
  EXPECT_EQ(dest.Data(), "genuine");
}

TEST_P(FtpTransfer, SizeAbove4GiB) {
  // 6442450944 is 6 GiB, above 2^32 = 4294967296, so the size must be kept in 64 bits.
  server.on("SIZE", "213 6442450944\r\n");
  ftp.ConnectAndLogin();
  EXPECT_EQ(ftp.QueryFileSize("big.iso"), 6442450944LL);
}

}  // namespace

// Six fields give four address bytes and a port of p1*256+p2. For example, 19,137 gives 4864+137 =
// 5001, 4,0 gives 1024 and 255,255 gives 65535. A field out of range, a wrong field count,
// non-digits, a four-digit field, reversed parentheses or no numbers at all must fail.
TEST(PassiveReply, Parsing) {
  struct Case {
    std::string text;
    bool ok;
    std::string address;
    int port;
  } cases[] = {
      {"227 Entering Passive Mode (192,168,1,2,19,137)", true, "192.168.1.2", 5001},
      {"227 Entering Passive Mode 192,168,1,2,19,137", true, "192.168.1.2", 5001},
      {"227 Entering Passive Mode (192,168,1,2,19,137).", true, "192.168.1.2", 5001},
      {"227 Entering Passive Mode 192,168,1,2,19,137.", true, "192.168.1.2", 5001},
      {"227 (10,0,0,5,4,0)", true, "10.0.0.5", 1024},
      {"227 ( 10, 0, 0, 5, 255, 255 )", true, "10.0.0.5", 65535},
      {"227 (10,0,0,5,256,0)", false, "", 0},
      {"227 (10,0,0,5,4,-1)", false, "", 0},
      {"227 (300,0,0,5,4,0)", false, "", 0},
      {"227 (10,0,0,5,4)", false, "", 0},
      {"227 (10,0,0,5,4,0,7)", false, "", 0},
      {"227 (a,b,c,d,e,f)", false, "", 0},
      {"227 (10,0,0,5,4,0000)", false, "", 0},
      {"227 )10,0,0,5,4,0(", false, "", 0},
      {"227 Entering Passive Mode", false, "", 0},
  };
  for (const auto& c : cases) {
    std::string address;
    // port starts at -1, and address and port are checked only when parsing succeeds.
    int port = -1;
    EXPECT_EQ(ParsePassiveReply(c.text, address, port), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(address, c.address) << c.text;
      EXPECT_EQ(port, c.port) << c.text;
    }
  }
}
