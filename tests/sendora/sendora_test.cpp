// Sendora's window: batches against the real server in both modes, the command sequences and
// failures against the scripted server, the start without a usable hand-off file, cancelling a
// connect, closing, and the work figures.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include "App.h"
#include "Gauge.h"
#include "Handoff.h"
#include "IdIdle.h"
#include "ProgressDoubles.h"
#include "RealFtpServer.h"
#include "ScriptedFtpServer.h"
#include "SeamTest.h"
#include "SendoraForm.h"
#include "SendoraStart.h"
#include "TestFiles.h"
#include "TextFile.h"

namespace {

using plat::SessionHandoff;
using testsupport::BoxIcon;
using testsupport::BoxKind;
using Transfer = ScriptedFtpServer::Transfer;

using testsupport::data;
using testsupport::pattern;
using testsupport::refused;
using testsupport::readAll;
using testsupport::writeFile;

// These are the exact box texts the tests compare: kGeneralFailure for a failed connect or
// session, kDownloadFailed for a batch that stopped on an entry.
const char kGeneralFailure[] = "BŁĄD przy połączeniu z serwerem i tworzeniu nowej sesji FTP";
const char kDownloadFailed[] = "Podczas ściągania plików, wystąpiły błędy";

// Every line, the last included, is followed by CRLF. {"1", "later"} gives "1\r\nlater\r\n", the
// bytes a hand-off file is expected to hold after writeLines.
QByteArray joined(const QList<QByteArray>& lines) {
  QByteArray all;
  for (const QByteArray& l : lines) all += l + "\r\n";
  return all;
}

// Each test gets a fresh temporary local folder and the hand-off path from the base's file(). The
// window is destroyed before the base's teardown.
class Sendora : public testsupport::SeamTest {
 public:
  void SetUp() override {
    SeamTest::SetUp();
    ASSERT_TRUE(local.isValid());
    localDir = QDir::cleanPath(local.path());
    handoffPath = file(QString::fromLatin1(plat::kHandoffFileName));
  }
  void TearDown() override {
    form.reset();
    SeamTest::TearDown();
  }
  // Downloads go into localDir with a final "/" appended; the remote directory defaults to "/pub".
  SessionHandoff download(int port, const QList<QByteArray>& names, const QByteArray& dir = "/pub") const {
    return sendoratest::downloadHandoff(port, QFile::encodeName(localDir) + '/', names, dir);
  }
  // The upload is built from a download with no names. It then takes the upload mode, drops the
  // local folder and lists each entry as the full encoded local path.
  SessionHandoff upload(int port, const QStringList& names, const QByteArray& dir = "/up") const {
    SessionHandoff h = download(port, {}, dir);
    h.mode = SessionHandoff::Upload;
    h.localFolder.clear();
    for (const QString& n : names) h.entries << QFile::encodeName(localDir + QLatin1Char('/') + n);
    return h;
  }
  void hand(const SessionHandoff& h) {
    QList<QByteArray> lines;
    ASSERT_TRUE(plat::encodeHandoff(h, &lines));
    writeHandoff(lines);
  }
  void writeHandoff(const QList<QByteArray>& lines) { ASSERT_TRUE(plat::writeLines(handoffPath, lines, true)); }
  // Shows the window and lets its start run to its end.
  void start() {
    form = std::make_unique<TForm1>();
    sendoratest::showUntilStarted(*form);
    ASSERT_TRUE(form->activated());
  }
  // When Button2 is disabled, the failure message carries the last box's description, so it says
  // why the start stopped. The click returns only after the batch, so termination is checked right
  // after it.
  void run() {
    ASSERT_TRUE(form->Button2->isEnabled()) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
    form->Button2->click();
    EXPECT_TRUE(plat::terminated());
  }
  QString at(const QString& name) const { return localDir + QLatin1Char('/') + name; }
  // No copy of the hand-off file is left behind by this process.
  bool claimedCopyGone() const { return !QFile::exists(handoffPath + QLatin1Char('.') + QString::number(::getpid())); }

  QTemporaryDir local;
  QString localDir, handoffPath;
  std::unique_ptr<TForm1> form;
};

// ---- The real server, both modes

class RealSendora : public Sendora, public ::testing::WithParamInterface<bool> {
 protected:
  // The test is skipped when the real server cannot run. The remote directory, whose name has a
  // space and a non-ASCII letter, is made under the root before the server starts on it.
  void SetUp() override {
    Sendora::SetUp();
    if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
    ASSERT_TRUE(root.isValid());
    rootDir = QDir::cleanPath(root.path());
    ASSERT_TRUE(QDir(rootDir).mkpath(remote));
    server = std::make_unique<RealFtpServer>(rootDir.toStdString());
  }
  // The real server's own account replaces the hand-off's user and password, and the test
  // parameter chooses passive (true) or active (false).
  SessionHandoff forServer(SessionHandoff h) const {
    h.user = QByteArray::fromStdString(server->user());
    h.password = QString::fromStdString(server->password());
    h.passive = GetParam();
    return h;
  }
  QTemporaryDir root;
  QString rootDir;
  const QString remote = QStringLiteral("katalog zdalny ź");
  std::unique_ptr<RealFtpServer> server;
};

const QString kBlank = QStringLiteral("plik z odstępem.txt");
const QString kPolish = QStringLiteral("zażółć gęślą jaźń.bin");

// The local copy of kBlank already exists with other content. The download must replace it byte
// for byte, not keep or append to it.
TEST_P(RealSendora, DownloadsEveryEntryByteForByte) {
  const QString dir = rootDir + QLatin1Char('/') + remote + QLatin1Char('/');
  writeFile(dir + kBlank, pattern(70000, 1));
  writeFile(dir + kPolish, pattern(300001, 2));
  writeFile(at(kBlank), "an older local copy, longer than nothing at all");
  hand(forServer(download(server->port(), {kBlank.toUtf8(), kPolish.toUtf8()}, '/' + remote.toUtf8())));
  start();
  // The hand-off file is gone once the start has run.
  EXPECT_FALSE(QFile::exists(handoffPath));
  EXPECT_EQ(form->Button2->text(), QStringLiteral("Ściągnij"));
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Orbeline-FTP [Nowa sesja: 127.0.0.1]"));
  run();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  EXPECT_EQ(readAll(at(kBlank)), pattern(70000, 1));
  EXPECT_EQ(readAll(at(kPolish)), pattern(300001, 2));
  EXPECT_TRUE(claimedCopyGone());
  EXPECT_FALSE(form->FTP2->Connected());
}

TEST_P(RealSendora, UploadsEveryEntryUnderItsOwnName) {
  writeFile(at(kBlank), pattern(50000, 3));
  writeFile(at(kPolish), pattern(400000, 4));
  hand(forServer(upload(server->port(), {kBlank, kPolish}, '/' + remote.toUtf8())));
  start();
  EXPECT_EQ(form->Button2->text(), QStringLiteral("Wyślij"));
  run();
  EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
  const QString dir = rootDir + QLatin1Char('/') + remote + QLatin1Char('/');
  EXPECT_EQ(readAll(dir + kBlank), pattern(50000, 3));
  EXPECT_EQ(readAll(dir + kPolish), pattern(400000, 4));
  EXPECT_TRUE(claimedCopyGone());
}

INSTANTIATE_TEST_SUITE_P(Modes, RealSendora, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Passive" : "Active"; });

// ---- The scripted server

class ScriptedSendora : public Sendora {
 protected:
  void SetUp() override {
    Sendora::SetUp();
    server.passive();
  }
  void login() {
    server.scriptLogin();
    server.on("QUIT", "221 Bye\r\n");
  }
  // The command lines after the login's SYST.
  std::vector<std::string> afterLogin() const {
    std::vector<std::string> all = server.lines();
    auto it = std::find_if(all.begin(), all.end(), [](const std::string& l) { return l.rfind("syst", 0) == 0; });
    return it == all.end() ? std::vector<std::string>{} : std::vector<std::string>(it + 1, all.end());
  }
  bool quitSent() const { return server.waitForLine("Quit", 5000); }
  ScriptedFtpServer server;
};

using Lines = std::vector<std::string>;

// Before the run, nothing follows the login. The run then repeats CWD, type A, type I, SIZE, PASV
// and retr for each file, as the expected list below spells out, and ends with one Quit.
TEST_F(ScriptedSendora, DownloadSendsTheDirectoryAndBothTypesBeforeEachFile) {
  login();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", data("AAA"));
  server.onTransfer("retr", data("BBB"));
  hand(download(server.port(), {"a.txt", "b b.txt"}, "/pub"));
  start();
  EXPECT_EQ(form->licznik->text(), QStringLiteral("Plików: 2"));
  EXPECT_EQ(form->komunikat->text(), QStringLiteral("Plik: a.txt"));
  EXPECT_EQ(form->katalog_ftp->text(), QStringLiteral("/pub/"));
  EXPECT_TRUE(afterLogin().empty());
  run();
  EXPECT_EQ(form->pos(), QPoint(1, 1));
  EXPECT_FALSE(form->Button2->isEnabled());
  EXPECT_FALSE(form->Button3->isEnabled());
  EXPECT_EQ(form->licznik->text(), QStringLiteral("Ściąganie: 2 z 2 plików"));
  EXPECT_EQ(readAll(at(QStringLiteral("a.txt"))), QByteArray("AAA"));
  EXPECT_EQ(readAll(at(QStringLiteral("b b.txt"))), QByteArray("BBB"));
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(afterLogin(), (Lines{"CWD /pub/", "type A", "type I", "SIZE a.txt", "PASV", "retr a.txt", "CWD /pub/",
                                 "type A", "type I", "SIZE b b.txt", "PASV", "retr b b.txt", "Quit"}));
}

TEST_F(ScriptedSendora, UploadEntersTheDirectoryOnceAndStoresBareNames) {
  login();
  Transfer store;
  store.receive = true;
  server.onTransfer("STOR", store);
  writeFile(at(QStringLiteral("a.txt")), "first,");
  writeFile(at(QStringLiteral("b b.txt")), "second");
  hand(upload(server.port(), {QStringLiteral("a.txt"), QStringLiteral("b b.txt")}, "/up"));
  start();
  EXPECT_EQ(afterLogin(), (Lines{"CWD /up", "type A"}));
  run();
  EXPECT_EQ(form->licznik->text(), QStringLiteral("Wysyłanie: 2 z 2 plików"));
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(afterLogin(),
            (Lines{"CWD /up", "type A", "type I", "PASV", "STOR a.txt", "PASV", "STOR b b.txt", "Quit"}));
  EXPECT_EQ(server.dataReceived(), "first,second");
}

// The one MessageDlg is answered with mrOk. After the refused first retr, b.txt is never asked for
// and neither local file is created.
TEST_F(ScriptedSendora, ARefusedFirstRetrieveStopsTheBatchAndQuits) {
  login();
  server.on("SIZE", "213 3\r\n");
  server.onTransfer("retr", refused("550 a.txt: Permission denied\r\n"));
  server.onTransfer("retr", data("BBB"));
  hand(download(server.port(), {"a.txt", "b.txt"}));
  start();
  boxes.answer(plat::mrOk);
  run();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().kind, BoxKind::MessageDlg);
  EXPECT_EQ(boxes.last().type, plat::DlgType::Custom);
  EXPECT_EQ(boxes.last().text, QString::fromUtf8(kDownloadFailed));
  ASSERT_TRUE(quitSent());
  const Lines after = afterLogin();
  EXPECT_EQ(std::count(after.begin(), after.end(), "retr a.txt"), 1);
  EXPECT_EQ(std::count(after.begin(), after.end(), "retr b.txt"), 0);
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("a.txt"))));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("b.txt"))));
}

// Only the lowercase account name "anonymous" gets the anonymous-account text; "Anonymous" gets
// the general failure. Each round clears the boxes, the window and the terminated flag so the next
// one starts fresh.
TEST_F(ScriptedSendora, ARefusedLoginNamesTheAnonymousAccountOnlyInLowerCase) {
  const struct {
    const char* user;
    const char* text;
  } cases[] = {
      {"anonymous",
       "BŁĄD połączenia:\r\nJesteś zalogowany jako (anonymous) anonimowy użytkownik\r\nNiektóre serwery FTP nie pozwalają "
       "tworzyć wielu sesji na koncie anonimowym"},
      {"Anonymous", kGeneralFailure},
  };
  for (const auto& c : cases) {
    ScriptedFtpServer refusing;
    refusing.scriptLogin(ScriptedFtpServer::Login::refused());
    SessionHandoff h = download(refusing.port(), {"a.txt"});
    h.user = c.user;
    hand(h);
    boxes.answer(plat::IDOK);
    start();
    ASSERT_EQ(boxes.count(), 1) << c.user;
    EXPECT_EQ(boxes.last().kind, BoxKind::MessageBox);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Nowa sesja"));
    EXPECT_EQ(boxes.last().icon, BoxIcon::Stop);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("FTP Nowa sesja: BŁĄD POŁĄCZENIA"));
    EXPECT_TRUE(plat::terminated());
    EXPECT_FALSE(form->FTP2->Connected());
    EXPECT_TRUE(claimedCopyGone());
    boxes.clear();
    form.reset();
    plat::resetTerminated();
  }
}

// A port outside 1..65535 would wrap into another one: the connect refuses it with the
// connect-failure box, and nothing reaches the server that the wrapped port names.
TEST_F(ScriptedSendora, APortOutsideTheRangeIsRefusedAtTheConnect) {
  login();
  // Each port is out of range. server.port() + 65536 would wrap onto the server's own port: 2121
  // becomes 67657, and 67657 - 65536 is 2121 again. Zero connections therefore shows that nothing
  // was wrapped.
  for (long long port : {server.port() + 65536LL, 0LL, server.port() - 65536LL}) {
    SCOPED_TRACE(port);
    SessionHandoff h = download(server.port(), {"a.txt"});
    h.port = QByteArray::number(port);
    hand(h);
    boxes.answer(plat::IDOK);
    start();
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QString::fromUtf8(kGeneralFailure));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("FTP Nowa sesja: BŁĄD POŁĄCZENIA"));
    EXPECT_TRUE(plat::terminated());
    EXPECT_EQ(server.connections(), 0);
    boxes.clear();
    form.reset();
    plat::resetTerminated();
  }
}

// The first SIZE is answered with 5 and the second is refused. The gauge is sampled at each work
// start: {false, 5} for the known file, then {true, 5}, busy but keeping the previous range.
TEST_F(ScriptedSendora, WithoutASizeTheGaugeIsBusyAndKeepsTheLastRange) {
  login();
  server.on("SIZE", "213 5\r\n");
  server.on("SIZE", "550 Could not get file size.\r\n");
  server.onTransfer("retr", data("12345"));
  server.onTransfer("retr", data("678"));
  hand(download(server.port(), {"known.txt", "unknown.txt"}));
  start();
  std::vector<std::pair<bool, std::int64_t>> seen;  // busy and maximum when each transfer began
  // The form's own handler runs first, so each sample is what that handler left on the gauge.
  form->FTP2->OnWorkBegin = [&](TIdComponent* s, TWorkMode m, std::int64_t max) {
    form->FTP2WorkBegin(s, m, max);
    seen.emplace_back(form->pasek->busy(), form->pasek->Max());
  };
  run();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_EQ(seen, (std::vector<std::pair<bool, std::int64_t>>{{false, 5}, {true, 5}}));
  EXPECT_EQ(readAll(at(QStringLiteral("unknown.txt"))), QByteArray("678"));
}

// Two ways to have nothing to act on: no hand-off file at all, or a hand-off with no entries. Port
// 21 is never reached, and the scripted server counts no connection across both cases.
TEST_F(ScriptedSendora, WithoutAUsableFileTheStartSaysSoAndEnds) {
  const struct {
    const char* what;
    std::function<void(Sendora&)> arrange;
  } cases[] = {
      {"no file", [](Sendora&) {}},
      {"no entries", [](Sendora& t) { t.hand(t.download(21, {})); }},
  };
  for (const auto& c : cases) {
    c.arrange(*this);
    boxes.answer(plat::IDOK);
    start();
    ASSERT_EQ(boxes.count(), 1) << c.what;
    EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Nowa sesja"));
    EXPECT_EQ(boxes.last().icon, BoxIcon::Stop);
    EXPECT_EQ(boxes.last().text, QStringLiteral("BŁĄD podczas tworzenia nowej sesji FTP\r\nBrak wystarczających "
                                                "parametrów połączenia\r\nOkno zostanie zamknięte"));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("BŁĄD: Brak parametrów..."));
    EXPECT_EQ(form->komunikat->text(), QStringLiteral("BŁĄD: Brak parametrów..."));
    EXPECT_TRUE(plat::terminated()) << c.what;
    EXPECT_TRUE(claimedCopyGone());
    boxes.clear();
    form.reset();
    plat::resetTerminated();
  }
  EXPECT_EQ(server.connections(), 0);
}

// What the start shows when the hand-off file gives it nothing to act on.
void expectMissingParameters(const testsupport::DialogDouble& boxes, TForm1& form, const char* what) {
  ASSERT_EQ(boxes.count(), 1) << what;
  EXPECT_EQ(boxes.last().title, QStringLiteral("Orbeline - Nowa sesja")) << what;
  EXPECT_EQ(boxes.last().text, QStringLiteral("BŁĄD podczas tworzenia nowej sesji FTP\r\nBrak wystarczających "
                                              "parametrów połączenia\r\nOkno zostanie zamknięte"))
      << what;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("BŁĄD: Brak parametrów...")) << what;
  EXPECT_TRUE(plat::terminated()) << what;
}

// The test expects none of these hand-off files to be taken. Each start shows the
// missing-parameters box and leaves the path's inode, mode and owner as they were, keeps a regular
// file's or link's content, and sends nothing to the server.
TEST_F(ScriptedSendora, OnlyAPrivateRegularFileOfTheUserIsTakenAnythingElseStaysUntouched) {
  login();
  writeFile(at(QStringLiteral("hostname")), "secret of another place");
  SessionHandoff planted = upload(server.port(), {QStringLiteral("hostname")});
  QList<QByteArray> lines;
  ASSERT_TRUE(plat::encodeHandoff(planted, &lines));
  QTemporaryDir elsewhere;
  // A separate file holds the same lines, so the link case has a real target. The final check
  // expects that target to be left unchanged.
  const QString target = elsewhere.filePath(QStringLiteral("record"));
  ASSERT_TRUE(plat::writeLines(target, lines, true));
  const QByteArray native = QFile::encodeName(handoffPath);
  const struct {
    const char* what;
    std::function<void()> arrange;
  } cases[] = {
      {"another user's file", [&] { ASSERT_EQ(::chown(native.constData(), 65534, 65534), 0); }},
      {"writable by everyone", [&] { ASSERT_EQ(::chmod(native.constData(), 0666), 0); }},
      {"writable by the group", [&] { ASSERT_EQ(::chmod(native.constData(), 0620), 0); }},
      {"a link to a private file elsewhere",
       [&] {
         ASSERT_TRUE(QFile::remove(handoffPath));
         ASSERT_TRUE(QFile::link(target, handoffPath));
       }},
      {"a pipe",
       [&] {
         ASSERT_TRUE(QFile::remove(handoffPath));
         ASSERT_EQ(::mkfifo(native.constData(), 0600), 0);
       }},
  };
  for (const auto& c : cases) {
    // Each round rewrites the hand-off file and then applies its case. The unlink at the end
    // removes whatever now sits at the path (file, link or pipe) so the next write starts clean.
    writeHandoff(lines);
    c.arrange();
    // lstat, not stat, so in the link case the link itself is compared and not the file it points
    // to.
    struct stat before {};
    ASSERT_EQ(::lstat(native.constData(), &before), 0);
    boxes.answer(plat::IDOK);
    start();
    expectMissingParameters(boxes, *form, c.what);
    struct stat after {};
    ASSERT_EQ(::lstat(native.constData(), &after), 0) << c.what;
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_mode, before.st_mode) << c.what;
    EXPECT_EQ(after.st_uid, before.st_uid) << c.what;
    // Content is read only from a regular file or a link. Opening a pipe for reading would block
    // with no writer.
    if (S_ISREG(after.st_mode) || S_ISLNK(after.st_mode)) {
      EXPECT_EQ(readAll(handoffPath), joined(lines)) << c.what;
    }
    EXPECT_TRUE(claimedCopyGone()) << c.what;
    boxes.clear();
    form.reset();
    plat::resetTerminated();
    ASSERT_EQ(::unlink(native.constData()), 0);
  }
  EXPECT_EQ(readAll(target), joined(lines));
  EXPECT_EQ(server.connections(), 0);
  EXPECT_EQ(server.dataReceived(), "");
}

TEST_F(ScriptedSendora, ADownloadGoesOnlyIntoAnAbsoluteLocalFolder) {
  login();
  // Every spec here is refused: a line with no "*", a relative folder, an empty folder before "*",
  // and an empty line. None of them reaches the server.
  const char* specs[] = {"/pub", "pobrane/*/pub", "*/pub", ""};
  for (const char* spec : specs) {
    writeHandoff({"0", "127.0.0.1", "tajne", "jan", spec, QByteArray::number(server.port()), "1", "a.txt"});
    boxes.answer(plat::IDOK);
    start();
    expectMissingParameters(boxes, *form, spec);
    boxes.clear();
    form.reset();
    plat::resetTerminated();
  }
  EXPECT_EQ(server.connections(), 0);
  // An absolute folder is taken.
  writeHandoff({"0", "127.0.0.1", "tajne", "jan", QFile::encodeName(localDir) + "/*/pub",
                QByteArray::number(server.port()), "1", "a.txt"});
  start();
  EXPECT_EQ(boxes.count(), 0);
  EXPECT_TRUE(form->Button2->isEnabled());
}

// A first line that is no number raises an Error box with the conversion text. The program keeps
// running with the window visible and the claimed copy still present. Only closing the window ends
// it and removes the copy.
TEST_F(ScriptedSendora, AFirstLineThatIsNoNumberStopsTheStartAndTheWindowStaysUntilClosed) {
  login();
  writeHandoff({"jeden", "127.0.0.1", "tajne", "jan", "/pub", QByteArray::number(server.port()), "1", "a.txt"});
  boxes.acceptError();
  start();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_EQ(boxes.last().text, QStringLiteral("'jeden' is not a valid integer value"));
  EXPECT_FALSE(plat::terminated());
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(server.connections(), 0);
  EXPECT_FALSE(claimedCopyGone());
  form->close();
  EXPECT_TRUE(plat::terminated());
  EXPECT_TRUE(claimedCopyGone());
}

// The password line starts with kProtectedMarker. The test name says the value after it does not
// open here; the start shows the general failure and never connects.
TEST_F(ScriptedSendora, APasswordThatDoesNotOpenHereIsNeverSent) {
  login();
  writeHandoff({"0", "127.0.0.1", QByteArray(plat::kProtectedMarker) + "bm90IG91cnMgYXQgYWxs", "jan", "/*/pub",
                QByteArray::number(server.port()), "1", "a.txt"});
  boxes.answer(plat::IDOK);
  start();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QString::fromUtf8(kGeneralFailure));
  EXPECT_TRUE(plat::terminated());
  EXPECT_EQ(server.connections(), 0);
}

// The server never sends its greeting. The timer presses Button3 or closes the window once the
// server has a connection. The start must then end with no box, disconnected, Button2 disabled and
// the socket closed by the client.
TEST_F(ScriptedSendora, CancellingOrClosingDuringAHeldGreetingEndsAtOnceWithoutABox) {
  for (bool close : {false, true}) {
    ScriptedFtpServer silent;
    silent.greeting("");
    hand(download(silent.port(), {"a.txt"}));
    QTimer poke;
    poke.setInterval(10);
    QObject::connect(&poke, &QTimer::timeout, [&] {
      // The timer is running before start() has made the window, so it waits for both the
      // connection and the window.
      if (silent.connections() == 0 || !form) return;
      poke.stop();
      if (close)
        form->close();
      else
        form->Button3->click();
    });
    poke.start();
    start();
    EXPECT_TRUE(plat::terminated()) << close;
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
    EXPECT_FALSE(form->FTP2->Connected());
    EXPECT_FALSE(form->Button2->isEnabled());
    EXPECT_TRUE(silent.waitForClientClose(5000));
    form.reset();
    plat::resetTerminated();
  }
}

// A server that floods blank lines in place of the greeting: the window keeps pumping, so
// "Anuluj" or closing ends the attempt at once.
TEST_F(ScriptedSendora, CancellingOrClosingDuringAFloodOfBlankLinesEndsAtOnce) {
  for (bool close : {false, true}) {
    SCOPED_TRACE(close ? "close" : "Anuluj");
    ScriptedFtpServer flooding;
    ScriptedFtpServer::Reply flood;
    // Blank lines are sent every 2 ms for 3000 ms in place of a greeting.
    flood.flood = "\r\n";
    flood.floodEveryMs = 2;
    flood.floodForMs = 3000;
    flooding.greeting(flood);
    hand(download(flooding.port(), {"a.txt"}));
    // The idle calls of the wait are counted: "at once" is no idle call after the one whose pump
    // pressed it, whatever time a busy machine takes meanwhile.
    int idles = 0, clickedAt = -1;
    // The counting hook pumps events, so the timer's press happens inside an idle call of the
    // wait. clickedAt records how many idle calls had run at that moment.
    netpack::SetIdleHook([&] {
      ++idles;
      QCoreApplication::processEvents(QEventLoop::AllEvents);
    });
    QTimer poke;
    poke.setInterval(10);
    QObject::connect(&poke, &QTimer::timeout, [&] {
      if (flooding.connections() == 0 || !form || !form->FTP2->Connected()) return;
      poke.stop();
      clickedAt = idles;
      if (close)
        form->close();
      else
        form->Button3->click();
    });
    poke.start();
    start();
    // The counting hook captures this round's locals, so plat::installIdleHook is called before
    // they go out of scope.
    plat::installIdleHook();
    ASSERT_GT(clickedAt, 0);  // pressed from the pump of an idle call of the wait
    EXPECT_LE(idles - clickedAt, 1);
    EXPECT_TRUE(plat::terminated());
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
    EXPECT_FALSE(form->FTP2->Connected());
    EXPECT_TRUE(flooding.waitForClientClose(5000));
    form.reset();
    plat::resetTerminated();
  }
}

// Once connected, closing the window leaves it visible and running; only Button3 ends the session.
// A hand-off file written meanwhile keeps its content, and only Quit follows the login.
TEST_F(ScriptedSendora, OnceConnectedOnlyTheBatchOrCancelEndsAndALaterHandOffStays) {
  login();
  hand(download(server.port(), {"a.txt"}));
  start();
  ASSERT_TRUE(form->FTP2->Connected());
  // A later hand-off writes its own file meanwhile: it is not this Sendora's to delete.
  writeHandoff({"1", "later"});
  form->close();
  EXPECT_TRUE(form->isVisible());
  EXPECT_FALSE(plat::terminated());
  form->Button3->click();
  EXPECT_TRUE(plat::terminated());
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(readAll(handoffPath), QByteArray("1\r\nlater\r\n"));
  EXPECT_EQ(afterLogin(), Lines{"Quit"});
}

// Closing the window stops a running batch: the transfer is aborted, its replies are waited for
// within their limit, what arrived stays as the partial file, and the program ends.
TEST_F(ScriptedSendora, ClosingDuringABatchStopsItPromptlyAndEndsTheProgram) {
  const QByteArray chunk = pattern(65536, 5);
  const struct {
    const char* what;
    // In the endless case data keeps coming and ABOR is answered with 226. In the other case one
    // chunk arrives with no final reply, and ABOR is left unanswered.
    bool endless;  // else: all data, then no final reply at all
  } cases[] = {{"endless data", true}, {"a final reply that never comes", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedFtpServer hostile;
    hostile.passive();
    hostile.scriptLogin();
    hostile.on("QUIT", "221 Bye\r\n");
    hostile.on("SIZE", "213 1000000000\r\n");
    Transfer t;
    t.data = chunk.toStdString();
    t.endless = c.endless;
    if (!c.endless) t.final.clear();
    hostile.onTransfer("retr", t);
    hostile.on("ABOR", c.endless ? "226 Abort successful\r\n" : "");
    const QString partial = at(QStringLiteral("big.bin"));
    QFile::remove(partial);
    hand(download(hostile.port(), {"big.bin", "next.bin"}));
    start();
    ASSERT_TRUE(form->Button2->isEnabled());
    // Set after the start and before the batch: it bounds the wait for owed replies, which the
    // close must finish within 2000 ms.
    form->FTP2->OwedReplyTimeoutMs = 300;
    // Closed once data has reached the file; a session that would not stop is cut after 15 s,
    // so that a refused close fails here instead of hanging.
    QElapsedTimer sinceClose;
    QTimer poke, watchdog;
    poke.setInterval(5);
    QObject::connect(&poke, &QTimer::timeout, [&] {
      // The close comes once the partial file holds at least 1 byte in the endless case, or the
      // whole 65536-byte chunk otherwise.
      if (QFileInfo(partial).size() < (c.endless ? 1 : chunk.size())) return;
      poke.stop();
      sinceClose.start();
      form->close();
    });
    watchdog.setSingleShot(true);
    // After 15 s the watchdog cuts the connection, so a close that did not stop the batch fails
    // the timing checks instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] { form->FTP2->Disconnect(); });
    poke.start();
    watchdog.start(15000);
    // The click returns only when the batch has ended. The close happens inside it, from the poke
    // timer.
    form->Button2->click();
    watchdog.stop();
    ASSERT_TRUE(sinceClose.isValid());
    EXPECT_LT(sinceClose.elapsed(), 2000);
    EXPECT_TRUE(plat::terminated());
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(form->FTP2->Connected());
    EXPECT_EQ(boxes.count(), 0) << (boxes.count() ? testsupport::describe(boxes.last()).toStdString() : "");
    EXPECT_TRUE(claimedCopyGone());
    // The session ends: with "Quit" when its replies came, dropped when they did not.
    EXPECT_TRUE(hostile.waitForClientClose(5000));
    ASSERT_TRUE(hostile.waitForLine("ABOR", 5000)) << ::testing::PrintToString(hostile.events());
    if (c.endless) {
      EXPECT_TRUE(hostile.waitForLine("Quit", 5000)) << ::testing::PrintToString(hostile.events());
    }
    const Lines lines = hostile.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "ABOR"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "retr next.bin"), 0);
    EXPECT_FALSE(QFileInfo::exists(at(QStringLiteral("next.bin"))));
    // The partial file holds what arrived, in order.
    const QByteArray got = readAll(partial);
    ASSERT_GE(got.size(), c.endless ? 1 : chunk.size());
    QByteArray expected;
    while (expected.size() < got.size()) expected += chunk;
    EXPECT_TRUE(got == expected.left(got.size()));
    if (!c.endless) {
      EXPECT_EQ(got.size(), chunk.size());
    }
    form.reset();
    plat::resetTerminated();
  }
}

TEST_F(ScriptedSendora, EntriesThatCannotBeTakenFailLikeARefusedTransfer) {
  login();
  server.on("SIZE", "213 1\r\n");
  server.onTransfer("retr", data("X"));
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("inner")));
  // localDir moves into "inner" after SetUp, so the download goes there while local.path() stays
  // the parent checked below.
  localDir += QStringLiteral("/inner");
  // The "../escape.txt" entry fails the batch before any command is sent, so good.txt is never
  // fetched. Nothing appears in inner or beside it.
  hand(download(server.port(), {"../escape.txt", "good.txt"}));
  boxes.answer(plat::mrOk);
  start();
  run();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QString::fromUtf8(kDownloadFailed));
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(afterLogin(), Lines{"Quit"});
  EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("inner")});
  EXPECT_TRUE(QDir(localDir).isEmpty());
}

// The named entry is a FIFO. SIZE is sent for it, then the batch fails before PASV. The FIFO stays
// a FIFO and good.txt is never fetched.
TEST_F(ScriptedSendora, AFifoUnderTheNameOfADownloadFailsLikeARefusedRetrieve) {
  login();
  server.on("SIZE", "213 1\r\n");
  server.onTransfer("retr", data("X"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), 0644), 0);
  hand(download(server.port(), {"pipe", "good.txt"}));
  boxes.answer(plat::mrOk);
  start();
  run();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QString::fromUtf8(kDownloadFailed));
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(afterLogin(), (Lines{"CWD /pub/", "type A", "type I", "SIZE pipe", "Quit"}));
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(at(QStringLiteral("pipe"))).constData(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_FALSE(QFile::exists(at(QStringLiteral("good.txt"))));
}

TEST_F(ScriptedSendora, AnUploadEntryThatIsNoRegularFileShowsTheErrorBox) {
  login();
  ASSERT_TRUE(QDir(localDir).mkpath(QStringLiteral("folder")));
  hand(upload(server.port(), {QStringLiteral("folder"), QStringLiteral("a.txt")}));
  writeFile(at(QStringLiteral("a.txt")), "a");
  boxes.acceptError();
  start();
  run();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().kind, BoxKind::Error);
  EXPECT_TRUE(boxes.last().text.contains(at(QStringLiteral("folder"))));
  ASSERT_TRUE(quitSent());
  EXPECT_EQ(afterLogin(), (Lines{"CWD /up", "type A", "Quit"}));
}

// ---- Work figures

TEST_F(Sendora, WorkFiguresAreSixtyFourBitAndFollowAtMostEveryFiftyMilliseconds) {
  // The clock double moves only through advance(), so the 50 ms spacing below is exact rather than
  // dependent on real time.
  testsupport::ClockDouble clock;
  form = std::make_unique<TForm1>();
  // The work start leaves the 2000 set here out of the figure. 8192 bytes show 9 KB, and
  // CopiedSoFarKB holds the same 9.
  form->CopiedSoFarKB = 2000;  // where the first file of the batch ended
  form->FTP2WorkBegin(nullptr, wmRead, 0);
  form->FTP2Work(nullptr, wmRead, 8192);
  EXPECT_EQ(form->lbl_ilosc->text(), QStringLiteral("Dotychczas skopiowano: 9 KB"));
  EXPECT_EQ(form->CopiedSoFarKB, 9);

  // Within 50 ms only the arithmetic runs; the last event shows what it came to.
  const std::int64_t big = std::int64_t(5) << 32;
  form->ExpectedSize = 2 * big;
  form->FTP2WorkBegin(nullptr, wmRead, 0);
  EXPECT_EQ(form->pasek->Max(), 2 * big);
  clock.advance(1000);
  // 1 MiB after 1000 ms is shown as 1024 KB/s.
  form->FTP2Work(nullptr, wmRead, 1024 * 1024);
  // Two decimals after the system's separator, no grouping.
  EXPECT_EQ(form->komunikat2->text(),
            QStringLiteral("Transfer: 1024") + QLocale().decimalPoint() + QStringLiteral("00 KB/s"));
  clock.advance(10);
  // This event comes 10 ms after the last shown one, inside 50 ms, so the gauge keeps 1 MiB until
  // the work end shows big.
  form->FTP2Work(nullptr, wmRead, big);
  EXPECT_EQ(form->pasek->Position(), 1024 * 1024);
  form->FTP2WorkEnd(nullptr, wmRead);
  EXPECT_EQ(form->pasek->Position(), big);
  // (1024 * 1024 + 9) / 1024 is 1024 in integer division, so the expected figure is big / 1024 + 1
  // KB, the same shape as 9 KB for 8192 bytes.
  EXPECT_EQ(form->lbl_ilosc->text(), QStringLiteral("Dotychczas skopiowano: ") +
                                         QString::number((big + (1024 * 1024 + 9) / 1024) / 1024) +
                                         QStringLiteral(" KB"));
  EXPECT_EQ(form->ExpectedSize, 0);
}

}  // namespace
