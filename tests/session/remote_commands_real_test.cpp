// The remote commands against a real server: a new directory, a rename, the deletion of two
// files and a directory, the letter-case pass beside colliding names, SITE and the system text,
// opening a remote file over a local executable, the properties of a file and the raw listing
// viewer; names with blanks and Polish letters throughout.
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <sys/stat.h>

#include "CommonDialogsDouble.h"
#include "RealFtpServer.h"
#include "RemoteCommandsFixture.h"
#include "ShellDouble.h"

namespace {

// Starts a real FTP server rooted in a temporary directory, connects the main window to it, and
// drives the remote commands through their click handlers while scripted answers stand in for
// message boxes and modal windows. Each test writes its files into the server root before start,
// so the first listing shows them. Results are checked both on disk in the root and in the command
// lines the client sent. SetUp skips every test when the server package is missing.
class RealCommands : public RemoteCommandsBase {
 protected:
  void SetUp() override {
    RemoteCommandsBase::SetUp();
    if (!RealFtpServer::available()) GTEST_SKIP() << "pyftpdlib is not installed";
    ASSERT_TRUE(serverRoot.isValid());
    // Cleaning the path keeps remote() to one slash between root and name.
    rootDir = QDir::cleanPath(serverRoot.path());
  }
  void start(int language = 1) {
    server = std::make_unique<RealFtpServer>(rootDir.toStdString());
    open(language);
    connectTo(server->port(), server->user(), server->password());
    form->l3ColumnClick(0);  // sorted by caption: a known order
  }
  QString remote(const QString& name) const { return rootDir + QLatin1Char('/') + name; }
  // Lines starting with each of `prefixes` (the command word in any case) were sent in this order.
  bool inOrder(const std::vector<std::string>& prefixes) const {
    size_t at = 0;
    for (const std::string& p : prefixes) {
      const QByteArray want = QByteArray::fromStdString(p).toUpper();
      while (at < sent.size() && !QByteArray::fromStdString(sent[at]).toUpper().startsWith(want)) ++at;
      if (at == sent.size()) return false;
      ++at;
    }
    return true;
  }
  QTemporaryDir serverRoot;
  QString rootDir;
  std::unique_ptr<RealFtpServer> server;
};

TEST_F(RealCommands, CreateRenameAndDeleteFilesAndADirectory) {
  writeFile(remote(QStringLiteral("a plik ź.txt")), "one");
  writeFile(remote(QStringLiteral("b plik.txt")), "two");
  start();
  boxes.answerInput(QStringLiteral("c nowy katalog ż"));
  form->n_katalogClick();
  EXPECT_TRUE(QFileInfo(remote(QStringLiteral("c nowy katalog ż"))).isDir());
  EXPECT_TRUE(captions().contains(QStringLiteral("c nowy katalog ż")));

  selectRemote({QStringLiteral("b plik.txt")});
  boxes.answerInput(QStringLiteral("b po zmianie ą.txt"));
  form->n_serwerClick();
  EXPECT_EQ(readAll(remote(QStringLiteral("b po zmianie ą.txt"))), QByteArray("two"));
  EXPECT_TRUE(captions().contains(QStringLiteral("b po zmianie ą.txt")));

  // Clearing here leaves only the deletion's lines for inOrder.
  sent.clear();
  selectRemote({QStringLiteral("a plik ź.txt"), QStringLiteral("b po zmianie ą.txt"), QStringLiteral("c nowy katalog ż")});
  // This one IDYES answers every box the deletion raises; three boxes are expected.
  boxes.answer(plat::IDYES);
  form->usun_katClick();
  EXPECT_EQ(boxes.count(), 3) << describeBoxes();
  // After the deletions the client reads its directory and lists it again, which empties the
  // captions.
  EXPECT_TRUE(inOrder({"DELE a plik \xc5\xba.txt", "DELE b po zmianie \xc4\x85.txt", "RMD c nowy katalog \xc5\xbc", "PWD", "LIST"}));
  EXPECT_EQ(QDir(rootDir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
  EXPECT_TRUE(captions().isEmpty());
  EXPECT_FALSE(win->isVisible());
  EXPECT_TRUE(win->roz->isEnabled());
  form->roz2Click();
}

TEST_F(RealCommands, LetterCasePassStopsBeforeReplacingAnEntry) {
  writeFile(remote(QStringLiteral("0 Mixed Ż.Txt")), "mixed");
  writeFile(remote(QStringLiteral("a.txt")), "lower");
  writeFile(remote(QStringLiteral("A.TXT")), "upper");
  start();
  // onModal clicks Form15's change button as soon as that window opens modally.
  boxes.answer(plat::mrOk);
  onModal["Form15"] = [] { Form15->ZmienClick(); };
  form->zamienClick();
  ASSERT_EQ(boxes.count(), 1) << describeBoxes();
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby zmienić nazwę katalogu"));
  EXPECT_EQ(readAll(remote(QStringLiteral("0 mixed Ż.txt"))), QByteArray("mixed"));
  EXPECT_EQ(readAll(remote(QStringLiteral("a.txt"))), QByteArray("lower"));
  EXPECT_EQ(readAll(remote(QStringLiteral("A.TXT"))), QByteArray("upper"));
  // Only the first name is lowered, and Ż keeps its capital. The pass ends at the box, before
  // A.TXT could become a.txt over the existing file.
  EXPECT_EQ(sentOf({"RNTO"}), std::vector<std::string>{"RNTO 0 mixed \xc5\xbb.txt"});
  form->roz2Click();
}

TEST_F(RealCommands, SiteCommandAndTheSystemText) {
  writeFile(remote(QStringLiteral("skrypt z odstępem.sh")), "#!/bin/sh\n");
  // Starting from 0644 means the 0755 checked below can only come from the SITE command.
  ASSERT_EQ(::chmod(QFile::encodeName(remote(QStringLiteral("skrypt z odstępem.sh"))).constData(), 0644), 0);
  start();
  onModal["Form9"] = [] {
    Form9->FormActivate();
    Form9->Edit1->setText(QStringLiteral("CHMOD 755 skrypt z odstępem.sh"));
    EXPECT_TRUE(Form9->Edit1KeyPress(Qt::Key_Return));
  };
  form->komendaClick();
  EXPECT_EQ(boxes.count(), 0) << describeBoxes();
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(remote(QStringLiteral("skrypt z odstępem.sh"))).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  onModal["Form9"] = [] {
    Form9->FormActivate();
    // The second entry of the command list puts the server's system reply into Edit1, leading
    // blank included.
    Form9->cmb_komenda->setCurrentIndex(1);
    Form9->wykonajClick();
    EXPECT_EQ(Form9->Edit1->text(), QStringLiteral(" UNIX Type: L8"));
  };
  form->komendaClick();
  form->roz2Click();
}

TEST_F(RealCommands, OpeningARemoteScriptOverALocalExecutableOnlyOpensIt) {
  const QString name = QStringLiteral("skrypt ż.sh");
  writeFile(remote(name), "#!/bin/sh\necho remote\n");
  // A local file of the same name, marked executable, is what makes the client warn before it
  // opens the file.
  writeFile(at(name), "old local program");
  ASSERT_EQ(::chmod(QFile::encodeName(at(name)).constData(), 0755), 0);
  testsupport::ShellDouble shell;
  start(0);
  click(name);
  boxes.answer(plat::IDYES);
  form->otworz_plik_ftpClick();
  ASSERT_EQ(boxes.count(), 1) << describeBoxes();
  EXPECT_EQ(boxes.last().text, QStringLiteral("The file skrypt ż.sh can run a program. Open it?"));
  // The download replaced the local file before it was opened, and the shell was asked only to
  // open it, never to run it.
  EXPECT_EQ(readAll(at(name)), QByteArray("#!/bin/sh\necho remote\n"));
  ASSERT_EQ(shell.calls().size(), 1u);
  EXPECT_EQ(shell.calls()[0].kind, testsupport::ShellCall::Open);
  EXPECT_EQ(shell.calls()[0].target, at(name));
  form->roz2Click();
}

TEST_F(RealCommands, PropertiesAndTheRawListingViewer) {
  // 70000 bytes is 70000 / 1024 = 68.36, shown as 68 KB and 0 MB in the properties line.
  writeFile(remote(QStringLiteral("zażółć gęślą.txt")), QByteArray(70000, 'x'));
  ASSERT_TRUE(QDir(rootDir).mkdir(QStringLiteral("katalog ą")));
  start();
  QStringList seen;
  onModal["Form11"] = [&] {
    Form11->FormActivate();
    seen << Form11->w_serwer->text() << Form11->w_nazwa->text() << Form11->w_rozmiar->text() << Form11->w_typ->text();
    Form11->Button1Click();
  };
  click(QStringLiteral("zażółć gęślą.txt"));
  form->wlasciwosciClick();
  EXPECT_EQ(seen, (QStringList{QStringLiteral("127.0.0.1"), QStringLiteral("zażółć gęślą.txt"),
                               QStringLiteral("70000 B/ 68 KB/0 MB"), QStringLiteral("Plik tekstowy")}));

  testsupport::CommonDialogsDouble common;
  onModal["Form16"] = [&] {
    const QString text = Form16->memo1->toPlainText();
    const QStringList lines = text.split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Szczegóły katalogów i plików na: 127.0.0.1"));
    EXPECT_EQ(lines[3], QString(22, QLatin1Char('-')));
    EXPECT_TRUE(text.contains(QStringLiteral("katalog ą")));
    EXPECT_TRUE(text.contains(QStringLiteral("70000")));
    // The save answer has no extension; the file appears as katalogi.txt holding RTF.
    common.saveAnswers.push_back(QDir(folder()).filePath(QStringLiteral("katalogi")));
    Form16->zapiszClick();
    common.printAnswers.push_back(true);
    Form16->drukujClick();
  };
  form->Wicej1Click();
  EXPECT_EQ(common.saveDefaults, QStringList{QStringLiteral("katalogi")});
  EXPECT_TRUE(readAll(file(QStringLiteral("katalogi.txt"))).startsWith("{\\rtf1"));
  ASSERT_EQ(common.printedTitles.size(), 1);
  EXPECT_TRUE(common.printedTitles[0].startsWith(QStringLiteral("Szczegóły katalogów")));
  // The print title is checked to stay within 255 UTF-8 bytes.
  EXPECT_LE(common.printedTitles[0].toUtf8().size(), 255);
  form->roz2Click();
}

}  // namespace
