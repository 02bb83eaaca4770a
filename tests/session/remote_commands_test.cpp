// The remote commands against the scripted server: refusals in the deletion, the confirmation
// before every other check, cancelled boxes, names sent back as the bytes they came in, renames
// that would replace an entry, the command line, the properties of a file, the letter-case pass
// and its percentages, line breaks in typed text, the open commands, and what a click records.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QComboBox>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <sys/stat.h>

#include "CommonDialogsDouble.h"
#include "RemoteCommandsFixture.h"
#include "ScriptedFtpServer.h"
#include "ShellDouble.h"

namespace {

using Transfer = ScriptedFtpServer::Transfer;

// Builds one listing line in the long Unix listing shape the client parses, ending in CRLF. For
// example, fileLine("a.txt") gives "-rw-r--r--    1 0        0     3 Dec 15 02:19 a.txt\r\n". The
// leading '-' of the mode marks the row as a file; callers may change the size and the mode.
std::string fileLine(const std::string& name, int size = 3, const char* mode = "-rw-r--r--") {
  return std::string(mode) + "    1 0        0     " + std::to_string(size) + " Dec 15 02:19 " + name + "\r\n";
}
// Same shape as fileLine, but with a 'd' mode and size 4096, so the row is taken as a directory.
std::string dirLine(const std::string& name) { return "drwxr-xr-x    2 0        0     4096 Dec 15 02:19 " + name + "\r\n"; }

// Fixture for tests that talk to a scripted FTP server. Each test queues its replies with script()
// and server.on() before calling connect(), and then drives the form's click handlers.
class ScriptedCommands : public RemoteCommandsBase {
 protected:
  // Queues the login, an ABOR reply, passive mode and one LIST transfer. An empty vector yields an
  // empty listing.
  void script(const std::vector<std::string>& listing) {
    server.scriptLogin();
    server.on("ABOR", "225 ABOR command successful.\r\n");
    server.passive();
    Transfer list;
    // The LIST data is the concatenated lines, so each entry must carry its own CRLF, as fileLine
    // and dirLine provide.
    for (const std::string& l : listing) list.data += l;
    server.onTransfer("list", list);
  }
  // Language 1 gives the Polish texts and 0 the English ones, as the expected box texts in the
  // tests show.
  void connect(int language = 1) {
    open(language);
    connectTo(server.port(), "jan", "tajne");
    // Sets the wait for an owed reply to 3000 ms on every connection made through this fixture.
    form->FTP->OwedReplyTimeoutMs = 3000;
  }
  // Where the same command repeats, the tests register one reply; they register two in order where
  // the first answer must differ, as with the refused DELE followed by a successful one.
  ScriptedFtpServer server;
};

// ---- Deletion

TEST_F(ScriptedCommands, DeletionAsksFirstWhateverTheState) {
  // open(1) builds the Polish form without connecting, so the deletion has no session to work on.
  open(1);
  // spr2 starts at "3" so the test can show that the click sets it to "0" even when it ends on the
  // not-connected box.
  form->spr2->setText(QStringLiteral("3"));
  // Queued answers are used in the order the boxes appear: IDYES for the question, then mrOk for
  // the message that follows.
  boxes.answer(plat::IDYES).answer(plat::mrOk);
  form->usun_katClick();
  // Two boxes, and the question comes first: the confirmation is asked before the click checks
  // whether a session exists.
  ASSERT_EQ(boxes.count(), 2) << describeBoxes();
  const auto& ask = boxes.boxes()[0];
  EXPECT_EQ(ask.kind, testsupport::BoxKind::MessageBox);
  EXPECT_EQ(ask.title, QStringLiteral("Orbeline - Usunięcie"));
  EXPECT_EQ(ask.text, QStringLiteral("Czy napewno chcesz usunąć plik(i) z serwera FTP?"));
  EXPECT_EQ(ask.buttons, plat::MB_YESNO);
  EXPECT_EQ(ask.icon, testsupport::BoxIcon::Exclamation);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP"));
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));

  // Connected, nothing selected (English): the question stays Polish.
  script({fileLine("a.txt")});
  // Dropping the unconnected form lets connect(0) build a fresh one in English against the
  // scripted server.
  form.reset();
  connect(0);
  // With no row selected, the deletion has nothing to snapshot after Yes.
  form->l3->clearSelection();
  form->spr2->setText(QStringLiteral("1"));
  boxes.clear();
  boxes.answer(plat::IDYES).answer(plat::mrOk);
  form->usun_katClick();
  ASSERT_EQ(boxes.count(), 2);
  // Even with language 0, the confirmation keeps its Polish wording; only the later message
  // follows the language.
  EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Czy napewno chcesz usunąć plik(i) z serwera FTP?"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("No select anymore file - directory for deleting"));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Information);
  // spr2 is reset to "0" on this path too, as it was on the not-connected path.
  EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));

  // No: nothing at all, spr2 untouched.
  selectRemote({QStringLiteral("a.txt")});
  form->spr2->setText(QStringLiteral("1"));
  boxes.answer(plat::IDNO);
  form->usun_katClick();
  EXPECT_TRUE(sentOf({"DELE"}).empty());
  EXPECT_EQ(form->spr2->text(), QStringLiteral("1"));
}

// The 550 on the first DELE produces one error box, yet c.txt is still deleted, and a single LIST
// refreshes the view afterwards.
TEST_F(ScriptedCommands, RefusedFileIsReportedOnceAndTheNextEntryStillGoes) {
  script({fileLine("a.txt"), fileLine("b.txt"), fileLine("c.txt")});
  // The first DELE gets the refusal and the second gets the success.
  server.on("DELE", "550 a.txt: Permission denied.\r\n");
  server.on("DELE", "250 Deleted.\r\n");
  connect();
  selectRemote({QStringLiteral("a.txt"), QStringLiteral("c.txt")});
  QStringList lines;
  // Records the progress label each time a command is written, so the test sees which entry the
  // line named at every step.
  onSent = [&](const std::string&) { lines << win->licznik->text(); };
  boxes.answer(plat::IDYES).answer(plat::mrOk);
  form->usun_katClick();
  // Cleared so that later sends no longer write into the local list captured by reference.
  onSent = nullptr;
  // Two boxes, the question and one error: the refusal is not reported a second time at the end.
  ASSERT_EQ(boxes.count(), 2) << describeBoxes();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby usunąć plik"));
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  const std::vector<std::string> want{"DELE a.txt", "DELE c.txt", "PWD"};
  EXPECT_EQ(sentOf({"DELE", "RMD", "PWD"}).size(), 4u);  // the listing's own PWD follows
  // The first three commands must be exactly the two deletions and then the PWD that begins the
  // refresh.
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3), want);
  EXPECT_EQ(sentOf({"LIST"}).size(), 1u);
  // The line names the entry just handled, also the refused one.
  EXPECT_TRUE(lines.contains(QStringLiteral("Usuwanie pliku: a.txt")));
  EXPECT_EQ(win->licznik->text(), QStringLiteral("Usuwanie pliku: c.txt"));
  // Once the deletion ends, the progress window is hidden and its four option boxes are usable
  // again.
  EXPECT_FALSE(win->isVisible());
  for (QCheckBox* b : {win->roz, win->wyl, win->cl_win, win->syg}) EXPECT_TRUE(b->isEnabled());
  EXPECT_TRUE(form->FTP->Connected());
  EXPECT_TRUE(form->n_dir->isEnabled());
}

// A 550 on RMD gives a warning with the code and then an error box. It also closes the session, so
// po.txt after the directory is never deleted and no refresh PWD follows.
TEST_F(ScriptedCommands, RefusedDirectoryWarnsDisconnectsAndEndsTheDeletion) {
  script({dirLine("katalog"), fileLine("po.txt")});
  server.on("RMD", "550 Directory not empty.\r\n");
  connect();
  selectRemote({QStringLiteral("katalog"), QStringLiteral("po.txt")});
  bool optionsOff = false;
  onSent = [&](const std::string& l) {
    // rfind(..., 0) == 0 is a prefix test. At the moment RMD goes out, the options must be
    // disabled and the progress window shown.
    if (l.rfind("RMD", 0) == 0) optionsOff = !win->roz->isEnabled() && !win->syg->isEnabled() && win->isVisible();
  };
  // Three answers: Yes to the question, OK to the warning and OK to the final error.
  boxes.answer(plat::IDYES).answer(plat::mrOk).answer(plat::mrOk);
  form->usun_katClick();
  onSent = nullptr;
  ASSERT_EQ(boxes.count(), 3) << describeBoxes();
  EXPECT_TRUE(optionsOff);
  // Box order: index 0 is the question, index 1 the warning carrying the 550, and the last one the
  // directory error.
  EXPECT_EQ(boxes.boxes()[1].type, plat::DlgType::Warning);
  EXPECT_EQ(boxes.boxes()[1].text, QStringLiteral("Serwer FTP nie przyznał ci prawa do usunięcia plików (Kod błędu: 550)"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby usunąć katalog"));
  EXPECT_FALSE(form->FTP->Connected());
  EXPECT_TRUE(sentOf({"DELE"}).empty());
  EXPECT_TRUE(sentOf({"PWD"}).empty());
  EXPECT_FALSE(win->isVisible());
  for (QCheckBox* b : {win->roz, win->wyl, win->cl_win, win->syg}) EXPECT_TRUE(b->isEnabled());
}

// Checks re-entrancy. Every command fired while a deletion is writing must do nothing, and the
// selection taken at Yes must not change.
TEST_F(ScriptedCommands, NothingElseRunsWhileTheDeletionDoes) {
  script({dirLine("sub"), fileLine("a.txt"), fileLine("b.txt")});
  server.on("DELE", "250 Deleted.\r\n");
  connect();
  selectRemote({QStringLiteral("a.txt"), QStringLiteral("b.txt")});
  int inside = 0;
  onSent = [&](const std::string& l) {
    // The callback reacts only to the first DELE, so the nested calls run while the deletion is
    // still in progress.
    if (l != "DELE a.txt") return;
    ++inside;
    // Under the first DELE: the list moves nowhere and no command starts.
    form->l3->clearSelection();
    // Selecting the directory sub gives the double click something it could enter.
    form->l3->setSelected(row(QStringLiteral("sub")), true);
    // Each of these would otherwise change directory, refresh, create, delete or record a click.
    form->l3DblClick();
    form->CofnijClick();
    form->Odwie1Click();
    form->n_katalogClick();
    form->usun_katClick();
    form->l3Click();
  };
  boxes.answer(plat::IDYES);
  form->usun_katClick();
  onSent = nullptr;
  // The callback fired exactly once, so "DELE a.txt" was written only once and the nested
  // usun_katClick started no second pass.
  EXPECT_EQ(inside, 1);
  // Only the first question appeared: the nested deletion click asked nothing.
  EXPECT_EQ(boxes.count(), 1) << describeBoxes();
  // The snapshot taken at Yes went, and nothing else.
  const std::vector<std::string> want{"DELE a.txt", "DELE b.txt", "PWD"};
  EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3), want);
  // The single CWD is "CWD /" at index 3, right after the PWD, so the double click on sub sent
  // none.
  EXPECT_TRUE(sentOf({"CWD"}).size() == 1u && sent[3] == "CWD /");
}

// ---- New directory, rename, names as bytes

TEST_F(ScriptedCommands, CancelledBoxesSendNothingNewButListAgain) {
  // "żółw.txt" in Windows-1250.
  const std::string cp1250 = "\xbf\xf3\xb3w.txt";
  // The first entry's name arrives as non-UTF-8 bytes; the second entry is plain ASCII.
  script({fileLine(cp1250), fileLine("other.txt")});
  server.on("RNFR", "350 Ready.\r\n");
  server.on("RNTO", "250 Renamed.\r\n");
  connect();
  // Makes the next input box return as cancelled.
  boxes.cancelInput();
  form->n_katalogClick();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Utwórz nowy katalog na FTP"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nazwa tworzonego katalogu"));
  // The new-directory box opens with an empty value.
  EXPECT_EQ(boxes.last().value, QString());
  EXPECT_TRUE(sentOf({"MKD"}).empty());
  // Even when cancelled, the new-directory command lists the directory again, exactly once.
  EXPECT_EQ(sentOf({"LIST"}).size(), 1u);

  // Cleared so the counts below cover only the rename.
  sent.clear();
  // The row is selected by its decoded name, which is the form the list shows.
  selectRemote({QStringLiteral("żółw.txt")});
  boxes.cancelInput();
  form->n_serwerClick();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Zmień nazwę katalogu lub pliku"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nowa nazwa..."));
  // The rename box is prefilled with the decoded name.
  EXPECT_EQ(boxes.last().value, QStringLiteral("żółw.txt"));
  // The unchanged name goes back as the bytes it came in.
  EXPECT_EQ(sentOf({"RNFR", "RNTO"}), (std::vector<std::string>{"RNFR " + cp1250, "RNTO " + cp1250}));
  // The cancelled rename also ends with exactly one LIST.
  EXPECT_EQ(sentOf({"LIST"}).size(), 1u);

  // A typed name goes out as UTF-8.
  sent.clear();
  selectRemote({QStringLiteral("żółw.txt")});
  boxes.answerInput(QStringLiteral("żaba.txt"));
  form->n_serwerClick();
  // RNFR still carries the original bytes, while RNTO carries the UTF-8 encoding of the typed
  // name.
  EXPECT_EQ(sentOf({"RNFR", "RNTO"}), (std::vector<std::string>{"RNFR " + cp1250, "RNTO \xc5\xbc" "aba.txt"}));
}

TEST_F(ScriptedCommands, RenameOntoAnotherEntryAndLineBreaksAreRefusedBeforeSending) {
  // The "total" line takes row 0, which the end of the test uses as a row that names no entry.
  script({"total 2\r\n", fileLine("a.txt"), fileLine("b.txt")});
  connect();
  struct Case {
    const char* what;
    QString answer;
  };
  // Two answers that must be refused: the name of another existing entry, and a name with a line
  // feed that would put a second command on the wire.
  for (const Case& c : {Case{"existing name", QStringLiteral("b.txt")}, Case{"line feed", QStringLiteral("x\nDELE b.txt")}}) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    selectRemote({QStringLiteral("a.txt")});
    // The typed answer goes to the input box and mrOk to the refusal box that follows.
    boxes.answerInput(c.answer).answer(plat::mrOk);
    form->n_serwerClick();
    // Two boxes, input and refusal; the refusal reuses the rename-permission wording for both
    // cases.
    ASSERT_EQ(boxes.count(), 2) << describeBoxes();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby zmienić nazwę katalogu"));
    EXPECT_TRUE(sentOf({"RNTO", "DELE"}).empty());
  }
  // MKD with a line feed: its own box, nothing written.
  boxes.clear();
  // The line feed makes the new-directory command show its own refusal box, and nothing reaches
  // the server.
  boxes.answerInput(QStringLiteral("nowy\nDELE a.txt")).answer(plat::mrOk);
  form->n_katalogClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby tworzyć nowy katalog"));
  EXPECT_TRUE(sentOf({"MKD", "DELE"}).empty());
  // The row of the "total" line names nothing: there is nothing to rename.
  boxes.clear();
  form->l3->clearSelection();
  // Row 0 holds the "total" line, not an entry.
  form->l3->setSelected(0, true);
  boxes.answer(plat::mrOk);
  form->n_serwerClick();
  // left(42) compares only the length of the not-connected sentence, which has exactly 42
  // characters, so any text after it is ignored.
  EXPECT_EQ(boxes.last().text.left(42), QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP"));
  EXPECT_TRUE(sentOf({"RNFR"}).empty());
  // Although it reuses the not-connected wording, this refusal leaves the session open.
  EXPECT_TRUE(form->FTP->Connected());
}

// ---- Select all, a click

TEST_F(ScriptedCommands, SelectAllTakesExactlyTheFiles) {
  // Three directories and two files; d1 is picked by hand before select-all.
  script({"total 5\r\n", dirLine("d1"), fileLine("f1"), dirLine("d2"), dirLine("d3"), fileLine("f2")});
  connect();
  // d1 is selected first to show that select-all adds the files and keeps the existing selection,
  // while d2 and d3 stay unselected.
  form->l3->setSelected(row(QStringLiteral("d1")), true);
  form->ftp_wszystkieClick();
  QStringList selected;
  for (int i : form->l3->selectedRows()) selected << form->l3->text(i, 0);
  // Sorted so the comparison does not depend on the order selectedRows returns.
  selected.sort();
  EXPECT_EQ(selected, (QStringList{QStringLiteral("d1"), QStringLiteral("f1"), QStringLiteral("f2")}));
  // Whole rows, as a click selects them.
  QItemSelectionModel* model = form->l3->selectionModel();
  // Each column of f1 and f2 must be selected, matching what a click on a row does.
  for (const char* name : {"f1", "f2"})
    for (int column = 0; column < form->l3->model()->columnCount(); ++column)
      EXPECT_TRUE(model->isSelected(form->l3->model()->index(row(QString::fromLatin1(name)), column))) << name << column;
  // After roz2Click the session is closed, as the next box's text shows.
  form->roz2Click();
  boxes.answer(plat::mrOk);
  form->ftp_wszystkieClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP"));
}

TEST_F(ScriptedCommands, AClickRecordsTheRowAndSetsTheCommandsByItsKind) {
  script({dirLine("pub"), fileLine("a.txt")});
  connect();
  // Menu items are looked up by object name; the test keeps them to watch how each click enables
  // them.
  QAction* props = form->menuItem(QStringLiteral("wlasciwosci"));
  QAction* openDir = form->menuItem(QStringLiteral("otworz_katalog"));
  QAction* openFile = form->menuItem(QStringLiteral("otworz_plik_ftp"));
  // Before any click, the open-file command is disabled.
  EXPECT_FALSE(openFile->isEnabled());
  click(QStringLiteral("a.txt"));
  EXPECT_EQ(form->l3->property("Tag").toInt(), 100);
  EXPECT_EQ(form->szukaj->property("Tag").toInt(), 200);
  // The click stores the file's name and allows dragging.
  EXPECT_EQ(form->selected_remote_file, QStringLiteral("a.txt"));
  EXPECT_TRUE(form->drag_allowed);
  EXPECT_TRUE(props->isEnabled());
  EXPECT_FALSE(openDir->isEnabled());
  EXPECT_TRUE(openFile->isEnabled());
  EXPECT_TRUE(form->run_ftp->isEnabled());
  // MenuItem10 stays disabled even for a file row.
  EXPECT_FALSE(form->menuItem(QStringLiteral("MenuItem10"))->isEnabled());
  // A directory row swaps the commands: open-directory is on, while properties, open-file and run
  // are off.
  click(QStringLiteral("pub"));
  EXPECT_FALSE(props->isEnabled());
  EXPECT_TRUE(openDir->isEnabled());
  EXPECT_FALSE(openFile->isEnabled());
  EXPECT_FALSE(form->run_ftp->isEnabled());
  // With the queue switched on a file does not enable the open commands.
  QAction* queue = form->menuItem(QStringLiteral("wlacz_bufor"));
  // Made checkable first, because QAction ignores setChecked on an action that is not checkable.
  queue->setCheckable(true);
  queue->setChecked(true);
  // With the queue switched on, a file still enables properties but not the two open commands.
  click(QStringLiteral("a.txt"));
  EXPECT_TRUE(props->isEnabled());
  EXPECT_FALSE(openFile->isEnabled());
  EXPECT_FALSE(form->run_ftp->isEnabled());
}

// ---- Opening a remote file

TEST_F(ScriptedCommands, ARefusedDownloadNeverOpensTheOlderLocalFile) {
  script({fileLine("stary.txt")});
  server.on("SIZE", "213 3\r\n");
  // The RETR gets a 550 as its preliminary reply, so no file data arrives.
  server.onTransfer("retr", [] {
    Transfer t;
    t.prelim = "550 Permission denied.\r\n";
    return t;
  }());
  // A local file of the same name already exists with other content.
  writeFile(at(QStringLiteral("stary.txt")), "older");
  connect();
  // Records the shell open requests instead of launching anything.
  testsupport::ShellDouble shell;
  click(QStringLiteral("stary.txt"));
  boxes.answer(plat::mrOk).answer(plat::mrOk);
  form->otworz_plik_ftpClick();
  ASSERT_EQ(boxes.count(), 2) << describeBoxes();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Wystąpiły nieznane błędy: Nie mogę otworzyć pliku..."));
  // After the refused download, nothing was opened and the older local file keeps its bytes.
  EXPECT_TRUE(shell.calls().empty());
  EXPECT_EQ(readAll(at(QStringLiteral("stary.txt"))), QByteArray("older"));
  // The run command says nothing more than the batch did.
  boxes.clear();
  click(QStringLiteral("stary.txt"));
  boxes.answer(plat::mrOk);
  form->run_ftpClick();
  // run_ftp shows only one box for the same refusal, with no extra message of its own.
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_TRUE(shell.calls().empty());
}

TEST_F(ScriptedCommands, AProgramIsOpenedOnlyAfterYesAndNeverStarted) {
  script({fileLine("run.bin"), fileLine("notes.txt")});
  server.on("SIZE", "213 8\r\n");
  Transfer elf;
  // The length 8 is given explicitly because the literal contains a NUL byte, which would
  // otherwise end the std::string at that point.
  elf.data = std::string("\x7f" "ELF\x02\x01\x01\x00", 8);
  // Two transfers are queued for the two run_ftpClick calls on run.bin; the text transfer comes
  // third.
  server.onTransfer("retr", elf);
  server.onTransfer("retr", elf);
  Transfer text;
  text.data = "notes";
  server.onTransfer("retr", text);
  connect(0);
  testsupport::ShellDouble shell;
  click(QStringLiteral("run.bin"));
  // Answering No to the question must leave the shell untouched.
  boxes.answer(plat::IDNO);
  form->run_ftpClick();
  ASSERT_EQ(boxes.count(), 1) << describeBoxes();
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - FTP"));
  EXPECT_EQ(boxes.last().text, QStringLiteral("The file run.bin can run a program. Open it?"));
  EXPECT_EQ(boxes.last().buttons, plat::MB_YESNO);
  EXPECT_TRUE(shell.calls().empty());
  click(QStringLiteral("run.bin"));
  boxes.answer(plat::IDYES);
  form->run_ftpClick();
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].kind, testsupport::ShellCall::Open);
  // The opened target is the local copy of the file in the test folder.
  EXPECT_EQ(shell.calls()[0].target, at(QStringLiteral("run.bin")));
  // Plain files are opened without a question; the one opened is the current local entry.
  click(QStringLiteral("notes.txt"));
  // No answer is queued: the plain text file must open without any box.
  form->otworz_plik_ftpClick();
  ASSERT_EQ(shell.calls().size(), 2u);
  EXPECT_EQ(shell.calls()[1].target, at(QStringLiteral("notes.txt")));
  // After opening, the local list's current row is notes.txt, and it is the only row selected.
  EXPECT_EQ(form->pliki->fileName(form->pliki->currentRow()), QStringLiteral("notes.txt"));
  EXPECT_EQ(form->pliki->selectedCount(), 1);
}

// ---- Command line

TEST_F(ScriptedCommands, CommandLineSendsSiteAndShowsTheSystemText) {
  script({});
  // The first SITE succeeds and the second is refused with 500.
  server.on("SITE", "200 SITE ok.\r\n");
  server.on("SITE", "500 Unknown SITE command.\r\n");
  connect();
  TForm9* d = Form9;
  // Runs in place of the modal loop of Form9: it activates the dialog, types the command and
  // executes it.
  onModal["Form9"] = [d] {
    d->FormActivate();
    d->Edit1->setText(QStringLiteral("CHMOD 644 a b.txt"));
    d->wykonajClick();
  };
  form->komendaClick();
  // The typed text, spaces included, goes out after "SITE " unchanged.
  EXPECT_EQ(sentOf({"SITE"}), std::vector<std::string>{"SITE CHMOD 644 a b.txt"});
  // A successful SITE shows no box at all.
  EXPECT_EQ(boxes.count(), 0) << describeBoxes();
  // Refused: the standard error box with the server's line.
  boxes.acceptError();
  form->komendaClick();
  EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::Error);
  EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("Unknown SITE command"))) << boxes.last().text.toStdString();

  // The system description; the dialog stays open; reopening resets the choice.
  onModal["Form9"] = [] {};
  d->FormActivate();
  EXPECT_EQ(d->Edit1->text(), QStringLiteral("CHMOD 644 a b.txt"));  // kept since last time
  // Choosing index 1 makes Edit1 read-only and empties it.
  d->cmb_komenda->setCurrentIndex(1);
  EXPECT_TRUE(d->Edit1->isReadOnly());
  EXPECT_TRUE(d->Edit1->text().isEmpty());
  // In this mode the result is written into Edit1, leading space included, instead of a box.
  d->wykonajClick();
  EXPECT_EQ(d->Edit1->text(), QStringLiteral(" UNIX Type: L8"));
  // Activating the dialog again resets the mode to 0, the first item and an editable Edit1.
  d->FormActivate();
  EXPECT_EQ(d->commandMode(), 0);
  EXPECT_EQ(d->cmb_komenda->currentText(), QStringLiteral("Komenda FTP"));
  EXPECT_FALSE(d->Edit1->isReadOnly());
  // Empty: the prompt, nothing sent; typed over the choice: nothing at all.
  sent.clear();
  d->Edit1->clear();
  boxes.answer(plat::mrOk);
  // With an empty Edit1, wykonaj only prompts and sends nothing.
  d->wykonajClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Wpisz w polu komendę FTP którą mam wykonać"));
  d->cmb_komenda->lineEdit()->setText(QStringLiteral("cokolwiek"));
  // The signal is emitted by hand because setText alone does not emit textEdited; typing over the
  // choice sets mode 255.
  emit d->cmb_komenda->lineEdit()->textEdited(QStringLiteral("cokolwiek"));
  EXPECT_EQ(d->commandMode(), 255);
  d->Edit1->setText(QStringLiteral("HELP"));
  // In mode 255, Return is not taken, and the wykonajClick that follows sends nothing either; the
  // empty check at the end covers HELP.
  EXPECT_FALSE(d->Edit1KeyPress(Qt::Key_Return));
  d->wykonajClick();
  // A pasted line feed: refused before writing.
  d->FormActivate();
  d->Edit1->setText(QStringLiteral("CHMOD 644 x\nDELE y"));
  boxes.acceptError();
  // Return is taken here, and the line feed is refused with the error box before anything is
  // written.
  EXPECT_TRUE(d->Edit1KeyPress(Qt::Key_Return));
  EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::Error);
  EXPECT_TRUE(sentOf({"SITE", "DELE", "HELP"}).empty());
  // The refused line does not close the session.
  EXPECT_TRUE(form->FTP->Connected());
}

TEST_F(ScriptedCommands, CommandLineInEnglish) {
  script({});
  connect(0);
  Form9->FormActivate();
  EXPECT_EQ(Form9->windowTitle(), QStringLiteral("FTP command line"));
  EXPECT_EQ(Form9->wykonaj->text(), QStringLiteral("Do it"));
  EXPECT_EQ(Form9->cmb_komenda->itemText(1), QStringLiteral("Info about server"));
  EXPECT_EQ(Form9->Label1->text(), QStringLiteral("Window FTP commands..."));
  // The session is closed, so the command line must refuse before it shows any dialog.
  form->roz2Click();
  boxes.answer(plat::mrOk);
  form->komendaClick();
  EXPECT_EQ(boxes.last().text, QStringLiteral("You are not connect from anymore FTP server"));
  // Form9 was not shown.
  EXPECT_TRUE(shown.isEmpty());
}

// ---- Properties

TEST_F(ScriptedCommands, PropertiesWithoutSizeSupportAndTheHostOfTheSession) {
  // The mode -rwxr-x--- drives the permission boxes checked in the dialog.
  script({fileLine("Readme.TXT", 512, "-rwxr-x---"), dirLine("pub")});
  // SIZE is refused, so the size field shows the value the dialog gives when no size is known.
  server.on("SIZE", "550 SIZE not allowed.\r\n");
  connect(0);
  // The copy follows every change of the directory edit.
  form->kopia_dir->setText(QStringLiteral("stale"));
  form->CurrentDirEdit->setText(QStringLiteral("/pub/a"));
  EXPECT_EQ(form->kopia_dir->text(), QStringLiteral("/pub/a"));
  form->FTpServer->clear();  // as an activation of the main window leaves it
  TForm11* d = Form11;
  QStringList seen;
  onModal["Form11"] = [&] {
    d->FormActivate();
    // Collects the texts while the dialog is up, because closing it resets them.
    seen << d->w_serwer->text() << d->w_katalog->text() << d->w_nazwa->text() << d->w_rozmiar->text() << d->w_typ->text()
         << d->panel2->text();
    // Ticks follow rwx, r-x and --- for owner, group and others.
    EXPECT_TRUE(d->w_r->isChecked() && d->w_w->isChecked() && d->W_e->isChecked());
    EXPECT_TRUE(d->g_r->isChecked() && !d->g_w->isChecked() && d->g_e->isChecked());
    EXPECT_FALSE(d->o_r->isChecked() || d->o_w->isChecked() || d->o_e->isChecked());
    d->Button1Click();
  };
  click(QStringLiteral("Readme.TXT"));
  form->wlasciwosciClick();
  // The host comes from the session although FTpServer was cleared. The refused SIZE gives "-1 B/
  // 0 KB/0 MB", and the type follows the English table.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("/pub/a"), QStringLiteral("Readme.TXT"),
                               QStringLiteral("-1 B/ 0 KB/0 MB"), QStringLiteral("Text file"), QStringLiteral("File properties")}));
  // Two SIZE commands are sent for one properties click.
  EXPECT_EQ(sentOf({"SIZE"}).size(), 2u);
  // Closing put the header edits back from their copies, and unticked every box.
  form->kopia_dir->setText(QStringLiteral("/pub"));
  d->Button1Click();
  EXPECT_EQ(form->CurrentDirEdit->text(), QStringLiteral("/pub"));
  EXPECT_FALSE(d->w_r->isChecked());
  // Closing also sets panel2 back to its waiting text.
  EXPECT_EQ(d->panel2->text(), QStringLiteral("Please wait..."));
  // A directory row opens nothing.
  shown.clear();
  click(QStringLiteral("pub"));
  form->wlasciwosciClick();
  // A directory row does not open the properties dialog.
  EXPECT_TRUE(shown.isEmpty());
}

// ---- Letter case

TEST_F(ScriptedCommands, EightRowsShowTheRoundedPercentagesThenListAgain) {
  std::vector<std::string> listing;
  // Eight upper-case files F0.TXT to F7.TXT.
  for (int i = 0; i < 8; ++i) listing.push_back(fileLine("F" + std::to_string(i) + ".TXT"));
  script(listing);
  server.on("RNFR", "350 Ready.\r\n");
  server.on("RNTO", "250 Renamed.\r\n");
  connect();
  QStringList percents;
  onSent = [&](const std::string& l) {
    // The label is read as each RNFR goes out, so it shows the share done before that file:
    // roundedPercent(i, 8) for i from 0 to 7. For example, 1/8 = 12.5 rounds to 12 and 3/8 = 37.5
    // rounds to 38.
    if (l.rfind("RNFR", 0) == 0) percents << Form15->procent->text();
  };
  onModal["Form15"] = [] { Form15->ZmienClick(); };
  form->zamienClick();
  // The remote pass leaves Edit1 at "0"; the local pass in the other file leaves it at "1".
  EXPECT_EQ(Form15->Edit1->text(), QStringLiteral("0"));
  EXPECT_EQ(percents, (QStringList{"Wykonano w: 0%", "Wykonano w: 12%", "Wykonano w: 25%", "Wykonano w: 38%",
                                   "Wykonano w: 50%", "Wykonano w: 62%", "Wykonano w: 75%", "Wykonano w: 88%"}));
  // The default choice is lower case, so F0.TXT is renamed to f0.txt.
  EXPECT_EQ(sentOf({"RNTO"}).front(), "RNTO f0.txt");
  EXPECT_EQ(sentOf({"LIST"}).size(), 1u);
  // After the pass, the button is usable again and the bar is back at 0.
  EXPECT_TRUE(Form15->Zmien->isEnabled());
  EXPECT_EQ(Form15->pas->value(), 0);
}

TEST_F(ScriptedCommands, RemotePassNeverReplacesAnEntryAndSkipsDirectories) {
  script({dirLine("DIR"), fileLine("b.TXT"), fileLine("B.txt"), fileLine("c.txt")});
  server.on("RNFR", "350 Ready.\r\n");
  server.on("RNTO", "250 Renamed.\r\n");
  connect(0);
  // Upper case is chosen, so b.TXT and B.txt would both become B.TXT.
  Form15->r_duze->setChecked(true);
  QStringList percents;
  onSent = [&](const std::string& l) {
    if (l.rfind("RNFR", 0) == 0) percents << Form15->procent->text();
  };
  boxes.answer(plat::mrOk);
  onModal["Form15"] = [] { Form15->ZmienClick(); };
  form->zamienClick();
  // b.TXT becomes B.TXT; B.txt would then replace it: refused before sending, the pass ends.
  EXPECT_EQ(sentOf({"RNFR", "RNTO"}), (std::vector<std::string>{"RNFR b.TXT", "RNTO B.TXT"}));
  // The directory counts as the first of four rows, so the only rename starts at 1/4 = 25%.
  EXPECT_EQ(percents, QStringList{QStringLiteral("Down in: 25%")});
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("You cannot right rename files: Permision danied"));
  // The refused pass ends without listing again.
  EXPECT_TRUE(sentOf({"LIST"}).empty());
  // Puts the default lower-case choice back on the dialog.
  Form15->r_male->setChecked(true);
}

}  // namespace
