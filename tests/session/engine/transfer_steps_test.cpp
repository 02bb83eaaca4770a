// The multi-step operations around the transfer batches, without a window, against the scripted
// server: the SIZE count before a download batch and the size of a file about to be queued;
// refusals, dropped connections, and the end of the session or of the program under them.
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

// The command lines of a server from `from` on, the command word in capitals.
L commands(const ScriptedFtpServer& s, size_t from) {
  const L all = s.lines();
  L out;
  for (size_t i = from; i < all.size(); ++i) {
    std::string l = all[i];
    if (l.rfind("<", 0) == 0) continue;  // data-connection markers
    for (size_t c = 0; c < l.size() && l[c] != ' '; ++c) l[c] = char(std::toupper(static_cast<unsigned char>(l[c])));
    out.push_back(l);
  }
  return out;
}

// The session check, the end of the program and the start of each file's turn, written down.
struct Report : orb::TransferReport {
  L* calls = nullptr;
  std::function<bool()> alive = [] { return true; };
  bool stop = false;
  std::function<void()> onAlive;

  bool goOn() override { return true; }
  bool sessionAlive() override {
    if (onAlive) onAlive();
    return alive();
  }
  bool ending() const override { return stop; }
  void fileBegins(std::size_t i, std::size_t n) override {
    calls->push_back("file " + std::to_string(i) + "/" + std::to_string(n));
  }
  void fileEnded(std::size_t i, bool ok) override { calls->push_back("end " + std::to_string(i) + (ok ? " ok" : " no")); }
};

class TransferSteps : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    report.calls = &calls;
    login(server, ftp);
    loggedIn = server.lines().size();
  }
  static void login(ScriptedFtpServer& s, TIdFTP& f) {
    s.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    s.passive();
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.User = "jan";
    f.Password = "tajne";
    f.Passive = true;
    f.OwedReplyTimeoutMs = 3000;
    f.ConnectAndLogin(true);
    f.SelectTransferType(ftASCII);  // as a listing leaves it
  }
  // Command lines since the login (or since `from`), the command word in capitals.
  L sent(size_t from = 0) const { return commands(server, from ? from : loggedIn); }
  QString at(const QString& name) const { return dir.path() + QLatin1Char('/') + name; }
  orb::UploadEntry local(const char* name, const QByteArray& content) {
    writeFile(at(QString::fromLatin1(name)), content);
    return {QFile::encodeName(at(QString::fromLatin1(name))), name};
  }

  QTemporaryDir dir;
  ScriptedFtpServer server;
  TIdFTP ftp;
  size_t loggedIn = 0;
  L calls;
  Report report;
};

}  // namespace

// ---- The SIZE count before a download batch

TEST_F(TransferSteps, SizeCountAsksEachNameOnceInOrderAndPassesRefusalsOver) {
  server.on("SIZE", "213 3\r\n");
  server.on("SIZE", "550 sub: not a plain file.\r\n");
  server.on("SIZE", "213 5\r\n");
  orb::TransferEngine engine(ftp, report);
  EXPECT_EQ(engine.askSizes({"a.txt", "sub", "b b.txt", ""}), 4u);
  // No TYPE of its own: the batch's files set it later. A row naming nothing is asked too.
  EXPECT_EQ(sent(), (L{"SIZE a.txt", "SIZE sub", "SIZE b b.txt", "SIZE "}));
  EXPECT_TRUE(ftp.Connected());
  EXPECT_EQ(engine.askSizes({}), 0u);
  EXPECT_EQ(sent().size(), 4u);
}

TEST_F(TransferSteps, SizeCountStopsWhenTheSessionOrTheProgramEnds) {
  struct Case {
    const char* what;
    ScriptedFtpServer::Reply second;  // the reply to the second SIZE
    int aliveChecks;                  // the session ends after this many checks (0: never)
    int endAfter;                     // the program ends after this many checks (0: never)
    L wire;
  };
  for (const Case& c : {Case{"timed out", {"421 Timeout.\r\n", After::Close}, 0, 0, {"SIZE a", "SIZE b"}},
                        Case{"dropped", {"", After::Reset}, 0, 0, {"SIZE a", "SIZE b"}},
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
    r.alive = [&] { return f.Connected() && (c.aliveChecks == 0 || checks <= c.aliveChecks); };
    r.onAlive = [&] {
      ++checks;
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
                        Case{"timed out", {"200 Type set.\r\n"}, {"421 Timeout.\r\n", After::Close}, false, {"TYPE I", "SIZE f"}},
                        Case{"session ended", {"200 Type set.\r\n"}, {"213 3\r\n"}, true, {"TYPE I", "SIZE f"}}}) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer s;
    s.scriptLogin(ScriptedFtpServer::Login::withoutFolder());
    s.on("TYPE", "200 Type set.\r\n");  // ASCII, as a listing leaves it
    s.on("TYPE", c.type);
    s.on("SIZE", c.size);
    TIdFTP f;
    f.Host = "127.0.0.1";
    f.Port = s.port();
    f.User = "jan";
    f.Password = "tajne";
    f.OwedReplyTimeoutMs = 3000;
    f.ConnectAndLogin(true);
    f.SelectTransferType(ftASCII);
    const size_t before = s.lines().size();
    L seen;
    Report r;
    r.calls = &seen;
    r.alive = [&] { return f.Connected() && !c.sessionEnds; };
    EXPECT_EQ(orb::TransferEngine(f, r).queueSize("f"), std::nullopt);
    EXPECT_EQ(commands(s, before), c.wire);
  }
}
