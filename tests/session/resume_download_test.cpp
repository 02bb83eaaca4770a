// The re-download of a broken file, started by the real show of the main window: the record
// is checked, the recorded session reconnects, the file is fetched again whole from its own
// directory, the notice shows what happens and can stop the connection.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Controls.h"
#include "Gauge.h"
#include "LogList.h"
#include "Progress.h"
#include "Protect.h"
#include "RealFtpServer.h"
#include "ResumeNotice.h"
#include "ShellFixture.h"
#include "TransferTestUtil.h"

namespace {

using namespace transfertest;
using Transfer = ScriptedFtpServer::Transfer;

// Nineteen spaces, the indent the log list puts before the lines checked below, so lookups can
// match whole lines.
const QString kIndent(19, QLatin1Char(' '));

// A loopback port nothing listens on: bound by the system, then let go.
int closedPort() {
  // Binding to port 0 makes the system pick a free loopback port, and getsockname reads which one.
  // Closing the socket then leaves that port with nothing listening, so a connect to it is
  // refused. A failed bind or getsockname returns 0, which every caller rejects with ASSERT_GT.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return 0;
  }
  ::close(fd);
  // sin_port holds network byte order, so ntohs turns it back into the plain number.
  return ntohs(a.sin_port);
}

// Shared setup for the resume tests: it builds the main window with its notice, and it writes and
// inspects the error.dat record that the main window reads when first shown.
class ResumeBase : public TransferTest {
 protected:
  // Keeps TransferTest's language and passive arguments and always passes 1 as the third one.
  void settings(int language = 1, bool passive = true) { TransferTest::settings(language, passive, 1); }
  void makeWindow() {
    TransferTest::makeWindow();
    // The notice is made right after the main window, with it as parent, so each makeWindow gives
    // the test a fresh notice to watch.
    notice = new TForm20(form.get());
  }

 public:
  // The record's lines: local folder, host, user, password, remote directory, file[, port].
  QList<QByteArray> record(const QByteArray& password, const QByteArray& dir, const QByteArray& name, int port,
                           const QByteArray& user = "jan") const {
    // Fields go by position: local folder, host, user, password, remote directory, file. The local
    // folder is stored as Windows-1250 bytes. A port of 0 leaves out the seventh line, giving the
    // six-line form that falls back to the port edit.
    QList<QByteArray> lines{plat::toCp1250(localDir), "127.0.0.1", user, password, dir, name};
    if (port) lines << QByteArray::number(port);
    return lines;
  }
  // The ASSERT sits in a void helper, so a failed write ends only the helper; callers that go on
  // check HasFatalFailure themselves.
  void writeRecord(const QList<QByteArray>& lines) { ASSERT_TRUE(plat::writeLines(file("error.dat"), lines, true)); }

 protected:
  // The main window shown as at start; the resume runs once the window is on the screen.
  void showWindow() {
    form->show();
    // The resume starts from the real show, so the test waits until the platform reports the
    // window exposed. processEvents then runs what the show queued before the test looks at the
    // outcome.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->windowHandle() && form->windowHandle()->isExposed(); }));
    QCoreApplication::processEvents();
  }
  // A resume that ran to its end removes error.dat, so its presence means the record was left for
  // another try.
  bool recordKept() const { return QFile::exists(file("error.dat")); }

  // Null until makeWindow creates it.
  TForm20* notice = nullptr;
};

// ---- The real server, both modes

class RealResume : public ResumeBase, public ::testing::WithParamInterface<bool> {};

TEST_P(RealResume, RecordAtStartReconnectsAndReplacesThePartlyWrittenFile) {
  // Skips, rather than fails, where the real server cannot be run.
  if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  const QString rootDir = QDir::cleanPath(root.path());
  ASSERT_TRUE(QDir(rootDir).mkpath(QStringLiteral("pub")));
  // The full file is in /pub, a different text of the same name is in the root, and the local copy
  // holds only the first 40000 bytes. The local file ending up exactly `whole` proves it came from
  // the recorded directory and replaced the partial copy instead of being appended to.
  const QByteArray whole = pattern(250000, 7);
  writeFile(rootDir + QStringLiteral("/pub/duży plik.bin"), whole);
  writeFile(rootDir + QStringLiteral("/duży plik.bin"), "the parent's file of that name");
  writeFile(at(QStringLiteral("duży plik.bin")), whole.left(40000));
  RealFtpServer server(rootDir.toStdString());
  settings(1, GetParam());
  // The password is written in protected form, as the real record writer stores it (see the last
  // test).
  writeRecord(record(plat::protectPassword(QString::fromStdString(server.password())), "/pub",
                     QStringLiteral("duży plik.bin").toUtf8(), server.port(), QByteArray::fromStdString(server.user())));
  makeWindow();
  showWindow();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(QStringLiteral("duży plik.bin"))), whole);
  EXPECT_FALSE(recordKept());
  EXPECT_TRUE(form->FTP->Connected());
  // The parameter selects passive or active in settings; the reconnected session keeps that mode.
  EXPECT_EQ(form->FTP->Passive, GetParam());
  EXPECT_EQ(form->CurrentDirEdit->text(), QStringLiteral("/pub"));
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(form->lista_bufor->count(), 0);
  form->roz2Click();
}

// Names the two instances Passive and Active in the test output.
INSTANTIATE_TEST_SUITE_P(Modes, RealResume, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// ---- The scripted server

class ScriptedResume : public ResumeBase {
 protected:
  // Login, directories, passive data connections and an empty listing, so the listing after each
  // connect succeeds with no files.
  void script() {
    server.scriptLogin();
    dirs.install(server);
    server.passive();
    server.onTransfer("list", Transfer{});
  }

  ScriptedFtpServer server;
  Directories dirs;
};

TEST_F(ScriptedResume, PlainPasswordAndPortOfLineSevenFetchTheFileFromTheRecordedDirectory) {
  // Directory and name in Windows-1250, sent back as those bytes.
  const std::string dir = "/k\xb3\xf3" "dka", name = "\xb3\xf3\x64\x9f.txt";
  script();
  // 2048 bytes from SIZE is what the counter below shows as 2 KB: 2048 / 1024 = 2.
  server.on("SIZE", "213 2048\r\n");
  server.onTransfer("retr", data("whole file"));
  settings();
  writeFile(at(QStringLiteral("łódź.txt")), "part");
  writeRecord(record("stare", QByteArray::fromStdString(dir), QByteArray::fromStdString(name), server.port()));
  makeWindow();
  form->edit_port->setText(QStringLiteral("1"));  // line 7 wins
  QStringList counter, position, status;
  // Wraps OnWorkBegin to read the labels at the moment a transfer starts, then calls the form's
  // own handler so the transfer runs as usual. The notice must still be up at that point.
  form->FTP->OnWorkBegin = [&](TIdComponent* s, TWorkMode m, std::int64_t max) {
    counter << win->licznik->text();
    position << win->licznik2->text();
    status << notice->Label10->text();
    EXPECT_TRUE(notice->isVisible());
    form->FTPWorkBegin(s, m, max);
  };
  showWindow();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(QStringLiteral("łódź.txt"))), QByteArray("whole file"));
  const auto lines = server.lines();
  // A password line without the protected marker is sent as written.
  EXPECT_EQ(countLines(lines, "PASS stare"), 1);
  // After the login and again for the file: the recorded directory itself, no "/" added.
  EXPECT_EQ(linesOf(lines, "CWD"), (std::vector<std::string>{"CWD " + dir, "CWD " + dir}));
  EXPECT_EQ(linesOf(lines, "RETR"), std::vector<std::string>{"RETR " + name});
  // No REST: the partial local copy is not resumed; the file is fetched again from its start.
  EXPECT_EQ(countLines(lines, "REST"), 0);
  EXPECT_FALSE(recordKept());
  EXPECT_EQ(notice->Label4->text(), QStringLiteral("127.0.0.1"));
  EXPECT_EQ(notice->Label9->text(), QStringLiteral("łódź.txt"));
  // Taken at the last transfer start, when the login has finished.
  EXPECT_EQ(status.last(), QStringLiteral("Status: Połączono..."));
  EXPECT_FALSE(notice->isVisible());
  EXPECT_EQ(win->komunikat->text(), QStringLiteral("Ściąganie przerwanych plików. Czekaj..."));
  EXPECT_EQ(win->syg->text(), QStringLiteral("Włącz sygnał dźwiękowy"));
  EXPECT_EQ(position.last(), QStringLiteral("Ściąganie: (1) z (1) przerwanych plików..."));
  EXPECT_EQ(counter.last(), QStringLiteral("Ściąganie przerwanego pliku: łódź.txt  [Rozmiar: 2 KB]"));
  // The two lines in ASCII capitals, straight into the log list: the last reply stays the server's.
  const QStringList log = form->memo1->lines();
  // Finds the exact connect line; the file line must follow it directly, with nothing in between.
  const int i = int(log.indexOf(kIndent + QStringLiteral("Automatycznie połączono do serwera: 127.0.0.1")));
  ASSERT_GE(i, 0);
  EXPECT_EQ(log.value(i + 1), kIndent + QStringLiteral("Nie zakończono ściągania pliku: łóDź.TXT"));
  EXPECT_EQ(form->LastReplyCode(), QStringLiteral("226"));
  EXPECT_EQ(form->lista_bufor->count(), 0);
  EXPECT_EQ(form->lista_bufor2->count(), 0);
  EXPECT_TRUE(form->FTP->Connected());
}

TEST_F(ScriptedResume, SixLineRecordConnectsThroughThePortEdit) {
  script();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("abc"));
  settings();
  // Port 0 gives a six-line record, checked next. The port must then come from the edit, which is
  // set to the live server below.
  auto lines = record("stare", "/", "a.txt", 0);
  ASSERT_EQ(lines.size(), 6);
  writeRecord(lines);
  makeWindow();
  form->edit_port->setText(QString::number(server.port()));
  showWindow();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("abc"));
  EXPECT_FALSE(recordKept());
}

// The re-download's window counts the kilobytes it fetches, as the gauge shows them.
TEST_F(ScriptedResume, RedownloadCountsItsKilobytes) {
  script();
  // 102400 bytes is 100 KB at 1024 bytes a KB. The gauge's Max below is counted in bytes.
  server.on("SIZE", "213 102400\r\n");
  const QByteArray whole = pattern(102400, 5);
  server.onTransfer("retr", data(whole.toStdString()));
  settings();
  writeRecord(record("stare", "/", "a.bin", server.port()));
  makeWindow();
  QStringList shown;
  // Reads the label after the form's own handler has run, so the text caught is the one that
  // handler just wrote.
  form->FTP->OnWorkEnd = [&](TIdComponent* s, TWorkMode m) {
    form->FTPWorkEnd(s, m);
    shown << win->lbl_ilosc->text();
  };
  showWindow();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  ASSERT_EQ(readAll(at(QStringLiteral("a.bin"))), whole);
  EXPECT_EQ(win->Progressbar1->Max(), 102400);
  // Listing first, then the file: its last figure is the whole file.
  ASSERT_FALSE(shown.isEmpty());
  // 102400 / 1024 = 100, hence "100 KB".
  EXPECT_EQ(shown.last(), QStringLiteral("100 KB"));
}

// A recorded port outside 1..65535 would wrap into another one: the connect refuses it, also
// when the port edit names a server that answers.
TEST_F(ScriptedResume, ARecordedPortOutsideTheRangeIsRefusedAtTheConnect) {
  script();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("abc"));
  // Taken modulo 65536, the first and third values fall on the live server's port. For port 2121
  // they are 67657 and -63415, and both leave 2121. 0 is below the range, and the last does not
  // fit in 32 bits. The edit also names the live server, so zero connections shows that neither a
  // wrapped port nor the edit was used.
  for (long long port : {server.port() + 65536LL, 0LL, -65536LL + server.port(), 99999999999LL}) {
    SCOPED_TRACE(port);
    settings();
    auto lines = record("stare", "/", "a.txt", 0);
    lines << QByteArray::number(port);
    writeRecord(lines);
    makeWindow();
    form->edit_port->setText(QString::number(server.port()));
    // Answers the warning with OK so that showWindow does not wait on the box.
    boxes.answer(plat::mrOk);
    showWindow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Błąd połączenia na serwer: "))) << boxes.last().text.toStdString();
    EXPECT_EQ(server.connections(), 0);
    EXPECT_FALSE(QFile::exists(at(QStringLiteral("a.txt"))));
    EXPECT_TRUE(recordKept());
    EXPECT_FALSE(form->FTP->Connected());
    boxes.clear();
    // Destroys the window, so the next pass's makeWindow reads the rewritten record as at a fresh
    // start.
    form.reset();
  }
}

TEST_F(ScriptedResume, UnreachableServerShowsTheConnectFailureAndKeepsTheRecord) {
  // Language 0 gives the English texts checked below.
  settings(0);
  const int port = closedPort();
  ASSERT_GT(port, 0);
  writeRecord(record(plat::protectPassword(QStringLiteral("tajne")), "/pub", "a.txt", port));
  makeWindow();
  QStringList noticeTexts;
  // whileOpen runs while the failure box is open, recording the notice's label, button text and
  // visibility at that moment.
  boxes.answer(plat::mrOk).whileOpen([&] {
    noticeTexts << notice->Label1->text() << notice->zatrzymaj->text() << QString::number(notice->isVisible());
  });
  showWindow();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Error connect to server: ")));
  EXPECT_EQ(noticeTexts, (QStringList{QStringLiteral("ATENTION:"), QStringLiteral(" Stop connect"), QStringLiteral("1")}));
  const QStringList log = form->memo1->lines();
  EXPECT_TRUE(log.contains(kIndent + QStringLiteral("Automatic connect to FTP Server: 127.0.0.1")));
  EXPECT_TRUE(log.contains(kIndent + QStringLiteral("Not end dowland file: A.TXT")));
  EXPECT_TRUE(recordKept());
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("a.txt"))));
  EXPECT_FALSE(notice->isVisible());
  // The progress window never appeared, since no transfer began.
  EXPECT_FALSE(win->isVisible());
  EXPECT_EQ(form->lista_bufor->count(), 0);
}

// Watches the main window from the notice's show and from the failure box: both come when the
// window stands on the screen painted, and after them the status panel says what is true.
TEST_F(ScriptedResume, NoticeAndFailureComeOverThePaintedWindow) {
  // The main window's state at one moment: shown, exposed on the platform, and whether a watched
  // widget had been painted.
  struct Seen {
    bool visible = false, exposed = false, painted = false;
  };
  struct Watch : QObject {
    TForm1* form = nullptr;
    bool painted = false;
    std::vector<Seen> atNotice;
    bool eventFilter(QObject* o, QEvent* e) override {
      // The filter sits on the notice and the status bar. Any paint of either one marks that
      // painting has happened before the notice or the box appears.
      if (e->type() == QEvent::Paint && o != form) painted = true;
      // Matched by object name, because the filter also receives the status bar's events.
      if (e->type() == QEvent::Show && o->objectName() == QLatin1String("Form20"))
        atNotice.push_back({form->isVisible(), form->windowHandle() && form->windowHandle()->isExposed(), painted});
      // Returning false lets every event go on to its target unchanged.
      return false;
    }
  };
  for (int language : {0, 1}) {
    SCOPED_TRACE(language);
    settings(language);
    const int port = closedPort();
    ASSERT_GT(port, 0);
    writeRecord(record(plat::protectPassword(QStringLiteral("tajne")), "/pub", "a.txt", port));
    makeWindow();
    Watch watch;
    watch.form = form.get();
    notice->installEventFilter(&watch);
    form->StatusBar1->installEventFilter(&watch);
    std::vector<Seen> atBox;
    boxes.clear();
    boxes.answer(plat::mrOk).whileOpen([&] {
      atBox.push_back({form->isVisible(), form->windowHandle()->isExposed(), watch.painted});
    });
    showWindow();
    // Exactly one show of the notice per start.
    ASSERT_EQ(watch.atNotice.size(), 1u);
    EXPECT_TRUE(watch.atNotice[0].visible);
    EXPECT_TRUE(watch.atNotice[0].exposed);
    EXPECT_TRUE(watch.atNotice[0].painted);
    ASSERT_EQ(atBox.size(), 1u);
    EXPECT_TRUE(atBox[0].visible && atBox[0].exposed && atBox[0].painted);
    EXPECT_TRUE(recordKept());
    // Nothing connected: the panel does not keep "Connecting to 127.0.0.1.".
    EXPECT_EQ(form->StatusBar1->panelText(0),
              language == 0 ? QStringLiteral("Disconneced...") : QStringLiteral("Rozłączono..."));
    form.reset();
  }
}

TEST_F(ScriptedResume, RecordsThatAreNotActedOnAreKeptWithOneLineSayingWhy) {
  struct Case {
    const char* what;
    std::function<void(ResumeBase&, const QString& path)> prepare;
    const char* reason;
  };
  // Builds a prepare step that writes a valid record after `change` has edited its lines.
  const auto lines = [](std::function<void(QList<QByteArray>&)> change) {
    return [change](ResumeBase& t, const QString&) {
      QList<QByteArray> l = t.record("stare", "/", "a.txt", 21);
      change(l);
      t.writeRecord(l);
    };
  };
  // An unchanged record, for the cases where the fault is in the file itself rather than its
  // lines.
  const auto valid = lines([](QList<QByteArray>&) {});
  const std::vector<Case> cases = {
      {"a folder", [](ResumeBase&, const QString& p) { ASSERT_TRUE(QDir().mkpath(p)); }, "to nie jest zwykły plik"},
      {"a link",
       [valid](ResumeBase& t, const QString& p) {
         valid(t, p);
         // The record becomes a symbolic link to the real file, which still holds valid lines.
         ASSERT_TRUE(QFile::rename(p, p + QStringLiteral(".real")));
         ASSERT_TRUE(QFile::link(p + QStringLiteral(".real"), p));
       },
       "to nie jest zwykły plik"},
      {"another owner",
       [valid](ResumeBase& t, const QString& p) {
         valid(t, p);
         // Gives the record an owner id other than the test's effective user, keeping the group.
         ASSERT_EQ(::chown(QFile::encodeName(p).constData(), ::geteuid() + 4242, ::getegid()), 0);
       },
       "plik należy do innego użytkownika"},
      {"group may write",
       [valid](ResumeBase& t, const QString& p) {
         valid(t, p);
         // 0620 lets the group write the record; the next case's 0602 lets others write it.
         ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0620), 0);
       },
       "plik mogą zmieniać inni użytkownicy"},
      {"others may write",
       [valid](ResumeBase& t, const QString& p) {
         valid(t, p);
         ASSERT_EQ(::chmod(QFile::encodeName(p).constData(), 0602), 0);
       },
       "plik mogą zmieniać inni użytkownicy"},
      {"five lines", lines([](QList<QByteArray>& l) { l = l.mid(0, 5); }), "zapis jest niepełny"},
      {"no host", lines([](QList<QByteArray>& l) { l[1] = "  "; }), "brak nazwy serwera"},
      {"a path", lines([](QList<QByteArray>& l) { l[5] = "../a.txt"; }), "nazwa pliku nie jest pojedynczą nazwą"},
      {"a subfolder", lines([](QList<QByteArray>& l) { l[5] = "sub/a.txt"; }), "nazwa pliku nie jest pojedynczą nazwą"},
      {"a password that does not open", lines([](QList<QByteArray>& l) { l[3] = QByteArray(plat::kProtectedMarker) + "AAAA"; }),
       "nie można odczytać hasła"},
      {"no local folder", lines([](QList<QByteArray>& l) { l[0] = "/no/such/folder"; }),
       "katalog lokalny nie istnieje: /no/such/folder"},
  };
  script();
  settings();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = file("error.dat");
    c.prepare(*this, path);
    // A failed ASSERT inside prepare only leaves the lambda, so the loop stops here by its own
    // check.
    if (HasFatalFailure()) return;
    // Size taken before the start, to show the record is left as it was.
    const QFileInfo before(path);
    makeWindow();
    form->edit_port->setText(QString::number(server.port()));
    showWindow();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(server.connections(), 0);
    const QStringList why = form->memo1->lines().filter(QStringLiteral("Nie wznowiono ściągania (error.dat): "));
    ASSERT_EQ(why.size(), 1);
    EXPECT_EQ(why.first(), QStringLiteral("Nie wznowiono ściągania (error.dat): ") + QString::fromUtf8(c.reason));
    // In the link case, isSymLink also counts the link itself as kept.
    EXPECT_TRUE(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    EXPECT_EQ(QFileInfo(path).size(), before.size());
    EXPECT_FALSE(notice->isVisible());
    form.reset();
    // Removes whatever this case left under the name (file, link or folder) and the link's target
    // before the next case.
    QFile::remove(path);
    QDir(path).removeRecursively();
    QFile::remove(path + QStringLiteral(".real"));
  }
}

TEST_F(ScriptedResume, ShowAfterTheTrayOrDuringASessionDoesNotReconnect) {
  script();
  settings();
  writeRecord(record("stare", "/", "a.txt", server.port()));
  makeWindow();
  // With the tray flag set, the show leaves the record alone: no connection and no notice.
  form->hidden_in_tray = true;
  showWindow();
  EXPECT_EQ(server.connections(), 0);
  EXPECT_TRUE(recordKept());
  EXPECT_FALSE(notice->isVisible());

  // The user connects himself; showing the window again leaves that session alone.
  form->hide();
  form->hidden_in_tray = false;
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("ewa"));
  form->Password2->setText(QStringLiteral("inne"));
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  showWindow();
  // Still one connection, the user's own; the second show started no other.
  EXPECT_EQ(server.connections(), 1);
  EXPECT_EQ(countLines(server.lines(), "RETR"), 0);
  EXPECT_TRUE(recordKept());
  EXPECT_EQ(boxes.count(), 0);
}

TEST_F(ScriptedResume, FailedRedownloadNamesItsFile) {
  struct Case {
    const char* what;
    bool refuseDirectory;
    bool fifo;  // a FIFO under the file's name: refused before the retrieve
  };
  for (const Case& c : {Case{"retrieve refused", false, false}, Case{"directory gone", true, false},
                        Case{"target is a FIFO", false, true}}) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer srv;
    Directories d;
    srv.scriptLogin();
    d.install(srv);
    srv.passive();
    srv.onTransfer("list", Transfer{});
    srv.on("SIZE", "213 3\r\n");
    Transfer refused;
    // The retrieve is refused with a 550 reply instead of a data transfer.
    refused.prelim = "550 a.txt: Permission denied\r\n";
    // In the FIFO case the server would send data, but the local target is refused before any RETR
    // goes out.
    srv.onTransfer("retr", c.fifo ? data("AAA") : refused);
    if (c.refuseDirectory) d.refuse("/pub");
    QFile::remove(at(QStringLiteral("a.txt")));
    if (c.fifo) {
      // A FIFO under the file's name in the local folder.
      ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("a.txt"))).constData(), 0644), 0);
    }
    settings();
    writeRecord(record("stare", "/pub", "a.txt", srv.port()));
    makeWindow();
    boxes.clear();
    boxes.answer(plat::mrOk);
    showWindow();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().type, plat::DlgType::Error);
    // One file named, after a line break in "\r\n" form.
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie udało się ściągnąć plików:\r\na.txt"));
    // RETR goes out only in the refused-retrieve case; a refused directory or a FIFO stops the
    // download before it.
    EXPECT_EQ(countLines(srv.lines(), "RETR"), c.refuseDirectory || c.fifo ? 0 : 1);
    // The progress window closed after the failure: the record goes with it.
    EXPECT_FALSE(recordKept());
    EXPECT_EQ(form->spr2->text(), QStringLiteral("0"));
    EXPECT_TRUE(form->sciagnij_ftp->isEnabled());
    form->roz2Click();
    form.reset();
  }
}

TEST_F(ScriptedResume, StopOfTheNoticeEndsTheConnectionBeingMade) {
  server.scriptLogin();
  // The server never answers the user name: the login waits.
  server.handler([](const std::string& line, ScriptedFtpServer::Reply& reply) {
    if (QByteArray::fromStdString(line).toUpper().startsWith("USER")) {
      reply.bytes.clear();
      return true;
    }
    return false;
  });
  settings();
  writeRecord(record("stare", "/", "a.txt", server.port()));
  makeWindow();
  // The form's status handler is kept and called first, so the wrapper adds only the button press.
  auto status = form->FTP->OnStatus;
  bool pressed = false;
  form->FTP->OnStatus = [&](TIdComponent* s, TIdStatus st, const std::string& text) {
    status(s, st, text);
    // Presses once, on reaching connected. The queued call makes the click run from the event loop
    // after this handler returns, while the login still waits.
    if (st == hsConnected && !pressed) {
      pressed = true;
      QMetaObject::invokeMethod(notice->zatrzymaj, &QToolButton::click, Qt::QueuedConnection);
    }
  };
  boxes.answer(plat::mrOk);
  showWindow();
  EXPECT_TRUE(pressed);
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Warning);
  EXPECT_FALSE(form->FTP->Connected());
  // No QUIT: the stop drops the connection while the login is still waiting.
  EXPECT_EQ(countLines(server.lines(), "QUIT"), 0);
  EXPECT_EQ(countLines(server.lines(), "RETR"), 0);
  EXPECT_TRUE(recordKept());
  EXPECT_FALSE(notice->isVisible());
}

}  // namespace

namespace {

TEST_F(ScriptedResume, DownloadBatchRecordsTheOpenSessionAndItsPort) {
  // Directory name in Windows-1250 bytes, as in the test above.
  const std::string dir = "/k\xb3\xf3" "dka";
  script();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("list", data(fileLine("a.txt")));
  QList<QByteArray> seen;
  settings();
  makeWindow();
  ASSERT_TRUE(form->katalog->setDirectory(localDir));
  form->FTpServer->setText(QStringLiteral("127.0.0.1"));
  form->edit_port->setText(QString::number(server.port()));
  form->UserID->setText(QStringLiteral("jan"));
  form->Password2->setText(QStringLiteral("tajne"));
  form->pol2Click();
  ASSERT_TRUE(form->FTP->Connected());
  // Changes directory by raw bytes, so the server receives those bytes unchanged.
  form->ChageDirBytes(dir);
  ASSERT_EQ(form->l3->topLevelItemCount(), 1);
  // An activation empties the header; a click in the server list fills it with another server.
  form->FTpServer->setText(QStringLiteral("other.example.org"));
  form->UserID->setText(QStringLiteral("ewa"));
  form->Password2->clear();
  form->kopia_haslo->clear();
  server.onTransfer("retr", data("abc"));
  form->FTP->OnWorkBegin = [&](TIdComponent* s, TWorkMode m, std::int64_t max) {
    // The record is read at transfer start, while the download runs, because a finished download
    // removes it.
    if (auto lines = plat::readLines(file("error.dat"))) seen = *lines;
    form->FTPWorkBegin(s, m, max);
  };
  form->l3->setSelected(0, true);
  form->s_plikClick();
  // Seven lines: the open session's port is recorded as well.
  ASSERT_EQ(seen.size(), 7);
  EXPECT_EQ(seen[1], QByteArray("127.0.0.1"));
  EXPECT_EQ(seen[2], QByteArray("jan"));
  // The password line is stored protected and opens back to the password typed at connect.
  EXPECT_EQ(plat::unprotectPassword(seen[3]).password, QStringLiteral("tajne"));
  EXPECT_EQ(seen[4], QByteArray::fromStdString(dir));
  EXPECT_EQ(seen[5], QByteArray("a.txt"));
  EXPECT_EQ(seen[6], QByteArray::number(server.port()));
  form->roz2Click();
}

}  // namespace
