// "Przerwij" during an upload batch: the file whose turn it reaches fails, also when its store
// had sat whole in the socket buffers and the server confirmed it; nothing more is sent.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EngineSession.h"
#include "IdFTP.h"
#include "ScriptedFtpServer.h"
#include "TestFiles.h"
#include "TransferEngine.h"

using testsupport::writeFile;

namespace {

enum class When { FinalReply, TurnEnds, BeforeNextTurn };

TEST(UploadAbort, PressFailsTheFileWhoseTurnItReachesAndNothingMoreIsSent) {
  struct Case {
    const char* what;
    When when;
    std::string abortAnswer;
    std::vector<std::size_t> failed;
    std::vector<std::string> stored;  // STOR lines the server got
  };
  const std::string noTransfer = "225 No transfer to abort.\r\n";
  const Case cases[] = {
      {"final reply awaited, 426 then 226", When::FinalReply, "426 Transfer aborted.\r\n226 ABOR successful.\r\n", {0},
       {"STOR a.txt"}},
      {"final reply awaited, 226 alone", When::FinalReply, "226 Transfer complete.\r\n226 ABOR successful.\r\n", {0},
       {"STOR a.txt"}},
      {"as the first turn ends", When::TurnEnds, noTransfer, {0}, {"STOR a.txt"}},
      {"before the second turn", When::BeforeNextTurn, noTransfer, {1}, {"STOR a.txt"}},
  };
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QByteArray a = QFile::encodeName(dir.filePath(QStringLiteral("a.txt")));
  const QByteArray b = QFile::encodeName(dir.filePath(QStringLiteral("b.txt")));
  writeFile(QFile::decodeName(a), "AAA");
  writeFile(QFile::decodeName(b), "BBB");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer server;
    server.scriptLogin();
    server.passive();
    ScriptedFtpServer::Transfer store;
    store.receive = true;
    // Held until ABOR when the press comes while it is awaited.
    if (c.when == When::FinalReply) store.final.clear();
    server.onTransfer("stor", store);
    ScriptedFtpServer::Transfer plain;
    plain.receive = true;
    server.onTransfer("stor", plain);
    server.on("ABOR", c.abortAnswer);
    TIdFTP ftp;
    enginetest::logIn(ftp, server, true);

    orb::TransferCallbacks report;
    orb::TransferEngine engine(ftp, report);
    bool pressed = false;
    const auto press = [&] {
      if (pressed) return;
      pressed = true;
      engine.requestAbort();
      ftp.AbortTransfer();
    };
    std::vector<std::string> calls;
    std::size_t turns = 0;
    report.more = [&] {
      if (c.when == When::BeforeNextTurn && turns == 1) press();
      return true;
    };
    report.begins = [&](std::size_t k, std::size_t) {
      ++turns;
      calls.push_back("begin " + std::to_string(k));
    };
    report.ended = [&](std::size_t k, bool ok) {
      calls.push_back("end " + std::to_string(k) + (ok ? " ok" : " no"));
      if (c.when == When::TurnEnds) press();
    };
    report.failed = [&](std::size_t k) { calls.push_back("failed " + std::to_string(k)); };
    // The whole file has gone out when its work ends; the press waits for the next pump of
    // the idle hook, in the wait for the final reply.
    ftp.OnWorkEnd = [&](TIdComponent*, TWorkMode) {
      if (c.when == When::FinalReply) QMetaObject::invokeMethod(qApp, press, Qt::QueuedConnection);
    };
    const orb::BatchOutcome out = engine.upload({{a, "a.txt"}, {b, "b.txt"}}, {});
    ftp.OnWorkEnd = nullptr;
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(out.userAborted);
    EXPECT_EQ(out.failed, c.failed);
    EXPECT_FALSE(out.complete(2));
    std::vector<std::string> stored;
    for (const std::string& l : server.lines())
      if (l.rfind("STOR", 0) == 0) stored.push_back(l);
    EXPECT_EQ(stored, c.stored);
    EXPECT_EQ(server.dataReceived(), "AAA");
    const std::size_t last = c.failed.front();
    EXPECT_EQ(calls.back(), "failed " + std::to_string(last));
    EXPECT_EQ(turns, last + 1);
    // In step: the next command gets its own reply.
    EXPECT_TRUE(ftp.Connected());
    EXPECT_EQ(ftp.QueryCurrentDirectory(), "/");
    ftp.Disconnect();
  }
}

}  // namespace
