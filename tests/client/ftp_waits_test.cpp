// What stops the client's waits and what bounds what a server can make it do: abort of a name
// lookup, a TCP connect and a held final reply; multi-line replies with short lines; the
// listing's streaming split and its ceiling; SIZE replies; local targets that are links.
#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "AimedClient.h"
#include "IdFTP.h"
#include "IdIdle.h"
#include "ScriptedFtpServer.h"
#include "SilentHost.h"

namespace fs = std::filesystem;
using L = std::vector<std::string>;
using Transfer = ScriptedFtpServer::Transfer;

namespace {

// Binary mode keeps the CR LF bytes as they are, so the contents can be compared byte for byte
// with what the server sent.
std::string readFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Shared by the fixture and by the tests that build their own server: a login that ends in /home,
// with the data connections scripted as passive.
void scriptLogin(ScriptedFtpServer& s) {
  s.scriptLogin(ScriptedFtpServer::Login::withPwd("/home"));
  s.passive();
}

// Each test gets a scripted server and a client set up against it, with the login scripted but not
// yet run.
class FtpWaits : public ::testing::Test {
 protected:
  void SetUp() override {
    scriptLogin(server);
    clienttest::aim(ftp, server, true);
  }
  // The idle hook is global and its lambdas capture locals of the test, so it must be cleared
  // before those locals go away.
  void TearDown() override { netpack::SetIdleHook(nullptr); }
  // A query answered with /home, from a client that is still connected, shows that every command
  // after an abort or error still gets its own reply.
  void expectInStep() {
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/home");
    EXPECT_TRUE(ftp.Connected());
  }
  // Drops the first four lines the server received, the login's commands ("user u", "pass p",
  // "type I", "syst" in the multi-line test), so counts see only what the test sent; the min
  // covers a log shorter than four.
  L after() {
    auto all = server.lines();
    return L(all.begin() + std::min<size_t>(4, all.size()), all.end());
  }
  ScriptedFtpServer server;
  TIdFTP ftp;
};

// ---- Stopping a connect

TEST_F(FtpWaits, LookupAndConnectEndWithinTwoIdleSlicesOfTheStop) {
  // The listener's full accept queue leaves a TCP connect to it pending, so only the stop can end
  // that wait.
  SilentListener silent;
  ASSERT_TRUE(silent.silent()) << "the accept queue could not be filled";
  enum class Wait { Lookup, Connect };
  enum class Stop { Abort, Disconnect };
  // Four runs: each kind of wait, each stopped by an abort and by a disconnect.
  for (Wait wait : {Wait::Lookup, Wait::Connect}) {
    for (Stop stop : {Stop::Abort, Stop::Disconnect}) {
      SCOPED_TRACE(std::to_string(int(wait)) + "/" + std::to_string(int(stop)));
      // Declared outside the branch so that the held lookup lives through the whole
      // ConnectAndLogin call.
      std::unique_ptr<HeldNameLookup> held;
      TIdFTP f;
      if (wait == Wait::Lookup) {
        held = std::make_unique<HeldNameLookup>();
        f.Host = "held.lookup.test";
        f.Port = server.port();
      } else {
        f.Host = "127.0.0.1";
        f.Port = silent.port();
      }
      // The stop comes on the third idle call, by which point the client is surely inside its
      // wait.
      int idles = 0, stoppedAt = -1;
      netpack::SetIdleHook([&] {
        if (++idles != 3) return;
        stoppedAt = idles;
        // A fatal failure here returns only from the hook, and the stop is then never issued.
        ASSERT_TRUE(f.Connecting());
        if (stop == Stop::Abort) f.AbortTransfer();
        else f.Disconnect();
      });
      try {
        f.ConnectAndLogin();
        ADD_FAILURE() << "connected";
      } catch (const EIdSocketError& e) {
        // Both kinds of stop end both waits with the same error code.
        EXPECT_EQ(e.LastError(), ECONNABORTED);
      }
      netpack::SetIdleHook(nullptr);
      EXPECT_EQ(stoppedAt, 3);
      // After the stop, the wait may last at most two more idle calls before it returns.
      EXPECT_LE(idles - stoppedAt, 2);  // each slice is 50 ms
      EXPECT_FALSE(f.Connected());
      EXPECT_FALSE(f.Connecting());
      EXPECT_FALSE(f.Busy());
    }
  }
  // Neither wait got as far as the scripted server: the lookup was held, and the connect went to
  // the silent listener.
  EXPECT_EQ(server.connections(), 0);
}

TEST_F(FtpWaits, AbortDuringTheLoginEndsTheAttempt) {
  // Only the user command gets its scripted reply emptied, so the login hangs waiting for it.
  server.handler([](const std::string& line, ScriptedFtpServer::Reply& r) {
    if (line != "user jan") return false;
    r.bytes.clear();  // the reply is held
    return true;
  });
  netpack::SetIdleHook([&] {
    // A timeout of 0 checks the server's log without waiting, so the hook aborts only once the
    // user command has arrived.
    if (server.waitForLine("user jan", 0)) ftp.AbortTransfer();
  });
  EXPECT_THROW(ftp.ConnectAndLogin(), EIdException);
  EXPECT_FALSE(ftp.Connected());
  // Apart from the user command, the server received nothing.
  EXPECT_EQ(server.lines(), (L{"user jan"}));  // no ABOR inside a login
}

// ---- Stopping the wait for a final reply

TEST_F(FtpWaits, AbortWhileTheFinalReplyIsHeld) {
  // Two cases of ABOR handling: the server sends the data and then holds the final reply, and ABOR
  // is either answered with 426 then 226 or not answered at all.
  struct Case {
    const char* what;
    std::string aborReply;
    bool completes;
  } cases[] = {
      {"answered", "426 Transfer aborted.\r\n226 ABOR successful.\r\n", true},
      {"silent", "", false},
  };
  // The process id keeps parallel test processes from sharing this file.
  const fs::path file = fs::temp_directory_path() / ("orbeline-held-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    scriptLogin(s);
    s.on("ABOR", c.aborReply);
    Transfer t;
    t.data = "whole file";
    t.final = "";  // the final reply is held
    s.onTransfer("retr", t);
    TIdFTP f;
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.Passive = true;
    // Bounds how long the client waits after the abort for the replies it is still owed.
    f.OwedReplyTimeoutMs = 300;
    f.ConnectAndLogin();
    bool dataEnded = false, aborted = false;
    f.OnWorkEnd = [&](TIdComponent*, TWorkMode) { dataEnded = true; };
    netpack::SetIdleHook([&] {
      // The abort is issued once, after the data has ended and the data connection is gone, so it
      // reaches only the wait for the held final reply.
      if (dataEnded && !aborted && !f.DataConnection) {
        aborted = true;
        f.AbortTransfer();
      }
    });
    // With the ABOR replies answered, the download completes, the file is whole and the next query
    // still gets its own reply.
    if (c.completes) {
      f.DownloadToFile("f", file.string(), true);
      EXPECT_EQ(readFile(file), "whole file");
      EXPECT_FALSE(f.LastTransferAborted());  // it had all its data
      EXPECT_EQ(f.QueryCurrentDirectory(), "/home");
    } else {
      // With nothing answered, the wait ends at the 300 ms limit, and the client disconnects
      // instead of going on out of step.
      EXPECT_THROW(f.DownloadToFile("f", file.string(), true), EIdReadTimeout);
      EXPECT_FALSE(f.Connected());
    }
    netpack::SetIdleHook(nullptr);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(f.Busy());
  }
  fs::remove(file);
}

TEST_F(FtpWaits, AbortWhileASizeReplyIsHeldDisconnectsAfterTheLimit) {
  // The SIZE and ABOR replies are both empty, so neither ever arrives.
  server.on("SIZE", "");
  server.on("ABOR", "");
  ftp.ConnectAndLogin();
  // Set after the login, so the login itself runs without this limit.
  ftp.OwedReplyTimeoutMs = 200;
  netpack::SetIdleHook([&] {
    // The abort waits until the server has the SIZE command and the client's OwedReplies count is
    // zero.
    if (server.waitForLine("SIZE f", 0) && ftp.OwedReplies() == 0) ftp.AbortTransfer();
  });
  EXPECT_THROW(ftp.QueryFileSize("f"), EIdReadTimeout);
  // The limit passes with no reply, and the client drops the connection.
  EXPECT_FALSE(ftp.Connected());
}

// A server that floods blank lines in place of a reply, for longer than the owed-reply limit: the
// idle hook keeps running, and an abort or a disconnect from it ends the wait.
TEST_F(FtpWaits, AFloodOfBlankLinesEndsByAbortOrDisconnectFromTheHook) {
  enum class At { Greeting, Reply };
  enum class Stop { Abort, Disconnect };
  for (At at : {At::Greeting, At::Reply}) {
    for (Stop stop : {Stop::Abort, Stop::Disconnect}) {
      SCOPED_TRACE(std::string(at == At::Greeting ? "greeting" : "CWD reply") +
                   (stop == Stop::Abort ? ", abort" : ", disconnect"));
      ScriptedFtpServer s;
      scriptLogin(s);
      s.on("ABOR", "");
      // A CR LF every 2 ms for 3000 ms, far past the 200 ms limit, so only the hook's stop can end
      // the wait early.
      ScriptedFtpServer::Reply flood;
      flood.flood = "\r\n";
      flood.floodEveryMs = 2;
      flood.floodForMs = 3000;
      if (at == At::Greeting) s.greeting(flood);
      else s.on("CWD", flood);
      TIdFTP f;
      f.Host = "127.0.0.1";
      f.Port = s.port();
      f.OwedReplyTimeoutMs = 200;
      // In the greeting case the flood takes the greeting's place, so it is ConnectAndLogin itself
      // that gets stopped.
      if (at == At::Reply) f.ConnectAndLogin();
      int idles = 0;
      netpack::SetIdleHook([&] {
        if (++idles != 3) return;
        if (stop == Stop::Abort) f.AbortTransfer();
        else f.Disconnect();
      });
      if (at == At::Greeting) EXPECT_THROW(f.ConnectAndLogin(), EIdException);
      else EXPECT_THROW(f.ChangeDirectory("/pub"), EIdException);
      netpack::SetIdleHook(nullptr);
      // The flood must not keep the hook from being called.
      ASSERT_GE(idles, 3);
      // Counted in idle calls, which come once a slice of the wait, not in time a busy machine
      // may stretch: the wait ends at once, or an abort of a command waits for its owed replies
      // as long as the limit allows.
      const int most = at == At::Reply && stop == Stop::Abort ? f.OwedReplyTimeoutMs / netpack::IdleSliceMs + 1 : 1;
      EXPECT_LE(idles - 3, most);
      EXPECT_FALSE(f.Connected());
      EXPECT_FALSE(f.Busy());
      // The client really closed its socket; clearing its own state would not be enough.
      EXPECT_TRUE(s.waitForClientClose(5000));
    }
  }
}

TEST_F(FtpWaits, LastTransferAbortedTellsACutRetrievalFromAWholeOne) {
  Transfer big;
  // Three buffers plus 12345 bytes means several OnWork calls, so the abort falls between two of
  // them.
  big.data = std::string(3 * size_t(TIdFTP::DataBufferSize) + 12345, 'x');  // several buffers
  server.on("ABOR", "225 ABOR successful.\r\n");
  server.onTransfer("retr", big);
  ftp.ConnectAndLogin();
  TMemoryStream whole;
  ftp.DownloadToStream("f", whole);
  EXPECT_FALSE(ftp.LastTransferAborted());
  // The abort comes from inside the first progress callback of the second download.
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { ftp.AbortTransfer(); };
  TMemoryStream cut;
  ftp.DownloadToStream("f", cut);  // cut between two chunks: no error
  ftp.OnWork = nullptr;
  EXPECT_TRUE(ftp.LastTransferAborted());
  // Being smaller than the whole download proves the retrieval was cut before its end.
  EXPECT_LT(cut.Size(), whole.Size());
  expectInStep();
}

TEST_F(FtpWaits, AbortOfAListingThatNeverEndsReturnsWithinTwoIdleSlices) {
  Transfer t;
  t.data = "-rw-r--r-- 1 0 0 3 Dec 15 02:19 first\r\n";
  // The data connection stays open after the first line, so the listing ends only by the abort.
  t.holdOpen = true;  // more is always about to come
  server.onTransfer("list", t);
  server.on("ABOR", "226 ABOR successful.\r\n");
  ftp.ConnectAndLogin();
  int idles = 0, stoppedAt = -1;
  bool data = false;
  // Marks the first data; the next idle call then aborts.
  ftp.OnWork = [&](TIdComponent*, TWorkMode, int64_t) { data = true; };
  netpack::SetIdleHook([&] {
    ++idles;
    if (data && stoppedAt < 0) {
      stoppedAt = idles;
      ftp.AbortTransfer();
    }
  });
  std::vector<std::string> dest;
  // The aborted listing comes out as this exception.
  EXPECT_THROW(ftp.ListDirectory(dest, "", true), EIdConnClosedGracefully);
  netpack::SetIdleHook(nullptr);
  ASSERT_GT(stoppedAt, 0);
  // From the abort to the return, at most two more idle calls.
  EXPECT_LE(idles - stoppedAt, 2);
  ftp.OnWork = nullptr;
  expectInStep();
}

// ---- Replies

TEST_F(FtpWaits, MultiLineRepliesEndOnlyAtTheirCodeAndABlank) {
  // Lines such as "220-", blank lines and text lines do not end a reply; "220 Ready", a bare "220"
  // and "220 " do, as each banner's login goes on in step.
  for (const char* banner : {"220-Welcome\r\n\r\n220-\r\nab\r\n 2\r\n220 Ready\r\n",
                             "220-Welcome\r\n220\r\n", "220-Welcome\r\n\r\n220 \r\n"}) {
    SCOPED_TRACE(banner);
    ScriptedFtpServer s;
    scriptLogin(s);
    s.greeting(banner);
    TIdFTP f;
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.User = "u";
    f.Password = "p";
    f.ConnectAndLogin();
    // 215 answers the last command, syst, so each reply was read against its own command.
    EXPECT_EQ(f.LastCmdResult().Code, 215);
    // Exactly the four login commands were sent, none repeated.
    EXPECT_EQ(s.lines(), (L{"user u", "pass p", "type I", "syst"}));
  }
}

TEST_F(FtpWaits, SizeIsTheNumberOf213AndABlankOnly) {
  // Only "213", one or more spaces, then digits count as a size; a sign, a missing number or a
  // code glued to the number all give -1.
  const std::pair<std::string, int64_t> cases[] = {
      {"213 -5\r\n", -1}, {"213\r\n", -1},  {"213 +7\r\n", -1},  {"2130 5\r\n", -1},
      {"213 \r\n", -1},   {"213 42\r\n", 42}, {"213  9\r\n", 9},
  };
  // The replies are queued in the order of the cases, and the query loop below relies on that
  // order.
  for (const auto& c : cases) server.on("SIZE", c.first);
  ftp.ConnectAndLogin();
  for (const auto& c : cases) EXPECT_EQ(ftp.QueryFileSize("f"), c.second) << c.first;
  expectInStep();
}

// ---- Listings

TEST(ListingLines, SplitAsTheBytesArriveWhateverTheChunks) {
  // The text covers a CR LF ending, a bare LF, an empty line, and a last line with no ending.
  const std::string text = "first line\r\nsecond\n\r\nlast without end";
  const L expected{"first line", "second", "", "last without end"};
  // A chunk of 1 splits the CR LF across two writes; every chunk size must give the same lines.
  for (size_t chunk : {size_t(1), size_t(2), size_t(5), text.size()}) {
    // The limits are set far above this text, so the ceiling callback must never run.
    TListingLines lines(100, 1000, [] { FAIL(); });
    for (size_t i = 0; i < text.size(); i += chunk) lines.Write(text.data() + i, std::min(chunk, text.size() - i));
    // Take also returns the last line, which has no ending.
    EXPECT_EQ(lines.Take(), expected) << chunk;
  }
}

TEST(ListingLines, CeilingOfLinesAndOfBytes) {
  struct Case {
    size_t maxLines;
    int64_t maxBytes;
    std::string text;
    bool tooLarge;
  } cases[] = {
      {3, 100, "a\nb\nc\n", false},  {3, 100, "a\nb\nc", false},     {3, 100, "a\nb\nc\nd", true},
      {3, 100, "a\nb\nc\nd\n", true}, {100, 6, "a\nb\nc\n", false}, {100, 5, "a\nb\nc\n", true},
  };
  for (const Case& c : cases) {
    int told = 0;
    TListingLines lines(c.maxLines, c.maxBytes, [&] { ++told; });
    lines.Write(c.text.data(), c.text.size());
    // A zero-length write after the data; the callback must still have run at most once.
    lines.Write("", 0);
    std::vector<std::string> got = lines.Take();
    EXPECT_EQ(lines.TooLarge(), c.tooLarge) << c.text;
    EXPECT_LE(told, 1);
    if (c.tooLarge) {
      // A listing over its ceiling returns nothing, or no more lines than the limit.
      EXPECT_TRUE(got.empty() || got.size() <= c.maxLines);
    }
  }
}

TEST_F(FtpWaits, ListingPastItsCeilingIsAbortedAndTheSessionStaysInStep) {
  EXPECT_EQ(ftp.MaxListingLines, 2000000u);
  // The default byte ceiling is 256 MiB.
  EXPECT_EQ(ftp.MaxListingBytes, int64_t(256) << 20);
  server.on("ABOR", "226 ABOR successful.\r\n");
  std::string endless;
  // 20000 lines of about 40 bytes each, so both the 1000-line ceiling and the 50000-byte ceiling
  // are crossed.
  for (int i = 0; i < 20000; ++i) endless += "-rw-r--r-- 1 0 0 3 Dec 15 02:19 file" + std::to_string(i) + "\r\n";
  Transfer t;
  t.data = endless;
  server.onTransfer("list", t);
  ftp.ConnectAndLogin();
  for (int which = 0; which < 2; ++which) {
    SCOPED_TRACE(which == 0 ? "lines" : "bytes");
    ftp.MaxListingLines = which == 0 ? 1000 : 2000000;
    ftp.MaxListingBytes = which == 0 ? int64_t(256) << 20 : 50000;
    // The list already holds an entry, and it must come back unchanged after the refused listing.
    std::vector<std::string> dest{"kept"};
    EXPECT_THROW(ftp.ListDirectory(dest, "", true), EIdFTPListingTooLarge);
    EXPECT_EQ(dest, L{"kept"});
    EXPECT_FALSE(ftp.Busy());
    expectInStep();
  }
  const L sent = after();
  // One ABOR for each ceiling that was crossed.
  EXPECT_EQ(std::count(sent.begin(), sent.end(), "ABOR"), 2);
  // Within the ceiling it is all there.
  ftp.MaxListingLines = 20000;
  // A ceiling equal to the listing's exact size lets it through.
  ftp.MaxListingBytes = int64_t(endless.size());
  std::vector<std::string> dest;
  ftp.ListDirectory(dest, "", true);
  ASSERT_EQ(dest.size(), 20000u);
  EXPECT_EQ(dest.back(), "-rw-r--r-- 1 0 0 3 Dec 15 02:19 file19999");
}

// ---- Local targets that are links

TEST_F(FtpWaits, DownloadNeverWritesThroughALink) {
  // Any leftover from an earlier run is removed first.
  const fs::path root = fs::temp_directory_path() / ("orbeline-links-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "local");
  fs::create_directories(root / "outside");
  std::ofstream(root / "outside" / "victim", std::ios::binary) << "precious";
  // Three links out of the local folder: one to an existing file, one to a file that does not
  // exist yet, and one to a folder.
  fs::create_symlink(root / "outside" / "victim", root / "local" / "to-file");
  fs::create_symlink(root / "outside" / "created", root / "local" / "dangling");
  fs::create_symlink(root / "outside", root / "local" / "to-folder");
  Transfer t;
  t.data = "from the server";
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  for (const char* name : {"to-file", "dangling", "to-folder"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ftp.DownloadToFile(name, (root / "local" / name).string(), true), EIdException);
    // The file stream opened directly also refuses each link target.
    EXPECT_THROW(TFileStream((root / "local" / name).string(), TFileStream::Create), EIdException);
  }
  EXPECT_EQ(readFile(root / "outside" / "victim"), "precious");
  // The target of the dangling link was never created.
  EXPECT_FALSE(fs::exists(root / "outside" / "created"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "outside"), fs::directory_iterator()), 1);
  // No retr was sent, so each refusal came before any transfer.
  for (const std::string& l : server.lines()) EXPECT_NE(l.rfind("retr", 0), 0u) << l;
  expectInStep();
  fs::remove_all(root);
}

// ---- Local targets that are no regular file

TEST_F(FtpWaits, DownloadNeverOpensAFifoOrAnotherNonRegularFile) {
  const fs::path root = fs::temp_directory_path() / ("orbeline-fifo-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root / "folder");
  // Opening a FIFO for writing with no reader blocks, so a download that tried it would hang here.
  ASSERT_EQ(::mkfifo((root / "pipe").c_str(), 0644), 0);
  Transfer t;
  t.data = "from the server";
  server.onTransfer("retr", t);
  ftp.ConnectAndLogin();
  for (const char* name : {"pipe", "folder"}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(ftp.DownloadToFile(name, (root / name).string(), true), EIdException);
    // The open itself refuses it at once, should it appear after the check.
    EXPECT_THROW(TFileStream((root / name).string(), TFileStream::Create), EIdException);
  }
  // The pipe is still a FIFO; nothing replaced it.
  EXPECT_TRUE(fs::is_fifo(fs::symlink_status(root / "pipe")));
  for (const std::string& l : server.lines()) EXPECT_NE(l.rfind("retr", 0), 0u) << l;
  expectInStep();
  // A regular file is still truncated and written, a new one created.
  std::ofstream(root / "old", std::ios::binary) << "a longer older content";
  // The existing file is longer than the new data, so this also checks that it was cut down to the
  // new length.
  ftp.DownloadToFile("old", (root / "old").string(), true);
  ftp.DownloadToFile("new", (root / "new").string(), true);
  EXPECT_EQ(readFile(root / "old"), "from the server");
  EXPECT_EQ(readFile(root / "new"), "from the server");
  fs::remove_all(root);
}

}  // namespace
