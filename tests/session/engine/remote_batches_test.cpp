// The batches over remote entries without a window, against the scripted server: the deletion
// (DELE, RMD, then PWD), the letter-case pass (RNFR, RNTO), refusals, a dropped connection, and
// the end of the session or of the program under a batch.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "IdFTP.h"
#include "RemoteBatches.h"
#include "ScriptedFtpServer.h"

namespace {

using After = ScriptedFtpServer::After;
using L = std::vector<std::string>;
using Indexes = std::vector<std::size_t>;

// Writes down every call-out of a batch; hooks let a test act inside one.
struct Recorder : orb::RemoteBatchReport {
  // Every call-out in the order it came, one line each; tests compare the whole list, so an extra
  // or missing pump or end shows up as a mismatch.
  L calls;
  // Always true until a test replaces it; the fixture's login ties it to the connection, and some
  // cases pin it to true so only the engine can stop the batch.
  std::function<bool()> alive = [] { return true; };
  std::function<void()> onPump, onRefused, onBegin;
  bool stop = false;  // the program is ending

  bool sessionAlive() override { return alive(); }
  bool ending() const override { return stop; }
  // The index is zero-based and n is the batch size, so the second of three entries records "begin
  // 1/3".
  void entryBegins(std::size_t i, std::size_t n) override {
    add("begin " + std::to_string(i) + "/" + std::to_string(n));
    if (onBegin) onBegin();
  }
  void pump() override {
    add("pump");
    if (onPump) onPump();
  }
  void entryRefused(std::size_t i, const orb::RemoteEntry& e) override {
    add("refused " + std::to_string(i) + " " + e.name);
    if (onRefused) onRefused();
  }
  void entryEnded(std::size_t i, const orb::RemoteEntry& e, bool ok) override {
    add("end " + std::to_string(i) + " " + e.name + (ok ? " ok" : " no"));
  }
  void directoryQueryBegins() override { add("query"); }
  // Tests match only the "box " prefix and the server text inside, not the whole message.
  void failureBox(const QString& text) override { add("box " + text.toStdString()); }
  void add(std::string s) { calls.push_back(std::move(s)); }
};

// The second field marks a directory: in the deletion a folder row gets RMD and a file row gets
// DELE.
orb::RemoteEntry file(const char* name) { return {name, false}; }
orb::RemoteEntry folder(const char* name) { return {name, true}; }

// A scripted server and a client logged in to it.
struct Session {
  ScriptedFtpServer server;
  TIdFTP ftp;
  // How many command lines the server had seen once the login ended, so sent() leaves out the
  // login's own commands.
  size_t loggedIn = 0;

  // The default script answers PWD with "/pub/dir", which is what the deletion's closing PWD
  // returns in the first test.
  void login(const ScriptedFtpServer::Login& script = ScriptedFtpServer::Login::withPwd("/pub/dir")) {
    server.scriptLogin(script);
    enginetest::logIn(ftp, server, false);
    loggedIn = server.lines().size();
  }
  // Command lines since the login, or since `from`.
  L sent(size_t from = 0) const {
    const L all = server.lines();
    // A zero `from` falls back to loggedIn; the cast gives the signed offset that iterator
    // arithmetic needs.
    return L(all.begin() + std::ptrdiff_t(from ? from : loggedIn), all.end());
  }
};

// Inherits Session so tests use server, ftp and sent() directly; cases that need a fresh server
// and client make their own Session instead.
class RemoteBatches : public ::testing::Test, protected Session {
 protected:
  // Hides Session::login so that after the login a dropped connection reads as a dead session to
  // the batch.
  void login(const ScriptedFtpServer::Login& script = ScriptedFtpServer::Login::withPwd("/pub/dir")) {
    Session::login(script);
    report.alive = [this] { return ftp.Connected(); };
  }
  // Each call builds a new RemoteBatch over the same ftp and report, so report.calls keeps growing
  // across calls within one test.
  orb::RemoteBatchOutcome remove(const std::vector<orb::RemoteEntry>& entries) {
    return orb::RemoteBatch(ftp, report).remove(entries);
  }
  orb::RemoteBatchOutcome changeCase(const std::vector<orb::RemoteEntry>& rows, const L& listed, bool upper) {
    return orb::RemoteBatch(ftp, report).changeCase(rows, listed, upper);
  }

  Recorder report;
};

}  // namespace

// ---- Deletion

TEST_F(RemoteBatches, DeletionSendsEachEntryInListOrderThenAsksTheDirectory) {
  // One DELE reply is scripted and both a.txt and b.txt are answered with it.
  server.on("DELE", "250 Deleted.\r\n");
  server.on("RMD", "250 Removed.\r\n");
  login();
  const orb::RemoteBatchOutcome out = remove({file("a.txt"), folder("sub"), file("b.txt")});
  EXPECT_EQ(sent(), (L{"DELE a.txt", "RMD sub", "DELE b.txt", "PWD"}));
  // Events run after each command and after each entry; the directory is asked once, at the end.
  EXPECT_EQ(report.calls, (L{"begin 0/3", "pump", "end 0 a.txt ok", "pump", "begin 1/3", "pump", "end 1 sub ok", "pump",
                             "begin 2/3", "pump", "end 2 b.txt ok", "pump", "query"}));
  EXPECT_TRUE(out.complete(3));
  EXPECT_TRUE(out.directoryAsked);
  ASSERT_TRUE(out.directory);
  EXPECT_EQ(*out.directory, "/pub/dir");
}

TEST_F(RemoteBatches, ARefusedFileIsReportedBeforeItsTurnEndsAndTheNextEntryStillGoes) {
  // Two DELE replies are used in order: the first refuses a.txt, the second accepts b.txt.
  server.on("DELE", "550 a.txt: Permission denied.\r\n");
  server.on("DELE", "250 Deleted.\r\n");
  login();
  const orb::RemoteBatchOutcome out = remove({file("a.txt"), file("b.txt")});
  EXPECT_EQ(sent(), (L{"DELE a.txt", "DELE b.txt", "PWD"}));
  EXPECT_EQ(report.calls, (L{"begin 0/2", "pump", "refused 0 a.txt", "end 0 a.txt no", "pump", "begin 1/2", "pump",
                             "end 1 b.txt ok", "pump", "query"}));
  EXPECT_EQ(out.refused, Indexes{0});
  // stoppedAt equals the entry count: a refused file does not stop the deletion.
  EXPECT_EQ(out.stoppedAt, 2u);
  EXPECT_TRUE(out.directoryAsked);
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(RemoteBatches, ARefusedDirectoryEndsTheDeletionWithNothingMoreSent) {
  struct Case {
    const char* what;
    ScriptedFtpServer::Reply rmd;
    bool connected;
  };
  // Three ways RMD can fail: a 550 with the connection kept, a 421 after which the server closes,
  // and no reply before a reset; all are handled alike.
  for (const Case& c : {Case{"refused", {"550 Directory not empty.\r\n"}, true},
                        Case{"timed out", {"421 Timeout.\r\n", After::Close}, false},
                        Case{"dropped", {"", After::Reset}, false}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.server.on("DELE", "250 Deleted.\r\n");
    s.server.on("RMD", c.rmd);
    s.login();
    Recorder r;
    // The window does not disconnect here: the engine alone keeps anything more from going.
    r.alive = [] { return true; };
    const orb::RemoteBatchOutcome out =
        orb::RemoteBatch(s.ftp, r).remove({file("a.txt"), folder("sub"), file("b.txt")});
    EXPECT_EQ(s.sent(), (L{"DELE a.txt", "RMD sub"}));
    // Unlike a refused file, a refused directory gets no end call and no pump, and b.txt is never
    // begun.
    EXPECT_EQ(r.calls, (L{"begin 0/3", "pump", "end 0 a.txt ok", "pump", "begin 1/3", "pump", "refused 1 sub"}));
    EXPECT_EQ(out.refused, Indexes{1});
    // The refused directory counts as reached, so stoppedAt is 2 of 3.
    EXPECT_EQ(out.stoppedAt, 2u);
    EXPECT_FALSE(out.directoryAsked);
    EXPECT_FALSE(out.ended);
    // Only the plain 550 leaves the connection open; in the other two cases the server has closed
    // it.
    if (c.connected) {
      EXPECT_TRUE(s.ftp.Connected());
    }
  }
}

TEST_F(RemoteBatches, AConnectionDroppedUnderADeletionStopsItBeforeTheNextEntry) {
  // The server sends nothing for DELE and closes, so the client sees a failure and the connection
  // goes down.
  server.on("DELE", "", After::Close);
  login();
  const orb::RemoteBatchOutcome out = remove({file("a.txt"), file("b.txt")});
  EXPECT_EQ(sent(), L{"DELE a.txt"});
  EXPECT_FALSE(ftp.Connected());
  // The file's turn still ends and pumps; the dead session is noticed before entry 1 begins.
  EXPECT_EQ(report.calls, (L{"begin 0/2", "pump", "refused 0 a.txt", "end 0 a.txt no", "pump"}));
  EXPECT_EQ(out.refused, Indexes{0});
  EXPECT_EQ(out.stoppedAt, 1u);
  EXPECT_FALSE(out.directoryAsked);
}

TEST_F(RemoteBatches, TheEndOfTheSessionOrOfTheProgramStopsTheDeletion) {
  server.on("DELE", "550 Permission denied.\r\n");  // every DELE
  login();
  // The session ends while events run after the first entry: no second entry, no directory query.
  bool alive = true;
  int pumps = 0;
  report.alive = [&] { return alive; };
  report.onPump = [&] {
    // The second pump is the one after "end 0", so the check before entry 1 finds the session
    // gone.
    if (++pumps == 2) alive = false;
  };
  orb::RemoteBatchOutcome out = remove({file("a.txt"), file("b.txt")});
  EXPECT_EQ(sent(), L{"DELE a.txt"});
  EXPECT_EQ(report.calls, (L{"begin 0/2", "pump", "refused 0 a.txt", "end 0 a.txt no", "pump"}));
  EXPECT_EQ(out.stoppedAt, 1u);
  // A session ending is not a program ending; ended stays false.
  EXPECT_FALSE(out.ended);
  EXPECT_FALSE(out.directoryAsked);

  // The program ends while a refusal is shown, or while events run: nothing more is done or shown.
  struct Case {
    const char* what;
    bool inRefusal;  // else: in the events after the command
    L calls;
  };
  for (const Case& c : {Case{"in the refusal", true, {"begin 0/2", "pump", "refused 0 c.txt"}},
                        Case{"in the events", false, {"begin 0/2", "pump"}}}) {
    SCOPED_TRACE(c.what);
    // The same logged-in connection is reused, so only lines after this count are this case's
    // commands.
    const size_t before = server.lines().size();
    Recorder r;
    // stop only ever goes from false to true: set in the refusal, it keeps back the end and pump;
    // set at the first pump, it keeps back even the refusal of c.txt.
    r.onRefused = [&] { r.stop = r.stop || c.inRefusal; };
    r.onPump = [&] { r.stop = r.stop || !c.inRefusal; };
    out = orb::RemoteBatch(ftp, r).remove({file("c.txt"), file("d.txt")});
    EXPECT_EQ(sent(before), L{"DELE c.txt"});
    EXPECT_EQ(r.calls, c.calls);
    // Both cases end the batch as a program ending, unlike the session case above.
    EXPECT_TRUE(out.ended);
    EXPECT_FALSE(out.directoryAsked);
  }
}

TEST_F(RemoteBatches, AFailedDirectoryQueryIsShownInABoxAndNamesNoDirectory) {
  server.on("DELE", "250 Deleted.\r\n");
  // This 550 answers the PWD sent after the deletion, not the login's.
  server.on("PWD", "550 No current directory.\r\n");
  login(ScriptedFtpServer::Login::withPwd(""));
  const orb::RemoteBatchOutcome out = remove({file("a.txt")});
  EXPECT_EQ(sent(), (L{"DELE a.txt", "PWD"}));
  ASSERT_FALSE(report.calls.empty());
  // rfind with position 0 is a prefix test: the last call must be the box.
  EXPECT_EQ(report.calls.back().rfind("box ", 0), 0u) << report.calls.back();
  EXPECT_NE(report.calls.back().find("550 No current directory."), std::string::npos) << report.calls.back();
  EXPECT_TRUE(out.directoryAsked);
  // A failed query leaves directory empty, although it was asked and the deletion itself went
  // through.
  EXPECT_FALSE(out.directory);
  EXPECT_TRUE(out.complete(1));
  EXPECT_TRUE(ftp.Connected());
}

// ---- Letter case

TEST_F(RemoteBatches, CasePassRenamesEveryFileAndCountsTheRowsItSkips) {
  server.on("RNFR", "350 Ready.\r\n");
  server.on("RNTO", "250 Renamed.\r\n");
  login();
  // The folder, ".." and the empty name are skipped: they get a begin and nothing else.
  const std::vector<orb::RemoteEntry> rows{folder("DIR"), file("Ab.TXT"), file("\xbf\xf3\xb3W.TXT"), file("c.txt"),
                                           file(".."), file("")};
  // upper is false, so names go to lower case; listed is what the list shows, used to spot names
  // already taken.
  const orb::RemoteBatchOutcome out = changeCase(rows, {"DIR", "Ab.TXT", "\xbf\xf3\xb3W.TXT", "c.txt"}, false);
  // An unchanged name is renamed all the same; only ASCII letters change; nothing is listed.
  EXPECT_EQ(sent(), (L{"RNFR Ab.TXT", "RNTO ab.txt", "RNFR \xbf\xf3\xb3W.TXT", "RNTO \xbf\xf3\xb3w.txt", "RNFR c.txt",
                       "RNTO c.txt"}));
  // The case pass pumps no events, unlike the deletion, and skipped rows get no end call.
  EXPECT_EQ(report.calls, (L{"begin 0/6", "begin 1/6", "end 1 Ab.TXT ok", "begin 2/6", "end 2 \xbf\xf3\xb3W.TXT ok",
                             "begin 3/6", "end 3 c.txt ok", "begin 4/6", "begin 5/6"}));
  EXPECT_TRUE(out.complete(6));
  EXPECT_FALSE(out.directoryAsked);
}

TEST_F(RemoteBatches, CasePassNeverReplacesAnEntryAndEndsAtTheFirstRefusal) {
  struct Case {
    const char* what;
    std::vector<orb::RemoteEntry> rows;
    L listed;
    L wire;
  };
  // Each case expects the second row to be refused with nothing sent for it, and the third row
  // never tried.
  for (const Case& c : {
           // b.TXT takes B.TXT; B.txt would then replace it.
           Case{"taken by an earlier rename", {file("b.TXT"), file("B.txt"), file("c.txt")}, {"b.TXT", "B.txt", "c.txt"},
                {"RNFR b.TXT", "RNTO B.TXT"}},
           // A row the list does not show (filtered) still holds its name.
           Case{"held by a row not shown", {file("a.txt"), file("d.txt")}, {"a.txt", "d.txt", "D.TXT"},
                {"RNFR a.txt", "RNTO A.TXT"}},
       }) {
    SCOPED_TRACE(c.what);
    Session s;
    s.server.on("RNFR", "350 Ready.\r\n");
    s.server.on("RNTO", "250 Renamed.\r\n");
    s.login();
    Recorder r;
    // upper is true, so target names are in capitals.
    const orb::RemoteBatchOutcome out = orb::RemoteBatch(s.ftp, r).changeCase(c.rows, c.listed, true);
    EXPECT_EQ(s.sent(), c.wire);
    EXPECT_EQ(out.refused, Indexes{1});
    EXPECT_EQ(out.stoppedAt, 2u);
    EXPECT_FALSE(out.complete(c.rows.size()));
    ASSERT_FALSE(r.calls.empty());
    // The refusal is the last call: the refused row gets no end and nothing follows it.
    EXPECT_EQ(r.calls.back(), "refused 1 " + c.rows[1].name);
  }
}

TEST_F(RemoteBatches, CasePassStopsAtARefusedRenameADroppedConnectionOrAnEndedSession) {
  struct Case {
    const char* what;
    ScriptedFtpServer::Reply rnfr, rnto;
    bool sessionEnded;
    L wire;
  };
  // The last case keeps the server willing but says the session has ended, so nothing at all goes
  // out.
  for (const Case& c : {Case{"RNFR refused", {"550 No such file.\r\n"}, {"250 Renamed.\r\n"}, false, {"RNFR a.txt"}},
                        Case{"RNTO refused", {"350 Ready.\r\n"}, {"553 Not allowed.\r\n"}, false,
                             {"RNFR a.txt", "RNTO A.TXT"}},
                        Case{"dropped at RNTO", {"350 Ready.\r\n"}, {"", After::Reset}, false,
                             {"RNFR a.txt", "RNTO A.TXT"}},
                        Case{"session ended", {"350 Ready.\r\n"}, {"250 Renamed.\r\n"}, true, {}}}) {
    SCOPED_TRACE(c.what);
    Session s;
    s.server.on("RNFR", c.rnfr);
    s.server.on("RNTO", c.rnto);
    s.login();
    Recorder r;
    // Joins the flag and the connection, so a reset at RNTO ends the session as well.
    r.alive = [&] { return !c.sessionEnded && s.ftp.Connected(); };
    const orb::RemoteBatchOutcome out =
        orb::RemoteBatch(s.ftp, r).changeCase({file("a.txt"), file("b.txt")}, {}, true);
    EXPECT_EQ(s.sent(), c.wire);
    // Every case records the same two calls: a.txt begins and is refused, and b.txt is never
    // begun.
    EXPECT_EQ(r.calls, (L{"begin 0/2", "refused 0 a.txt"}));
    EXPECT_EQ(out.refused, Indexes{0});
    EXPECT_EQ(out.stoppedAt, 1u);
    // None of these stops counts as a program ending.
    EXPECT_FALSE(out.ended);
  }
}

TEST_F(RemoteBatches, CasePassEndsAtOnceWithTheProgram) {
  server.on("RNFR", "350 Ready.\r\n");
  server.on("RNTO", "250 Renamed.\r\n");
  login();
  // The list holds three lines once "begin 1/2" is written, so stop is set at b.txt's turn, before
  // anything is sent for it.
  report.onBegin = [&] { report.stop = report.calls.size() == 3; };  // at the second row's turn
  const orb::RemoteBatchOutcome out = changeCase({file("a.txt"), file("b.txt")}, {}, true);
  EXPECT_EQ(sent(), (L{"RNFR a.txt", "RNTO A.TXT"}));
  EXPECT_EQ(report.calls, (L{"begin 0/2", "end 0 a.txt ok", "begin 1/2"}));
  EXPECT_TRUE(out.ended);
  // Ending with the program refuses nothing; b.txt gets no refusal and no end.
  EXPECT_TRUE(out.refused.empty());
}
