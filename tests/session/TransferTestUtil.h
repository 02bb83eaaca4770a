#pragma once
// Helpers of the transfer tests: local files, listing lines, counting commands the server got,
// and a scripted server that keeps a current directory (CWD, PWD) of its own.
#include <QByteArray>
#include <QCheckBox>
#include <QLineEdit>
#include <QFile>
#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "LogList.h"
#include "Progress.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "TestFiles.h"

namespace transfertest {

using testsupport::data;
using testsupport::dirLine;
using testsupport::fileLine;
using testsupport::pattern;
using testsupport::readAll;
using testsupport::refused;
using testsupport::writeFile;

// Command lines starting with `prefix`, the command word in any case.
inline int countLines(const std::vector<std::string>& lines, const std::string& prefix) {
  const size_t blank = prefix.find(' ');
  const std::string word = prefix.substr(0, blank);
  int n = 0;
  for (const std::string& l : lines) {
    const std::string lw = l.substr(0, l.find(' '));
    if (QByteArray::fromStdString(lw).toLower() != QByteArray::fromStdString(word).toLower()) continue;
    if (blank == std::string::npos || l.substr(lw.size()) == prefix.substr(blank)) ++n;
  }
  return n;
}

// Lines whose command word is `word` (any case), in order, the word in capitals.
inline std::vector<std::string> linesOf(const std::vector<std::string>& lines, const std::string& word) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    const size_t blank = l.find(' ');
    const QByteArray w = QByteArray::fromStdString(l.substr(0, blank)).toUpper();
    if (w == QByteArray::fromStdString(word).toUpper())
      out.push_back(w.toStdString() + (blank == std::string::npos ? std::string() : l.substr(blank)));
  }
  return out;
}

// The scripted server's current directory: CWD moves it (absolute, relative or ".."), PWD
// reports it; a directory in `missing` is refused with 550.
// A plain login in passive mode whose listings all answer `listing`.
inline void scriptListedSession(ScriptedFtpServer& server, const std::string& listing) {
  server.scriptLogin();
  server.passive();
  ScriptedFtpServer::Transfer list;
  list.data = listing;
  server.onTransfer("list", list);
}

struct Directories {
  std::mutex m;
  std::string current = "/";
  std::set<std::string> missing;

  void install(ScriptedFtpServer& server) {
    server.handler([this](const std::string& line, ScriptedFtpServer::Reply& reply) {
      const std::string word = QByteArray::fromStdString(line.substr(0, line.find(' '))).toUpper().toStdString();
      const std::string arg = line.size() > word.size() + 1 ? line.substr(word.size() + 1) : std::string();
      std::lock_guard<std::mutex> l(m);
      if (word == "CWD") {
        const std::string target = normal(arg == ".." ? current + "/.." : arg.rfind('/', 0) == 0 ? arg : current + "/" + arg);
        if (missing.count(target)) {
          reply.bytes = "550 No such directory.\r\n";
        } else {
          current = target;
          reply.bytes = "250 CWD ok\r\n";
        }
        return true;
      }
      if (word == "PWD") {
        reply.bytes = "257 \"" + current + "\" is the current directory\r\n";
        return true;
      }
      return false;
    });
  }
  void refuse(const std::string& dir) {
    std::lock_guard<std::mutex> l(m);
    missing.insert(dir);
  }
  // Slashes collapsed, ".." applied, no trailing "/"; the root is "/".
  static std::string normal(const std::string& path) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
      const size_t j = path.find('/', i);
      const std::string part = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
      if (part == "..") {
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      if (j == std::string::npos) break;
      i = j + 1;
    }
    std::string out;
    for (const std::string& p : parts) out += "/" + p;
    return out.empty() ? "/" : out;
  }
};

// A main window with its progress window, a local folder of its own, and a settings file.
class TransferTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
  }
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  // konf.dat: the language, passive mode and the resume setting.
  void settings(int language, bool passive, int resume) {
    auto s = polishSettings(0);
    s[1] = passive ? 1 : 0;
    s[4] = language;
    s[9] = resume;
    writeSettings(s);
  }
  void makeWindow() {
    form = makeForm();
    win = new TForm13(form.get());
  }
  // Connects the window to 127.0.0.1:port through its connect command.
  void connectTo(int port, const std::string& user, const std::string& pass, bool passive) {
    form->pasywny->setChecked(passive);
    form->FTpServer->setText(QStringLiteral("127.0.0.1"));
    form->edit_port->setText(QString::number(port));
    form->UserID->setText(QString::fromStdString(user));
    form->Password2->setText(QString::fromStdString(pass));
    form->pol2Click();
    ASSERT_TRUE(form->FTP->Connected()) << form->memo1->lines().join(QLatin1Char('\n')).toStdString();
  }
  QString at(const QString& name) const { return localDir + QLatin1Char('/') + name; }

  QTemporaryDir local;
  QString localDir;
  std::unique_ptr<TForm1> form;
  TForm13* win = nullptr;
};

}  // namespace transfertest
