// The local file properties window and the network folder chooser.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <fcntl.h>
#include <unistd.h>

#include "AppDialogs.h"
#include "LocalPanel.h"
#include "LocalProperties.h"
#include "NetworkChooser.h"
#include "ShellFixture.h"
#include "StartedWindowFixture.h"
#include "Shares.h"

namespace {

// Fixture for the file-properties dialog over a started main window. Each test calls open() first,
// which starts the window and keeps Form12 in dialog; until then dialog is null.
class LocalProps : public StartedWindowTest {
 protected:
  // Language 1 gives the Polish texts and 0 the English ones, as the tests below check
  // ("Właściwości pliku" against "File properties").
  void open(int language = 1) {
    start(language);
    dialog = Form12;
  }
  // Uses POSIX open and ftruncate so the size travels as a 64-bit off_t; 5368709120 bytes is past
  // 2^32. O_TRUNC makes a second call on the same path set the size anew.
  void makeFile(const QString& path, std::int64_t size) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
    // An ASSERT in a void helper ends only this helper, not the calling test; later checks then
    // fail on their own.
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);  // sparse: no disk taken
    ::close(fd);
  }
  // Shows the folder and focuses the entry `name`.
  void focus(const QString& folderPath, const QString& name) {
    // Lists the folder, then searches the listing by exact name. The first match becomes the
    // current row and the search stops.
    ASSERT_TRUE(form->katalog->setDirectory(folderPath));
    for (int i = 0; i < form->pliki->count(); ++i)
      if (form->pliki->fileName(i) == name) {
        form->pliki->setCurrentRow(i);
        return;
      }
    // FAIL records a fatal failure and returns from focus only, so the caller goes on with
    // whatever row was current before.
    FAIL() << "no entry " << name.toStdString();
  }

  // Points at the application's Form12 once open() has run; the tests never own or delete it.
  TForm12* dialog = nullptr;
};

// The type comes from the last four characters, case ignored. "Photo.JPG" ends in ".JPG", a
// graphic file; "page.html" ends in "html", with no dot, so no data; "a.htm" ends in ".htm", HTML;
// ".txt" is exactly four characters and matches; "txt" is only three and gives no data.
TEST(LocalPropsTexts, TypesByTheLastFourCharactersAndSizesRoundedDown) {
  struct Case {
    const char* name;
    const char* polish;
    const char* english;
  };
  for (const Case& c : {Case{"Photo.JPG", "Plik graficzny", "Graphic file"}, Case{"page.html", "Brak danych", "No data"},
                        Case{"image.jpeg", "Brak danych", "No data"}, Case{"a.htm", "Plik strony HTML", "HTML file"},
                        Case{"Unit1.PAS", "Plik środowiska programistycznego", "Development environment file"},
                        Case{"x.dcu", "Plik środowiska programistycznego", "Development environment file"},
                        Case{".txt", "Plik tekstowy", "Text file"}, Case{"txt", "Brak danych", "No data"},
                        Case{"a.tgz", "Plik systemu operacyjnego Unix lub Linux", "Unix or Linux file"},
                        Case{"x.bat", "Plik wasadowy", "Bath file"}, Case{"d.pdf", "Plik Acrobat rider", "Acrobat Rider file"},
                        Case{"noext", "Brak danych", "No data"}, Case{"Ä.ÄXE", "Brak danych", "No data"}}) {
    // The second argument picks the Polish text when true and the English one when false.
    EXPECT_EQ(TForm12::typeText(QString::fromUtf8(c.name), true), QString::fromUtf8(c.polish)) << c.name;
    EXPECT_EQ(TForm12::typeText(QString::fromUtf8(c.name), false), QString::fromUtf8(c.english)) << c.name;
  }
  struct Size {
    std::int64_t bytes;
    const char* text;
  };
  // Each unit is rounded down on its own: 2047 / 1024 gives 1 KB and 2047 / 1048576 gives 0 MB.
  // The 5 GiB case gives 5242880 KB and 5120 MB, which needs 64-bit arithmetic.
  for (const Size& s : {Size{0, "0 B/ 0 KB/0 MB"}, Size{1023, "1023 B/ 0 KB/0 MB"}, Size{2047, "2047 B/ 1 KB/0 MB"},
                        Size{1048576, "1048576 B/ 1024 KB/1 MB"}, Size{5368709120LL, "5368709120 B/ 5242880 KB/5120 MB"}})
    EXPECT_EQ(TForm12::sizeText(s.bytes), QLatin1String(s.text));
}

TEST_F(LocalProps, DescribesTheFocusedFileWith64BitSizeAndDate) {
  open();
  // 5368709120 is larger than any 32-bit count, so a truncated size would show up in the rozmiar
  // text.
  makeFile(file(QStringLiteral("big.iso")), 5368709120LL);
  makeFile(file(QStringLiteral("Photo.JPG")), 2047);
  focus(folder(), QStringLiteral("big.iso"));
  dialog->FormActivate();
  EXPECT_EQ(dialog->w_katalog->text(), folder());
  EXPECT_EQ(dialog->w_nazwa->text(), QStringLiteral("big.iso"));
  EXPECT_EQ(dialog->w_rozmiar->text(), QStringLiteral("5368709120 B/ 5242880 KB/5120 MB"));
  // makeFile has just written the file, so its modification date is today, shown in the system
  // locale's short format.
  EXPECT_EQ(dialog->modyfikowany->text(), QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat));
  // ".iso" is in no type table, so the Polish "no data" text is shown.
  EXPECT_EQ(dialog->w_typ->text(), QStringLiteral("Brak danych"));
  EXPECT_EQ(dialog->panel2->text(), QStringLiteral("Właściwości pliku"));
  // No focused entry: the first selected one, as opening does.
  form->pliki->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  form->pliki->clearSelection();
  for (int i = 0; i < form->pliki->count(); ++i)
    if (form->pliki->fileName(i) == QLatin1String("Photo.JPG")) form->pliki->item(i)->setSelected(true);
  // The current row is dropped again after selecting, so activation has no focused entry and must
  // fall back to the first selected one.
  form->pliki->setCurrentRow(-1, QItemSelectionModel::NoUpdate);
  dialog->FormActivate();
  EXPECT_EQ(dialog->w_nazwa->text(), QStringLiteral("Photo.JPG"));
  // 2047 bytes is 1 KB after rounding down and 0 MB.
  EXPECT_EQ(dialog->w_rozmiar->text(), QStringLiteral("2047 B/ 1 KB/0 MB"));
  EXPECT_EQ(dialog->w_typ->text(), QStringLiteral("Plik graficzny"));
  // Gone since the listing: folder and name, nothing stale.
  ASSERT_TRUE(QFile::remove(file(QStringLiteral("Photo.JPG"))));
  dialog->FormActivate();
  EXPECT_EQ(dialog->w_nazwa->text(), QStringLiteral("Photo.JPG"));
  EXPECT_EQ(dialog->w_katalog->text(), folder());
  EXPECT_TRUE(dialog->w_rozmiar->text().isEmpty());
  EXPECT_TRUE(dialog->modyfikowany->text().isEmpty());
  EXPECT_TRUE(dialog->w_typ->text().isEmpty());
}

// Runs in English in a temporary folder. cleanPath makes the expected folder text match the
// panel's form of the path.
TEST_F(LocalProps, EnglishTextsAndAFolderAtTheRoot) {
  open(0);
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString folderPath = QDir::cleanPath(dir.path());
  // The name ends in ".txt", so its type is "Text file".
  const QString name = QStringLiteral("orbeline-props.txt");
  // 1023 bytes stays under 1 KB, so it reads 0 KB and 0 MB.
  makeFile(folderPath + QLatin1Char('/') + name, 1023);
  focus(folderPath, name);
  dialog->FormActivate();
  EXPECT_EQ(dialog->w_katalog->text(), folderPath);
  EXPECT_EQ(dialog->w_rozmiar->text(), QStringLiteral("1023 B/ 0 KB/0 MB"));
  EXPECT_EQ(dialog->w_typ->text(), QStringLiteral("Text file"));
  EXPECT_EQ(dialog->panel2->text(), QStringLiteral("File properties"));
  EXPECT_EQ(dialog->Label4->text(), QStringLiteral("File is in directory:"));
  EXPECT_EQ(dialog->lbl_modyfikowany->text(), QStringLiteral("Modified:"));
  // The root folder is shown as "/" (nothing is written there).
  ASSERT_TRUE(form->katalog->setDirectory(QStringLiteral("/")));
  dialog->FormActivate();
  EXPECT_EQ(dialog->w_katalog->text(), QStringLiteral("/"));
}

// The dialog is frameless and kept on top. Both ways of closing put server, user and password back
// from the kopia_* edits. The current directory keeps its own text.
TEST_F(LocalProps, OkAndEscCloseAndRestoreTheHeaderFromTheCopies) {
  open();
  EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
  form->kopia_ftp->setText(QStringLiteral("ftp.example.org"));
  form->kopia_ures->setText(QStringLiteral("jan"));
  form->kopia_haslo->setText(QStringLiteral("pw"));
  // Way 0 closes with the OK button and way 1 with the Escape key, after the same setup.
  for (int way = 0; way < 2; ++way) {
    form->FTpServer->clear();
    // The copy follows the current directory: no stale directory comes back.
    form->CurrentDirEdit->setText(QStringLiteral("/"));
    form->kopia_dir->setText(QStringLiteral("/stale"));
    form->CurrentDirEdit->setText(QStringLiteral("/pub"));
    // show() is used rather than a modal loop, so the click or key below closes it right away and
    // the checks run at once.
    dialog->show();
    if (way == 0) dialog->Button1->click();
    else QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(form->FTpServer->text(), QStringLiteral("ftp.example.org"));
    EXPECT_EQ(form->UserID->text(), QStringLiteral("jan"));
    EXPECT_EQ(form->Password2->text(), QStringLiteral("pw"));
    EXPECT_EQ(form->CurrentDirEdit->text(), QStringLiteral("/pub"));
  }
}

// ---- Network folder chooser

TEST(NetworkShares, MountTableGivesUncNamesOfSharesOnly) {
  // Only network mounts become shares. ext4, proc, the gvfsd-fuse mount itself and the root export
  // "nfsroot:/" do not appear among the expected shares. The \040 escapes turn into spaces, "jan@"
  // is dropped from the sshfs source, and an empty sshfs path becomes "~".
  const QByteArray table =
      "/dev/sda1 / ext4 rw 0 0\n"
      "proc /proc proc rw 0 0\n"
      "//files/Public /mnt/pub cifs rw 0 0\n"
      "//nas/Media\\040Box/films /media/my\\040films smb3 rw 0 0\n"
      "store:/export/home /net/home nfs4 rw 0 0\n"
      "jan@build:/srv/src /home/jan/src fuse.sshfs rw 0 0\n"
      "build: /home/jan/b fuse.sshfs rw 0 0\n"
      "nfsroot:/ /net/root nfs rw 0 0\n"
      "gvfsd-fuse /run/user/0/gvfs fuse.gvfsd-fuse rw 0 0\n";
  // Besides the mount table, it takes the gvfs folder and the names found there. Those names give
  // UNC paths with %20 decoded, while the folder keeps the raw name; "junk" gives nothing.
  const QList<plat::NetworkShare> shares = plat::sharesOf(
      table, QStringLiteral("/run/user/0/gvfs"),
      {QStringLiteral("smb-share:server=pc1,share=doc%20s,user=jan"), QStringLiteral("sftp:host=box"),
       QStringLiteral("junk")});
  // Listed in alphabetical UNC order. Comparing the joined text checks that order as well as the
  // contents.
  const QList<plat::NetworkShare> expected{
      {QStringLiteral("\\\\box\\sftp"), QStringLiteral("/run/user/0/gvfs/sftp:host=box")},
      {QStringLiteral("\\\\build\\srv\\src"), QStringLiteral("/home/jan/src")},
      {QStringLiteral("\\\\build\\~"), QStringLiteral("/home/jan/b")},
      {QStringLiteral("\\\\files\\Public"), QStringLiteral("/mnt/pub")},
      {QStringLiteral("\\\\nas\\Media Box\\films"), QStringLiteral("/media/my films")},
      {QStringLiteral("\\\\pc1\\doc s"), QStringLiteral("/run/user/0/gvfs/smb-share:server=pc1,share=doc%20s,user=jan")},
      {QStringLiteral("\\\\store\\export\\home"), QStringLiteral("/net/home")},
  };
  // Joining into one string makes a failure print both whole lists side by side.
  QStringList got, want;
  for (const auto& x : shares) got << x.unc + QStringLiteral(" -> ") + x.folder;
  for (const auto& x : expected) want << x.unc + QStringLiteral(" -> ") + x.folder;
  EXPECT_EQ(got.join(QLatin1Char('\n')).toStdString(), want.join(QLatin1Char('\n')).toStdString());
  // The share part of the name matches in any case ("FILES\public"). The rest of the path is
  // appended with forward slashes.
  EXPECT_EQ(plat::folderOfUnc(shares, QStringLiteral("\\\\FILES\\public\\a\\b")), QStringLiteral("/mnt/pub/a/b"));
  EXPECT_EQ(plat::folderOfUnc(shares, QStringLiteral("\\\\files\\Public")), QStringLiteral("/mnt/pub"));
  EXPECT_TRUE(plat::folderOfUnc(shares, QStringLiteral("\\\\files\\Other")).isEmpty());
  // A path whose ".." would climb out of the share gives no folder; so does a local path.
  EXPECT_TRUE(plat::folderOfUnc(shares, QStringLiteral("\\\\files\\Public\\..\\..\\etc")).isEmpty());
  EXPECT_TRUE(plat::folderOfUnc(shares, QStringLiteral("/mnt/pub")).isEmpty());
}

// Adds a temporary share holding docs/old and replaces the share source with two entries, the
// second pointing at a folder that does not exist.
class Chooser : public LocalProps {
 protected:
  void SetUp() override {
    LocalProps::SetUp();
    ASSERT_TRUE(QDir(share.path()).mkpath(QStringLiteral("docs/old")));
    // The lambda captures this, so TearDown resets the source to an empty function before the
    // fixture, and share with it, go away.
    plat::setShareSource([this] {
      return QList<plat::NetworkShare>{{QStringLiteral("\\\\server\\pub"), share.path()},
                                       {QStringLiteral("\\\\gone\\x"), share.path() + QStringLiteral("/missing")}};
    });
  }
  void TearDown() override {
    plat::setShareSource({});
    LocalProps::TearDown();
  }
  // Breadth-first search from the network root by each node's path. It sees only children already
  // created, so nodes not yet expanded hide their subfolders, and it returns nullptr when nothing
  // matches.
  QTreeWidgetItem* node(Tfrm_siec& c, const QString& path) {
    QList<QTreeWidgetItem*> todo{c.cmb_siec->topLevelItem(0)};
    while (!todo.isEmpty()) {
      QTreeWidgetItem* it = todo.takeFirst();
      if (Tfrm_siec::nodePath(it) == path) return it;
      for (int i = 0; i < it->childCount(); ++i) todo << it->child(i);
    }
    return nullptr;
  }
  // Makes the item current and then runs the click handler, which fills Edit1 from that node.
  void pick(Tfrm_siec& c, QTreeWidgetItem* it) {
    c.cmb_siec->setCurrentItem(it);
    c.cmb_siecClick();
  }
  QTemporaryDir share;
};

// The hook keyed by "frm_siec" runs while the chooser's modal loop is inside siecClick. Each
// boxes.answer pre-answers the message box the next OKClick raises.
TEST_F(Chooser, RootRefusedShareAcceptedIntoTheLocalPanel) {
  open();
  bool ran = false;
  onModal[QStringLiteral("frm_siec")] = [&] {
    ran = true;
    auto* c = form->findChild<Tfrm_siec*>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->windowTitle(), QStringLiteral("Wybierz zasób sieciowy..."));
    const QString before = form->katalog->directory();
    // Nothing chosen.
    boxes.answer(plat::IDOK);
    c->OKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nie wybrano żadnego zasobu sieciowego..."));
    // The network root is no UNC path.
    pick(*c, c->cmb_siec->topLevelItem(0));
    EXPECT_EQ(c->Edit1->text(), QStringLiteral("Sieć"));
    boxes.answer(plat::IDOK);
    c->OKClick();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Błędnie wybrany zasób sieciowy.\r\nNie może być ścieżek lokalnych tyko "
                                                "sieciowe\r\nNp. \\\\Nazwa komputera\\Katalog\\"));
    // A share whose folder cannot be opened: a message, the chooser open, the panel unchanged.
    pick(*c, node(*c, QStringLiteral("\\\\gone\\x")));
    boxes.answer(plat::IDOK);
    c->OKClick();
    EXPECT_EQ(boxes.last().icon, testsupport::BoxIcon::Stop);
    EXPECT_EQ(c->result(), QDialog::Rejected);
    EXPECT_EQ(form->katalog->directory(), before);
    // Subfolders are read when their node opens.
    QTreeWidgetItem* pub = node(*c, QStringLiteral("\\\\server\\pub"));
    ASSERT_TRUE(pub);
    EXPECT_EQ(pub->childCount(), 0);
    pub->setExpanded(true);
    QTreeWidgetItem* docs = node(*c, QStringLiteral("\\\\server\\pub\\docs"));
    ASSERT_TRUE(docs);
    docs->setExpanded(true);
    pick(*c, node(*c, QStringLiteral("\\\\server\\pub\\docs\\old")));
    EXPECT_EQ(c->Edit1->text(), QStringLiteral("\\\\server\\pub\\docs\\old"));
    // A valid subfolder accepts the chooser and moves the local panel to the matching folder under
    // the share.
    c->OKClick();
    EXPECT_EQ(c->result(), QDialog::Accepted);
    EXPECT_EQ(form->katalog->directory(), QDir(share.path()).filePath(QStringLiteral("docs/old")));
  };
  form->siecClick();
  EXPECT_TRUE(ran);
  EXPECT_FALSE(form->findChild<Tfrm_siec*>());  // made for one use
}

// Built directly on the stack as a child of the form and shown without a modal loop. Escape on the
// tree rejects it and leaves the panel as it was.
TEST_F(Chooser, EscClosesWithoutAChange) {
  open();
  Tfrm_siec c(form.get());
  const QString before = form->katalog->directory();
  c.show();
  pick(c, node(c, QStringLiteral("\\\\server\\pub")));
  QTest::keyClick(c.cmb_siec, Qt::Key_Escape);
  EXPECT_FALSE(c.isVisible());
  EXPECT_EQ(c.result(), QDialog::Rejected);
  EXPECT_EQ(form->katalog->directory(), before);
}

}  // namespace
