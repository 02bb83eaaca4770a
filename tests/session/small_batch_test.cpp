// Batches of many small files: the commands on the wire stay exactly the batch's sequence while
// the log list and the progress window follow on the event pumps; the log list takes the lines
// of one pump in one insertion and one selection, and ends with its last line shown and selected.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>

#include "Gauge.h"
#include "LogList.h"
#include "Progress.h"
#include "ScriptedFtpServer.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;

// Every command after the start listing's LIST, the command word in capitals.
std::vector<std::string> commandsAfterList(const std::vector<std::string>& all) {
  auto it = std::find_if(all.begin(), all.end(), [](const std::string& l) { return countLines({l}, "LIST") == 1; });
  std::vector<std::string> out;
  for (it = it == all.end() ? all.begin() : it + 1; it != all.end(); ++it) {
    const size_t blank = it->find(' ');
    out.push_back(QByteArray::fromStdString(it->substr(0, blank)).toUpper().toStdString() +
                  (blank == std::string::npos ? std::string() : it->substr(blank)));
  }
  return out;
}

// The view's own state: its last row is the list's last line, and that row is the current one.
void expectLastLineShownAndSelected(TLogList& log) {
  ASSERT_GT(log.count(), 0);
  QAbstractItemModel* m = log.model();
  EXPECT_EQ(m->rowCount(), log.count());
  EXPECT_EQ(log.currentIndex().row(), m->rowCount() - 1);
  EXPECT_EQ(m->index(m->rowCount() - 1, 0).data().toString(), log.lines().last());
  EXPECT_TRUE(log.selectionModel()->isSelected(m->index(m->rowCount() - 1, 0)));
}

class SmallFiles : public TransferTest {
 protected:
  void start(const std::vector<std::string>& names) {
    server.scriptLogin();
    server.passive();
    Transfer list;
    for (const std::string& n : names) list.data += fileLine(n);
    server.onTransfer("list", list);
    settings(1, true, 0);
    makeWindow();
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    connectTo(server.port(), "jan", "tajne", true);
  }
  using Transfer = ScriptedFtpServer::Transfer;
  ScriptedFtpServer server;
};

const std::vector<std::string> kNames = {"a.bin", "b.bin", "c.bin", "d.bin", "e.bin", "f.bin"};

TEST_F(SmallFiles, DownloadBatchSendsTheSameCommandsAndEndsWithTheLastLineSelected) {
  start(kNames);
  server.on("SIZE", "213 1024\r\n");
  for (size_t i = 0; i < kNames.size(); ++i) server.onTransfer("retr", data(std::string(1024, char('a' + i))));
  QStringList captions;
  for (const std::string& n : kNames) captions << QString::fromStdString(n);
  selectRemoteRows(*form, captions);
  QSignalSpy inserted(form->memo1->model(), &QAbstractItemModel::rowsInserted);
  const int before = form->memo1->count();
  form->s_plikClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.count(), 0);

  // The count's SIZE requests in list order, then per file two SIZE, PASV and the retrieval; the
  // client sends TYPE only when the type changes: before the first file.
  std::vector<std::string> expected;
  for (const std::string& n : kNames) expected.push_back("SIZE " + n);
  expected.push_back("TYPE I");
  for (const std::string& n : kNames)
    for (const std::string& c : {"SIZE " + n, "SIZE " + n, std::string("PASV"), "RETR " + n}) expected.push_back(c);
  EXPECT_EQ(commandsAfterList(server.lines()), expected);
  for (size_t i = 0; i < kNames.size(); ++i)
    EXPECT_EQ(readAll(at(captions[qsizetype(i)])), QByteArray(1024, char('a' + i)));

  // Each command and reply is in the list, the last reply last, shown and selected; the view
  // heard of them in a few insertions, not in one per line.
  const int added = form->memo1->count() - before;
  EXPECT_GE(added, int(expected.size()) * 2);
  EXPECT_EQ(form->memo1->lines().last(), QStringLiteral("Recv: 226 Transfer complete.<EOL>"));
  expectLastLineShownAndSelected(*form->memo1);
  EXPECT_LT(inserted.count(), added / 4);
  // The progress window's last texts.
  EXPECT_FALSE(win->isVisible());
  EXPECT_EQ(win->licznik->text(), QStringLiteral("Ściąganie plików zakończono"));
  EXPECT_EQ(win->licznik2->text(), QStringLiteral("Całość..."));
  EXPECT_EQ(win->Progressbar1->Position(), 0);
}

TEST_F(SmallFiles, UploadBatchSendsTheSameCommandsAndEndsWithTheLastLineSelected) {
  start({"old.bin"});
  Transfer store;
  store.receive = true;
  for (size_t i = 0; i < kNames.size(); ++i) server.onTransfer("STOR", store);
  server.on("PWD", "257 \"/\" is the current directory\r\n");
  QStringList names;
  for (size_t i = 0; i < kNames.size(); ++i) {
    names << QString::fromStdString(kNames[i]);
    writeFile(at(names.last()), QByteArray(1024, char('A' + i)));
  }
  form->pliki->reread();
  selectLocalFiles(*form, names);
  form->w_plikClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.count(), 0);

  std::vector<std::string> expected = {"TYPE I"};
  for (const std::string& n : kNames)
    for (const std::string& c : {std::string("PASV"), "STOR " + n}) expected.push_back(c);
  std::vector<std::string> sent = commandsAfterList(server.lines());
  // After the stores: the current directory asked and listed again.
  ASSERT_GE(sent.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + qsizetype(expected.size())), expected);
  EXPECT_EQ(sent[expected.size()], "PWD");
  EXPECT_EQ(countLines(sent, "LIST"), 1);
  QByteArray all;
  for (size_t i = 0; i < kNames.size(); ++i) all += QByteArray(1024, char('A' + i));
  EXPECT_EQ(QByteArray::fromStdString(server.dataReceived()), all);
  expectLastLineShownAndSelected(*form->memo1);
}

// Lines added between two pumps reach the view in one insertion and one selection change; the
// list's own answers (count, lines, selected row) hold at once.
TEST(LogListBursts, OneInsertionAndOneSelectionPerPump) {
  TLogList log;
  log.resize(400, 200);
  log.show();
  QSignalSpy inserted(log.model(), &QAbstractItemModel::rowsInserted);
  QSignalSpy selected(log.selectionModel(), &QItemSelectionModel::currentChanged);
  for (int i = 0; i < 500; ++i) log.addLineSelected(QStringLiteral("Recv: 213 %1<EOL>").arg(i));
  log.addLine(QStringLiteral("Not connected."));
  EXPECT_EQ(log.count(), 501);
  EXPECT_EQ(log.item(500), QStringLiteral("Not connected."));
  EXPECT_EQ(log.currentRow(), 500);
  EXPECT_EQ(inserted.count(), 0);
  QCoreApplication::processEvents();
  ASSERT_EQ(inserted.count(), 1);
  EXPECT_EQ(inserted.first().at(1).toInt(), 0);
  EXPECT_EQ(inserted.first().at(2).toInt(), 500);
  EXPECT_EQ(selected.count(), 1);
  expectLastLineShownAndSelected(log);
  // A line added plainly moves no selection; the selected one stays.
  log.addLine(QStringLiteral("Recv: 226 Done<EOL>"));
  QCoreApplication::processEvents();
  EXPECT_EQ(inserted.count(), 2);
  EXPECT_EQ(log.currentIndex().row(), 500);
  EXPECT_EQ(log.currentRow(), 500);
  // A burst larger than one layout batch still ends scrolled to its last line.
  for (int i = 0; i < 5000; ++i) log.addLineSelected(QStringLiteral("Sent: NOOP %1<EOL>").arg(i));
  const auto lastVisible = [&log] {
    const QRect r = log.visualRect(log.model()->index(log.model()->rowCount() - 1, 0));
    return r.isValid() && log.viewport()->rect().contains(r);
  };
  QElapsedTimer waited;
  waited.start();
  while (!(log.model()->rowCount() == log.count() && lastVisible()) && waited.elapsed() < 5000)
    QCoreApplication::processEvents();
  EXPECT_TRUE(lastVisible());
  expectLastLineShownAndSelected(log);
  // Emptying drops what was waiting too.
  log.addLineSelected(QStringLiteral("waiting"));
  log.clear();
  QCoreApplication::processEvents();
  EXPECT_EQ(log.count(), 0);
  EXPECT_EQ(log.model()->rowCount(), 0);
  EXPECT_EQ(log.currentRow(), -1);
}

}  // namespace
