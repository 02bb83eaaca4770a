// Replies of TIdFTP kept in step with its commands against the scripted server: preliminary
// replies read past, answers to ABOR that come in pairs, replies nobody asked for, and the
// reply limits that a box opened from inside a wait does not use up.
#include <gtest/gtest.h>

#include <utility>

#include "AimedClient.h"
#include "IdFTP.h"
#include "IdIdle.h"
#include "IdWaitTime.h"
#include "ScriptedFtpServer.h"
#include "SteadyClockShift.h"

using L = std::vector<std::string>;
using Transfer = ScriptedFtpServer::Transfer;

namespace {

std::string times(int n, const std::string& line) {
  std::string s;
  for (int i = 0; i < n; ++i) s += line;
  return s;
}

class FtpReplyStep : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    server.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
    server.passive();
    server.active();
    clienttest::aim(ftp, server, GetParam());
  }
  void TearDown() override { netpack::SetIdleHook(nullptr); }
  // Command lines after the login.
  L after() const {
    const L all = server.lines();
    return L(all.begin() + std::min<size_t>(4, all.size()), all.end());
  }
  // The next command gets its own reply.
  void expectInStep() {
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/home");
    EXPECT_TRUE(ftp.Connected());
  }
  // The code of the reply the call was refused with; 0 when it was not.
  template <class F>
  int refusedWith(F call, std::string* text = nullptr) {
    try {
      call();
    } catch (const EIdProtocolReplyError& e) {
      if (text) *text = e.what();
      return e.ReplyErrorCode();
    }
    return 0;
  }

  ScriptedFtpServer server;
  TIdFTP ftp;
};

INSTANTIATE_TEST_SUITE_P(Modes, FtpReplyStep, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

TEST_P(FtpReplyStep, PreliminaryRepliesAreReadPastAndTheFinalOneDecides) {
  struct Case {
    const char* prelim;
    const char* final;
    int refused;  // 0: the retrieval succeeds
  } cases[] = {
      {"120 Ready in a moment\r\n150 Opening data connection\r\n", "226 Transfer complete\r\n", 0},
      {"150 Opening data connection\r\n", "150 Still sending\r\n226 Transfer complete\r\n", 0},
      {"120 Ready in a moment\r\n125 Transfer starting\r\n", "150 Still sending\r\n110 Marker\r\n250 Done\r\n", 0},
      {"150 Opening data connection\r\n", "150 Still sending\r\n451 Local error\r\n", 451},
  };
  for (const Case& c : cases) {
    Transfer t;
    t.prelim = c.prelim;
    t.data = "xyz";
    t.final = c.final;
    server.onTransfer("retr", t);
  }
  ftp.ConnectAndLogin();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.prelim) + c.final);
    TMemoryStream dest;
    EXPECT_EQ(refusedWith([&] { ftp.DownloadToStream("f", dest); }), c.refused);
    EXPECT_EQ(dest.Data(), "xyz");
    expectInStep();
  }
}

TEST_P(FtpReplyStep, PreliminaryLinesUpToTheReplyLineLimitAreReadPast) {
  const int limit = int(TIdFTP::MaxReplyLines);
  // With the final line, `limit` lines in all.
  server.on("CWD", times(limit - 1, "120 Wait\r\n") + "250 CWD ok\r\n");
  Transfer t;
  t.data = "xyz";
  t.final = times(limit - 1, "150 Still sending\r\n") + "226 Transfer complete\r\n";
  server.onTransfer("retr", t);
  // One line more than the limit.
  server.on("CWD", times(limit, "120 Wait\r\n") + "250 CWD ok\r\n");
  ftp.ConnectAndLogin();
  EXPECT_NO_THROW(ftp.ChangeDirectory("a"));
  EXPECT_EQ(ftp.LastCmdResult().Text, "250 CWD ok");
  TMemoryStream dest;
  EXPECT_NO_THROW(ftp.DownloadToStream("f", dest));
  EXPECT_EQ(dest.Data(), "xyz");
  expectInStep();
  try {
    ftp.ChangeDirectory("b");
    ADD_FAILURE() << "a reply past the line limit was taken";
  } catch (const EIdProtocolReplyError& e) {
    EXPECT_STREQ(e.what(), "Reply has too many lines.");
  }
  EXPECT_FALSE(ftp.Connected());
}

TEST_P(FtpReplyStep, AborAnsweredTwiceWithNothingRunningLeavesTheNextCommandItsOwnReply) {
  server.on("ABOR", "426 No transfer to abort\r\n225 ABOR command successful\r\n");
  server.on("CWD", "550 No such directory\r\n");
  ftp.ConnectAndLogin();
  ftp.AbortTransfer();
  std::string text;
  EXPECT_EQ(refusedWith([&] { ftp.ChangeDirectory("missing"); }, &text), 550);
  EXPECT_EQ(text, "550 No such directory");
  expectInStep();
  EXPECT_EQ(after(), (L{"ABOR", "CWD missing", "PWD"}));
}

TEST_P(FtpReplyStep, AborAnsweredTwiceAfterTheTransferEndedIsReadWithIt) {
  Transfer t;
  t.data = "xyz";
  t.final = "";  // held: it comes with the answers to ABOR
  server.onTransfer("retr", t);
  server.on("ABOR", "226 Transfer complete\r\n426 No transfer to abort\r\n225 ABOR command successful\r\n");
  server.on("CWD", "550 No such directory\r\n");
  ftp.ConnectAndLogin();
  // Pressed in the wait for the final reply, once all the data has come.
  bool armed = false;
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode) { armed = true; };
  netpack::SetIdleHook([&] {
    if (std::exchange(armed, false)) ftp.AbortTransfer();
  });
  TMemoryStream dest;
  EXPECT_NO_THROW(ftp.DownloadToStream("f", dest));
  netpack::SetIdleHook(nullptr);
  EXPECT_EQ(dest.Data(), "xyz");
  EXPECT_FALSE(ftp.LastTransferAborted());
  EXPECT_EQ(ftp.OwedReplies(), 0);
  EXPECT_EQ(refusedWith([&] { ftp.ChangeDirectory("missing"); }), 550);
  expectInStep();
}

TEST_P(FtpReplyStep, ReplyNobodyAskedForIsNotTakenForTheNextCommand) {
  server.on("SITE", "200 OK\r\n226 Transfer complete\r\n");
  server.on("CWD", "550 No such directory\r\n");
  ftp.ConnectAndLogin();
  ftp.SendSiteCommand("chmod 644 f");
  EXPECT_EQ(refusedWith([&] { ftp.ChangeDirectory("missing"); }), 550);
  expectInStep();
}

// ---- Time a box is open

// "Przerwij" pressed in the wait for a final reply shows its box from inside that wait; the
// server answers at once. The user reads the box for longer than the abort's limit.
TEST_P(FtpReplyStep, TimeABoxIsOpenIsNotCountedAgainstTheAbortsLimit) {
  for (const bool box : {true, false}) {
    SCOPED_TRACE(box ? "box open" : "no box");
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
    s.passive();
    s.active();
    Transfer t;
    t.data = "xyz";
    t.final = "";
    s.onTransfer("retr", t);
    s.on("ABOR", "226 Transfer complete\r\n225 ABOR command successful\r\n");
    TIdFTP f;
    clienttest::aim(f, s, GetParam(), 10000);
    f.ConnectAndLogin();
    testsupport::SteadyClockShift clock;
    bool armed = false;
    f.OnWorkEnd = [&](TIdComponent*, TWorkMode) { armed = true; };
    netpack::SetIdleHook([&] {
      if (!std::exchange(armed, false)) return;
      f.AbortTransfer();
      if (box) {
        netpack::UncountedTime open;
        clock.pass(15000);
      } else {
        clock.pass(15000);
      }
    });
    TMemoryStream dest;
    if (box) {
      EXPECT_NO_THROW(f.DownloadToStream("f", dest));
      EXPECT_TRUE(f.Connected());
      EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
    } else {
      // Without a box the limit still holds: the session is out of step and ends.
      EXPECT_THROW(f.DownloadToStream("f", dest), EIdReadTimeout);
      EXPECT_FALSE(f.Connected());
    }
    netpack::SetIdleHook(nullptr);
    EXPECT_EQ(dest.Data(), "xyz");
  }
}

}  // namespace

namespace {

// "Przerwij" taken in the handler of a retrieval's work end: the data had all arrived, so the
// retrieval is whole and not reported as cut; a press while data still moves cuts it.
TEST_P(FtpReplyStep, AbortFromTheWorkEndOfAWholeRetrievalLeavesItWhole) {
  Transfer whole;
  whole.data = "queued";
  whole.final = "";
  server.onTransfer("retr", whole);
  Transfer endless;
  endless.data = std::string(4096, 'x');
  endless.endless = true;
  server.onTransfer("retr", endless);
  server.on("ABOR", "226 Transfer complete.\r\n225 ABOR command successful.\r\n");
  ftp.ConnectAndLogin();
  int ends = 0;
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode) {
    ++ends;
    ftp.AbortTransfer();
  };
  TMemoryStream dest;
  EXPECT_NO_THROW(ftp.DownloadToStream("f", dest));
  EXPECT_EQ(ends, 1);
  EXPECT_EQ(dest.Data(), "queued");
  EXPECT_FALSE(ftp.LastTransferAborted());
  expectInStep();

  ftp.OnWorkEnd = nullptr;
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) {
    ftp.OnWork = nullptr;
    ftp.AbortTransfer();
  };
  server.on("ABOR", "426 Transfer aborted.\r\n226 ABOR command successful.\r\n");
  TMemoryStream cut;
  try {
    ftp.DownloadToStream("g", cut);
  } catch (const EIdException&) {
  }
  EXPECT_TRUE(ftp.LastTransferAborted());
}

}  // namespace
