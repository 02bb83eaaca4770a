// The multi-step operations around the transfer batches, without a window, against the scripted
// server: the SIZE count before a download batch, the size of a file about to be queued, and the
// folder upload (MKD, entering it, every file, PWD); refusals, dropped connections, abort, and the
// end of the session or of the program under them. Then what a download says of the files it did
// not fetch.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EngineSession.h"
#include "IdFTP.h"
#include "ScriptedFtpServer.h"
#include "TestFiles.h"
#include "TransferEngine.h"

using testsupport::refused;
using testsupport::writeFile;

namespace {

using After = ScriptedFtpServer::After;
using L = std::vector<std::string>;
using Indexes = std::vector<std::size_t>;

using enginetest::commands;

// The session check, the end of the program and the start of each file's turn, written down.
struct Report : orb::TransferReport {
  // Points at the list that fileBegins and fileEnded append to; it must be set before any file
  // turn, as both dereference it without a check.
  L* calls = nullptr;
  // Answers true by default; the tests swap in a lambda on the client's Connected() so a dropped
  // connection also counts as the session's end.
  std::function<bool()> alive = [] { return true; };
  // Returned by ending(); a test sets it from inside a step or check to make the engine see the
  // program ending.
  bool stop = false;
  // Runs just before alive() on every session check, so a counter bumped here already includes the
  // check in progress.
  std::function<void()> onAlive;

  // Always answers true, so no stop in these tests comes from this question.
  bool goOn() override { return true; }
  // Runs the hook first, then answers, which lets the hook change what this same check returns.
  bool sessionAlive() override {
    if (onAlive) onAlive();
    return alive();
  }
  bool ending() const override { return stop; }
  // Writes one entry per file turn, e.g. "file 1/2" for the second of two files.
  void fileBegins(std::size_t i, std::size_t n) override {
    calls->push_back("file " + std::to_string(i) + "/" + std::to_string(n));
  }
  // Writes "end 1 ok" or "end 1 no", so the expected call lists show each file's result in order.
  void fileEnded(std::size_t i, bool ok) override { calls->push_back("end " + std::to_string(i) + (ok ? " ok" : " no")); }
};

class TransferSteps : public ::testing::Test {
 protected:
  // loggedIn is taken after the login so that sent() leaves out the whole login exchange.
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    report.calls = &calls;
    login(server, ftp);
    loggedIn = server.lines().size();
  }
  static void login(ScriptedFtpServer& s, TIdFTP& f) {
    s.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    s.passive();
    enginetest::logIn(f, s, true);
    f.SelectTransferType(ftASCII);  // as a listing leaves it
  }
  // Command lines since the login (or since `from`), the command word in capitals.
  L sent(size_t from = 0) const { return commands(server, from ? from : loggedIn); }
  // Builds the path of a file inside the temporary directory, which is removed with the fixture.
  QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
  // Writes the content to disk, then pairs the encoded local path with the bare name used as the
  // remote name.
  orb::UploadEntry local(const char* name, const QByteArray& content) {
    writeFile(at(QString::fromLatin1(name)), content);
    return {QFile::encodeName(at(QString::fromLatin1(name))), name};
  }

  QTemporaryDir dir;
  ScriptedFtpServer server;
  TIdFTP ftp;
  // Count of server lines at the end of login; sent() starts counting from here.
  size_t loggedIn = 0;
  L calls;
  // Declared after calls, but the two are only linked in SetUp, so the declaration order does not
  // matter for that link.
  Report report;
};

}  // namespace

// ---- The SIZE count before a download batch

TEST_F(TransferSteps, SizeCountAsksEachNameOnceInOrderAndPassesRefusalsOver) {
  // Replies given to one command are used in the order they were added: the 550 answers the second
  // SIZE.
  server.on("SIZE", "213 3\r\n");
  server.on("SIZE", "550 sub: not a plain file.\r\n");
  server.on("SIZE", "213 5\r\n");
  orb::TransferEngine engine(ftp, report);
  // All four names count as asked, including the refused "sub" and the empty name, so the count is
  // of requests sent, not of sizes received.
  EXPECT_EQ(engine.askSizes({"a.txt", "sub", "b b.txt", ""}), 4u);
  // No TYPE of its own: the batch's files set it later. A row naming nothing is asked too.
  EXPECT_EQ(sent(), (L{"SIZE a.txt", "SIZE sub", "SIZE b b.txt", "SIZE "}));
  EXPECT_TRUE(ftp.Connected());
  // An empty list sends nothing: the wire still has the four earlier lines.
  EXPECT_EQ(engine.askSizes({}), 0u);
  EXPECT_EQ(sent().size(), 4u);
}

// The count stops at the last request sent; each case compares the count with the number of SIZE
// lines the server got.
TEST_F(TransferSteps, SizeCountStopsWhenTheSessionOrTheProgramEnds) {
  struct Case {
    const char* what;
    ScriptedFtpServer::Reply second;  // the reply to the second SIZE
    int aliveChecks;                  // the session ends after this many checks (0: never)
    int endAfter;                     // the program ends after this many checks (0: never)
    L wire;
  };
  // Dropped: the reset after "SIZE b" ends the connection, so "c" is never asked and the count is
  // 2. Session ends: checks is 1 then 2, and 2 > 1 fails the second check, so only "a" goes out.
  for (const Case& c : {Case{"dropped", {"", After::Reset}, 0, 0, {"SIZE a", "SIZE b"}},
                        Case{"session ends", {"213 1\r\n"}, 1, 0, {"SIZE a"}},
                        Case{"program ends", {"213 1\r\n"}, 0, 1, {"SIZE a", "SIZE b"}}}) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    s.on("SIZE", "213 1\r\n");
    s.on("SIZE", c.second);
    s.on("SIZE", "213 1\r\n");
    TIdFTP f;
    login(s, f);
    const size_t before = s.lines().size();
    L seen;
    Report r;
    r.calls = &seen;
    int checks = 0;
    // With aliveChecks at 0, only the connection decides the answer.
    r.alive = [&] { return f.Connected() && (c.aliveChecks == 0 || checks <= c.aliveChecks); };
    r.onAlive = [&] {
      ++checks;
      // With endAfter 1, stop is set during the second check, yet the expected wire still has
      // "SIZE b", so the program's end is noticed only after that request.
      if (c.endAfter && checks > c.endAfter) r.stop = true;
    };
    const std::size_t asked = orb::TransferEngine(f, r).askSizes({"a", "b", "c"});
    EXPECT_EQ(commands(s, before), c.wire);
    EXPECT_EQ(asked, c.wire.size());
  }
}

// ---- The size of a file about to be queued

TEST_F(TransferSteps, QueueSizeSetsBinaryThenAsksTheSize) {
  server.on("SIZE", "213 1048576\r\n");
  server.on("SIZE", "550 No such file.\r\n");
  orb::TransferEngine engine(ftp, report);
  EXPECT_EQ(engine.queueSize("a b.txt"), std::optional<std::int64_t>(1048576));
  // A server that gives no size still gives an answer: the file is queued with -1.
  EXPECT_EQ(engine.queueSize("gone.txt"), std::optional<std::int64_t>(-1));
  EXPECT_EQ(sent(), (L{"TYPE I", "SIZE a b.txt", "SIZE gone.txt"}));  // the client keeps the type it set
}

// Each case stops at the first failing step: a refused or dropped TYPE sends no SIZE.
TEST_F(TransferSteps, QueueSizeGivesNoneWhenARequestRaisesOrTheSessionEnds) {
  struct Case {
    const char* what;
    ScriptedFtpServer::Reply type, size;
    bool sessionEnds;
    L wire;
  };
  for (const Case& c : {Case{"type refused", {"504 Type not supported.\r\n"}, {"213 3\r\n"}, false, {"TYPE I"}},
                        Case{"dropped at TYPE", {"", After::Reset}, {"213 3\r\n"}, false, {"TYPE I"}},
                        Case{"dropped at SIZE", {"200 Type set.\r\n"}, {"", After::Reset}, false, {"TYPE I", "SIZE f"}},
                        Case{"session ended", {"200 Type set.\r\n"}, {"213 3\r\n"}, true, {"TYPE I", "SIZE f"}}}) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    // This first TYPE reply answers the ASCII selection on the setup line below; c.type answers
    // the engine's TYPE I.
    s.on("TYPE", "200 Type set.\r\n");  // ASCII, as a listing leaves it
    s.on("TYPE", c.type);
    s.on("SIZE", c.size);
    TIdFTP f;
    enginetest::logIn(f, s, false);
    f.SelectTransferType(ftASCII);
    const size_t before = s.lines().size();
    L seen;
    Report r;
    r.calls = &seen;
    // With sessionEnds, both requests still go out and the 213 reply is ignored, so the session is
    // checked after SIZE.
    r.alive = [&] { return f.Connected() && !c.sessionEnds; };
    EXPECT_EQ(orb::TransferEngine(f, r).queueSize("f"), std::nullopt);
    EXPECT_EQ(commands(s, before), c.wire);
  }
}

// ---- The folder upload

namespace {

// Folder steps that write down each call; hooks let a test act inside one.
struct Steps : orb::FolderUploadSteps {
  L* calls = nullptr;
  // Accepts any name by default; FolderUpload replaces it with a real CWD.
  std::function<bool(const std::string&)> enter = [](const std::string&) { return true; };
  // Left unset, openLocal gives nullopt, the same as a local folder that cannot be opened.
  std::function<std::optional<std::vector<orb::UploadEntry>>()> open;
  std::function<void(const char*)> onStep;

  // Each step writes its name before its work and calls the hook after it, so a hook acts once the
  // step's own work is done.
  bool enterRemote(const std::string& name) override {
    add("enter " + name);
    const bool ok = enter(name);
    step("enter");
    return ok;
  }
  std::optional<std::vector<orb::UploadEntry>> openLocal() override {
    add("open");
    auto files = open ? open() : std::nullopt;
    step("open");
    return files;
  }
  void filesBegin() override {
    add("begin");
    step("begin");
  }
  void filesSent() override {
    add("sent");
    step("sent");
  }
  void directoryQueryBegins() override {
    add("query");
    step("query");
  }
  void add(std::string s) { calls->push_back(std::move(s)); }
  void step(const char* what) {
    if (onStep) onStep(what);
  }
};

// Every test here starts logged in, with two local files, a MKD and a CWD reply, and one receiving
// store already scripted.
class FolderUpload : public TransferSteps {
 protected:
  void SetUp() override {
    TransferSteps::SetUp();
    steps.calls = &calls;
    report.alive = [this] { return ftp.Connected(); };
    // A refused or dropped CWD throws inside ChangeDirectory; catching it turns that into false
    // for the engine.
    steps.enter = [this](const std::string& name) {
      try {
        ftp.ChangeDirectory(name);
        return true;
      } catch (...) {
        return false;
      }
    };
    // Three bytes and four bytes, so a full run sends "AAABBBB".
    files = {local("a.txt", "AAA"), local("b.txt", "BBBB")};
    // Copies files when called, not when set up, so a test may change files before calling
    // upload().
    steps.open = [this] { return std::optional<std::vector<orb::UploadEntry>>(files); };
    server.on("MKD", "257 \"/pub/new dir\" created.\r\n");
    server.on("CWD", "250 CWD ok.\r\n");
    ScriptedFtpServer::Transfer store;
    store.receive = true;
    server.onTransfer("stor", store);
  }
  // PWD is not scripted by default; only tests that expect a directory query call this.
  void pwd() { server.on("PWD", "257 \"/pub/new dir\" is the current directory\r\n"); }
  orb::FolderUploadOutcome upload(const std::string& name = "new dir") {
    return engine.uploadFolder(name, steps);
  }

  std::vector<orb::UploadEntry> files;
  Steps steps;
  // Members are built in declaration order, so ftp and report already exist when the engine takes
  // them.
  orb::TransferEngine engine{ftp, report};
};

const L kWhole{"MKD new dir", "CWD new dir", "TYPE I", "PASV", "STOR a.txt", "PASV", "STOR b.txt", "PWD"};

}  // namespace

TEST_F(FolderUpload, MakesEntersSendsEveryFileThenAsksTheDirectory) {
  pwd();
  const orb::FolderUploadOutcome out = upload();
  EXPECT_EQ(sent(), kWhole);
  // "sent" follows the last file's end, and "query" comes just before the PWD.
  EXPECT_EQ(calls, (L{"enter new dir", "open", "begin", "file 0/2", "end 0 ok", "file 1/2", "end 1 ok", "sent", "query"}));
  EXPECT_EQ(server.dataReceived(), "AAABBBB");
  EXPECT_FALSE(out.ended);
  EXPECT_FALSE(out.refused);
  EXPECT_TRUE(out.opened);
  EXPECT_TRUE(out.files.complete(2));
  EXPECT_TRUE(out.directoryAsked);
  EXPECT_EQ(out.directory, std::optional<std::string>("/pub/new dir"));
}

// With no files, neither TYPE nor PASV is sent, but begin and sent are still called.
TEST_F(FolderUpload, AnEmptyFolderMakesAndEntersTheDirectoryAndAsksIt) {
  files.clear();
  pwd();
  const orb::FolderUploadOutcome out = upload();
  EXPECT_EQ(sent(), (L{"MKD new dir", "CWD new dir", "PWD"}));
  EXPECT_EQ(calls, (L{"enter new dir", "open", "begin", "sent", "query"}));
  EXPECT_TRUE(out.opened);
  EXPECT_TRUE(out.directoryAsked);
}

TEST_F(FolderUpload, ADirectoryThatCannotBeMadeOrEnteredSendsNoFile) {
  struct Case {
    const char* what;
    std::string name;
    ScriptedFtpServer::Reply mkd, cwd;
    L wire, calls;
    bool refused, connected;
  };
  const ScriptedFtpServer::Reply made{"257 \"x\" created.\r\n"}, entered{"250 CWD ok.\r\n"};
  for (const Case& c : {
           // A name with CR LF, or no name, sends nothing at all and is still refused; a reset at
           // MKD is refused and disconnected.
           Case{"refused", "new dir", {"550 Permission denied.\r\n"}, entered, {"MKD new dir"}, {}, true, true},
           Case{"line break", "a\r\nDELE x", made, entered, {}, {}, true, true},
           Case{"no name", "", made, entered, {}, {}, true, true},
           Case{"dropped at MKD", "new dir", {"", After::Reset}, entered, {"MKD new dir"}, {}, true, false},
           Case{"not entered", "new dir", made, {"550 No such directory.\r\n"}, {"MKD new dir", "CWD new dir"},
                {"enter new dir"}, true, true},
           // The session ended while the directory was entered: nothing is refused.
           Case{"dropped at CWD", "new dir", made, {"", After::Reset}, {"MKD new dir", "CWD new dir"},
                {"enter new dir"}, false, false},
       }) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    s.on("MKD", c.mkd);
    s.on("CWD", c.cwd);
    TIdFTP f;
    login(s, f);
    const size_t before = s.lines().size();
    L seen;
    Report r;
    r.calls = &seen;
    r.alive = [&] { return f.Connected(); };
    Steps st;
    st.calls = &seen;
    st.enter = [&](const std::string& name) {
      try {
        f.ChangeDirectory(name);
        return true;
      } catch (...) {
        return false;
      }
    };
    // Reuses the fixture's two files; open is never reached here, as opened is false in each case.
    st.open = [this] { return std::optional<std::vector<orb::UploadEntry>>(files); };
    const orb::FolderUploadOutcome out = orb::TransferEngine(f, r).uploadFolder(c.name, st);
    EXPECT_EQ(commands(s, before), c.wire);
    EXPECT_EQ(seen, c.calls);
    EXPECT_EQ(out.refused, c.refused);
    EXPECT_FALSE(out.ended);
    EXPECT_FALSE(out.opened);
    EXPECT_FALSE(out.directoryAsked);
    EXPECT_EQ(f.Connected(), c.connected);
  }
}

// Not refused and not ended: the engine stops after open without sending anything more.
TEST_F(FolderUpload, ALocalFolderThatCannotBeOpenedEndsQuietly) {
  steps.open = [] { return std::nullopt; };
  const orb::FolderUploadOutcome out = upload();
  EXPECT_EQ(sent(), (L{"MKD new dir", "CWD new dir"}));
  EXPECT_EQ(calls, (L{"enter new dir", "open"}));
  EXPECT_FALSE(out.refused);
  EXPECT_FALSE(out.opened);
  EXPECT_FALSE(out.ended);
}

TEST_F(FolderUpload, TheFirstRefusedFileEndsItWithNothingListed) {
  // Queued after the store from SetUp, so a.txt succeeds and b.txt gets the 553.
  server.onTransfer("stor", refused("553 Could not create file.\r\n"));
  files.push_back(local("c.txt", "C"));
  // The first store goes as set up; the second is refused.
  const orb::FolderUploadOutcome out = upload();
  EXPECT_EQ(sent(), (L{"MKD new dir", "CWD new dir", "TYPE I", "PASV", "STOR a.txt", "PASV", "STOR b.txt"}));
  EXPECT_EQ(calls, (L{"enter new dir", "open", "begin", "file 0/3", "end 0 ok", "file 1/3", "end 1 no"}));
  EXPECT_TRUE(out.opened);
  EXPECT_EQ(out.files.failed, Indexes{1});
  // c.txt at index 2 is never tried; failed lists only b.txt.
  EXPECT_EQ(out.files.stoppedAt, 2u);
  // The failure text carries the server's own reply text.
  EXPECT_TRUE(out.files.failure.contains(QStringLiteral("Could not create file."))) << out.files.failure.toStdString();
  EXPECT_FALSE(out.directoryAsked);
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(FolderUpload, AbortDuringAStoreFailsThatFileAndNothingFollows) {
  // Four MiB makes the store report work in many steps, so the press comes well before the end.
  files = {local("big.bin", testsupport::pattern(4 * 1024 * 1024, 3)), local("b.txt", "B")};
  server.on("ABOR", "225 ABOR command successful.\r\n");
  bool pressed = false;
  // The guard keeps the abort to the first work event only.
  ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t) {
    if (pressed) return;
    pressed = true;
    engine.requestAbort();
    ftp.AbortTransfer();
  };
  const orb::FolderUploadOutcome out = upload();
  // The handler captures the local flag by reference, so it is cleared before the flag goes out of
  // scope.
  ftp.OnWork = nullptr;
  EXPECT_TRUE(pressed);
  EXPECT_TRUE(out.files.userAborted);
  EXPECT_EQ(out.files.failed, Indexes{0});
  EXPECT_FALSE(out.directoryAsked);
  for (const std::string& l : sent()) {
    EXPECT_NE(l, "STOR b.txt");
    EXPECT_NE(l, "PWD");
  }
  // Less than the whole file arrived, so the abort cut the store short.
  EXPECT_LT(server.dataReceived().size(), size_t(4 * 1024 * 1024));
}

TEST_F(FolderUpload, ARefusedDirectoryQueryLeavesNothingToList) {
  // The PWD is still sent and counted as asked; only its directory is missing.
  server.on("PWD", "550 Not now.\r\n");
  const orb::FolderUploadOutcome out = upload();
  EXPECT_EQ(sent(), kWhole);
  EXPECT_TRUE(out.files.complete(2));
  EXPECT_TRUE(out.directoryAsked);
  EXPECT_EQ(out.directory, std::nullopt);
}

// The cases share the fixture's server and client, so each case counts wire lines from before, not
// from the login.
TEST_F(FolderUpload, TheEndOfTheSessionOrOfTheProgramInAStepStopsThere) {
  struct Case {
    const char* step;
    bool program;  // the program ends (else the session)
    L wire, calls;
  };
  const L made{"MKD new dir", "CWD new dir"};
  // In cases where the files were sent, the wire ends before PWD, since the query step ends the
  // session or program.
  const L files{"MKD new dir", "CWD new dir", "TYPE I", "PASV", "STOR a.txt", "PASV", "STOR b.txt"};
  const L perFile{"file 0/2", "end 0 ok", "file 1/2", "end 1 ok"};
  const auto join = [](L a, const L& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  for (const Case& c : {
           Case{"enter", true, made, {"enter new dir"}},
           Case{"open", true, made, {"enter new dir", "open"}},
           Case{"begin", true, made, {"enter new dir", "open", "begin"}},
           // A session that ended under the batch fails the first file before anything is sent.
           Case{"begin", false, made, {"enter new dir", "open", "begin", "file 0/2", "end 0 no"}},
           Case{"sent", true, files, join(join({"enter new dir", "open", "begin"}, perFile), {"sent"})},
           Case{"sent", false, files, join(join({"enter new dir", "open", "begin"}, perFile), {"sent"})},
           Case{"query", true, files, join(join({"enter new dir", "open", "begin"}, perFile), {"sent", "query"})},
       }) {
    SCOPED_TRACE(std::string(c.step) + (c.program ? " program" : " session"));
    calls.clear();
    const size_t before = server.lines().size();
    bool alive = true;
    report.alive = [&] { return alive && ftp.Connected(); };
    report.stop = false;
    // Only the named step triggers; the program end sets stop, the session end makes alive()
    // answer false.
    steps.onStep = [&](const char* what) {
      if (std::string(what) != c.step) return;
      if (c.program) report.stop = true;
      else alive = false;
    };
    const orb::FolderUploadOutcome out = upload();
    EXPECT_EQ(sent(before), c.wire);
    EXPECT_EQ(calls, c.calls);
    EXPECT_EQ(out.ended, c.program);
    EXPECT_FALSE(out.directoryAsked);
    EXPECT_FALSE(out.refused);
    // Restores ASCII so the next case's expected wire again includes TYPE I.
    ftp.SelectTransferType(ftASCII);
  }
}

// ---- What a download says of the files it did not fetch

TEST(NotFetched, LogLinesAlwaysThenTheAbortBoxOrTheFailureBoxUnlessQuiet) {
  struct Case {
    const char* what;
    QStringList failed;
    bool quiet, aborted;
    QStringList failureBoxes, abortBoxes;
  };
  // The box text is a heading followed by one name per line, joined with CR LF.
  const QString names = QStringLiteral("These files were not downloaded:\r\na\r\nb");
  const QStringList ab{QStringLiteral("a"), QStringLiteral("b")};
  for (const Case& c : {Case{"failed", ab, false, false, {names}, {}},
                        Case{"failed, quiet", ab, true, false, {}, {}},
                        Case{"aborted", ab, false, true, {}, {names}},
                        // Every file arrived although "Przerwij" was pressed: the box says so alone.
                        Case{"aborted, none failed", {}, false, true, {}, {QString()}},
                        Case{"aborted, quiet", ab, true, true, {}, {}},
                        Case{"none failed", {}, false, false, {}, {}}}) {
    SCOPED_TRACE(c.what);
    TIdFTP ftp;
    orb::TransferCallbacks r;
    QStringList log, failures, aborts;
    r.log = [&](const QString& l) { log << l; };
    r.box = [&](const QString& t) { failures << t; };
    r.aborted = [&](const QString& t) { aborts << t; };
    orb::TransferEngine(ftp, r).reportNotFetched(c.failed, false, c.quiet, c.aborted);
    QStringList lines;
    // Log lines come for every failed name, quiet or not, aborted or not.
    for (const QString& n : c.failed) lines << QStringLiteral("File not downloaded: ") + n;
    EXPECT_EQ(log, lines);
    EXPECT_EQ(failures, c.failureBoxes);
    EXPECT_EQ(aborts, c.abortBoxes);
  }
}
