// Replies of TIdFTP kept in step with its commands against the scripted server: preliminary
// replies read past, answers to ABOR that come in pairs, replies nobody asked for, and the
// reply limits that a box opened from inside a wait does not use up.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>
#include <thread>
#include <utility>

#include "AimedClient.h"
#include "IdFTP.h"
#include "IdIdle.h"
#include "IdLogDebug.h"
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

// A plain session on `s`, PWD answered "/home", data connections of both kinds.
void scriptSession(ScriptedFtpServer& s) {
  s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
  s.passive();
  s.active();
}

class FtpReplyStep : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    scriptSession(server);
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
// server answers after it. The user reads the box for longer than the abort's limit.
TEST_P(FtpReplyStep, TimeABoxIsOpenIsNotCountedAgainstTheAbortsLimit) {
  for (const bool box : {true, false}) {
    SCOPED_TRACE(box ? "box open" : "no box");
    ScriptedFtpServer s;
    scriptSession(s);
    Transfer t;
    t.data = "xyz";
    t.final = "";
    s.onTransfer("retr", t);
    // The answer comes once the box has closed; without a box it never comes (one that had
    // come would be read all the same).
    s.on("ABOR", box ? ScriptedFtpServer::pause(300) + "226 Transfer complete\r\n225 ABOR command successful\r\n" : "");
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

// ---- Answers as real servers send them, in parts

namespace {

using S = ScriptedFtpServer;

// Sent lines and received lines of the protocol log, as the window's log sees them.
struct ProtocolLog {
  TIdLogDebug log;
  std::vector<std::string> items;
  explicit ProtocolLog(TIdFTP& ftp) {
    log.Active = true;
    log.OnLogItem = [this](TIdLogDebug*, std::string& text) { items.push_back(text); };
    ftp.Intercept = &log;
  }
};

// Waits until the client has taken in a reply and the server's close behind it.
void waitForTheClose(TIdFTP& ftp) {
  for (int i = 0; i < 2000 && !(ftp.InputWaiting() && ftp.PeerClosed()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  ASSERT_TRUE(ftp.PeerClosed());
}

struct AbortAnswer {
  const char* server;
  bool upload;
  std::string broken;  // what the transfer ends with once the client closed its data connection
  std::string abor;    // the answer to ABOR, read by the server after that
};

// "Przerwij" while data moves: however the server answers, the session stays connected and the
// next command gets its own reply; nothing is written but ABOR.
TEST_P(FtpReplyStep, AbortWhileDataMovesAsEachServerAnswersLeavesTheSessionInStep) {
  const AbortAnswer answers[] = {
      {"proftpd", false, "426 Transfer aborted. Data connection closed\r\n", S::pause(150) + "226 Abort successful\r\n"},
      {"pyftpdlib", false, "426 Transfer aborted via ABOR.\r\n", "226 ABOR command successful.\r\n"},
      {"pyftpdlib late", false, "426 Transfer aborted via ABOR.\r\n",
       S::pause(150) + "225 ABOR command successful; data channel closed.\r\n"},
      {"vsftpd", false, "426 Failure writing network stream.\r\n", "225 No transfer to ABOR.\r\n"},
      {"pure-ftpd", false, "426 Transfer aborted\r\n",
       "226-Since you see this ABOR must've succeeded\r\n" + S::pause(150) + "226 0.002 seconds (measured here)\r\n"},
      {"pure-ftpd 451", false, "426 Transfer aborted\r\n", S::pause(150) + "451 Transfer aborted\r\n"},
      {"pure-ftpd upload", true, "426 Transfer aborted\r\n",
       S::pause(150) + "451-Transfer aborted\r\n451 0.270 seconds (measured here), 383.79 Mbytes per second\r\n"},
      {"pure-ftpd after the data close", false,
       "150 1.479 seconds (measured here), 39.91 Mbytes per second\r\n" + S::pause(100) +
           "226 Since you see this ABOR must've succeeded\r\n",
       ""},
      {"proftpd upload", true, "426 Transfer aborted. Data connection closed\r\n", "226 Abort successful\r\n"},
      {"vsftpd upload", true, "226 Transfer complete.\r\n", S::pause(150) + "225 No transfer to ABOR.\r\n"},
  };
  for (const AbortAnswer& a : answers) {
    SCOPED_TRACE(a.server);
    ScriptedFtpServer s;
    scriptSession(s);
    Transfer t;
    if (a.upload) {
      t.receive = true;
      t.final = a.broken;
    } else {
      t.data = std::string(200000, 'x');
      t.holdOpen = true;
      t.broken = a.broken;
    }
    s.onTransfer(a.upload ? "STOR" : "RETR", t);
    s.on("ABOR", a.abor);
    s.on("CWD", "550 No such directory\r\n");
    TIdFTP f;
    clienttest::aim(f, s, GetParam());
    f.ConnectAndLogin();
    f.OnWork = [&](TIdComponent*, TWorkMode, int64_t) {
      f.OnWork = nullptr;
      f.AbortTransfer();
    };
    if (a.upload) {
      TMemoryStream src(std::string(4 * TIdFTP::DataBufferSize, 'u'));
      EXPECT_THROW(f.UploadFromStream(src, "up", false), EIdConnClosedGracefully);
    } else {
      TMemoryStream dest;
      EXPECT_NO_THROW(f.DownloadToStream("f", dest));
      EXPECT_TRUE(f.LastTransferAborted());
    }
    EXPECT_TRUE(f.Connected());
    EXPECT_EQ(refusedWith([&] { f.ChangeDirectory("missing"); }), 550);
    EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
    EXPECT_TRUE(f.Connected());
    const L all = s.lines();
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(L(all.end() - 3, all.end()), (L{"ABOR", "CWD missing", "PWD"}));
  }
}

// "Przerwij" once all the data has come: the file counts as fetched, whatever the ABOR gets.
TEST_P(FtpReplyStep, WholeRetrievalStoppedAtItsEndIsFetchedWhateverTheAbortIsAnswered) {
  const std::string answers[] = {
      "226 Transfer complete.\r\n" + S::pause(150) + "225 ABOR command successful.\r\n",
      "226 Transfer complete.\r\n" + S::pause(100) + "426 No transfer to abort.\r\n",
      "226 Transfer complete.\r\n426 No transfer to abort.\r\n" + S::pause(150) + "225 ABOR command successful.\r\n",
      "150 1.479 seconds (measured here), 39.91 Mbytes per second\r\n226 Since you see this ABOR must've "
      "succeeded\r\n",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    ScriptedFtpServer s;
    scriptSession(s);
    Transfer t;
    t.data = "xyz";
    t.final = "";  // it comes with the answers to ABOR
    s.onTransfer("retr", t);
    s.on("ABOR", answer);
    s.on("CWD", "550 No such directory\r\n");
    TIdFTP f;
    clienttest::aim(f, s, GetParam());
    f.ConnectAndLogin();
    f.OnWorkEnd = [&](TIdComponent*, TWorkMode) { f.AbortTransfer(); };
    TMemoryStream dest;
    EXPECT_NO_THROW(f.DownloadToStream("f", dest));
    f.OnWorkEnd = nullptr;
    EXPECT_EQ(dest.Data(), "xyz");
    EXPECT_FALSE(f.LastTransferAborted());
    EXPECT_TRUE(f.Connected());
    EXPECT_EQ(refusedWith([&] { f.ChangeDirectory("missing"); }), 550);
    EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
  }
}

// "STOP" with nothing running: one answer, two, or a lone 426 leave the session in step.
TEST_P(FtpReplyStep, AbortWithNothingRunningAsEachServerAnswersLeavesTheSessionInStep) {
  const std::string answers[] = {
      "226 Abort successful\r\n",                                   // proftpd, pure-ftpd
      "225 No transfer to ABOR.\r\n",                               // vsftpd, pyftpdlib
      "426 No transfer to abort\r\n",                               // a lone 426
      "426 No transfer to abort\r\n" + S::pause(150) + "225 ABOR command successful\r\n",
  };
  for (const std::string& answer : answers) {
    SCOPED_TRACE(answer);
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
    s.on("ABOR", answer);
    s.on("CWD", "550 No such directory\r\n");
    TIdFTP f;
    clienttest::aim(f, s, GetParam());
    f.ConnectAndLogin();
    f.AbortTransfer();
    std::string text;
    EXPECT_EQ(refusedWith([&] { f.ChangeDirectory("missing"); }, &text), 550);
    EXPECT_EQ(text, "550 No such directory");
    EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
    EXPECT_TRUE(f.Connected());
  }
}

// While an answer to ABOR is still missing, a command refused with 451 and nothing behind it
// keeps its own refusal: the late answer is never waited for without end.
TEST_P(FtpReplyStep, RefusalWith451WhileAnAnswerIsMissingIsTheCommandsOwn) {
  server.on("ABOR", "426 No transfer to abort\r\n");  // its confirmation never comes
  server.on("DELE", "451 Local error in processing\r\n");
  ftp.ConnectAndLogin();
  ftp.AbortTransfer();
  std::string text;
  EXPECT_EQ(refusedWith([&] { ftp.DeleteRemoteFile("f"); }, &text), 451);
  EXPECT_EQ(text, "451 Local error in processing");
  expectInStep();
}

// A notice the server sent before closing is the reply of the next command, which is not
// written: the protocol log ends with the notice, as the window's handlers read it.
TEST_P(FtpReplyStep, NoticeBeforeTheServersCloseIsTheNextCommandsReply) {
  const std::string notices[] = {
      "421 Control connection timed out.\r\n",
      "421-Server shutting down\r\n" + S::pause(100) + "421 Goodbye\r\n",
  };
  for (const std::string& notice : notices) {
    SCOPED_TRACE(notice);
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
    s.on("NOOP", S::Reply{"200 NOOP ok\r\n" + S::pause(50) + notice, S::After::Close});
    TIdFTP f;
    clienttest::aim(f, s, GetParam());
    ProtocolLog log(f);
    f.ConnectAndLogin();
    f.SendCmd("NOOP", {200});
    waitForTheClose(f);
    const std::string end = f.LastCmdResult().Text;
    try {
      f.ChangeDirectory("pub");
      ADD_FAILURE() << "the notice was not the reply";
    } catch (const EIdProtocolReplyError& e) {
      EXPECT_EQ(e.ReplyErrorCode(), 421);
    }
    EXPECT_EQ(f.LastCmdResult().Code, 421);
    ASSERT_FALSE(log.items.empty());
    EXPECT_EQ(log.items.back().substr(0, 10), "Recv: 421 ");
    for (const std::string& item : log.items) EXPECT_NE(item, "Sent: CWD pub<EOL>");
  }
}

// A reply that has begun before a command is read to its end line and dropped whole: the
// command and the ones after it get their own replies.
TEST_P(FtpReplyStep, ReplyThatHasBegunIsDroppedWholeBeforeTheNextCommand) {
  server.on("NOOP", "200 NOOP ok\r\n421-Server shutting down\r\n" + S::pause(300) + "421 in 5 minutes\r\n");
  server.on("SIZE", "213 200000\r\n");
  Transfer t;
  t.data = "xyz";
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  ftp.SendCmd("NOOP", {200});
  EXPECT_EQ(ftp.QueryFileSize("f"), 200000);
  TMemoryStream dest;
  EXPECT_NO_THROW(ftp.DownloadToStream("f", dest));
  EXPECT_EQ(dest.Data(), "xyz");
  expectInStep();
}

// A multi-line reply ends at the line that begins with its code and a blank, as sent: an inner
// line padded with a blank does not end it.
TEST_P(FtpReplyStep, PaddedInnerLineDoesNotEndAMultiLineReply) {
  server.on("CWD", "250-Welcome\r\n 250 padded inner line\r\n" + S::pause(100) + "250 CWD command successful\r\n");
  server.on("CWD", "550 No such directory\r\n");
  ftp.ConnectAndLogin();
  EXPECT_NO_THROW(ftp.ChangeDirectory("pub"));
  EXPECT_EQ(ftp.LastCmdResult().Text, "250 CWD command successful");
  EXPECT_EQ(ftp.LastCmdResult().Lines, (L{"250-Welcome", "250 padded inner line", "250 CWD command successful"}));
  EXPECT_EQ(refusedWith([&] { ftp.ChangeDirectory("missing"); }), 550);
  expectInStep();
}

// The client with its control socket in reach, to see when a reply has arrived in it.
struct SocketFtp : TIdFTP {
  int fd() const { return socket_ ? socket_->fd() : -1; }
};

// The limit of an owed reply passes while the reply already waits in the socket: it is read.
TEST_P(FtpReplyStep, ReplyThatArrivedWhenItsLimitPassedIsRead) {
  ScriptedFtpServer s;
  s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
  s.on("ABOR", S::pause(100) + "225 ABOR command successful\r\n");
  SocketFtp f;
  clienttest::aim(f, s, GetParam(), 10000);
  f.ConnectAndLogin();
  testsupport::SteadyClockShift clock;
  f.AbortTransfer();
  bool armed = true;
  netpack::SetIdleHook([&] {
    if (!std::exchange(armed, false)) return;
    pollfd p{f.fd(), POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 10000), 1);
    clock.pass(20000);
  });
  EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
  netpack::SetIdleHook(nullptr);
  EXPECT_FALSE(armed);
  EXPECT_TRUE(f.Connected());
}

}  // namespace
