// Drag and drop between the local lists and the remote list: the decision table as a table of
// cases, sent as drag and drop events to the lists (offscreen a real drag returns at once), and
// the presses and moves that allow a drag.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "Progress.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"

namespace {

using Transfer = ScriptedFtpServer::Transfer;

class DragDrop : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
    ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("folder")));
    QFile f(localDir + QStringLiteral("/up.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("UP");
    f.close();

    server.scriptLogin();
    server.on("SIZE", "213 4\r\n");
    server.on("MKD", "550 Permission denied.\r\n");
    server.passive();
    Transfer list;
    list.data = "drwxr-xr-x    2 0        0            4096 Dec 15 02:19 remote dir\r\n"
                "-rw-r--r--    1 0        0               4 Dec 15 02:19 down.txt\r\n";
    server.onTransfer("list", list);
    Transfer retr;
    retr.data = "DOWN";
    server.onTransfer("retr", retr);
    Transfer store;
    store.receive = true;
    server.onTransfer("STOR", store);

    auto s = polishSettings(0);
    s[1] = 1;
    writeSettings(s);
    form = makeForm();
    new TForm13(form.get());
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    form->FTpServer->setText(QStringLiteral("127.0.0.1"));
    form->edit_port->setText(QString::number(server.port()));
    form->UserID->setText(QStringLiteral("jan"));
    form->Password2->setText(QStringLiteral("tajne"));
    form->pasywny->setChecked(true);
    form->pol2Click();
    ASSERT_TRUE(form->FTP->Connected());
    ASSERT_EQ(form->l3->topLevelItemCount(), 2);
  }
  void TearDown() override {
    form.reset();
    ShellTest::TearDown();
  }
  QWidget* list(const char* name) const { return form->findChild<QWidget*>(QLatin1String(name)); }
  QWidget* viewportOf(const char* name) const {
    return static_cast<QAbstractItemView*>(list(name))->viewport();
  }
  // Local selection: up.txt; highlighted folder: "folder"; remote selection and focus: `focused`.
  void prepare(const QString& focused) {
    form->pliki->clearSelection();
    for (int i = 0; i < form->pliki->count(); ++i)
      if (form->pliki->fileName(i) == QLatin1String("up.txt")) form->pliki->item(i)->setSelected(true);
    for (int i = form->katalog->firstSubfolderRow(); i < form->katalog->count(); ++i)
      if (form->katalog->entryName(i) == QLatin1String("folder")) form->katalog->setCurrentRow(i);
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->text(i, 0) == focused)
        form->l3->setCurrentRow(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
  // Commands the server got after the start listing.
  QStringList commandsSince(size_t from) const {
    QStringList out;
    const auto lines = server.lines();
    for (size_t i = from; i < lines.size(); ++i) out << QString::fromStdString(lines[i]).section(QLatin1Char(' '), 0, 0).toUpper();
    out.removeAll(QStringLiteral("TYPE"));
    out.removeAll(QStringLiteral("PASV"));
    out.removeAll(QStringLiteral("SIZE"));
    return out;
  }

  QTemporaryDir local;
  QString localDir;
  ScriptedFtpServer server;
  std::unique_ptr<TForm1> form;
};

QMimeData* dragOf(const char* source) {
  auto* data = new QMimeData;
  if (source) data->setData(QLatin1String(TForm1::kPanelDragFormat), QByteArray(source));
  else data->setText(QStringLiteral("/etc/passwd"));  // a drag from elsewhere
  return data;
}

TEST_F(DragDrop, DecisionTable) {
  struct Case {
    const char* source;  // nullptr: a drag that is none of ours
    const char* target;
    bool dragAllowed;
    const char* focused;  // focused remote row
    bool accepted;
    QStringList commands;  // what the drop sends, after the start listing
  };
  const QString file = QStringLiteral("down.txt"), dir = QStringLiteral("remote dir");
  const QStringList upload{QStringLiteral("STOR"), QStringLiteral("PWD"), QStringLiteral("CWD"), QStringLiteral("PWD"),
                           QStringLiteral("LIST")};
  const Case cases[] = {
      {"pliki", "l3", true, "down.txt", true, upload},
      {"pliki", "l3", false, "down.txt", true, {}},
      {"katalog", "l3", true, "down.txt", true, {QStringLiteral("MKD")}},
      {"katalog", "l3", false, "down.txt", false, {}},
      {"l3", "pliki", true, "down.txt", true, {QStringLiteral("RETR")}},
      {"l3", "pliki", false, "down.txt", true, {QStringLiteral("RETR")}},
      {"l3", "pliki", true, "remote dir", true, {}},
      {"pliki", "pliki", true, "down.txt", false, {}},
      {"katalog", "pliki", true, "down.txt", false, {}},
      {"l3", "l3", true, "down.txt", false, {}},
      {"pliki", "ftp_lista", true, "down.txt", false, {}},
      {"katalog", "ftp_lista", true, "down.txt", false, {}},
      {"l3", "ftp_lista", true, "down.txt", false, {}},
      {"pliki", "katalog", true, "down.txt", false, {}},
      {"l3", "katalog", true, "down.txt", false, {}},
      {nullptr, "l3", true, "down.txt", false, {}},
      {nullptr, "pliki", true, "down.txt", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.source ? c.source : "foreign") + " -> " + c.target + (c.dragAllowed ? " allowed" : "") +
                 " focus " + c.focused);
    prepare(QLatin1String(c.focused));
    form->drag_allowed = c.dragAllowed;
    // The list that takes drops shows everything; ftp_lista and katalog stay as they are.
    QWidget* target = viewportOf(c.target);
    const size_t before = server.lines().size();
    if (c.commands == QStringList{QStringLiteral("MKD")}) boxes.answer(plat::mrOk);

    std::unique_ptr<QMimeData> data(dragOf(c.source));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_EQ(enter.isAccepted(), c.accepted);
    QDragMoveEvent move(QPoint(6, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    EXPECT_EQ(move.isAccepted(), c.accepted);
    // A refused drop is never delivered by the toolkit; sent anyway, it still does nothing.
    QDropEvent drop(QPointF(6, 6), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    QCoreApplication::processEvents();
    EXPECT_EQ(commandsSince(before), c.commands);
    ASSERT_TRUE(form->FTP->Connected());
  }
  EXPECT_EQ(server.dataReceived(), "UP");
  QFile down(localDir + QStringLiteral("/down.txt"));
  ASSERT_TRUE(down.open(QIODevice::ReadOnly));
  EXPECT_EQ(down.readAll(), QByteArray("DOWN"));
  // The refused directory said so, once.
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać katalog"));
}

TEST_F(DragDrop, PressesAndMovesThatAllowADrag) {
  const auto press = [](QWidget* w, Qt::MouseButton b) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), b, b, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
    QMouseEvent r(QEvent::MouseButtonRelease, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), b, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &r);
  };
  // A left press on the local files allows it; another button does not.
  form->drag_allowed = false;
  press(viewportOf("pliki"), Qt::RightButton);
  EXPECT_FALSE(form->drag_allowed);
  press(viewportOf("pliki"), Qt::LeftButton);
  EXPECT_TRUE(form->drag_allowed);

  // Any movement over the remote list allows it.
  form->drag_allowed = false;
  QMouseEvent hover(QEvent::MouseMove, QPointF(4, 4), viewportOf("l3")->mapToGlobal(QPointF(4, 4)), Qt::NoButton,
                    Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(viewportOf("l3"), &hover);
  EXPECT_TRUE(form->drag_allowed);

  // A press on the remote list that starts no drag puts the normal cursor back.
  form->drag_allowed = false;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  press(viewportOf("l3"), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  form->drag_allowed = true;
  press(viewportOf("l3"), Qt::RightButton);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

  // Pressed and moved past the threshold, a drag starts (offscreen it ends at once) and
  // nothing is sent.
  const size_t before = server.lines().size();
  QWidget* vp = viewportOf("pliki");
  QMouseEvent down(QEvent::MouseButtonPress, QPointF(3, 3), vp->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                   Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &down);
  const QPointF far(3 + 2 * QApplication::startDragDistance(), 3);
  QMouseEvent drag(QEvent::MouseMove, far, vp->mapToGlobal(far), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(vp, &drag);
  QCoreApplication::processEvents();
  EXPECT_EQ(server.lines().size(), before);

}

}  // namespace
