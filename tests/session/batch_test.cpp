// The transfer batches of the main window: upload, download and folder upload against the real
// server in both modes, and against the scripted server for refusals in the middle of a batch,
// abort through the progress window, names that must not become local paths, files that must
// not be read, the position and size lines, and the resumption record.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>

#include "LogList.h"
#include "Progress.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "ShellFixture.h"
#include "TransferTestUtil.h"

namespace {

using Transfer = ScriptedFtpServer::Transfer;

using namespace transfertest;

// Base shared by the real and the scripted server tests. open() writes the settings, builds the
// window and points the folder list at localDir; the select helpers then pick rows by name or
// caption before a batch is clicked.
class BatchBase : public TransferTest {
 protected:
  // The main window (Polish or English) with its progress window, showing the local folder.
  void open(int language = 1, int resume = 0, bool passive = true) {
    // The settings are written before the window is made, so the window starts with the language,
    // mode and resume value given here.
    settings(language, passive, resume);
    makeWindow();
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
  }
  void selectLocal(const QStringList& names) { selectLocalFiles(*form, names); }
  void selectRemote(const QStringList& captions) { selectRemoteRows(*form, captions); }
  // The folder upload of the local folder `folder`, highlighted in the folder list.
  void uploadFolder(const QString& folder) {
    // Read again so that a folder created after open() shows in the list.
    form->katalog->reread();
    // Scans from the first subfolder row to the end. If a name matched twice, the last match would
    // win; -1 left at the end means the folder was not found.
    int row = -1;
    for (int i = form->katalog->firstSubfolderRow(); i < form->katalog->count(); ++i)
      if (form->katalog->entryName(i) == folder) row = i;
    // A fatal failure here leaves only this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_GE(row, 0);
    form->katalog->setCurrentRow(row);
    // Starts the folder upload of the row just made current.
    form->kat_wyslijClick();
  }
};

// ---- The real server, both modes

class RealBatch : public BatchBase, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    BatchBase::SetUp();
    // Skips rather than fails when the real server cannot run.
    if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
    ASSERT_TRUE(serverRoot.isValid());
    // cleanPath drops any trailing separator, so rootDir + '/' + name gives exactly one separator.
    rootDir = QDir::cleanPath(serverRoot.path());
  }
  // Kept out of SetUp, so each test can write its server-side files before the server and the
  // window start. GetParam sets passive (true) or active (false) both in the settings and in the
  // connect.
  void start() {
    server = std::make_unique<RealFtpServer>(rootDir.toStdString());
    open(1, 0, GetParam());
    connectTo(server->port(), server->user(), server->password(), GetParam());
    EXPECT_EQ(form->FTP->Passive, GetParam());
  }
  QTemporaryDir serverRoot;
  QString rootDir;
  std::unique_ptr<RealFtpServer> server;
};

// A name with a space and a name with non-ASCII letters, used to check that names reach the server
// and the local disk unchanged.
const QString kBlank = QStringLiteral("plik z odstępem.txt");
const QString kPolish = QStringLiteral("zażółć gęślą jaźń.bin");

// Two of the three remote files are selected. The local copy already under one name must be
// replaced by exactly the 70000-byte pattern, and the unselected file must not appear locally.
TEST_P(RealBatch, DownloadFetchesEverySelectedFileByteForByte) {
  writeFile(rootDir + QLatin1Char('/') + kBlank, pattern(70000, 1));
  writeFile(rootDir + QLatin1Char('/') + kPolish, pattern(300001, 2));
  writeFile(rootDir + QStringLiteral("/left alone.txt"), "x");
  writeFile(at(kBlank), "an older local copy, longer than nothing");
  start();
  selectRemote({kBlank, kPolish});
  form->s_plikClick();
  // On failure the text of the last box is printed; with no box, the message is empty.
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(kBlank)), pattern(70000, 1));
  EXPECT_EQ(readAll(at(kPolish)), pattern(300001, 2));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("left alone.txt"))));
  // The remote selection is cleared once the batch ends.
  EXPECT_TRUE(form->l3->selectedRows().empty());
  EXPECT_FALSE(win->isVisible());
  EXPECT_EQ(win->licznik->text(), QStringLiteral("Ściąganie plików zakończono"));
  // The local list was read again: the new file shows.
  QStringList shown;
  for (int i = 0; i < form->pliki->count(); ++i) shown << form->pliki->fileName(i);
  EXPECT_TRUE(shown.contains(kPolish));
  // The download controls are on again after the batch.
  EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
  EXPECT_TRUE(form->menuItem(QStringLiteral("pokaz_okno"))->isEnabled());
  form->roz2Click();
}

// Two of three local files are sent byte for byte; the unselected one must not reach the server
// root. The remote list is read again, so the new name shows in it.
TEST_P(RealBatch, UploadSendsEverySelectedFileAndListsTheDirectoryAgain) {
  writeFile(at(kBlank), pattern(50000, 3));
  writeFile(at(kPolish), pattern(400000, 4));
  writeFile(at(QStringLiteral("not selected.txt")), "x");
  start();
  form->pliki->reread();
  selectLocal({kBlank, kPolish});
  form->w_plikClick();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(rootDir + QLatin1Char('/') + kBlank), pattern(50000, 3));
  EXPECT_EQ(readAll(rootDir + QLatin1Char('/') + kPolish), pattern(400000, 4));
  EXPECT_FALSE(QFile::exists(rootDir + QStringLiteral("/not selected.txt")));
  // Listed again, and the local selection cleared.
  QStringList remote;
  for (int i = 0; i < form->l3->topLevelItemCount(); ++i) remote << form->l3->text(i, 0);
  EXPECT_TRUE(remote.contains(kPolish));
  EXPECT_EQ(form->pliki->selectedCount(), 0);
  // spr2 is back to "0" after a successful upload.
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
  form->roz2Click();
}

// The remote directory is created under the folder's whole name, spaces and non-ASCII letters
// included. Only the folder's files are sent, and afterwards both the remote directory and the
// local folder are inside the uploaded folder.
TEST_P(RealBatch, FolderUploadCreatesTheDirectoryUnderItsWholeName) {
  const QString folder = QStringLiteral("katalog ź spacją");
  ASSERT_TRUE(QDir(localDir).mkpath(folder + QStringLiteral("/sub")));
  writeFile(at(folder + QLatin1Char('/') + kBlank), pattern(40000, 5));
  // A file of a single byte, the smallest non-empty transfer.
  writeFile(at(folder + QLatin1Char('/') + kPolish), pattern(1, 6));
  start();
  ASSERT_NO_FATAL_FAILURE(uploadFolder(folder));
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  const QString remoteDir = rootDir + QLatin1Char('/') + folder;
  EXPECT_EQ(readAll(remoteDir + QLatin1Char('/') + kBlank), pattern(40000, 5));
  EXPECT_EQ(readAll(remoteDir + QLatin1Char('/') + kPolish), pattern(1, 6));
  EXPECT_FALSE(QFile::exists(remoteDir + QStringLiteral("/sub")));  // subfolders stay behind
  EXPECT_EQ(form->CurrentDirEdit->text(), QLatin1Char('/') + folder);
  EXPECT_EQ(form->localFolder(), at(folder));
  // The options could not be chosen while it ran.
  EXPECT_FALSE(win->roz->isEnabled());
  EXPECT_FALSE(win->cl_win->isEnabled());
  form->roz2Click();
}

// Names the two instances Passive and Active after the parameter.
INSTANTIATE_TEST_SUITE_P(Modes, RealBatch, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// ---- The scripted server

class ScriptedBatch : public BatchBase {
 protected:
  // Login, the start listing of `names` and whatever the test adds.
  void script(const std::vector<std::string>& listing) {
    // Login, the ABOR reply, passive mode and one LIST transfer made by joining the given lines.
    // Tests add further replies before connect(), and an empty listing still gets a LIST transfer
    // with no data.
    server.scriptLogin();
    server.on("ABOR", "225 ABOR command successful.\r\n");
    server.passive();
    Transfer list;
    for (const std::string& l : listing) list.data += l;
    server.onTransfer("list", list);
  }
  // English when language is 0. The reply timeout is set after connectTo, so it applies to the
  // batch and not to the login.
  void connect(int language = 1, int resume = 0) {
    open(language, resume);
    connectTo(server.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 3000;
  }
  // Commands after the first line that countLines counts as LIST, that is, after the listing made
  // at connect. If there is no such line, all lines are returned.
  std::vector<std::string> linesAfterLogin() const {
    std::vector<std::string> all = server.lines();
    auto it = std::find_if(all.begin(), all.end(), [](const std::string& l) { return countLines({l}, "LIST") == 1; });
    return it == all.end() ? all : std::vector<std::string>(it + 1, all.end());
  }
  // What licznik and licznik2 showed when each transfer began.
  void recordLines() {
    // The labels are read before FTPWorkBegin runs, so they show what the batch had set up for
    // that transfer. The handler is then called, so the batch runs as usual.
    form->FTP->OnWorkBegin = [this](TIdComponent* s, TWorkMode m, std::int64_t max) {
      counter << win->licznik->text();
      position << win->licznik2->text();
      form->FTPWorkBegin(s, m, max);
    };
  }

  ScriptedFtpServer server;
  QStringList counter, position;
};

// The second of three retrievals is refused with 550. The batch must go on, and b.txt must be
// named once in one error box and once in the log. OnWorkBegin fires only for the transfers that
// began, so the position line is recorded for files 1 and 3.
TEST_F(ScriptedBatch, OneFailedFileAmongThreeIsNamedOnceAndTheRestArrive) {
  script({"total 3\r\n", fileLine("a.txt"), fileLine("b.txt"), fileLine("c.txt")});
  server.on("SIZE", "213 2048\r\n");
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", refused("550 b.txt: Permission denied\r\n"));
  server.onTransfer("retr", data("CCC"));
  connect();
  recordLines();
  // The "total" line's row names nothing: it is no entry of the batch.
  selectRemote({QString(), QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
  boxes.answer(plat::mrOk);
  form->s_plikClick();

  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("b.txt"))));
  EXPECT_EQ(readAll(at(QStringLiteral("c.txt"))), QByteArray("CCC"));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\nb.txt"));
  EXPECT_EQ(form->memo1->lines().filter(QStringLiteral("Nie ściągnięto pliku:")).size(), 1);
  EXPECT_EQ(form->memo1->lines().last(), QStringLiteral("Nie ściągnięto pliku: b.txt"));
  // The log handler did not see that line: the last reply stays the server's.
  EXPECT_EQ(form->LastReplyCode(), QStringLiteral("226"));
  EXPECT_EQ(position, (QStringList{QStringLiteral("Ściąganie: (1) z (3) plików..."),
                                   QStringLiteral("Ściąganie: (3) z (3) plików...")}));
  // SIZE reported 2048 bytes, which shows as 2 KB.
  EXPECT_EQ(counter.first(), QStringLiteral("Ściąganie pliku: a.txt  [Rozmiar: 2 KB]"));
  // Three SIZE requests and one retrieval per file, in list order.
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "SIZE"), 9);
  EXPECT_EQ(countLines(after, "RETR"), 3);
  EXPECT_EQ(countLines(after, "SIZE a.txt"), 3);
  // spr2 is reset to "0" even though the batch failed for one file.
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
}

// English. With SIZE refused, the size line shows 0 KB. With a single file, licznik2 is left as it
// was, so the text set just before is what the one transfer's start sees.
TEST_F(ScriptedBatch, OneFileWithoutSizeShowsZeroKilobytesAndKeepsThePositionLine) {
  script({fileLine("only one.txt")});
  server.on("SIZE", "550 Could not get file size.\r\n");
  server.onTransfer("retr", data("12345"));
  connect(0);
  recordLines();
  win->licznik2->setText(QStringLiteral("earlier text"));
  selectRemote({QStringLiteral("only one.txt")});
  form->s_plikClick();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(readAll(at(QStringLiteral("only one.txt"))), QByteArray("12345"));
  EXPECT_EQ(counter, QStringList{QStringLiteral("Dowland file: only one.txt  [Size: 0 KB]")});
  EXPECT_EQ(position, QStringList{QStringLiteral("earlier text")});
}

TEST_F(ScriptedBatch, NamesThatAreNotOnePathComponentFailAndWriteNothingOutside) {
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("inner")));
  localDir += QStringLiteral("/inner");
  script({fileLine("../escape.txt"), fileLine("sub/deeper.txt"), fileLine("good.txt")});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("GGG"));
  connect(0);
  selectRemote({QStringLiteral("../escape.txt"), QStringLiteral("sub/deeper.txt"), QStringLiteral("good.txt")});
  boxes.answer(plat::mrOk);
  form->s_plikClick();
  EXPECT_EQ(readAll(at(QStringLiteral("good.txt"))), QByteArray("GGG"));
  EXPECT_FALSE(QFile::exists(localDir + QStringLiteral("/../escape.txt")));
  EXPECT_EQ(QDir(localDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("good.txt")});
  EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("inner")});
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("These files were not downloaded:\r\n../escape.txt\r\nsub/deeper.txt"));
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "RETR"), 1);
  EXPECT_EQ(countLines(after, "RETR good.txt"), 1);
}

// big.bin's data connection is held open, so the queued press lands while it is still
// transferring. With resume set to 1, the record checked below is kept after the abort.
TEST_F(ScriptedBatch, AbortThroughTheWindowGoesOnWithTheNextRowInStep) {
  script({fileLine("big.bin", 1000000), fileLine("next.txt")});
  server.on("SIZE", "213 1000000\r\n");
  Transfer big = data(std::string(1000000, 'b'));
  big.holdOpen = true;
  server.onTransfer("retr", big);
  server.onTransfer("retr", data("NEXT"));
  connect(1, /*resume=*/1);
  bool clicked = false;
  form->FTP->OnWork = [this, &clicked](TIdComponent* s, TWorkMode m, std::int64_t n) {
    // "Przerwij" waits in the queue; the work event's pump presses it.
    if (!clicked) QMetaObject::invokeMethod(win->anuluj, &QPushButton::click, Qt::QueuedConnection);
    // Set after the press is queued, so only the first work event queues one.
    clicked = true;
    form->FTPWork(s, m, n);
  };
  selectRemote({QStringLiteral("big.bin"), QStringLiteral("next.txt")});
  // IDOK answers the one box shown at the end.
  boxes.answer(plat::IDOK);
  form->s_plikClick();
  ASSERT_TRUE(clicked);
  // One box at the end: the abort, and the stopped file, not fetched.
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text,
            QStringLiteral("Ściąganie plików przerwane przez użytkownika\r\nNie udało się ściągnąć plików:\r\nbig.bin"));
  EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Stop);
  EXPECT_EQ(readAll(at(QStringLiteral("next.txt"))), QByteArray("NEXT"));
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "ABOR"), 1);
  EXPECT_EQ(countLines(after, "RETR next.txt"), 1);
  // In step: the next command gets its own reply.
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
  EXPECT_TRUE(form->FTP->Connected());
  // The record of the stopped download stays ...
  const QString record = file(QStringLiteral("error.dat"));
  EXPECT_TRUE(QFile::exists(record));
  // ... until a new download writes its own and ends without an abort.
  form->FTP->OnWork = [this](TIdComponent* s, TWorkMode m, std::int64_t n) { form->FTPWork(s, m, n); };
  selectRemote({QStringLiteral("next.txt")});
  form->s_plikClick();
  // Still one box: the second batch shows none.
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_FALSE(win->abortedByUser());
  EXPECT_FALSE(QFile::exists(record));
}

TEST_F(ScriptedBatch, RecordNamesTheFirstRowAndAFailedWriteKeepsTheBatchFromStarting) {
  script({fileLine("first.txt"), fileLine("second.txt")});
  server.on("SIZE", "213 3\r\n");
  bool checked = false;
  server.onTransfer("retr", data("111"));
  connect(1, 1);
  form->kopia_haslo->setText(QStringLiteral("tajne"));
  form->FTP->OnWorkBegin = [this, &checked](TIdComponent* s, TWorkMode m, std::int64_t max) {
    auto lines = plat::readLines(file(QStringLiteral("error.dat")));
    // If the record cannot be read, checked stays false.
    checked = lines && lines->value(5) == QByteArray("first.txt");
    form->FTPWorkBegin(s, m, max);
  };
  selectRemote({QStringLiteral("second.txt"), QStringLiteral("first.txt")});
  form->s_plikClick();
  EXPECT_TRUE(checked);

  ASSERT_TRUE(QDir(folder()).mkpath(QStringLiteral("error.dat/held")));  // cannot be replaced
  // Number of commands before the second batch, so that the check below sees any command it sends.
  const size_t before = server.lines().size();
  selectRemote({QStringLiteral("first.txt")});
  boxes.answer(plat::mrOk);
  form->s_plikClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(server.lines().size(), before);  // nothing was sent
  EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
}

// The second STOR is refused with 553, and the batch stops there: 3.txt is never sent and the
// server received only "first". Because the batch failed, neither the new listing nor the end
// action held in spr2 runs, and spr2 keeps its "1".
TEST_F(ScriptedBatch, SecondUploadRefusedShowsTheBoxAndStopsThere) {
  script({fileLine("old.txt")});
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  server.onTransfer("STOR", refused("553 Could not create file.\r\n"));
  server.onTransfer("STOR", store);
  writeFile(at(QStringLiteral("1.txt")), "first");
  writeFile(at(QStringLiteral("2.txt")), "second");
  writeFile(at(QStringLiteral("3.txt")), "third");
  connect();
  form->pliki->reread();
  selectLocal({QStringLiteral("1.txt"), QStringLiteral("2.txt"), QStringLiteral("3.txt")});
  form->spr2->setText(QStringLiteral("1"));  // "disconnect" chosen for the end
  boxes.answer(plat::mrOk);
  form->w_plikClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać plik"));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(server.dataReceived(), "first");
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "STOR"), 2);
  EXPECT_EQ(countLines(after, "LIST"), 0);  // nothing listed again
  EXPECT_TRUE(form->FTP->Connected());      // no after-transfer action
  EXPECT_EQ(form->spr2->text(), QStringLiteral("1"));
  EXPECT_FALSE(win->isVisible());
  EXPECT_TRUE(form->komenda->isEnabled());
  EXPECT_TRUE(form->Cofnij->isEnabled());
}

// A FIFO and a name with a line break are each sent next to a.txt. Each must fail without stalling
// the batch, with the rights box shown and only a.txt stored, so the server receives "sent" twice
// over the two passes.
TEST_F(ScriptedBatch, LocalFilesThatCannotBeSentFailWithoutBlocking) {
  struct Case {
    const char* what;
    QString name;
  };
  const QString fifo = QStringLiteral("pipe");
  // mkfifo returns 0 on success; 0644 sets the FIFO's permissions.
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(fifo)).constData(), 0644), 0);
  const QString broken = QStringLiteral("line\nbreak.txt");
  writeFile(at(broken), "never sent");
  writeFile(at(QStringLiteral("a.txt")), "sent");
  script({});
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  connect();
  form->pl_wszystkieClick();  // the FIFO shows among every file
  for (const Case& c : {Case{"fifo", fifo}, Case{"line break", broken}}) {
    SCOPED_TRACE(c.what);
    // Cleared so that a count of 1 refers to this pass only.
    boxes.clear();
    // STOR count before this pass, so the check below counts only this pass's stores.
    const size_t stores = size_t(countLines(server.lines(), "STOR"));
    selectLocal({QStringLiteral("a.txt"), c.name});
    boxes.answer(plat::mrOk);
    form->w_plikClick();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać plik"));
    EXPECT_EQ(size_t(countLines(server.lines(), "STOR")), stores + 1);  // only a.txt
  }
  EXPECT_EQ(server.dataReceived(), "sentsent");
}

// English. An upload with nothing selected locally shows an information box and resets spr2 from 2
// to 0. A download with nothing selected remotely shows its notice and sends no SIZE. After
// roz2Click, the folder upload reports that there is no session.
TEST_F(ScriptedBatch, NoticesWhenThereIsNothingToSendOrFetch) {
  script({fileLine("a.txt")});
  connect(0);
  form->l3->clearSelection();
  // One answer for each of the two notices; the third box gets its own answer after roz2Click.
  boxes.answer(plat::mrOk).answer(plat::mrOk);
  form->spr2->setText(QStringLiteral("2"));
  form->w_plikClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Not select anymore file from list on The sent"));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Information);
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
  form->s_plikClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("No select anymore file for dowland or You not connect with FTP server..."));
  EXPECT_EQ(countLines(linesAfterLogin(), "SIZE"), 0);
  form->roz2Click();
  boxes.answer(plat::mrOk);
  form->kat_wyslijClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("You are not connect from anymore FTP server"));
}

// MKD is refused with 550. The folder upload stops before any CWD or STOR, and the local folder
// stays where it was.
TEST_F(ScriptedBatch, RefusedDirectoryEndsTheFolderUploadBeforeAnythingIsSent) {
  script({});
  server.on("MKD", "550 Permission denied.\r\n");
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("dir")));
  writeFile(at(QStringLiteral("dir/f.txt")), "x");
  connect();
  form->katalog->reread();
  // The last row is taken as "dir", the only subfolder, which the next assert confirms.
  form->katalog->setCurrentRow(form->katalog->count() - 1);
  ASSERT_EQ(form->katalog->entryName(form->katalog->currentRow()), QStringLiteral("dir"));
  boxes.answer(plat::mrOk);
  form->kat_wyslijClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby wysłać katalog"));
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "MKD dir"), 1);
  EXPECT_EQ(countLines(after, "STOR"), 0);
  EXPECT_EQ(countLines(after, "CWD"), 0);
  EXPECT_EQ(form->localFolder(), localDir);
}

TEST_F(ScriptedBatch, SessionEndingUnderTheDownloadStopsIt) {
  script({fileLine("a.txt"), fileLine("b.txt"), fileLine("c.txt")});
  // Three SIZE requests while counting, two for a.txt; the next one finds the server gone.
  for (int i = 0; i < 5; ++i) server.on("SIZE", "213 3\r\n");
  // The 421 reply is followed by closing the connection, which ends the session under the batch.
  server.on("SIZE", "421 Timeout.\r\n", ScriptedFtpServer::After::Close);
  server.onTransfer("retr", data("AAA"));
  connect();
  selectRemote({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
  boxes.answer(plat::mrOk);
  form->s_plikClick();
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\nb.txt\r\nc.txt"));
  EXPECT_EQ(countLines(server.lines(), "RETR"), 1);
  EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
  EXPECT_FALSE(win->isVisible());
}

// At the start of the transfer, none of the listed widgets or menu items may be enabled, while the
// progress window's roz and cl_win stay enabled. Afterwards run_ftp and pokaz_okno come back, but
// usun_all, which was off before the batch, stays off.
TEST_F(ScriptedBatch, ControlsAreOffWhileADownloadRuns) {
  script({fileLine("a.txt")});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("AAA"));
  connect();
  form->menuItem(QStringLiteral("usun_all"))->setEnabled(false);  // off before: stays off
  QStringList on;
  form->FTP->OnWorkBegin = [this, &on](TIdComponent* s, TWorkMode m, std::int64_t max) {
    for (const char* n : {"zamien", "komenda", "filtr2", "n_serwer", "n_dir", "usun_ftp", "sciagnij_ftp", "Cofnij",
                          "run_ftp", "Ustawienia2"})
      if (form->findChild<QWidget*>(QLatin1String(n))->isEnabled()) on << QLatin1String(n);
    for (const char* n : {"sciagnij_pl", "usun_pl1", "otworz_katalog", "nowy_kat1", "Wicej1", "ftp_wszystkie",
                          "ftp_nic", "wlasciwosci", "otworz_plik_ftp", "usun_all2", "pokaz_okno"})
      if (form->menuItem(QLatin1String(n))->isEnabled()) on << QLatin1String(n);
    EXPECT_TRUE(win->roz->isEnabled());
    EXPECT_TRUE(win->cl_win->isEnabled());
    form->FTPWorkBegin(s, m, max);
  };
  selectRemote({QStringLiteral("a.txt")});
  form->s_plikClick();
  EXPECT_EQ(on, QStringList{});
  EXPECT_TRUE(form->run_ftp->isEnabled());
  EXPECT_TRUE(form->menuItem(QStringLiteral("pokaz_okno"))->isEnabled());
  EXPECT_FALSE(form->menuItem(QStringLiteral("usun_all"))->isEnabled());
}

TEST_F(ScriptedBatch, AbortBetweenTransfersStopsTheBatchAtTheNextFile) {
  // Pressed during the final reply of a file received whole (it counts as fetched), or before
  // the first file's transfer began.
  for (bool duringFinalReply : {true, false}) {
    SCOPED_TRACE(duringFinalReply ? "final reply" : "before the first file");
    // Each pass has its own server and window. form.reset() at the end closes the window before
    // this server goes out of scope.
    ScriptedFtpServer s;
    s.scriptLogin();
    s.passive();
    Transfer list;
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) list.data += fileLine(n);
    s.onTransfer("list", list);
    s.on("SIZE", "213 3\r\n");
    Transfer a = data("AAA");
    if (duringFinalReply) {
      a.final = "";  // held: it comes with the answer to ABOR
      // The held 226 for a.txt arrives first, then the 225 for the ABOR, in one reply.
      s.on("ABOR", "226 Transfer complete.\r\n225 ABOR successful.\r\n");
    } else {
      s.on("ABOR", "225 No transfer to abort.\r\n");
    }
    s.onTransfer("retr", a);
    s.onTransfer("retr", data("XXX"));
    // Removes files left by the previous pass, so the check that a.txt is missing can hold.
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) QFile::remove(at(QLatin1String(n)));
    open(1);
    connectTo(s.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 3000;
    bool posted = false;
    size_t pressedAt = std::string::npos;  // bytes the server had received when it was pressed
    // Queues the click at most once. When it runs from the event loop, it records how many bytes
    // the server had received at that moment.
    const auto press = [&] {
      if (posted) return;
      posted = true;
      QMetaObject::invokeMethod(
          win->anuluj,
          [&] {
            pressedAt = s.received().size();
            win->anuluj->click();
          },
          Qt::QueuedConnection);
    };
    // In the final-reply case, the click is queued when a.txt's work ends; otherwise it is queued
    // now.
    if (duringFinalReply)
      form->FTP->OnWorkEnd = [&](TIdComponent* snd, TWorkMode m) {
        press();
        form->FTPWorkEnd(snd, m);
      };
    else
      press();  // runs at the batch's first pump, once the window shows
    selectRemote({QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")});
    boxes.answer(plat::IDOK);
    form->s_plikClick();
    ASSERT_TRUE(posted);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Stop);
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Ściąganie plików przerwane przez użytkownika\r\nNie udało się ściągnąć plików:\r\n") +
                  (duringFinalReply ? QStringLiteral("b.txt\r\nc.txt") : QStringLiteral("a.txt\r\nb.txt\r\nc.txt")));
    // A "<missing>" result means that a.txt was never written in the case aborted before any file.
    EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), duringFinalReply ? QByteArray("AAA") : QByteArray("<missing>"));
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("b.txt"))));
    EXPECT_EQ(countLines(s.lines(), "RETR"), duringFinalReply ? 1 : 0);
    EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");  // in step
    // Between the press and this PWD (answered, so all before it has arrived) only the abort went
    // out: nothing of the next file (TYPE, SIZE, PASV, RETR).
    ASSERT_NE(pressedAt, std::string::npos);
    // Everything after the press: only the abort and the PWD.
    EXPECT_EQ(s.received().substr(pressedAt), "ABOR\r\nPWD\r\n");
    EXPECT_TRUE(form->FTP->Connected());
    boxes.clear();
    form.reset();
  }
}

// 35 files. The abort box names the first 30 and then "... and 5 more". The press is queued before
// the batch, so it runs at the first pump, after the 35 SIZE requests of the count and before any
// RETR.
TEST_F(ScriptedBatch, AbortBoxNamesThirtyFilesThenTheCount) {
  std::vector<std::string> listing;
  QStringList names;
  for (int i = 0; i < 35; ++i) {
    // Names f100.txt to f134.txt.
    const std::string n = "f" + std::to_string(100 + i) + ".txt";
    listing.push_back(fileLine(n));
    names << QString::fromStdString(n);
  }
  script(listing);
  server.on("SIZE", "213 3\r\n");
  connect(0);
  selectRemote(names);
  size_t pressedAt = std::string::npos;
  QMetaObject::invokeMethod(
      win->anuluj,
      [&] {
        pressedAt = server.received().size();
        win->anuluj->click();
      },
      Qt::QueuedConnection);
  boxes.answer(plat::IDOK);
  form->s_plikClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Dowlanding files break by User\r\nThese files were not downloaded:\r\n") +
                                   names.mid(0, 30).join(QStringLiteral("\r\n")) + QStringLiteral("\r\n... and 5 more"));
  EXPECT_EQ(countLines(server.lines(), "RETR"), 0);
  // Pressed at the first pump, after the count's SIZE requests: only the abort followed before
  // this PWD (answered, so all before it has arrived).
  EXPECT_EQ(countLines(server.lines(), "SIZE"), 35);
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");
  ASSERT_NE(pressedAt, std::string::npos);
  EXPECT_EQ(server.received().substr(pressedAt), "ABOR\r\nPWD\r\n");
}

// Local links point outside the folder: to a file, to a target that does not exist, and to a
// folder. Together with names that decode to ".." or to nothing, each must fail. The outside
// folder must keep only victim, with its content unchanged, and the dangling link must create
// nothing.
TEST_F(ScriptedBatch, LinksAndNamesThatDecodeToNoComponentFailAndNothingOutsideChanges) {
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("outside")));
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("inner")));
  const QString outside = localDir + QStringLiteral("/outside");
  writeFile(outside + QStringLiteral("/victim"), "precious");
  localDir += QStringLiteral("/inner");
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/victim"), at(QStringLiteral("to-file"))));
  ASSERT_TRUE(QFile::link(outside + QStringLiteral("/created"), at(QStringLiteral("dangling"))));
  ASSERT_TRUE(QFile::link(outside, at(QStringLiteral("to-folder"))));
  // A byte-order mark is dropped by the decoder: "..", and nothing at all.
  script({fileLine("to-file"), fileLine("dangling"), fileLine("to-folder"), fileLine("\xEF\xBB\xBF.."),
          fileLine("\xEF\xBB\xBF"), fileLine("good.txt")});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("EVIL"));
  connect(0);
  QStringList all;
  // Selects every row shown, whatever captions the decoder produced.
  for (int i = 0; i < form->l3->topLevelItemCount(); ++i) all << form->l3->text(i, 0);
  selectRemote(all);
  boxes.answer(plat::mrOk);
  form->s_plikClick();
  // Only good.txt is fetched, so it receives the one scripted retrieval.
  EXPECT_EQ(readAll(at(QStringLiteral("good.txt"))), QByteArray("EVIL"));
  EXPECT_EQ(readAll(outside + QStringLiteral("/victim")), QByteArray("precious"));
  // QDir::System also lists links, broken links included, so anything created outside would show.
  EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            QStringList{QStringLiteral("victim")});
  EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
            (QStringList{QStringLiteral("inner"), QStringLiteral("outside")}));
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_TRUE(boxes.last().text.startsWith(
      QStringLiteral("These files were not downloaded:\r\nto-file\r\ndangling\r\nto-folder\r\n")));
  EXPECT_EQ(boxes.last().text.count(QStringLiteral("\r\n")), 5);  // five failed, good.txt fetched
}

// A FIFO already sits under the download's local name. The download must fail for it as a refused
// retrieval would: it is never retrieved, the FIFO stays, and the session stays in step.
TEST_F(ScriptedBatch, AFifoUnderTheNameOfADownloadFailsLikeARefusedRetrieve) {
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0644), 0);
  script({fileLine("pipe"), fileLine("good.txt")});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("GGG"));
  connect(0);
  selectRemote({QStringLiteral("pipe"), QStringLiteral("good.txt")});
  boxes.answer(plat::mrOk);
  form->s_plikClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(boxes.last().text, QStringLiteral("These files were not downloaded:\r\npipe"));
  EXPECT_EQ(readAll(at(QStringLiteral("good.txt"))), QByteArray("GGG"));
  struct stat st {};
  // lstat examines the entry itself rather than anything it points to.
  ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  const auto after = linesAfterLogin();
  EXPECT_EQ(countLines(after, "RETR"), 1);
  EXPECT_EQ(countLines(after, "RETR good.txt"), 1);
  EXPECT_TRUE(form->FTP->Connected());
  EXPECT_EQ(form->FTP->QueryCurrentDirectory(), "/");  // in step
}

// The handler answers each PWD with the reply for the folder last entered by CWD. The folder
// upload must work both when PWD ends in "/" and when it contains a doubled quote.
TEST_F(ScriptedBatch, FolderUploadGoesOnWhateverFormThePwdReplyTakes) {
  // PWD as servers send it: a trailing "/", and an inner quote doubled.
  const std::map<std::string, std::string> pwd{{"dir", "257 \"/dir/\" is the current directory.\r\n"},
                                               {"q\"dir", "257 \"/q\"\"dir\" is the current directory.\r\n"}};
  std::string current = "257 \"/\" is the current directory.\r\n";
  // Returning false leaves every other command to the scripted replies.
  server.handler([&](const std::string& line, ScriptedFtpServer::Reply& r) {
    // A CWD into one of the mapped folders changes the next PWD reply; any other CWD leaves it as
    // it was.
    if (line.rfind("CWD ", 0) == 0 && pwd.count(line.substr(4))) current = pwd.at(line.substr(4));
    if (line != "PWD") return false;
    r.bytes = current;
    return true;
  });
  script({});
  server.on("MKD", "257 \"created\"\r\n");
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  int stores = 0;
  for (const auto& [name, reply] : pwd) {
    SCOPED_TRACE(name);
    const QString folder = QString::fromStdString(name);
    ASSERT_TRUE(QDir(localDir).mkpath(folder));
    writeFile(at(folder + QStringLiteral("/f.txt")), "x");
    // The window is made on the first pass only. Later passes point the folder list at localDir
    // again, because the folder upload moved the local folder into the uploaded one.
    if (!form) connect();
    else ASSERT_TRUE(form->katalog->setDirectory(localDir));
    ASSERT_NO_FATAL_FAILURE(uploadFolder(folder));
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
    // Cumulative: each pass adds exactly one STOR of f.txt.
    EXPECT_EQ(countLines(server.lines(), "STOR f.txt"), ++stores);
  }
}

// localPathOf joins the folder and the name with a single "/". The root gives "/a.txt", and spaces
// in either part are kept.
TEST(LocalPath, FolderSlashNameAndTheRoot) {
  EXPECT_EQ(TForm1::localPathOf(QStringLiteral("/"), QStringLiteral("a.txt")), QStringLiteral("/a.txt"));
  EXPECT_EQ(TForm1::localPathOf(QStringLiteral("/data"), QStringLiteral("a.txt")), QStringLiteral("/data/a.txt"));
  EXPECT_EQ(TForm1::localPathOf(QStringLiteral("/da ta"), QStringLiteral("a b.txt")), QStringLiteral("/da ta/a b.txt"));
}

}  // namespace
