// The fetch of the download queue and of the file broken at the last run, without a window,
// against the scripted server: each file from its own directory, a directory refused or not
// reached, a dropped connection, "Przerwij" and the end of the program.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "IdFTP.h"
#include "ScriptedFtpServer.h"
#include "TestFiles.h"
#include "TransferEngine.h"

using testsupport::data;
using testsupport::readAll;
using testsupport::refused;

namespace {

using L = std::vector<std::string>;
using Indexes = std::vector<std::size_t>;

// Drives orb::TransferEngine::fetchQueue with a real TIdFTP client against a ScriptedFtpServer,
// without a window, and checks three things: the exact command lines sent, the Report callbacks
// and the files written into a temporary folder. Report stands in for the window: it turns each
// directory change into a CWD followed by a PWD, whose reply pwd() builds, and it records every
// call the engine makes. The QueueFetch fixture logs in passively, leaves the client in ASCII mode
// and notes how many lines the login took, so sent() shows only what the fetch itself sent. Tests
// that script several replies to one command list them in the order the fetch needs them.
std::string pwd(const std::string& dir) { return "257 \"" + dir + "\" is the current directory\r\n"; }

// The directory change of a window: CWD, then PWD says where the server stands.
struct Report : orb::TransferReport {
  // sessionAlive and changeDirectory dereference this, so each test points it at its client before
  // fetching.
  TIdFTP* ftp = nullptr;
  // Every callback in order, as "file i/n", "cd dir", "failed i" and "end i ok|no"; tests compare
  // the whole list.
  L calls;
  // Read by ending(); setting it makes the engine treat the program as ending, as the last test
  // does from inside a directory change.
  bool stop = false;
  // Optional hook run with the file's index when the engine reports a size; the abort test uses it
  // to press "Przerwij" between SIZE and RETR.
  std::function<void(std::size_t)> onSize;

  bool sessionAlive() override { return ftp->Connected(); }
  bool ending() const override { return stop; }
  // Returns where PWD says the server stands, not the directory asked for, so the engine can
  // compare the two; any exception from either call becomes nullopt, meaning the change failed.
  std::optional<std::string> changeDirectory(const std::string& dir) override {
    calls.push_back("cd " + dir);
    try {
      ftp->ChangeDirectory(dir);
      return ftp->QueryCurrentDirectory();
    } catch (...) {
      return std::nullopt;
    }
  }
  void fileBegins(std::size_t i, std::size_t n) override {
    calls.push_back("file " + std::to_string(i) + "/" + std::to_string(n));
  }
  void sizeKnown(std::size_t i, std::int64_t) override {
    if (onSize) onSize(i);
  }
  void fileFailed(std::size_t i) override { calls.push_back("failed " + std::to_string(i)); }
  void fileEnded(std::size_t i, bool ok) override { calls.push_back("end " + std::to_string(i) + (ok ? " ok" : " no")); }
};

class QueueFetch : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    server.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    server.passive();
    server.on("SIZE", "213 3\r\n");
    enginetest::logIn(ftp, server, true);
    ftp.SelectTransferType(ftASCII);  // as a listing leaves it
    // Commands up to here belong to the login; sent() starts after them.
    loggedIn = server.lines().size();
    report.ftp = &ftp;
  }
  // Command lines since the login, the command word in capitals.
  L sent() const { return enginetest::commands(server, loggedIn); }
  // Full local path of a fetched file in the temporary folder that plan() names as the
  // destination.
  QString at(const char* name) const { return dir.path() + QLatin1Char('/') + QString::fromLatin1(name); }
  orb::QueueFetchPlan plan(bool asRecorded = false) const {
    orb::QueueFetchPlan p;
    p.folder = dir.path();
    // With dirAsRecorded set, the tests show CWD sent with the directory exactly as queued;
    // without it, a "/" is appended.
    p.dirAsRecorded = asRecorded;
    return p;
  }

  QTemporaryDir dir;
  ScriptedFtpServer server;
  TIdFTP ftp;
  size_t loggedIn = 0;
  Report report;
};

// The lines for fetching a.txt while the client is in ASCII mode: the switch to binary, two SIZE
// queries (each answered 213 3), the passive setup and the retrieve.
const L kFileA{"TYPE I", "SIZE a.txt", "SIZE a.txt", "PASV", "RETR a.txt"};

}  // namespace

TEST_F(QueueFetch, EachFileComesFromItsOwnDirectory) {
  server.on("CWD", "250 CWD ok\r\n");
  server.on("PWD", pwd("/pub"));
  server.on("PWD", pwd("/pub/sub"));
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", data("BBB"));
  orb::TransferEngine engine(ftp, report);
  const orb::QueueFetchOutcome out = engine.fetchQueue({{"/pub", "a.txt"}, {"/pub/sub", "b.txt"}}, plan());
  EXPECT_TRUE(out.complete());
  EXPECT_FALSE(out.userAborted);
  // The queue's entries are entered with a "/" after their directory.
  L wire{"CWD /pub/", "PWD"};
  wire.insert(wire.end(), kFileA.begin(), kFileA.end());
  // The client is still in binary mode: no listing came between.
  for (const char* l : {"CWD /pub/sub/", "PWD", "SIZE b.txt", "SIZE b.txt", "PASV", "RETR b.txt"})
    wire.push_back(l);
  EXPECT_EQ(sent(), wire);
  EXPECT_EQ(report.calls, (L{"file 0/2", "cd /pub/", "end 0 ok", "file 1/2", "cd /pub/sub/", "end 1 ok"}));
  EXPECT_EQ(readAll(at("a.txt")), QByteArray("AAA"));
  EXPECT_EQ(readAll(at("b.txt")), QByteArray("BBB"));
}

TEST_F(QueueFetch, TheBrokenFileIsFetchedFromTheRecordedDirectoryAsItStands) {
  server.on("CWD", "250 CWD ok\r\n");
  server.on("CWD", "550 /old: No such file or directory.\r\n");
  server.on("PWD", pwd("/pub/"));  // a trailing "/" is the same directory
  server.onTransfer("retr", data("AAA"));
  orb::TransferEngine engine(ftp, report);
  const orb::QueueFetchOutcome out = engine.fetchQueue({{"/pub", "a.txt"}}, plan(/*asRecorded=*/true));
  EXPECT_TRUE(out.complete());
  L wire{"CWD /pub", "PWD"};
  wire.insert(wire.end(), kFileA.begin(), kFileA.end());
  EXPECT_EQ(sent(), wire);

  // The recorded directory is gone: nothing is retrieved, from here or elsewhere.
  const size_t before = sent().size();
  // The second scripted CWD reply, the 550, answers this change; ended stays false because a
  // refused directory fails one file, not the run.
  const orb::QueueFetchOutcome gone = engine.fetchQueue({{"/old", "b.txt"}}, plan(/*asRecorded=*/true));
  EXPECT_FALSE(gone.ended);
  EXPECT_EQ(gone.notFetched, Indexes{0});
  const L after = sent();
  EXPECT_EQ(L(after.begin() + long(before), after.end()), (L{"CWD /old"}));
  EXPECT_FALSE(QFile::exists(at("b.txt")));
}

TEST_F(QueueFetch, AFileWhoseDirectoryWasNotReachedIsNotFetchedAndTheNextOneIs) {
  struct Case {
    const char* what;
    std::string cwd, pwd;  // the replies to the first file's change
    L wire;                // its lines
  };
  for (const Case& c : {Case{"refused", "550 /old: No such file or directory.\r\n", "", {"CWD /old/"}},
                        Case{"elsewhere", "250 CWD ok\r\n", pwd("/home/jan"), {"CWD /old/", "PWD"}},
                        Case{"no answer", "250 CWD ok\r\n", "500 PWD not understood.\r\n", {"CWD /old/", "PWD"}}}) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh server and client, because each scripts its own first CWD and PWD
    // replies ahead of the shared ones for /pub.
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    s.passive();
    s.on("SIZE", "213 3\r\n");
    s.on("CWD", c.cwd);
    s.on("CWD", "250 CWD ok\r\n");
    // The refused case scripts no PWD reply of its own, because after a 550 the change sends no
    // PWD.
    if (!c.pwd.empty()) s.on("PWD", c.pwd);
    s.on("PWD", pwd("/pub"));
    s.onTransfer("retr", data("AAA"));
    TIdFTP f;
    enginetest::logIn(f, s, true);
    f.SelectTransferType(ftASCII);
    const size_t before = s.lines().size();
    Report r;
    r.ftp = &f;
    orb::TransferEngine engine(f, r);
    const orb::QueueFetchOutcome out = engine.fetchQueue({{"/old", "x.txt"}, {"/pub", "a.txt"}}, plan());
    EXPECT_FALSE(out.ended);
    EXPECT_EQ(out.notFetched, Indexes{0});
    L wire = c.wire;
    wire.push_back("CWD /pub/");
    wire.push_back("PWD");
    wire.insert(wire.end(), kFileA.begin(), kFileA.end());
    EXPECT_EQ(enginetest::commands(s, before), wire);
    // A failed change reports "failed" before "end", and the next file still begins.
    EXPECT_EQ(r.calls, (L{"file 0/2", "cd /old/", "failed 0", "end 0 no", "file 1/2", "cd /pub/", "end 1 ok"}));
    EXPECT_FALSE(QFile::exists(at("x.txt")));
    EXPECT_TRUE(QFile::exists(at("a.txt")));
    // Removed so that the next case's existence check for a.txt is not satisfied by this case's
    // file.
    QFile::remove(at("a.txt"));
  }
}

TEST_F(QueueFetch, ADroppedConnectionLeavesTheRestNotFetchedWithoutAWord) {
  server.on("CWD", "250 CWD ok\r\n");
  server.on("PWD", pwd("/pub"));
  // The connection drops at the first retrieve.
  server.handler([](const std::string& line, ScriptedFtpServer::Reply& reply) {
    // Returning false leaves every command not starting with RET, in any case, to the scripted
    // replies.
    if (line.size() < 4 || std::toupper(static_cast<unsigned char>(line[0])) != 'R' ||
        std::toupper(static_cast<unsigned char>(line[1])) != 'E' || std::toupper(static_cast<unsigned char>(line[2])) != 'T')
      return false;
    // The server sends no reply text and resets the connection instead, so the client loses it
    // during the retrieve.
    reply = {"", ScriptedFtpServer::After::Reset};
    return true;
  });
  orb::TransferEngine engine(ftp, report);
  const orb::QueueFetchOutcome out =
      engine.fetchQueue({{"/pub", "a.txt"}, {"/pub", "b.txt"}, {"/pub", "c.txt"}}, plan());
  EXPECT_FALSE(out.ended);
  EXPECT_FALSE(out.complete());
  // The failed file, then the files no turn reached.
  EXPECT_EQ(out.notFetched, (Indexes{0, 1, 2}));
  EXPECT_EQ(sent(), (L{"CWD /pub/", "PWD", "TYPE I", "SIZE a.txt", "SIZE a.txt", "PASV", "RETR a.txt"}));
  // There is no "file 1/3" or "file 2/3": once the session is gone, the engine reports nothing
  // more for the rest.
  EXPECT_EQ(report.calls, (L{"file 0/3", "cd /pub/", "failed 0", "end 0 no"}));
  EXPECT_FALSE(QFile::exists(at("a.txt")));
}

TEST_F(QueueFetch, AbortFailsTheFileItCutAndAFileRetrievedWholeIsFetched) {
  server.on("CWD", "250 CWD ok\r\n");
  server.on("PWD", pwd("/pub"));
  server.on("ABOR", "225 ABOR command successful.\r\n");
  // The first retrieve holds its data connection open until "Przerwij".
  ScriptedFtpServer::Transfer held = data("AAAA");
  held.holdOpen = true;
  server.onTransfer("retr", held);
  server.onTransfer("retr", data("BBB"));
  server.onTransfer("retr", data("CCC"));
  orb::TransferEngine engine(ftp, report);
  ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t n) {
    // This fires once the client has counted 4 bytes, the whole of "AAAA"; the LastTransferAborted
    // check keeps a later progress report from aborting again.
    if (n >= 4 && !ftp.LastTransferAborted()) {
      engine.requestAbort();
      ftp.AbortTransfer();
    }
  };
  // A press while the second file's size is asked: its retrieve is whole all the same.
  report.onSize = [&](std::size_t i) {
    // The press lands after b.txt's SIZE; the expectations below show b.txt and c.txt still
    // fetched whole while userAborted is set.
    if (i == 1) engine.requestAbort();
  };
  const orb::QueueFetchOutcome out =
      engine.fetchQueue({{"/pub", "a.txt"}, {"/pub", "b.txt"}, {"/pub", "c.txt"}}, plan());
  // Cleared because the handler captures engine, which goes out of scope while ftp, a fixture
  // member, lives on.
  ftp.OnWork = nullptr;
  EXPECT_FALSE(out.ended);
  EXPECT_TRUE(out.userAborted);
  EXPECT_EQ(out.notFetched, Indexes{0});
  EXPECT_EQ(readAll(at("b.txt")), QByteArray("BBB"));
  EXPECT_EQ(readAll(at("c.txt")), QByteArray("CCC"));
  int retrieves = 0;
  for (const std::string& l : sent()) retrieves += l.rfind("RETR", 0) == 0;
  // Three RETR lines: the one that was cut and the two completed after it.
  EXPECT_EQ(retrieves, 3);
}

TEST_F(QueueFetch, TheEndOfTheProgramInADirectoryChangeReturnsAtOnce) {
  server.on("CWD", "250 CWD ok\r\n");
  server.on("PWD", pwd("/pub"));
  struct Ending : Report {
    std::optional<std::string> changeDirectory(const std::string& dir) override {
      // stop is raised before the CWD goes out, so the engine sees the end as soon as this change
      // returns: it sends only CWD and PWD, leaves notFetched empty and marks the outcome ended.
      stop = true;
      return Report::changeDirectory(dir);
    }
  } ending;
  ending.ftp = &ftp;
  orb::TransferEngine engine(ftp, ending);
  const orb::QueueFetchOutcome out = engine.fetchQueue({{"/pub", "a.txt"}, {"/pub", "b.txt"}}, plan());
  EXPECT_TRUE(out.ended);
  EXPECT_FALSE(out.complete());
  EXPECT_TRUE(out.notFetched.empty());
  EXPECT_EQ(sent(), (L{"CWD /pub/", "PWD"}));
}
