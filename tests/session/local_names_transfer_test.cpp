// A local file whose name is not valid UTF-8, dragged onto the remote list: the store names it
// by its real bytes and sends its content.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

#include "LocalPanel.h"
#include "NativeNames.h"
#include "Progress.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"

namespace {

using Transfer = ScriptedFtpServer::Transfer;

TEST_F(ShellTest, DraggedLocalFileWithAWindows1250NameIsStoredUnderItsBytes) {
  QTemporaryDir local;
  ASSERT_TRUE(local.isValid());
  // The folder's native bytes, so the file name can be joined without going through QString.
  const QByteArray dir = QFile::encodeName(QDir::cleanPath(local.path()));
  const QByteArray name = "\xb3\xf3\x64\x9f.txt";  // "łódź.txt" in Windows-1250
  // Created with ::open on the byte path, so the name keeps its exact bytes on disk.
  const int fd = ::open((dir + '/' + name).constData(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "UP", 2), 2);
  ::close(fd);

  ScriptedFtpServer server;
  server.scriptLogin();
  server.passive();
  Transfer list;
  list.data = "-rw-r--r--    1 0        0               4 Dec 15 02:19 down.txt\r\n";
  server.onTransfer("list", list);
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  writeSettings(polishSettings(0));
  auto form = makeForm();
  new TForm13(form.get());
  // The native byte path is turned back into the form's path type.
  ASSERT_TRUE(form->katalog->setDirectory(plat::fromNativePath(dir)));
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("jan"));
  form->Password2->setText(QStringLiteral("tajne"));
  form->pasywny->setChecked(true);
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());

  ASSERT_EQ(form->pliki->count(), 1);
  // The local list shows the name decoded for display, while the file on disk keeps its own bytes.
  EXPECT_EQ(form->pliki->item(0)->text(), QStringLiteral("łódź.txt"));
  form->pliki->item(0)->setSelected(true);
  form->plikiMouseDown(Qt::LeftButton);
  QMimeData data;
  // The panel drag format names "pliki" as the source of the drag. Enter, move and drop are then
  // sent to the remote list's viewport.
  data.setData(QLatin1String(TForm1::kPanelDragFormat), QByteArray("pliki"));
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->l3->viewport(), &enter);
  QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->l3->viewport(), &move);
  QDropEvent drop(QPointF(6, 6), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->l3->viewport(), &drop);
  // Lets queued work run after the drop, so the store can start.
  QCoreApplication::processEvents();

  // The STOR line must carry the file's raw name bytes.
  EXPECT_TRUE(server.waitForLine("STOR " + name.toStdString()));
  EXPECT_EQ(server.dataReceived(), "UP");
  // The window goes first. The tree, named by its native bytes, is then removed.
  form.reset();
  local::deleteTree(plat::fromNativePath(dir));
}

}  // namespace
