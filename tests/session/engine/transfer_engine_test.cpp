// The transfer engine without a window: the batches' loops, the checks of each file, abort,
// the session check, the refresh rhythm of the work events, and the texts of speed and sizes;
// against the scripted server and a real one.
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "IdFTP.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "TestFiles.h"
#include "TransferEngine.h"
#include "TransferTexts.h"
#include "WorkMeter.h"

using testsupport::data;
using testsupport::readAll;
using testsupport::refused;
using testsupport::writeFile;

namespace {

// Writes down every call-out of a batch; hooks let a test act inside one.
struct Recorder : orb::TransferReport {
  // Every call-out in order, one line each; tests compare the whole list.
  std::vector<std::string> calls;
  std::function<bool()> alive = [] { return true; };
  // When unset, goOn falls back to sessionAlive; one test sets it to tell the two checks apart.
  std::function<bool()> more;  // goOn, when set
  std::function<void(std::size_t)> onSize;
  // Its result is what enterDirectory returns; by default every directory is entered.
  std::function<bool(std::size_t)> onEnter = [](std::size_t) { return true; };
  // Names as passed to fileFetched, in order; only fetched files appear here.
  std::vector<QString> fetched;

  bool goOn() override { return more ? more() : sessionAlive(); }
  bool sessionAlive() override { return alive(); }
  void fileBegins(std::size_t i, std::size_t n) override { add("begin " + std::to_string(i) + "/" + std::to_string(n)); }
  bool enterDirectory(std::size_t i) override {
    add("enter " + std::to_string(i));
    return onEnter(i);
  }
  void expectedSize(std::int64_t b) override { add("expected " + std::to_string(b)); }
  void sizeKnown(std::size_t i, std::int64_t b) override {
    add("size " + std::to_string(i) + " " + std::to_string(b));
    if (onSize) onSize(i);
  }
  void fileFetched(std::size_t i, const QString& name) override {
    add("fetched " + std::to_string(i));
    fetched.push_back(name);
  }
  void fileFailed(std::size_t i) override { add("failed " + std::to_string(i)); }
  void fileEnded(std::size_t i, bool ok) override { add("end " + std::to_string(i) + (ok ? " ok" : " no")); }
  void add(std::string s) { calls.push_back(std::move(s)); }
};

// With enter set, the engine calls enterDirectory for every entry, as the directory tests need.
std::vector<orb::DownloadEntry> names(std::initializer_list<const char*> list, bool enter = false) {
  std::vector<orb::DownloadEntry> out;
  for (const char* n : list) out.push_back({n, enter});
  return out;
}

class ScriptedEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    server.scriptLogin();
    // Passive mode, as the client below uses, so each retrieve or store opens a data connection
    // through PASV.
    server.passive();
    // Every SIZE is answered with 3, which is why the calls show "expected 3" and "size i 3".
    server.on("SIZE", "213 3\r\n");
    ftp.Host = "127.0.0.1";
    ftp.Port = server.port();
    ftp.User = "jan";
    ftp.Password = "tajne";
    ftp.Passive = true;
    ftp.ConnectAndLogin(true);
    ftp.SelectTransferType(ftASCII);  // as a listing leaves it: the batch's TYPE I shows
    // Command count after login and the type change, so sent() shows only the batch's own lines.
    loggedIn = server.lines().size();
  }
  QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
  // Command lines since the login, the command word in capitals.
  std::vector<std::string> sent(size_t from = 0) const { return upperWords(server.lines(), from ? from : loggedIn); }
  static std::vector<std::string> upperWords(const std::vector<std::string>& all, size_t from) {
    std::vector<std::string> out;
    for (size_t i = from; i < all.size(); ++i) {
      std::string l = all[i];
      // Only the word before the first space goes to capitals, so file names keep their case; the
      // cast to unsigned char keeps toupper defined for bytes above 127.
      for (size_t c = 0; c < l.size() && l[c] != ' '; ++c) l[c] = char(std::toupper(static_cast<unsigned char>(l[c])));
      out.push_back(l);
    }
    return out;
  }
  // Downloads land in the temporary folder; the abort rule defaults to None.
  orb::DownloadPlan plan(orb::AbortRule rule = orb::AbortRule::None) const {
    orb::DownloadPlan p;
    p.folder = dir.path();
    p.abort = rule;
    return p;
  }

  QTemporaryDir dir;
  ScriptedFtpServer server;
  TIdFTP ftp;
  size_t loggedIn = 0;
  Recorder report;
};

using L = std::vector<std::string>;

}  // namespace

TEST(TransferTexts, SpeedAndSizes) {
  // The C locale gives a decimal point and no grouping; the default is set back to it at the end.
  QLocale::setDefault(QLocale::c());
  EXPECT_EQ(orb::speedText(1234.567), QStringLiteral("1234.57 KB/s"));  // no group separator
  EXPECT_EQ(orb::speedText(0), QStringLiteral("0.00 KB/s"));
  // 2048 bytes are 2 KB; over 500 ms that is 4 KB/s. A negative byte count gives 0.
  EXPECT_DOUBLE_EQ(orb::kbPerSecond(2048, 500), 4.0);
  EXPECT_DOUBLE_EQ(orb::kbPerSecond(-5, 500), 0.0);
  EXPECT_EQ(orb::kbText(17), QStringLiteral("17 KB"));
  // 5000 KB is about 4.88 MB, shown as 4: the megabytes are whole and rounded down.
  EXPECT_EQ(orb::kbMbText(5000), QStringLiteral("5000 KB/4 MB"));
  // 5 * 1024 * 1024 + 7 = 5242887 bytes, which is 5120 whole KB and 5 MB; note the space after
  // "B/".
  EXPECT_EQ(orb::bytesKbMbText(5 * 1024 * 1024 + 7), QStringLiteral("5242887 B/ 5120 KB/5 MB"));
  // 6 << 40 bytes are 6442450944 KB and 6291456 MB, a value that needs 64 bits.
  const std::int64_t big = std::int64_t(6) << 40;  // sizes beyond 32 bits
  EXPECT_EQ(orb::kbMbText(orb::wholeKb(big)), QStringLiteral("6442450944 KB/6291456 MB"));
  EXPECT_EQ(orb::wholeKb(-1), 0);
  // Whole kilobytes round down, so 1023 bytes give 0, and a negative size gives 0 too.
  EXPECT_EQ(orb::wholeKb(1023), 0);
  // A Polish locale turns the decimal point into a comma; the speed text follows the default
  // locale.
  QLocale::setDefault(QLocale(QLocale::Polish));
  EXPECT_EQ(orb::speedText(1234.5), QStringLiteral("1234,50 KB/s"));
  QLocale::setDefault(QLocale::c());
}

TEST(TransferTexts, NotFetchedReportNamesThirtyAndCountsTheRest) {
  // An empty list gives neither a box text nor log lines.
  EXPECT_TRUE(orb::notFetchedReport({}, true).boxText.isEmpty());
  EXPECT_TRUE(orb::notFetchedReport({}, true).logLines.isEmpty());
  QStringList failed;
  for (int i = 1; i <= 32; ++i) failed << QStringLiteral("f%1").arg(i);
  for (const bool pl : {true, false}) {
    const orb::NotFetchedReport r = orb::notFetchedReport(failed, pl);
    // Every name gets its own log line, even those the box leaves out.
    ASSERT_EQ(r.logLines.size(), 32);
    EXPECT_EQ(r.logLines.first(), (pl ? QStringLiteral("Nie ściągnięto pliku: ") : QStringLiteral("File not downloaded: ")) +
                                      QStringLiteral("f1"));
    const QStringList box = r.boxText.split(QStringLiteral("\r\n"));
    ASSERT_EQ(box.size(), 32);  // head, 30 names, the rest counted
    EXPECT_EQ(box.first(), pl ? QStringLiteral("Nie udało się ściągnąć plików:") : QStringLiteral("These files were not downloaded:"));
    EXPECT_EQ(box[30], QStringLiteral("f30"));
    EXPECT_EQ(box.last(), pl ? QStringLiteral("... i 2 innych") : QStringLiteral("... and 2 more"));
  }
  // With exactly thirty names there are thirty separators: the head and thirty names, with no
  // "more" line.
  EXPECT_EQ(orb::notFetchedReport(failed.mid(0, 30), false).boxText.count(QStringLiteral("\r\n")), 30);
}

// quiet holds back the box only; the log lines are written either way.
TEST(TransferEngineReport, NotFetchedGoesToTheLogAndOneBoxUnlessQuiet) {
  TIdFTP ftp;
  for (const bool quiet : {false, true}) {
    orb::TransferCallbacks r;
    QStringList log, boxes;
    r.log = [&](const QString& l) { log << l; };
    r.box = [&](const QString& t) { boxes << t; };
    orb::TransferEngine engine(ftp, r);
    engine.reportNotFetched({QStringLiteral("a"), QStringLiteral("b")}, false, quiet);
    EXPECT_EQ(log, (QStringList{QStringLiteral("File not downloaded: a"), QStringLiteral("File not downloaded: b")}));
    EXPECT_EQ(boxes, quiet ? QStringList() : QStringList{QStringLiteral("These files were not downloaded:\r\na\r\nb")});
    log.clear();
    boxes.clear();
    // An empty list writes nothing, whatever the language or quiet flag.
    engine.reportNotFetched({}, true, false);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
  }
}

namespace {

// Writes down what WorkMeter shows; stop is what ending() returns.
struct Display : orb::WorkDisplay {
  std::vector<std::string> calls;
  bool stop = false;
  void showSpeed(TWorkMode m, double kbps) override {
    calls.push_back((m == wmRead ? "speed r " : "speed w ") + QString::number(kbps, 'f', 1).toStdString());
  }
  // A refresh that may not pump is recorded with " no", as end() does for the last figures.
  void pump(std::int64_t now, bool may) override { calls.push_back("pump " + std::to_string(now) + (may ? "" : " no")); }
  void showCount(TWorkMode, std::int64_t n) override { calls.push_back("count " + std::to_string(n)); }
  bool ending() const override { return stop; }
};

}  // namespace

TEST(WorkMeter, ShowsTheFirstEventThenAtMostEvery50MsAndTheLastFigures) {
  orb::WorkMeter m;
  Display d;
  m.begin(wmRead, 1000);
  // The first event of a transfer is shown at once; with no time elapsed there is no speed.
  m.work(wmRead, 1024, 1000, d);   // first: shown, no time passed, so no speed
  m.work(wmRead, 2048, 1020, d);   // counted only
  m.work(wmRead, 4096, 1049, d);   // counted only
  // 10240 bytes are 10 KB; over the 50 ms since begin that is 200 KB/s, shown before the pump and
  // the count.
  m.work(wmRead, 10240, 1050, d);  // 50 ms after the first refresh
  m.work(wmRead, 20480, 1060, d);  // counted
  // 20480 bytes are 20 KB in 100 ms, again 200 KB/s; the end shows it with a pump that may not
  // run.
  m.end(1100, d);                  // the last figures, not pumped
  EXPECT_EQ(d.calls, (L{"pump 1000", "count 1024", "speed r 200.0", "pump 1050", "count 10240", "speed r 200.0",
                        "pump 1100 no", "count 20480"}));
  d.calls.clear();
  // Nothing has been counted since the last end, so nothing is shown.
  m.end(1200, d);  // nothing counted since: nothing shown
  EXPECT_TRUE(d.calls.empty());
  // A new transfer shows its first event at once, whatever the time since the last one.
  m.begin(wmWrite, 1201);
  m.work(wmWrite, 512, 1202, d);
  // 512 bytes are 0.5 KB in 1 ms, so 500 KB/s.
  EXPECT_EQ(d.calls, (L{"speed w 500.0", "pump 1202", "count 512"}));
}

TEST(WorkMeter, NothingIsShownAfterAPumpThatEndsTheProgram) {
  orb::WorkMeter m;
  Display d;
  m.begin(wmRead, 0);
  d.stop = true;
  m.work(wmRead, 100, 10, d);
  // 100 bytes in 10 ms are about 9.77 KB/s, shown as 9.8; once the pump says the program is
  // ending, the count is not shown.
  EXPECT_EQ(d.calls, (L{"speed r 9.8", "pump 10"}));
}

TEST(WorkMeter, PumpRhythmAndTheCountedKilobytes) {
  orb::PumpRhythm r;
  // The first check is due at once; after a pump at 5, the next is due at 55, 50 ms later, and not
  // at 54.
  EXPECT_TRUE(r.due(5));
  r.pumped(5);
  EXPECT_FALSE(r.due(54));
  EXPECT_TRUE(r.due(55));
  // After reset the next check is due at once.
  r.reset();
  EXPECT_TRUE(r.due(6));
  EXPECT_EQ(orb::countedKb(8192, 2000), 9);
  // 51200 bytes with nothing more are exactly 50 KB.
  EXPECT_EQ(orb::countedKb(51200, 0), 50);
}

TEST(TransferEngineChecks, NamesAndLocalFiles) {
  EXPECT_TRUE(orb::TransferEngine::sendableName("a b.txt"));
  // The length-taking constructor keeps the NUL inside the string; without the 3 the name would
  // end at "a".
  for (const std::string& bad : {std::string(), std::string("a\rb"), std::string("a\nb"), std::string("a\0b", 3)})
    EXPECT_FALSE(orb::TransferEngine::sendableName(bad));
  QTemporaryDir dir;
  const QString file = dir.path() + QStringLiteral("/f"), fifo = dir.path() + QStringLiteral("/p");
  writeFile(file, "x");
  // A FIFO stands for a local entry that exists but is not a regular file.
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
  // A symbolic link to a regular file: regularFile is not asked about it, but downloadTarget
  // refuses it.
  ASSERT_TRUE(QFile::link(file, dir.path() + QStringLiteral("/l")));
  EXPECT_TRUE(orb::TransferEngine::regularFile(QFile::encodeName(file)));
  EXPECT_FALSE(orb::TransferEngine::regularFile(QFile::encodeName(fifo)));
  EXPECT_FALSE(orb::TransferEngine::regularFile(QFile::encodeName(dir.path())));
  EXPECT_FALSE(orb::TransferEngine::regularFile(QFile::encodeName(dir.path() + QStringLiteral("/none"))));
  EXPECT_TRUE(orb::TransferEngine::downloadTarget(QFile::encodeName(file)));
  EXPECT_TRUE(orb::TransferEngine::downloadTarget(QFile::encodeName(dir.path() + QStringLiteral("/new"))));
  EXPECT_FALSE(orb::TransferEngine::downloadTarget(QFile::encodeName(fifo)));
  EXPECT_FALSE(orb::TransferEngine::downloadTarget(QFile::encodeName(dir.path())));
  EXPECT_FALSE(orb::TransferEngine::downloadTarget(QFile::encodeName(dir.path() + QStringLiteral("/l"))));
  // At the root, no second slash is added.
  EXPECT_EQ(orb::TransferEngine::localPath(QStringLiteral("/"), QStringLiteral("a")), QStringLiteral("/a"));
  EXPECT_EQ(orb::TransferEngine::localPath(QStringLiteral("/x"), QStringLiteral("a")), QStringLiteral("/x/a"));
}

TEST_F(ScriptedEngine, DownloadSendsEachFileItsStepsAndFailsNamesAndTargetsThatCannotBeSaved) {
  // The engine must not write into this FIFO; lstat below checks it is still one afterwards.
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0644), 0);
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", data("BBB"));
  orb::TransferEngine engine(ftp, report);
  // ".." and "sub/x" fail on their names, the FIFO fails as a target, and a.txt and b.txt are
  // fetched.
  const orb::BatchOutcome out = engine.download(names({"a.txt", "..", "sub/x", "pipe", "b.txt"}), plan());
  EXPECT_FALSE(out.ended);
  // All five entries were reached: these failures do not stop the batch.
  EXPECT_EQ(out.stoppedAt, 5u);
  EXPECT_EQ(out.failed, (std::vector<std::size_t>{1, 2, 3}));
  EXPECT_FALSE(out.userAborted);
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_EQ(readAll(at(QStringLiteral("b.txt"))), QByteArray("BBB"));
  // lstat does not follow links, so this checks the entry itself is still a FIFO.
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  // The bad names send nothing; the FIFO is asked for but never retrieved.
  EXPECT_EQ(sent(), (L{"TYPE I", "SIZE a.txt", "SIZE a.txt", "PASV", "RETR a.txt", "SIZE pipe", "SIZE pipe", "SIZE b.txt",
                       "SIZE b.txt", "PASV", "RETR b.txt"}));
  // A name failure has no size steps; the FIFO shows both size events and then fails.
  EXPECT_EQ(report.calls, (L{"begin 0/5", "expected 3", "size 0 3", "fetched 0", "end 0 ok",  //
                             "begin 1/5", "failed 1", "end 1 no",                              //
                             "begin 2/5", "failed 2", "end 2 no",                              //
                             "begin 3/5", "expected 3", "size 3 3", "failed 3", "end 3 no",    //
                             "begin 4/5", "expected 3", "size 4 3", "fetched 4", "end 4 ok"}));
  EXPECT_EQ(report.fetched, (std::vector<QString>{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
}

TEST_F(ScriptedEngine, OneSizeAndTheDirectoryAfterTheNameCheckAndTheFirstFailureStops) {
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", refused("550 Permission denied\r\n"));
  orb::DownloadPlan p = plan();
  // One SIZE per file, which shows as "expected" only, with no "size" call.
  p.sizeTwice = false;
  // The name check comes first, so "../x" fails without its directory being entered.
  p.enterAfterNameCheck = true;
  p.stopAtFirstFailure = true;
  // Entering a directory sends CWD from inside the batch; it goes out before TYPE I.
  report.onEnter = [this](std::size_t) {
    ftp.ChangeDirectory("/pub/");
    return true;
  };
  orb::TransferEngine engine(ftp, report);
  const orb::BatchOutcome out = engine.download(names({"a.txt", "../x", "b.txt", "c.txt"}, true), p);
  EXPECT_EQ(out.failed, (std::vector<std::size_t>{1}));
  // The first failure stops the batch at index 2: b.txt and c.txt are not begun, and the refused
  // retrieve is never used.
  EXPECT_EQ(out.stoppedAt, 2u);
  EXPECT_EQ(sent(), (L{"CWD /pub/", "TYPE I", "SIZE a.txt", "PASV", "RETR a.txt"}));
  EXPECT_EQ(report.calls, (L{"begin 0/4", "enter 0", "expected 3", "fetched 0", "end 0 ok", "begin 1/4", "failed 1",
                             "end 1 no"}));
}

TEST_F(ScriptedEngine, TheDirectoryBeforeTheNameCheckAndASessionEndingUnderTheBatch) {
  server.onTransfer("retr", data("AAA"));
  bool alive = true;
  report.alive = [&] { return alive; };
  report.onEnter = [&](std::size_t i) {
    // The session ends inside this call, so a.txt fails after its directory with nothing sent.
    if (i == 1) alive = false;  // the session ends while the second directory is entered
    // Would refuse entry 2, but the batch stops before b.txt begins.
    return i != 2;
  };
  orb::TransferEngine engine(ftp, report);
  const orb::BatchOutcome out = engine.download(names({"..", "a.txt", "b.txt"}, true), plan());
  // The first is entered although its name fails; the second fails after its directory, the
  // third is not begun.
  EXPECT_EQ(out.failed, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(out.stoppedAt, 2u);
  EXPECT_TRUE(sent().empty());
  EXPECT_EQ(report.calls, (L{"begin 0/3", "enter 0", "failed 0", "end 0 no", "begin 1/3", "enter 1", "failed 1", "end 1 no"}));
}

TEST_F(ScriptedEngine, AbortWhileNoDataMovesStopsTheBatchOrLeavesTheRetrieveWhole) {
  struct Case {
    orb::AbortRule rule;
    std::vector<std::size_t> failed;
    std::size_t stoppedAt;
    int retrieves;
  };
  // Pressed while the first file's size is asked: a retrieve that then completes is a fetched file.
  for (const Case& c : {Case{orb::AbortRule::StopsBatch, {}, 0, 0}, Case{orb::AbortRule::FailsFile, {}, 2, 2},
                        Case{orb::AbortRule::None, {}, 2, 2}}) {
    SCOPED_TRACE(int(c.rule));
    // Empties the folder so the b.txt check reflects only this case.
    QDir(dir.path()).removeRecursively();
    QDir().mkpath(dir.path());
    server.onTransfer("retr", data("AAA"));
    const size_t before = server.lines().size();
    Recorder r;
    orb::TransferEngine engine(ftp, r);
    // Runs when file 0's size is reported: after SIZE and before any data moves.
    r.onSize = [&](std::size_t i) {
      if (i == 0) engine.requestAbort();
    };
    const orb::BatchOutcome out = engine.download(names({"a.txt", "b.txt"}), plan(c.rule));
    // The abort is reported in every case, even where no file failed.
    EXPECT_TRUE(out.userAborted);
    EXPECT_EQ(out.failed, c.failed);
    EXPECT_EQ(out.stoppedAt, c.stoppedAt);
    int retrieves = 0;
    for (const std::string& l : sent(before)) retrieves += l.rfind("RETR", 0) == 0;
    EXPECT_EQ(retrieves, c.retrieves);
    EXPECT_EQ(QFile::exists(at(QStringLiteral("b.txt"))), c.retrieves == 2);
  }
}

TEST_F(ScriptedEngine, AbortThatCutsARetrieveFailsThatFileAndTheBatchGoesOn) {
  // The first retrieve holds its data connection open until "Przerwij".
  ScriptedFtpServer::Transfer held = data("AAAA");
  // The data connection stays open after "AAAA", so the transfer only ends when it is aborted.
  held.holdOpen = true;
  server.onTransfer("retr", held);
  server.onTransfer("retr", data("BBB"));
  server.on("ABOR", "225 ABOR command successful.\r\n");
  ftp.OwedReplyTimeoutMs = 3000;
  orb::TransferEngine engine(ftp, report);
  ftp.OnWork = [&](TIdComponent*, TWorkMode, std::int64_t n) {
    // n is the bytes moved so far; at 4 the file's data is in, and the abort flag keeps this from
    // running twice.
    if (n >= 4 && !ftp.LastTransferAborted()) {
      engine.requestAbort();
      ftp.AbortTransfer();
    }
  };
  // Even under StopsBatch, an abort that cuts a retrieve fails only that file; b.txt still
  // follows.
  const orb::BatchOutcome out = engine.download(names({"a.txt", "b.txt"}), plan(orb::AbortRule::StopsBatch));
  // The handler uses engine, which goes out of scope with this test, so it is cleared here.
  ftp.OnWork = nullptr;
  EXPECT_TRUE(out.userAborted);
  EXPECT_EQ(out.failed, (std::vector<std::size_t>{0}));
  EXPECT_EQ(out.stoppedAt, 2u);
  EXPECT_EQ(readAll(at(QStringLiteral("b.txt"))), QByteArray("BBB"));
  EXPECT_EQ(report.fetched, (std::vector<QString>{QStringLiteral("b.txt")}));
}

TEST_F(ScriptedEngine, UploadChecksEachFileAndStopsAtTheFirstFailure) {
  writeFile(at(QStringLiteral("a.txt")), "AAA");
  writeFile(at(QStringLiteral("b.txt")), "BBB");
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0644), 0);
  ScriptedFtpServer::Transfer store;
  store.receive = true;
  server.onTransfer("stor", store);
  // Local path encoded for the file system, remote name passed as given.
  const auto entry = [this](const char* local, std::string remote) {
    return orb::UploadEntry{QFile::encodeName(at(QString::fromLatin1(local))), std::move(remote)};
  };
  struct Case {
    const char* what;
    orb::UploadEntry bad;
    bool checkName;
    bool clientText;  // the client refused it, with a text of its own
  };
  const L first{"TYPE I", "PASV", "STOR a.txt"};  // TYPE I once: the client keeps the type it set
  for (const Case& c : {Case{"fifo", entry("pipe", "pipe"), true, false}, Case{"folder", entry(".", "x"), true, false},
                        Case{"missing", entry("none", "none"), true, false},
                        Case{"line break", entry("b.txt", "b\r\nDELE x"), true, false},
                        Case{"line break unchecked", entry("b.txt", "b\r\nx"), false, true}}) {
    SCOPED_TRACE(c.what);
    ftp.SelectTransferType(ftASCII);
    const size_t before = server.lines().size();
    Recorder r;
    orb::TransferEngine engine(ftp, r);
    orb::UploadPlan p;
    p.checkName = c.checkName;
    // The bad entry sits between two good ones: a.txt goes up, and the failure stops before b.txt.
    const orb::BatchOutcome out = engine.upload({entry("a.txt", "a.txt"), c.bad, entry("b.txt", "b.txt")}, p);
    EXPECT_EQ(out.failed, (std::vector<std::size_t>{1}));
    EXPECT_EQ(out.stoppedAt, 2u);
    const L wire = sent(before);
    EXPECT_EQ(wire, first);  // nothing of the bad file, nothing after it
    // Only the unchecked line break reaches the client, which refuses it with its own text; the
    // engine's own checks leave failure empty.
    EXPECT_EQ(out.failure.isEmpty(), !c.clientText) << out.failure.toStdString();
    // For uploads the end call comes before "failed", the reverse of the download order.
    EXPECT_EQ(r.calls, (L{"begin 0/3", "end 0 ok", "begin 1/3", "end 1 no", "failed 1"}));
  }
  // The connection survives all five cases.
  EXPECT_TRUE(ftp.Connected());
}

TEST_F(ScriptedEngine, UploadRefusedByTheServerCarriesTheClientsText) {
  writeFile(at(QStringLiteral("a.txt")), "AAA");
  server.onTransfer("stor", refused("553 Could not create file.\r\n"));
  orb::TransferEngine engine(ftp, report);
  const orb::BatchOutcome out = engine.upload({{QFile::encodeName(at(QStringLiteral("a.txt"))), "a.txt"}}, {});
  EXPECT_EQ(out.failed, (std::vector<std::size_t>{0}));
  // The failure text carries the server's reply as the client gave it.
  EXPECT_TRUE(out.failure.contains(QStringLiteral("Could not create file."))) << out.failure.toStdString();
  // A session that ended fails the file before anything is sent.
  const size_t before = server.lines().size();
  report.alive = [] { return false; };
  // goOn says go on while sessionAlive says the session is over: the upload still checks the
  // session and fails the file.
  report.more = [] { return true; };
  const orb::BatchOutcome gone = engine.upload({{QFile::encodeName(at(QStringLiteral("a.txt"))), "a.txt"}}, {});
  EXPECT_EQ(gone.failed, (std::vector<std::size_t>{0}));
  EXPECT_TRUE(gone.failure.isEmpty());
  // Nothing reaches the server for the failed file.
  EXPECT_EQ(server.lines().size(), before);
}

TEST(RealServerEngine, DownloadsAndUploadsWithTheRefreshRhythm) {
  // The test needs python3 with pyftpdlib to start a real server.
  ASSERT_TRUE(RealFtpServer::available()) << "python3-pyftpdlib is missing";
  QTemporaryDir root, local;
  QDir(root.path()).mkpath(QStringLiteral("pub"));
  // A little over 3 MB, so the download spans many work events.
  const QByteArray big = testsupport::pattern(3 * 1024 * 1024 + 11, 4);
  writeFile(root.path() + QStringLiteral("/pub/big.bin"), big);
  writeFile(root.path() + QStringLiteral("/pub/small.txt"), "small");
  writeFile(local.path() + QStringLiteral("/up.bin"), big.left(70000));
  RealFtpServer server(root.path().toStdString());
  TIdFTP ftp;
  ftp.Host = "127.0.0.1";
  ftp.Port = server.port();
  ftp.User = server.user();
  ftp.Password = server.password();
  ftp.Passive = true;
  ftp.ConnectAndLogin(true);
  ftp.ChangeDirectory("pub");

  orb::WorkMeter meter;
  Display display;
  std::int64_t now = 0, last = 0;
  // The meter is driven by the client's work events; the clock moves 1 ms per chunk, so the 50 ms
  // rhythm means about one refresh per 50 chunks.
  ftp.OnWorkBegin = [&](TIdComponent*, TWorkMode m, std::int64_t) { meter.begin(m, now); };
  ftp.OnWork = [&](TIdComponent*, TWorkMode m, std::int64_t n) {
    now += 1;  // 1 ms per chunk
    last = n;
    meter.work(m, n, now, display);
  };
  ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode) { meter.end(now, display); };

  Recorder report;
  orb::TransferEngine engine(ftp, report);
  orb::DownloadPlan plan;
  plan.folder = local.path();
  const orb::BatchOutcome down = engine.download(names({"big.bin", "small.txt", "missing.txt"}), plan);
  // Only missing.txt fails, and no local file is made for it.
  EXPECT_EQ(down.failed, (std::vector<std::size_t>{2}));
  EXPECT_EQ(readAll(local.path() + QStringLiteral("/big.bin")), big);
  EXPECT_EQ(readAll(local.path() + QStringLiteral("/small.txt")), QByteArray("small"));
  EXPECT_FALSE(QFile::exists(local.path() + QStringLiteral("/missing.txt")));
  EXPECT_EQ(report.calls[1], "expected " + std::to_string(big.size()));
  // Every shown count ends a rhythm of at most one refresh per 50 chunks, the last one included.
  int counts = 0;
  for (const std::string& c : display.calls) counts += c.rfind("count", 0) == 0;
  EXPECT_GE(counts, 2);
  // The bound allows one count per 50 ms of the simulated clock plus a few for each transfer's
  // first event and last figures.
  EXPECT_LE(counts, int(now / 50) + 4);
  // The last shown figures are small.txt's: missing.txt adds no work events after them.
  EXPECT_EQ(display.calls.back(), "count " + std::to_string(last));  // the last figures: small.txt whole
  // "small" is five bytes, the whole file.
  EXPECT_EQ(last, 5);

  // The upload runs through the same work events and meter.
  const orb::BatchOutcome up = engine.upload({{QFile::encodeName(local.path() + QStringLiteral("/up.bin")), "up.bin"}}, {});
  EXPECT_TRUE(up.complete(1));
  EXPECT_EQ(readAll(root.path() + QStringLiteral("/pub/up.bin")), big.left(70000));
  ftp.QuitSession();
}
