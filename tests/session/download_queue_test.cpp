// The download queue: queue mode and its commands, the add step, the editor's lists, counters
// and removals, and the fetch of the queue from several directories, against the real server
// in both modes and the scripted server for sizes, refusals, lost directories and sessions.
#include <functional>

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>

#include "Controls.h"
#include "LogList.h"
#include "Progress.h"
#include "QueueEditor.h"
#include "RealFtpServer.h"
#include "ShellFixture.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using Transfer = ScriptedFtpServer::Transfer;

// Item texts of a list widget in row order.
QStringList texts(const QListWidget* l) {
  QStringList out;
  for (int i = 0; i < l->count(); ++i) out << l->item(i)->text();
  return out;
}

// Fixture for both server kinds. open writes the settings, builds the window and a queue editor
// owned by it, and points the local directory at localDir, where at() looks for fetched files.
class QueueBase : public TransferTest {
 protected:
  void open(int language, bool passive = true) {
    settings(language, passive, 0);
    makeWindow();
    editor = new TForm21(form.get());
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
  }
  // The menu action toggles queue mode, so calling this while the mode is already on would turn it
  // off.
  void queueModeOn() {
    form->menuItem(QStringLiteral("wlacz_bufor"))->trigger();
    ASSERT_TRUE(form->buffer_mode);
  }
  // Finds a remote row by its first-column caption, or returns -1 when none matches.
  int rowOf(const QString& caption) const {
    for (int i = 0; i < form->l3->topLevelItemCount(); ++i)
      if (form->l3->text(i, 0) == caption) return i;
    return -1;
  }
  // A click on the file in queue mode.
  void add(const QString& caption) {
    const int row = rowOf(caption);
    ASSERT_GE(row, 0) << caption.toStdString();
    form->l3->setCurrentRow(row);
    // Calls the add step directly with the row, as a click in queue mode does.
    form->queueAddStep(row, true);
  }
  // Gives s_plikClick a current row. In queue mode it fetches the whole queue rather than that
  // row.
  void fetch() {
    ASSERT_GT(form->l3->topLevelItemCount(), 0);
    form->l3->setCurrentRow(0);
    form->s_plikClick();
  }
  TForm21* editor = nullptr;
};

// ---- The real server, both modes

class RealQueue : public QueueBase, public ::testing::WithParamInterface<bool> {};

// Three files at three depths; the second directory's name has a space and a non-ASCII letter. The
// sizes give distinct KB figures.
TEST_P(RealQueue, QueueOverTwoDirectoriesIsFetchedByteForByte) {
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString rootDir = QDir::cleanPath(root.path());
  const QString second = QStringLiteral("drugi katalog ź");
  ASSERT_TRUE(QDir(rootDir).mkpath(QStringLiteral("pierwszy")));
  ASSERT_TRUE(QDir(rootDir).mkpath(second));
  writeFile(rootDir + QStringLiteral("/pierwszy/a.bin"), pattern(150000, 1));
  writeFile(rootDir + QLatin1Char('/') + second + QStringLiteral("/b ż.txt"), pattern(70001, 2));
  writeFile(rootDir + QStringLiteral("/top.txt"), pattern(10, 3));
  RealFtpServer server(rootDir.toStdString());
  open(1, GetParam());
  connectTo(server.port(), server.user(), server.password(), GetParam());
  queueModeOn();
  add(QStringLiteral("top.txt"));
  form->ChageDir(QStringLiteral("/pierwszy"));
  add(QStringLiteral("a.bin"));
  form->ChageDir(QLatin1Char('/') + second);
  add(QStringLiteral("b ż.txt"));
  // Editor paths join the directory, stored with a trailing slash, to the name, so the root entry
  // becomes //top.txt.
  EXPECT_EQ(texts(editor->ListBox1), (QStringList{QStringLiteral("//top.txt"), QStringLiteral("/pierwszy/a.bin"),
                                                  QLatin1Char('/') + second + QStringLiteral("/b ż.txt")}));
  // Sizes are whole KB rounded down: 10 bytes is 0 KB, 150000 is 146 KB, 70001 is 68 KB. The total
  // is the sum, 214 KB, which is still 0 MB.
  EXPECT_EQ(texts(editor->ListBox2),
            (QStringList{QStringLiteral("0 KB/0 MB"), QStringLiteral("146 KB/0 MB"), QStringLiteral("68 KB/0 MB")}));
  EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Rozmiar całkowity: 214 KB/0 MB"));
  fetch();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(QStringLiteral("top.txt"))), pattern(10, 3));
  EXPECT_EQ(readAll(at(QStringLiteral("a.bin"))), pattern(150000, 1));
  EXPECT_EQ(readAll(at(QStringLiteral("b ż.txt"))), pattern(70001, 2));
  // Queue mode stays on with an empty queue; the editor is closed.
  EXPECT_TRUE(form->buffer_mode);
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_TRUE(form->queueEntries().empty());
  EXPECT_FALSE(editor->isVisible());
  EXPECT_FALSE(win->isVisible());
  EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
  form->roz2Click();
}

// Runs in passive and in active data mode, each named after its parameter.
INSTANTIATE_TEST_SUITE_P(Modes, RealQueue, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// ---- The scripted server

class ScriptedQueue : public QueueBase {
 protected:
  // Login with a server that keeps its directory; the listings come in the given order.
  void script(const std::vector<std::vector<std::string>>& listings) {
    // Sets up the login, a directory state the server keeps across CWD, an ABOR reply and passive
    // mode. Each listing answers the next LIST in the order given, so the first one serves the
    // listing right after login.
    server.scriptLogin();
    dirs.install(server);
    server.on("ABOR", "225 ABOR command successful.\r\n");
    server.passive();
    for (const auto& listing : listings) {
      Transfer list;
      for (const std::string& l : listing) list.data += l;
      server.onTransfer("list", list);
    }
  }
  void connect(int language = 1) {
    open(language);
    connectTo(server.port(), "jan", "tajne", true);
    form->FTP->OwedReplyTimeoutMs = 3000;
  }
  // Server lines from index from onward. from is clamped to the current count, so a start past the
  // end gives an empty list.
  std::vector<std::string> since(size_t from) const {
    const std::vector<std::string> all = server.lines();
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(std::min(from, all.size())), all.end());
  }

  ScriptedFtpServer server;
  Directories dirs;
};

// Listings: the root at connect, /pub after the first ChageDir, then the root again. A size of
// 1048576 bytes shows as 1024 KB/1 MB.
TEST_F(ScriptedQueue, FilesFromTwoDirectoriesAreQueuedWithTheirPathsAndFetchedFromThem) {
  script({{fileLine("b.txt")}, {fileLine("a.txt")}, {fileLine("b.txt")}});
  server.on("SIZE", "213 1048576\r\n");
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", data("BBB"));
  connect(0);
  queueModeOn();
  EXPECT_EQ(form->StatusBar1->panelText(4), QStringLiteral("BUF"));
  EXPECT_EQ(form->l3->selectionMode(), QAbstractItemView::SingleSelection);
  form->ChageDir(QStringLiteral("/pub"));
  add(QStringLiteral("a.txt"));
  form->ChageDir(QStringLiteral("/"));
  add(QStringLiteral("b.txt"));

  // The form keeps three parallel lists per entry: directory, name and size. The editor shows
  // directory and name joined.
  EXPECT_EQ(texts(form->lista_bufor), (QStringList{QStringLiteral("/pub/"), QStringLiteral("//")}));
  EXPECT_EQ(texts(form->lista_bufor2), (QStringList{QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
  EXPECT_EQ(texts(form->lista_bufor3), (QStringList{QStringLiteral("1024 KB/1 MB"), QStringLiteral("1024 KB/1 MB")}));
  EXPECT_EQ(texts(editor->ListBox1), (QStringList{QStringLiteral("/pub/a.txt"), QStringLiteral("//b.txt")}));
  // Two entries of 1024 KB give 2048 KB, which is 2 MB.
  EXPECT_EQ(editor->bufferTotalKB(), 2048);
  // The add step's counters are Polish in both languages.
  EXPECT_EQ(editor->StatusBar1->panelText(0), QStringLiteral("Zabuforowano plików: 2"));
  EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Rozmiar całkowity: 2048 KB/2 MB"));

  QStringList position, counter;
  // Wrapping OnWorkBegin records the progress window's two counter texts as each transfer starts.
  // It then hands over to the form's own handler, so the fetch proceeds unchanged.
  form->FTP->OnWorkBegin = [this, &position, &counter](TIdComponent* s, TWorkMode m, std::int64_t max) {
    position << win->licznik2->text();
    counter << win->licznik->text();
    form->FTPWorkBegin(s, m, max);
  };
  const size_t before = server.lines().size();
  fetch();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_EQ(readAll(at(QStringLiteral("b.txt"))), QByteArray("BBB"));
  const auto after = since(before);
  // Each entry is fetched after a CWD to its stored directory, trailing slash included.
  EXPECT_EQ(linesOf(after, "CWD"), (std::vector<std::string>{"CWD /pub/", "CWD //"}));
  EXPECT_EQ(linesOf(after, "RETR"), (std::vector<std::string>{"RETR a.txt", "RETR b.txt"}));
  // With language 0 the progress texts are the English ones.
  EXPECT_EQ(win->komunikat->text(), QStringLiteral("Dowland buffered files. Please Wait..."));
  EXPECT_EQ(win->syg->text(), QStringLiteral("Enabled voice signal"));
  // Each listing and retrieval begins a transfer: the position line of each file.
  EXPECT_TRUE(position.contains(QStringLiteral("Dowland: (1) from (2) buffered files...")));
  EXPECT_TRUE(position.contains(QStringLiteral("Dowland: (2) from (2) buffered files...")));
  EXPECT_TRUE(counter.contains(QStringLiteral("Dowland file: a.txt  [Size: 1024 KB]")));
  // After the batch spr2 reads 0 and queue mode stays on. The form's lists, the editor list and
  // the total are empty, and the editor is hidden.
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
  EXPECT_TRUE(form->buffer_mode);
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_EQ(editor->ListBox1->count(), 0);
  EXPECT_EQ(editor->bufferTotalKB(), 0);
  EXPECT_FALSE(editor->isVisible());
}

// The directory and name stay raw bytes in the entry and on the wire. The editor shows them as
// text, and the remote row is found by its displayed caption.
TEST_F(ScriptedQueue, EntriesKeepTheirNameAndDirectoryBytes) {
  // A directory and a file name in Windows-1250, not UTF-8.
  const std::string dir = "/k\xb3\xf3" "dka", name = "\xb3\xf3\x64\x9f.txt";
  // The root listing at connect is empty. The second listing belongs to the directory.
  script({{}, {fileLine(name)}});
  server.on("SIZE", "213 5\r\n");
  server.onTransfer("retr", data("bytes"));
  connect();
  queueModeOn();
  // ChageDirBytes enters the directory by its raw bytes, and currentRemoteDir returns them
  // unchanged.
  form->ChageDirBytes(dir);
  ASSERT_EQ(form->currentRemoteDir(), dir);
  add(QStringLiteral("łódź.txt"));
  ASSERT_EQ(form->queueEntries().size(), 1u);
  EXPECT_EQ(form->queueEntries()[0].dir, dir);
  EXPECT_EQ(form->queueEntries()[0].name, name);
  EXPECT_EQ(texts(editor->ListBox1), QStringList{QStringLiteral("/kłódka/łódź.txt")});
  const size_t before = server.lines().size();
  fetch();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  const auto after = since(before);
  // The CWD and RETR lines carry the exact bytes of the directory and the name.
  EXPECT_EQ(linesOf(after, "CWD"), std::vector<std::string>{"CWD " + dir + "/"});
  EXPECT_EQ(linesOf(after, "RETR"), std::vector<std::string>{"RETR " + name});
  EXPECT_EQ(readAll(at(QStringLiteral("łódź.txt"))), QByteArray("bytes"));
}

TEST_F(ScriptedQueue, EditorRemovesOneEntryFromEveryListAndLowersTheTotal) {
  script({{fileLine("a.txt"), fileLine("big.bin")}});
  server.on("SIZE", "213 2048\r\n");
  server.on("SIZE", "213 1048576\r\n");
  server.on("SIZE", "213 2048\r\n");
  server.onTransfer("retr", data("one"));
  server.onTransfer("retr", data("two"));
  connect();
  queueModeOn();
  add(QStringLiteral("a.txt"));
  add(QStringLiteral("big.bin"));
  add(QStringLiteral("a.txt"));  // the same file twice is queued twice
  ASSERT_EQ(editor->bufferTotalKB(), 1028);
  // With nothing selected the remove button is off, and calling its handler directly changes
  // nothing.
  EXPECT_FALSE(editor->usun_jeden->isEnabled());
  editor->usun_jedenClick();  // nothing selected: nothing happens
  EXPECT_EQ(form->lista_bufor->count(), 3);

  // Selecting a row in ListBox1 selects the same row in ListBox2 and enables both remove commands.
  editor->ListBox1->setCurrentRow(1);
  EXPECT_EQ(editor->ListBox2->currentRow(), 1);
  EXPECT_TRUE(editor->usun_jeden->isEnabled());
  EXPECT_TRUE(editor->menu_usun_jeden->isEnabled());
  // Removing row 1, big.bin, takes it out of all three form lists, both editor lists and the
  // entries. The total drops by 1024 to 4 KB.
  editor->usun_jeden->click();
  EXPECT_EQ(texts(form->lista_bufor2), (QStringList{QStringLiteral("a.txt"), QStringLiteral("a.txt")}));
  EXPECT_EQ(texts(form->lista_bufor3), (QStringList{QStringLiteral("2 KB/0 MB"), QStringLiteral("2 KB/0 MB")}));
  EXPECT_EQ(form->lista_bufor->count(), 2);
  EXPECT_EQ(editor->ListBox1->count(), 2);
  EXPECT_EQ(editor->ListBox2->count(), 2);
  EXPECT_EQ(form->queueEntries().size(), 2u);
  EXPECT_EQ(editor->bufferTotalKB(), 4);
  EXPECT_EQ(editor->StatusBar1->panelText(0), QStringLiteral("Zabuforowano plików: 2"));
  EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Rozmiar całkowity: 4 KB/0 MB"));
  EXPECT_TRUE(editor->usun_jeden->isEnabled());

  const size_t before = server.lines().size();
  fetch();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  // Both a.txt entries are retrieved into the same local file, so it ends holding the second data,
  // "two".
  EXPECT_EQ(linesOf(since(before), "RETR"), (std::vector<std::string>{"RETR a.txt", "RETR a.txt"}));
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("two"));
}

// Every way of emptying the queue from outside the editor leaves its counters saying what its
// lists hold: the clear command of both menus and the close of the progress window.
TEST_F(ScriptedQueue, EditorCountersFollowTheQueueEmptiedFromOutside) {
  // Each way of emptying runs after two fresh adds. Afterwards the counters read in English,
  // whereas the add step wrote them in Polish.
  script({{fileLine("a.txt"), fileLine("b.txt")}});
  server.on("SIZE", "213 4096\r\n");
  connect(0);
  queueModeOn();
  const std::vector<std::pair<const char*, std::function<void()>>> empties = {
      {"usun_bufor", [this] { form->menuItem(QStringLiteral("usun_bufor"))->trigger(); }},
      {"MenuItem21", [this] { form->menuItem(QStringLiteral("MenuItem21"))->trigger(); }},
      {"progress window closed", [this] { win->Close(); }},
  };
  // SCOPED_TRACE names which way of emptying failed.
  for (const auto& [how, empty] : empties) {
    SCOPED_TRACE(how);
    add(QStringLiteral("a.txt"));
    add(QStringLiteral("b.txt"));
    ASSERT_EQ(editor->StatusBar1->panelText(0), QStringLiteral("Zabuforowano plików: 2"));
    empty();
    EXPECT_EQ(editor->ListBox1->count(), 0);
    EXPECT_EQ(editor->ListBox2->count(), 0);
    EXPECT_EQ(editor->StatusBar1->panelText(0), QStringLiteral("Buffered files: 0"));
    EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Total size: 0 KB/0 MB"));
  }
  form->roz2Click();
}

// In a connected window with queue mode off, the queue commands are disabled and panel 4 reads
// N-BUF.
TEST_F(ScriptedQueue, ModeOffEmptiesTheQueueAndTheDisconnectRestoresWhatModeOffRestores) {
  script({{fileLine("a.txt")}});
  server.on("SIZE", "213 4096\r\n");
  connect(0);
  QAction* mode = form->menuItem(QStringLiteral("wlacz_bufor"));
  const auto enabled = [this](const char* n) { return form->menuItem(QLatin1String(n))->isEnabled(); };
  for (const char* n : {"edycja_bufor", "bufor_zaznacz_all", "MenuItem17", "MenuItem19"}) EXPECT_FALSE(enabled(n)) << n;
  EXPECT_EQ(form->StatusBar1->panelText(4), QStringLiteral("N-BUF"));

  // Turning the mode on hides the log list and floats the editor with Panel3 docked vertically. It
  // switches the queue commands on and select-all, open and run off.
  queueModeOn();
  EXPECT_TRUE(mode->isChecked());
  EXPECT_FALSE(form->memo1->isVisibleTo(form.get()));
  EXPECT_TRUE(editor->isVisible());
  EXPECT_TRUE(editor->isFloating());
  EXPECT_EQ(form->Panel3DockOrientation(), Qt::Vertical);
  EXPECT_EQ(editor->windowTitle(), QStringLiteral("Buffor files edit"));
  EXPECT_EQ(editor->usun_wszystkie->text(), QStringLiteral("Remove All"));
  for (const char* n : {"edycja_bufor", "bufor_zaznacz_all", "MenuItem17", "MenuItem19"}) EXPECT_TRUE(enabled(n)) << n;
  for (const char* n : {"ftp_wszystkie", "ftp_nic", "otworz_plik_ftp"}) EXPECT_FALSE(enabled(n)) << n;
  EXPECT_FALSE(form->run_ftp->isEnabled());
  add(QStringLiteral("a.txt"));
  EXPECT_EQ(editor->bufferTotalKB(), 4);

  // Off through the toolbar menu's copy: the queue and the total go.
  form->menuItem(QStringLiteral("MenuItem16"))->trigger();
  // Turning it off clears the queue and total, hides the editor, restores the log list and
  // extended selection.
  EXPECT_FALSE(form->buffer_mode);
  EXPECT_FALSE(mode->isChecked());
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_EQ(editor->bufferTotalKB(), 0);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_TRUE(form->memo1->isVisibleTo(form.get()));
  EXPECT_EQ(form->StatusBar1->panelText(4), QStringLiteral("N-BUF"));
  EXPECT_EQ(form->l3->selectionMode(), QAbstractItemView::ExtendedSelection);

  // On again: the editor starts from nothing.
  queueModeOn();
  // After re-enabling, the counters start from zero in their English texts.
  EXPECT_EQ(editor->StatusBar1->panelText(0), QStringLiteral("Buffered files: 0"));
  EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Total size: 0 KB/0 MB"));
  add(QStringLiteral("a.txt"));
  // A disconnect with an entry queued turns the mode off and restores the same controls the menu
  // did.
  form->roz2Click();
  EXPECT_FALSE(form->buffer_mode);
  EXPECT_FALSE(mode->isChecked());
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_EQ(editor->bufferTotalKB(), 0);
  EXPECT_FALSE(editor->isVisible());
  EXPECT_EQ(form->l3->selectionMode(), QAbstractItemView::ExtendedSelection);
  for (const char* n : {"ftp_wszystkie", "ftp_nic", "otworz_plik_ftp"}) EXPECT_TRUE(enabled(n)) << n;
  EXPECT_TRUE(form->run_ftp->isEnabled());
  for (const char* n : {"edycja_bufor", "bufor_zaznacz_all", "MenuItem17", "MenuItem19"}) EXPECT_FALSE(enabled(n)) << n;
}

// The listing holds a total line, a directory and three files. SIZE replies go in order: 550 for
// nosize.txt; 3072, 1024 and 2048 for the add-all; then an empty reply that closes the connection.
TEST_F(ScriptedQueue, AddStepQueuesFilesOnlyAndNothingWhenTheSizeRequestFails) {
  script({{"total 4\r\n", dirLine("sub"), fileLine("nosize.txt"), fileLine("x.txt"), fileLine("y.txt")}});
  server.on("SIZE", "550 Could not get file size.\r\n");
  server.on("SIZE", "213 3072\r\n");
  server.on("SIZE", "213 1024\r\n");
  server.on("SIZE", "213 2048\r\n");
  server.on("SIZE", "", ScriptedFtpServer::After::Close);
  connect();
  queueModeOn();
  // A row naming nothing, and a directory, are not queued; nothing is asked about them.
  const size_t before = server.lines().size();
  // A row with no caption, the directory row, -1 and a row past the end are all skipped without
  // any SIZE request.
  form->queueAddStep(rowOf(QString()), true);
  form->queueAddStep(rowOf(QStringLiteral("sub")), true);
  form->queueAddStep(-1, true);
  form->queueAddStep(999, true);
  EXPECT_EQ(countLines(since(before), "SIZE"), 0);
  EXPECT_EQ(form->lista_bufor->count(), 0);

  // No size: queued with nothing added to the total.
  add(QStringLiteral("nosize.txt"));
  // A failed size still queues the file, at 0 KB.
  EXPECT_EQ(texts(form->lista_bufor3), QStringList{QStringLiteral("0 KB/0 MB")});
  EXPECT_EQ(editor->bufferTotalKB(), 0);

  // Add-all: every file in list order, the editor showing the names alone.
  editor->ListBox1->clear();
  editor->ListBox2->clear();
  form->clearDownloadQueue();
  form->menuItem(QStringLiteral("bufor_zaznacz_all"))->trigger();
  EXPECT_EQ(texts(editor->ListBox1), (QStringList{QStringLiteral("nosize.txt"), QStringLiteral("x.txt"), QStringLiteral("y.txt")}));
  EXPECT_EQ(texts(form->lista_bufor2), texts(editor->ListBox1));
  // 3072, 1024 and 2048 bytes give 3 + 1 + 2 KB.
  EXPECT_EQ(editor->bufferTotalKB(), 3 + 1 + 2);
  // The editor's next activation shows the directories.
  form->edycja_buforClick();
  EXPECT_EQ(texts(editor->ListBox1),
            (QStringList{QStringLiteral("//nosize.txt"), QStringLiteral("//x.txt"), QStringLiteral("//y.txt")}));

  // The size request fails with the connection: nothing of the file is queued.
  add(QStringLiteral("x.txt"));
  EXPECT_EQ(form->lista_bufor->count(), 3);
  EXPECT_EQ(form->lista_bufor3->count(), 3);
  EXPECT_EQ(form->queueEntries().size(), 3u);
}

// Listings: an empty root, /pub with three files, /gone with one. Retrievals: data for a.txt, a
// 550 preliminary reply for b.txt, data for c.txt.
TEST_F(ScriptedQueue, FailedEntriesAreNamedOnceAndTheOthersArrive) {
  script({{}, {fileLine("a.txt"), fileLine("b.txt"), fileLine("c.txt")}, {fileLine("d.txt")}});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", [] {
    Transfer t;
    t.prelim = "550 b.txt: Permission denied\r\n";
    return t;
  }());
  server.onTransfer("retr", data("CCC"));
  connect();
  queueModeOn();
  form->ChageDir(QStringLiteral("/pub"));
  add(QStringLiteral("a.txt"));
  add(QStringLiteral("b.txt"));
  add(QStringLiteral("c.txt"));
  form->ChageDir(QStringLiteral("/gone"));
  add(QStringLiteral("d.txt"));
  // The last directory disappears: the step up would fetch a file of that name from "/".
  dirs.refuse("/gone");
  const size_t before = server.lines().size();
  boxes.answer(plat::mrOk);
  fetch();
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("b.txt"))));
  EXPECT_EQ(readAll(at(QStringLiteral("c.txt"))), QByteArray("CCC"));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("d.txt"))));
  // One error box lists both failures as directory plus name, and the log has one line for each.
  // The session survives.
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\n/pub/b.txt\r\n/gone/d.txt"));
  EXPECT_EQ(form->memo1->lines().filter(QStringLiteral("Nie ściągnięto pliku:")).size(), 2);
  const auto after = since(before);
  EXPECT_EQ(countLines(after, "RETR d.txt"), 0);
  EXPECT_EQ(countLines(after, "CWD /gone/"), 1);
  EXPECT_TRUE(form->FTP->Connected());
  EXPECT_TRUE(editor->usun_wszystkie->isEnabled());
}

TEST_F(ScriptedQueue, AFifoUnderTheNameOfAnEntryFailsLikeARefusedRetrieve) {
  // A FIFO sits where the download of pipe would be written. The fetch must report it as failed,
  // send no RETR for it and leave it a FIFO.
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0644), 0);
  script({{}, {fileLine("pipe"), fileLine("b.txt")}});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("BBB"));
  connect();
  queueModeOn();
  form->ChageDir(QStringLiteral("/pub"));
  add(QStringLiteral("pipe"));
  add(QStringLiteral("b.txt"));
  const size_t before = server.lines().size();
  boxes.answer(plat::mrOk);
  fetch();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\n/pub/pipe"));
  EXPECT_EQ(readAll(at(QStringLiteral("b.txt"))), QByteArray("BBB"));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  const auto after = since(before);
  // Only b.txt was retrieved.
  EXPECT_EQ(countLines(after, "RETR"), 1);
  EXPECT_EQ(countLines(after, "RETR b.txt"), 1);
  EXPECT_TRUE(form->FTP->Connected());
}

TEST_F(ScriptedQueue, SessionEndingDuringTheFetchStopsItAndNamesWhatIsLeft) {
  script({{fileLine("a.txt"), fileLine("b.txt"), fileLine("c.txt")}});
  // Three while queueing, two for a.txt; the next one finds the server gone.
  for (int i = 0; i < 5; ++i) server.on("SIZE", "213 3\r\n");
  server.on("SIZE", "421 Timeout.\r\n", ScriptedFtpServer::After::Close);
  server.onTransfer("retr", data("AAA"));
  connect();
  queueModeOn();
  add(QStringLiteral("a.txt"));
  add(QStringLiteral("b.txt"));
  add(QStringLiteral("c.txt"));
  boxes.answer(plat::mrOk);
  // The disconnect's reset comes through its timer; the batch goes first.
  fetch();
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  ASSERT_GE(boxes.count(), 1);
  // The two entries left are named with their root directory, written //.
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\n//b.txt\r\n//c.txt"));
  EXPECT_EQ(countLines(server.lines(), "RETR"), 1);
  EXPECT_FALSE(form->FTP->Connected());
  // With the session gone, the download command is enabled again and the progress window is
  // closed.
  EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
  EXPECT_FALSE(win->isVisible());
}

// Fetching with an empty queue shows an information notice and sends no RETR.
TEST_F(ScriptedQueue, NoticeForAnEmptyQueueAndUploadClosingThatEmptiesIt) {
  script({{fileLine("a.txt")}});
  server.on("SIZE", "213 3\r\n");
  // STOR receives data, so the uploaded bytes can be compared.
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  connect();
  queueModeOn();
  boxes.answer(plat::mrOk);
  fetch();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz zabuforowanych żadnych plików"));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Information);
  EXPECT_EQ(countLines(server.lines(), "RETR"), 0);

  // An upload in queue mode closes the progress window, which empties the queue.
  add(QStringLiteral("a.txt"));
  writeFile(at(QStringLiteral("up.txt")), "up");
  form->pliki->reread();
  // Selects up.txt in the local list for w_plikClick.
  for (int i = 0; i < form->pliki->count(); ++i)
    if (form->pliki->fileName(i) == QStringLiteral("up.txt")) form->pliki->item(i)->setSelected(true);
  form->w_plikClick();
  EXPECT_EQ(server.dataReceived(), "up");
  // After the upload the queue, its entries, the editor list and the total are all empty.
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_TRUE(form->queueEntries().empty());
  EXPECT_EQ(editor->ListBox1->count(), 0);
  EXPECT_EQ(editor->bufferTotalKB(), 0);
}

// At the first work begin while the client is busy, the test records which remove commands are
// enabled and tries to queue b.txt. None may be enabled, and no SIZE for b.txt may go out.
TEST_F(ScriptedQueue, NothingIsQueuedWhileAFetchRunsAndItsRemoveCommandsAreOff) {
  script({{fileLine("a.txt"), fileLine("b.txt")}});
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("AAA"));
  connect();
  queueModeOn();
  add(QStringLiteral("a.txt"));
  QStringList on;
  bool tried = false;
  form->FTP->OnWorkBegin = [&](TIdComponent* s, TWorkMode m, std::int64_t max) {
    if (!tried && form->FTP->Busy()) {
      tried = true;
      for (QWidget* w : std::initializer_list<QWidget*>{editor->usun_jeden, editor->usun_wszystkie})
        if (w->isEnabled()) on << w->objectName();
      for (QAction* a : {editor->menu_usun_jeden, editor->menu_usun_wszystkie})
        if (a->isEnabled()) on << a->objectName();
      form->queueAddStep(rowOf(QStringLiteral("b.txt")), true);
    }
    // The form's own handler still runs, so the fetch completes.
    form->FTPWorkBegin(s, m, max);
  };
  fetch();
  EXPECT_TRUE(tried);
  EXPECT_EQ(on, QStringList{});
  EXPECT_EQ(countLines(server.lines(), "SIZE b.txt"), 0);
  EXPECT_EQ(countLines(server.lines(), "RETR"), 1);
}

}  // namespace

namespace {

// Goes through the list's clicked signal rather than queueAddStep. With the mode off the click is
// ignored, and with it on a directory row is ignored. A file row is queued at its size: 2048 bytes
// is 2 KB.
TEST_F(ScriptedQueue, ClickOnAFileRowInQueueModeQueuesIt) {
  script({{dirLine("sub"), fileLine("a.txt"), fileLine("b.txt")}});
  server.on("SIZE", "213 2048\r\n");
  connect();
  const auto click = [this](const QString& caption) {
    const int item = rowOf(caption);
    ASSERT_GE(item, 0);
    // ClearAndSelect with Rows makes the clicked row the only selected row before the signal is
    // emitted.
    form->l3->setCurrentRow(item, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit form->l3->clicked(form->l3->model()->index(item, 0));
  };
  click(QStringLiteral("a.txt"));  // queue mode off: nothing is queued
  EXPECT_EQ(form->lista_bufor->count(), 0);
  queueModeOn();
  click(QStringLiteral("sub"));
  click(QStringLiteral("b.txt"));
  EXPECT_EQ(texts(form->lista_bufor2), QStringList{QStringLiteral("b.txt")});
  EXPECT_EQ(texts(editor->ListBox1), QStringList{QStringLiteral("//b.txt")});
  EXPECT_EQ(editor->StatusBar2->panelText(0), QStringLiteral("Rozmiar całkowity: 2 KB/0 MB"));
  // In queue mode the run command stays off.
  EXPECT_FALSE(form->run_ftp->isEnabled());
}

}  // namespace
