// "Przerwij" pressed while a batch waits for a server reply shows its box from inside that wait.
// The server answers at once; the user reads the box for longer than the abort's reply limit.
// The time the box is open is not counted: the session stays connected and in step.
#include <QAction>
#include <functional>
#include <QCoreApplication>
#include <QTreeWidget>
#include <QPushButton>

#include "Progress.h"
#include "QueueEditor.h"
#include "SteadyClockShift.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using Transfer = ScriptedFtpServer::Transfer;

class AbortBoxTime : public TransferTest {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    scriptListedSession(server, fileLine("old.txt") + fileLine("queued.txt"));
    // The final reply is held back; it comes at once with the answer to ABOR.
    server.on("ABOR", "226 Transfer complete.\r\n225 ABOR command successful.\r\n");
  }
  void connect() {
    settings(1, true, 0);
    makeWindow();
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    connectTo(server.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 10000;
  }
  // "Przerwij" waits in the queue from the end of the file's data (the work end for which
  // `fileEnd` holds: a listing before the file ends its work too); the pump of the wait for the
  // final reply presses it. Its box stays open for 15 s.
  void pressInTheFinalWait(std::function<bool(TWorkMode)> fileEnd) {
    form->FTP->OnWorkEnd = [this, fileEnd](TIdComponent* s, TWorkMode m) {
      if (!posted && fileEnd(m)) {
        QMetaObject::invokeMethod(win->anuluj, &QPushButton::click, Qt::QueuedConnection);
        posted = true;
      }
      form->FTPWorkEnd(s, m);
    };
    boxes.answer(plat::IDOK).whileOpen([this] { clock.pass(15000); });
  }
  void expectStillConnectedAndInStep(int boxCount) {
    ASSERT_TRUE(posted);
    ASSERT_EQ(boxes.count(), boxCount) << testsupport::describe(boxes.last()).toStdString();
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Ściąganie plików przerwane przez użytkownika"));
    EXPECT_TRUE(form->FTP->Connected());
    EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
    EXPECT_TRUE(form->FTP->Connected());
  }

  ScriptedFtpServer server;
  testsupport::SteadyClockShift clock;
  bool posted = false;
};

TEST_F(AbortBoxTime, UploadStaysConnectedWhileTheAbortBoxIsRead) {
  Transfer store;
  store.receive = true;
  store.final = "";
  server.onTransfer("STOR", store);
  writeFile(at(QStringLiteral("up.txt")), "uploaded");
  connect();
  form->pliki->reread();
  selectLocalFiles(*form, {QStringLiteral("up.txt")});
  pressInTheFinalWait([](TWorkMode m) { return m == wmWrite; });
  boxes.answer(plat::mrOk);  // a stopped upload ends with its failure box
  form->w_plikClick();
  expectStillConnectedAndInStep(2);
  EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać plik"));
  EXPECT_EQ(server.dataReceived(), "uploaded");
  EXPECT_EQ(countLines(server.lines(), "ABOR"), 1);
}

TEST_F(AbortBoxTime, QueueFetchStaysConnectedWhileTheAbortBoxIsRead) {
  server.on("SIZE", "213 6\r\n");
  Transfer fetched = data("queued");
  fetched.final = "";
  server.onTransfer("retr", fetched);
  connect();
  auto* editor = new TForm21(form.get());
  (void)editor;
  form->menuItem(QStringLiteral("wlacz_bufor"))->trigger();
  ASSERT_TRUE(form->buffer_mode);
  int row = -1;
  for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
    if (form->l3->text(i, 0) == QStringLiteral("queued.txt")) row = i;
  ASSERT_GE(row, 0);
  form->l3->setCurrentRow(row);
  form->queueAddStep(row, true);
  // Pressed when the file's data had all arrived: it counts as fetched.
  pressInTheFinalWait([this](TWorkMode m) { return m == wmRead && readAll(at(QStringLiteral("queued.txt"))) == "queued"; });
  form->l3->setCurrentRow(0);
  form->s_plikClick();
  expectStillConnectedAndInStep(1);
  EXPECT_EQ(readAll(at(QStringLiteral("queued.txt"))), QByteArray("queued"));
}

}  // namespace
