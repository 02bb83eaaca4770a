// A hostile server that puts lines of 65,000 bytes, near the longest a reply line may be, before
// every reply: the session still logs in, and the protocol log stores each of those lines cut, so
// it holds a small part of what came in, whatever the server sends.
#include <QLineEdit>

#include <atomic>
#include <cctype>
#include <map>
#include <string>

#include "LogList.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"

namespace {

class LogMemory : public ShellTest {
 protected:
  void TearDown() override {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
    form.reset();
    ShellTest::TearDown();
  }
  std::unique_ptr<TForm1> form;
};

// Two lines of 65,000 bytes each (CR LF included) open every reply: its first line and a
// continuation line; its last line follows. A line stored whole would take some 32 times the room of its cut form.
class Hostile {
 public:
  static constexpr int kLongLines = 2;
  static constexpr size_t kLong = 65000;
  std::string reply(const std::string& code, const std::string& text) const {
    std::string out = code + "-" + std::string(kLong - code.size() - 3, 'x') + "\r\n";
    for (int i = 1; i < kLongLines; ++i) out += std::string(kLong - 2, 'x') + "\r\n";
    out += code + " " + text + "\r\n";
    sent_ += out.size();
    return out;
  }
  size_t sent() const { return sent_; }

 private:
  mutable std::atomic<size_t> sent_{0};
};

TEST_F(LogMemory, LinesOfAHostileServerAreStoredCut) {
  const Hostile hostile;
  ScriptedFtpServer server;
  server.greeting(hostile.reply("220", "Ready"));
  const std::map<std::string, std::pair<std::string, std::string>> replies{
      {"USER", {"331", "Password required"}}, {"PASS", {"230", "Logged in"}},
      {"TYPE", {"200", "Type set"}},          {"SYST", {"215", "UNIX Type: L8"}},
      {"CWD", {"250", "CWD ok"}},             {"PWD", {"257", "\"/\" is the current directory"}},
      {"QUIT", {"221", "Bye"}},
  };
  server.handler([&replies, &hostile](const std::string& line, ScriptedFtpServer::Reply& r) {
    std::string word = line.substr(0, line.find(' '));
    for (char& c : word) c = char(std::toupper(static_cast<unsigned char>(c)));
    const auto it = replies.find(word);
    if (it == replies.end()) return false;
    r.bytes = hostile.reply(it->second.first, it->second.second);
    return true;
  });
  server.passive();
  server.onTransfer("list", {});
  auto s = polishSettings(0);
  s[1] = 1;  // passive
  writeSettings(s);
  form = makeForm();
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("jan"));
  form->Password2->setText(QStringLiteral("tajne"));
  ASSERT_EQ(form->settings[orb::hide_password], 1);  // protocol lines reach the list
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  const QStringList lines = form->memo1->lines();
  const int most = TLogList::MaxLineLength + int(qstrlen(TLogList::CutMark));
  qint64 total = 0;
  int cut = 0;
  for (const QString& l : lines) {
    total += l.size();
    EXPECT_LE(l.size(), most);
    if (l.endsWith(QLatin1String(TLogList::CutMark))) ++cut;
  }
  // Eight replies of two long lines each: each line cut, the greeting's first one as it began.
  EXPECT_GE(cut, 8 * Hostile::kLongLines);
  EXPECT_TRUE(lines.contains(QStringLiteral("Recv: 220-") + QString(TLogList::MaxLineLength - 10, QLatin1Char('x')) +
                             QLatin1String(TLogList::CutMark)));
  EXPECT_TRUE(lines.contains(QStringLiteral("Recv: 230 Logged in<EOL>")));
  // About 1 MB came in; the list holds some 6 % of it (stored whole, twice as much as came).
  EXPECT_GE(hostile.sent(), size_t(8 * Hostile::kLongLines) * Hostile::kLong);
  EXPECT_LT(total * qint64(sizeof(QChar)), qint64(hostile.sent() / 8));
}

}  // namespace
