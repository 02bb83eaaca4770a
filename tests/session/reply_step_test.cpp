// The window's commands get their own replies: after a "STOP" that the server answers twice with
// nothing running (426, then 225), a change of directory it refuses with 550 is taken as refused,
// so the window goes one level up as for any refused directory.
#include <QTreeWidget>

#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using Transfer = ScriptedFtpServer::Transfer;

class ReplyStep : public TransferTest {
 protected:
  ScriptedFtpServer server;
  Directories dirs;
};

TEST_F(ReplyStep, RefusedDirectoryAfterAStopAnsweredTwiceShowsItsOwnRefusal) {
  server.scriptLogin();
  dirs.install(server);
  dirs.refuse("/missing");
  server.on("ABOR", "426 No transfer to abort.\r\n225 ABOR command successful.\r\n");
  server.passive();
  Transfer list;
  list.data = fileLine("a.txt");
  server.onTransfer("list", list);
  settings(1, true, 0);
  makeWindow();
  connectTo(server.port(), "jan", "tajne", true);
  form->FTP->OwedReplyTimeoutMs = 3000;
  const size_t before = server.lines().size();

  ASSERT_TRUE(form->stop->isEnabled());
  form->stopClick();
  form->ChageDir(QStringLiteral("/missing"));

  // No box: the refusal was the CWD's own, and the window stepped up and listed again.
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_TRUE(form->FTP->Connected());
  const std::vector<std::string> all = server.lines();
  const std::vector<std::string> after(all.begin() + std::ptrdiff_t(before), all.end());
  ASSERT_GE(after.size(), 3u);
  EXPECT_EQ(after[0], "ABOR");
  EXPECT_EQ(after[1], "CWD /missing");
  EXPECT_EQ(after[2], "CWD ..");
  EXPECT_EQ(countLines(after, "LIST"), 1);
  EXPECT_EQ(form->CurrentDirEdit->text(), QStringLiteral("/"));
  EXPECT_EQ(form->l3->topLevelItemCount(), 1);
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
}

}  // namespace
