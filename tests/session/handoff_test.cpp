// The hand-off of a batch to Sendora: the checks of both commands, the file byte for byte with
// its protected password and its mode, the SIZE requests of the count, the start of Sendora,
// refused values, the wait for an earlier file and a failed start.
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sys/stat.h>

#include "Handoff.h"
#include "ProgressDoubles.h"
#include "Protect.h"
#include "ScriptedFtpServer.h"
#include "ShellDouble.h"
#include "ShellFixture.h"
#include "TestFiles.h"

namespace {

using testsupport::dirLine;
using testsupport::fileLine;
using testsupport::readAll;
using testsupport::writeFile;

// Counts the lines whose first word, upper-cased, equals `word`. Only the line side is
// upper-cased, so `word` must already be in capitals: "size a.txt" counts for "SIZE". A line with
// no blank is taken whole, because `find` gives npos and `substr` then keeps everything.
int countWord(const std::vector<std::string>& lines, const std::string& word) {
  int n = 0;
  for (const std::string& l : lines)
    if (QByteArray::fromStdString(l.substr(0, l.find(' '))).toUpper() == QByteArray::fromStdString(word)) ++n;
  return n;
}

// Each test gets its own temporary local folder holding a runnable Sendora script, and a path
// where the hand-off file is expected. The window is built only by `connect`, so every test must
// call it before touching `form`.
class Handoff : public ShellTest {
 public:
  void SetUp() override {
    ShellTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
    // The checks that remove the script or set its mode to 0644 rely on it existing with mode 0755
    // here first.
    sendora = file(QStringLiteral("Sendora"));
    writeFile(sendora, "#!/bin/sh\n");
    ASSERT_EQ(::chmod(QFile::encodeName(sendora).constData(), 0755), 0);
    handoff = file(QStringLiteral("ftp_n_s.dat"));
  }
  void TearDown() override {
    // The window is destroyed before the base fixture tears down its own state.
    form.reset();
    ShellTest::TearDown();
  }
  // Logged in as jan on the scripted server; the last listing reached `dir` and showed `listing`.
  void connect(const std::vector<std::string>& listing, const std::string& dir = "/pub", int language = 1) {
    // Answers PWD with `dir`, so the form's current remote directory becomes `dir`. An empty `dir`
    // gives `257 ""`, which the NoRemoteDirectory checks rely on. Returning false leaves every
    // other command to the other scripted replies.
    server.handler([dir](const std::string& l, ScriptedFtpServer::Reply& r) {
      if (l != "PWD") return false;
      r.bytes = "257 \"" + dir + "\" is the current directory\r\n";
      return true;
    });
    server.scriptLogin();
    // Every SIZE is answered 213 3, so each size request made by a download succeeds.
    server.on("SIZE", "213 3\r\n");
    server.passive();
    ScriptedFtpServer::Transfer list;
    // The listing strings are joined as they are, so each one must carry its own line end.
    for (const std::string& l : listing) list.data += l;
    server.onTransfer("list", list);
    auto s = polishSettings(0);
    // Settings slot 4 picks the language of the boxes: 1 gives the Polish texts and 0 the English
    // ones, as the expected texts in kChecks show.
    s[4] = language;
    writeSettings(s);
    form = makeForm();
    // The local folder is set before connecting, so the local list shows `localDir`.
    ASSERT_TRUE(form->katalog->setDirectory(localDir));
    form->pasywny->setChecked(true);
    form->FTpServer->setText(QStringLiteral("127.0.0.1"));
    form->edit_port->setText(QString::number(server.port()));
    form->UserID->setText(QStringLiteral("jan"));
    // A password with a blank, a non-ASCII letter and '*', which the upload test recovers from the
    // hand-off file unchanged.
    form->Password2->setText(QStringLiteral("tajne ź*"));
    form->pol2Click();
    ASSERT_TRUE(form->FTP->Connected());
    ASSERT_EQ(form->currentRemoteDir(), dir);
  }
  void selectLocal(const QStringList& names) {
    // Rereads first, so files written after the window was built can be selected.
    form->pliki->reread();
    selectLocalFiles(*form, names);
  }
  void selectRemote(const QStringList& captions) { selectRemoteRows(*form, captions); }
  QList<QByteArray> handoffLines() {
    auto lines = plat::readLines(handoff);
    // A missing or unreadable file reads as the single line "<missing>", so `value(0)` comparisons
    // fail with a visible value.
    return lines ? *lines : QList<QByteArray>{"<missing>"};
  }
  // Nothing was handed over only if both hold: no file was written and the shell double saw no
  // start.
  bool nothingHandedOver() const { return !QFile::exists(handoff) && shell.calls().empty(); }

  QTemporaryDir local;
  QString localDir, sendora, handoff;
  ScriptedFtpServer server;
  testsupport::ShellDouble shell;
  std::unique_ptr<TForm1> form;
};

// ---- The checks, in order

struct Check {
  const char* name;
  bool upload;
  int language;
  const char* dir;  // where the last listing reached
  // Runs after `connect` and before the command, to set up the one condition that row checks.
  std::function<void(Handoff&)> arrange;
  testsupport::BoxKind kind;  // MessageBox or MessageDlg; with no title: no box at all
  // A null title means no box is expected. For MessageDlg rows any non-null title, such as
  // "plain", only marks that a box is expected, because titles are compared only for MessageBox.
  const char* title;
  // Compared only for MessageBox rows.
  testsupport::BoxIcon icon;
  const char* text;
};

// Makes gtest print a failing parameter by its name.
void PrintTo(const Check& c, std::ostream* os) { *os << c.name; }

class HandoffChecks : public Handoff, public ::testing::WithParamInterface<Check> {};

const char kNoSessionPl[] =
    "Nie można otworzyć nowej sesji FTP + \r\nSprawdź czy Pola: Server, Nazwa użytkownika i hasło nie są puste i "
    "spróbuj ponownie";
const char kNoSessionEn[] = "The Orbeline cannot creating new session on The FTP + \r\nWrite Server name, User or password and tray again";

using testsupport::BoxIcon;
using testsupport::BoxKind;

void selectA(Handoff& t) { t.selectLocal({QStringLiteral("a.txt")}); }
void selectRemoteA(Handoff& t) { t.selectRemote({QStringLiteral("a.txt")}); }

// Every row ends with the command refused. Rows without a title expect it to return silently.
// DownloadOnlyATotalLine selects the caption-less "total" row alone and still gets the
// nothing-selected text. DownloadFirstSelectedIsDirectory puts the directory first in the
// selection.
const Check kChecks[] = {
    {"UploadNotConnected", true, 1, "/pub", [](Handoff& t) { selectA(t); t.form->roz2Click(); }, BoxKind::MessageBox, nullptr, BoxIcon::None, nullptr},
    {"UploadNoPassword", true, 1, "/pub", [](Handoff& t) { selectA(t); t.form->FTP->Password.clear(); }, BoxKind::MessageBox,
     "Orbeline - BŁĄD", BoxIcon::Exclamation, kNoSessionPl},
    {"UploadNoHostEnglish", true, 0, "/pub", [](Handoff& t) { selectA(t); t.form->FTP->Host.clear(); }, BoxKind::MessageBox,
     "Orbeline - BŁĄD", BoxIcon::Exclamation, kNoSessionEn},
    {"UploadNoRemoteDirectory", true, 1, "", [](Handoff& t) { selectA(t); }, BoxKind::MessageBox, nullptr,
     BoxIcon::None, nullptr},
    {"UploadNothingSelected", true, 1, "/pub", [](Handoff&) {}, BoxKind::MessageBox, "Orbeline - Brak danych",
     BoxIcon::Information, "Nie zaznaczono żadnych plików do wysłania"},
    {"UploadNothingSelectedEnglish", true, 0, "/pub", [](Handoff&) {}, BoxKind::MessageBox, "Orbeline - Not data",
     BoxIcon::Information, "No select any more files"},
    {"UploadSendoraMissing", true, 1, "/pub", [](Handoff& t) { selectA(t); QFile::remove(t.sendora); }, BoxKind::MessageBox,
     "Orbeline - FTP", BoxIcon::Information, "Nie mogę odszukać programu Nowej sesji na Twoim dysku"},
    {"UploadSendoraNotRunnableEnglish", true, 0, "/pub",
     [](Handoff& t) { selectA(t); ::chmod(QFile::encodeName(t.sendora).constData(), 0644); }, BoxKind::MessageBox,
     "Orbeline - FTP", BoxIcon::Information, "Cannot find new session program on Your disk"},
    {"DownloadNotConnected", false, 1, "/pub", [](Handoff& t) { selectRemoteA(t); t.form->roz2Click(); }, BoxKind::MessageDlg,
     nullptr, BoxIcon::None, nullptr},
    {"DownloadNothingSelected", false, 1, "/pub", [](Handoff&) {}, BoxKind::MessageDlg, nullptr, BoxIcon::None, nullptr},
    {"DownloadFirstSelectedIsDirectory", false, 1, "/pub",
     [](Handoff& t) { t.selectRemote({QStringLiteral("dane"), QStringLiteral("a.txt")}); }, BoxKind::MessageDlg, nullptr,
     BoxIcon::None, nullptr},
    {"DownloadNoUser", false, 1, "/pub", [](Handoff& t) { selectRemoteA(t); t.form->FTP->User.clear(); }, BoxKind::MessageDlg,
     "plain", BoxIcon::None, kNoSessionPl},
    {"DownloadNoRemoteDirectory", false, 1, "", [](Handoff& t) { selectRemoteA(t); }, BoxKind::MessageDlg,
     nullptr, BoxIcon::None, nullptr},
    {"DownloadOnlyATotalLine", false, 1, "/pub", [](Handoff& t) { t.selectRemote({QString()}); }, BoxKind::MessageDlg,
     "plain", BoxIcon::None, "Nie zaznaczono żadnych plików do wysłania"},
    {"DownloadSendoraMissingEnglish", false, 0, "/pub", [](Handoff& t) { selectRemoteA(t); QFile::remove(t.sendora); },
     BoxKind::MessageDlg, "plain", BoxIcon::None, "Cannot fint new session program on Your disk"},
    {"DownloadSendoraMissing", false, 1, "/pub", [](Handoff& t) { selectRemoteA(t); QFile::remove(t.sendora); },
     BoxKind::MessageDlg, "plain", BoxIcon::None, "Brak na dysku programu nowej sesji"},
};

TEST_P(HandoffChecks, StopsWithItsBoxAndHandsNothingOver) {
  const Check& c = GetParam();
  // Every row connects to the same listing: a "total" line, the directory dane and the file a.txt.
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  connect({"total 2\r\n", dirLine("dane"), fileLine("a.txt")}, c.dir, c.language);
  c.arrange(*this);
  // An answer is queued only when a box is expected. MessageBox is answered with IDOK and
  // MessageDlg with mrOk, because the two kinds take different result codes.
  if (c.title) boxes.answer(c.kind == BoxKind::MessageBox ? int(plat::IDOK) : int(plat::mrOk));
  if (c.upload)
    form->wyslij_n_sesjaClick();
  else
    form->sciagnij_n_sClick();
  // Checked for every row before the box details: a refused command writes no file and starts
  // nothing.
  EXPECT_TRUE(nothingHandedOver());
  if (!c.title) {
    // On failure, prints the box that appeared unexpectedly.
    EXPECT_EQ(boxes.count(), 0) << testsupport::describe(boxes.last()).toStdString();
    return;
  }
  ASSERT_EQ(boxes.count(), 1);
  const testsupport::Box& b = boxes.last();
  EXPECT_EQ(b.kind, c.kind);
  // A plain message bears the application's title.
  if (c.kind == BoxKind::MessageBox) {
    EXPECT_EQ(b.title, QString::fromUtf8(c.title));
  }
  EXPECT_EQ(b.text, QString::fromUtf8(c.text));
  if (c.kind == BoxKind::MessageBox) {
    EXPECT_EQ(b.icon, c.icon);
    EXPECT_EQ(b.buttons, plat::MB_OK);
  } else {
    // A MessageDlg is expected as the Custom type with an OK button only.
    EXPECT_EQ(b.type, plat::DlgType::Custom);
    EXPECT_EQ(b.buttons, plat::mbOK);
  }
}

// Each instantiated test is named after its row.
INSTANTIATE_TEST_SUITE_P(Both, HandoffChecks, ::testing::ValuesIn(kChecks),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- What is written and started

TEST_F(Handoff, UploadWritesTheOpenSessionAndTheSelectedPathsByteForByte) {
  // A name with a blank and a non-ASCII letter, which must reach the file unquoted.
  const QString blank = QStringLiteral("plik z odstępem.txt");
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  writeFile(localDir + QLatin1Char('/') + blank, "b");
  // Written but not selected, so it must not appear in the file.
  writeFile(localDir + QStringLiteral("/left.txt"), "c");
  // The remote directory holds a non-ASCII UTF-8 name, which must be written with the same bytes.
  connect({fileLine("a.txt")}, "/pub/d\xC5\xBA");
  // The copies follow the server list, not the session: they are not what is handed over.
  form->kopia_ftp->setText(QStringLiteral("other.example"));
  form->kopia_ures->setText(QStringLiteral("someone"));
  form->kopia_haslo->setText(QStringLiteral("other secret"));
  form->kopia_dir->setText(QStringLiteral("/elsewhere"));
  form->edit_port->setText(QStringLiteral("2121"));
  selectLocal({QStringLiteral("a.txt"), blank});
  form->wyslij_n_sesjaClick();
  EXPECT_EQ(boxes.count(), 0);

  const QByteArray data = readAll(handoff);
  const QList<QByteArray> lines = handoffLines();
  // Nine lines: mode "1", host, protected password, user, remote directory, port, passive flag "1"
  // (the box was checked), then one full local path per selected file.
  ASSERT_EQ(lines.size(), 9);
  // The expected paths use the folder's native bytes.
  const QByteArray folder = QFile::encodeName(localDir);
  // The password line is spliced in from the file itself. The byte comparison then covers every
  // other line, and the password is checked on its own below.
  const QByteArray expected = "1\r\n127.0.0.1\r\n" + lines[2] + "\r\njan\r\n/pub/d\xC5\xBA\r\n" +
                              QByteArray::number(server.port()) + "\r\n1\r\n" + folder + "/a.txt\r\n" + folder + '/' +
                              blank.toUtf8() + "\r\n";
  EXPECT_EQ(data, expected);
  // Line 3 is protected and opens to the session's password.
  EXPECT_TRUE(plat::isProtected(lines[2]));
  EXPECT_FALSE(lines[2].contains("tajne"));
  const plat::UnprotectResult pw = plat::unprotectPassword(lines[2]);
  EXPECT_EQ(pw.state, plat::UnprotectResult::State::Decrypted);
  EXPECT_EQ(pw.password, QStringLiteral("tajne ź*"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(handoff).constData(), &st), 0);
  // Only the owner may read or write the file that carries the password.
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(shell.calls().size(), 1u);
  const testsupport::ShellCall& start = shell.calls().front();
  EXPECT_EQ(start.kind, testsupport::ShellCall::Start);
  EXPECT_EQ(start.target, sendora);
  // Sendora is started by its absolute path, with no arguments and no working folder.
  EXPECT_TRUE(QFileInfo(start.target).isAbsolute());
  EXPECT_TRUE(start.arguments.isEmpty());
  EXPECT_TRUE(start.workingFolder.isEmpty());
  // Orbeline's own session and selection stay as they were.
  EXPECT_TRUE(form->FTP->Connected());
  // Both local selections remain after the hand-off.
  EXPECT_EQ(form->pliki->selectedCount(), 2);
}

TEST_F(Handoff, DownloadWritesNameBytesAndTheSplitDirectoryAfterOneSizeRequestPerRow) {
  // A name in Windows-1250 bytes, one with blanks, a directory row selected after a file, and a
  // "total" line that names nothing.
  connect({"total 4\r\n", fileLine("b b.txt"), fileLine("z\xB3oty.txt"), dirLine("katalog")}, "/pub");
  form->pasywny->setChecked(false);
  // The four selected rows are the caption-less "total" row, a name with a blank, a name whose
  // server bytes show decoded, and a directory, in that order.
  selectRemote({QString(), QStringLiteral("b b.txt"), QStringLiteral("złoty.txt"), QStringLiteral("katalog")});
  // Marks the server log, so only the lines sent by the command are counted.
  const size_t before = server.lines().size();
  form->sciagnij_n_sClick();
  EXPECT_EQ(boxes.count(), 0);
  const std::vector<std::string> all = server.lines();
  const std::vector<std::string> after(all.begin() + qsizetype(before), all.end());
  // One SIZE per selected row: four rows give four requests.
  EXPECT_EQ(countWord(after, "SIZE"), 4);
  // The SIZE request carries the name's raw server bytes, not its shown caption.
  EXPECT_NE(std::find(after.begin(), after.end(), "SIZE z\xB3oty.txt"), after.end());
  // No RETR, CWD or LIST is sent: the transfer itself is left to Sendora.
  EXPECT_EQ(countWord(after, "RETR") + countWord(after, "CWD") + countWord(after, "LIST"), 0);

  const QByteArray folder = QFile::encodeName(localDir);
  EXPECT_EQ(handoffLines().mid(3), (QList<QByteArray>{"jan", folder + "/*/pub", QByteArray::number(server.port()), "0",
                                                      "b b.txt", "z\xB3oty.txt", "katalog"}));
  EXPECT_EQ(handoffLines().value(0), "0");
  EXPECT_EQ(shell.calls().size(), 1u);
}

TEST_F(Handoff, DownloadFromTheRootWritesOneSlashBeforeTheStar) {
  connect({fileLine("a.txt")}, "/pub");
  ASSERT_TRUE(form->katalog->setDirectory(QStringLiteral("/")));
  selectRemote({QStringLiteral("a.txt")});
  form->sciagnij_n_sClick();
  EXPECT_EQ(handoffLines().value(4), "/*/pub");
  const plat::SessionHandoff h = plat::decodeHandoff(handoffLines())->handoff;
  EXPECT_EQ(h.localFolder, "/");
  EXPECT_EQ(h.remoteDirectory, "/pub");
}

TEST_F(Handoff, ValuesALineCannotCarryRefuseTheCommandBeforeAnythingIsWritten) {
  // A name with a line break cannot fit the one-value-per-line file.
  const QString broken = QStringLiteral("zły\nplik.txt");
  writeFile(localDir + QLatin1Char('/') + broken, "x");
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  // Language 0, so the first refusal comes in English.
  connect({fileLine("a.txt")}, "/pub", 0);
  selectLocal({QStringLiteral("a.txt"), broken});
  boxes.answer(plat::mrOk);
  form->wyslij_n_sesjaClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
  // The box names the full path of the offending file.
  EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot hand over to a separate session: ") + localDir + QLatin1Char('/') + broken);
  EXPECT_TRUE(nothingHandedOver());

  // A local folder with "*" would split line 5 in the wrong place.
  const QString star = localDir + QStringLiteral("/gwiazdka*");
  ASSERT_TRUE(QDir().mkpath(star));
  ASSERT_TRUE(form->katalog->setDirectory(star));
  selectRemote({QStringLiteral("a.txt")});
  // Switched to Polish mid-test, so the second refusal comes in Polish.
  form->settings[orb::language] = 1;
  boxes.answer(plat::mrOk);
  form->sciagnij_n_sClick();
  // Box counts add up, so 2 here means one new box.
  ASSERT_EQ(boxes.count(), 2);
  // The path shown for the folder ends with a '/'.
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie można przekazać do osobnej sesji: ") + star + QLatin1Char('/'));
  EXPECT_TRUE(nothingHandedOver());
}

TEST_F(Handoff, AnEarlierFileIsWaitedForUntilTakenOrForFiveSeconds) {
  // Pauses go through the clock double. `paused()` adds up the milliseconds paused, and `onPause`
  // runs at each pause.
  testsupport::ClockDouble clock;
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  connect({fileLine("a.txt")});
  selectLocal({QStringLiteral("a.txt")});

  // Taken by the Sendora it was written for after one second: written at once then.
  writeFile(handoff, "earlier\r\n");
  // Imitates Sendora taking the earlier file: the file is renamed once 1000 ms have been paused.
  clock.onPause = [&] {
    if (clock.paused() >= 1000) QFile::rename(handoff, handoff + QStringLiteral(".123"));
  };
  form->wyslij_n_sesjaClick();
  EXPECT_GE(clock.paused(), 1000);
  // The bounds show that the wait ends within 100 ms of the file going away, and the new file is
  // then written.
  EXPECT_LT(clock.paused(), 1100);
  EXPECT_EQ(handoffLines().value(0), "1");
  EXPECT_EQ(shell.calls().size(), 1u);

  // Never taken: replaced after five seconds.
  clock.onPause = nullptr;
  // Marks the pause total, so the second wait is measured on its own.
  const std::int64_t start = clock.paused();
  // The file written by the first command is still there and never taken. The command waits
  // `kHandoffWaitMs`, then replaces the file.
  form->wyslij_n_sesjaClick();
  EXPECT_GE(clock.paused() - start, TForm1::kHandoffWaitMs);
  EXPECT_LT(clock.paused() - start, TForm1::kHandoffWaitMs + 100);
  EXPECT_EQ(handoffLines().value(0), "1");
  // Each hand-off starts Sendora once: two commands give two starts.
  EXPECT_EQ(shell.calls().size(), 2u);
}

TEST_F(Handoff, AFileThatCannotBeWrittenShowsTheErrorAndStartsNothing) {
  testsupport::ClockDouble clock;
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  connect({fileLine("a.txt")});
  selectLocal({QStringLiteral("a.txt")});
  writeFile(handoff, "earlier\r\n");
  // Read-only, so after the wait the earlier file cannot be replaced.
  ASSERT_EQ(::chmod(QFile::encodeName(handoff).constData(), 0444), 0);
  boxes.acceptError();
  form->wyslij_n_sesjaClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_TRUE(shell.calls().empty());
  // The refused write leaves the earlier file's content as it was.
  EXPECT_EQ(readAll(handoff), QByteArray("earlier\r\n"));
}

TEST_F(Handoff, TheMenuItemsRunTheCommands) {
  writeFile(localDir + QStringLiteral("/a.txt"), "a");
  connect({fileLine("a.txt")});
  selectLocal({QStringLiteral("a.txt")});
  selectRemote({QStringLiteral("a.txt")});
  const struct {
    const char* item;
    const char* mode;
  } items[] = {{"wyslij_n_sesja", "1"}, {"sciagnij_n_s", "0"}, {"MenuItem2", "0"}};
  for (const auto& i : items) {
    QFile::remove(handoff);
    QAction* a = form->menuItem(QString::fromLatin1(i.item));
    ASSERT_NE(a, nullptr) << i.item;
    a->trigger();
    EXPECT_EQ(handoffLines().value(0), i.mode) << i.item;
  }
  EXPECT_EQ(shell.calls().size(), 3u);
}

TEST_F(Handoff, WhenSendoraCannotBeStartedItsFileIsDeleted) {
  // Starting Sendora fails. No box is shown, the one attempted start is recorded, and the file
  // written for it is deleted.
  shell.succeed = false;
  connect({fileLine("a.txt")});
  selectRemote({QStringLiteral("a.txt")});
  form->sciagnij_n_sClick();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(shell.calls().size(), 1u);
  EXPECT_FALSE(QFile::exists(handoff));
}

}  // namespace
