// The dialogs of the remote commands without a server: file types and permission boxes of the
// properties, letter case and its percentages, the local letter-case pass, the raw listing
// viewer's plain text, save, print and font, and the window make-up.
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "CommonDialogsDouble.h"
#include "LocalProperties.h"
#include "MouseDrag.h"
#include "RemoteCommandsFixture.h"

namespace {

// The type comes from the last four characters, lower-cased. "a.tar.gz" ends in "r.gz" and
// "photo.jpeg" in "jpeg", so both give no data. "abc" is shorter than four characters, and ".zip"
// matches as a whole.
TEST(RemoteFileType, LastFourCharactersInLowerCase) {
  struct Case {
    const char* name;
    const char* polish;
    const char* english;
  };
  const Case cases[] = {
      {"Readme.TXT", "Plik tekstowy", "Text file"},
      {"index.html", "Brak danych", "No data"},
      {"photo.jpeg", "Brak danych", "No data"},
      {"a.tar.gz", "Brak danych", "No data"},
      {"LOGO.JPG", "Plik graficzny", "Graphic file"},
      {"x.bmp", "Plik graficzny", "Graphic file"},
      {"kit.tgz", "Plik systemu operacyjnego Unix lub Linux", "Unix or Linux file"},
      {"banner.FLA", "Plik banerów WWW Macromedia Flash", "Macromedia Flash banner WWW file"},
      {"data.dat", "Plik danych", "Data file"},
      {"abc", "Brak danych", "No data"},
      {".zip", "Plik skompresowany", "Archive file (compression)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(orb::fileTypeText(QString::fromUtf8(c.name), true), QString::fromUtf8(c.polish));
    EXPECT_EQ(orb::fileTypeText(QString::fromUtf8(c.name), false), QString::fromUtf8(c.english));
  }
}

// The remote and the local properties share one table but keep their own sets and wordings.
TEST(RemoteFileType, TheLocalPropertiesKnowMoreTypesAndWordSomeApart) {
  struct Case {
    const char* name;
    const char* remote[2];  // Polish, English
    const char* local[2];
  };
  // The same name may differ: run.COM is unknown to the remote table but an executable to the
  // local one, and the pdf and rpm rows differ only in wording.
  const Case cases[] = {
      {"run.COM", {"Brak danych", "No data"}, {"Plik wykonywalny", "Executable file"}},
      {"a.exe", {"Plik wykonywalny", "Executable file"}, {"Plik wykonywalny", "Executable file"}},
      {"doc.pdf", {"Plik Acrobat rider", "Acrobat rider file"}, {"Plik Acrobat rider", "Acrobat Rider file"}},
      {"p.rpm",
       {"Skompresowany plik systemu Unix/Linux", "Archive file Unix/Linux (compression)"},
       {"Skompresowany plik systemu Unix lub Linux", "Archive file Unix or Linux (compression)"}},
      {"x.log", {"Brak danych", "No data"}, {"Plik logów", "Log file"}},
      {"set.cab", {"Brak danych", "No data"}, {"Skompresowany plik Microsoft", "Microsoft compress file"}},
      {"d.dat", {"Plik danych", "Data file"}, {"Plik danych", "Data file"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromUtf8(c.name);
    EXPECT_EQ(orb::fileTypeText(name, true), QString::fromUtf8(c.remote[0]));
    EXPECT_EQ(orb::fileTypeText(name, false), QString::fromUtf8(c.remote[1]));
    // TForm12::typeText is the local properties' own lookup.
    EXPECT_EQ(TForm12::typeText(name, true), QString::fromUtf8(c.local[0]));
    EXPECT_EQ(TForm12::typeText(name, false), QString::fromUtf8(c.local[1]));
  }
}

TEST(LetterCase, OnlyAsciiLettersAndHalvesToEven) {
  // Only ASCII letters change case; Ż, Ó and Ł stay as they are.
  EXPECT_EQ(orb::asciiCase(QStringLiteral("ŻÓŁW.TXT"), false), QStringLiteral("ŻÓŁw.txt"));
  EXPECT_EQ(orb::asciiCase(QStringLiteral("żółw.txt"), true), QStringLiteral("żółW.TXT"));
  // The byte-string form also changes only ASCII letters, leaving every byte above 0x7f and the
  // space unchanged.
  EXPECT_EQ(orb::asciiCase(std::string("\xbf\xf3\xb3w Ab.txt"), true), std::string("\xbf\xf3\xb3W AB.TXT"));
  struct Case {
    int index, count, percent;
  };
  // Halves round to even: 1/8 = 12.5 gives 12, 3/8 = 37.5 gives 38, and 3/200 = 1.5 gives 2. A
  // count of 0 gives 0 instead of dividing, and 1/200 = 0.5 gives 0.
  for (const Case& c : {Case{1, 8, 12}, Case{3, 8, 38}, Case{5, 8, 62}, Case{7, 8, 88}, Case{1, 2, 50}, Case{1, 3, 33},
                        Case{2, 3, 67}, Case{0, 0, 0}, Case{1, 200, 0}, Case{3, 200, 2}})
    EXPECT_EQ(orb::roundedPercent(c.index, c.count), c.percent) << c.index << "/" << c.count;
}

class RemoteDialogs : public RemoteCommandsBase {};

TEST_F(RemoteDialogs, PermissionBoxesFollowTheRawLine) {
  open();
  TForm11* d = Form11;
  // The order owner, group, others, each read, write, execute, matches the positions of the
  // expected strings.
  const QList<QCheckBox*> all{d->w_r, d->w_w, d->W_e, d->g_r, d->g_w, d->g_e, d->o_r, d->o_w, d->o_e};
  struct Case {
    const char* line;
    const char* ticked;  // one character per box
  };
  // Only a literal r, w or x ticks a box: in "-rwsr-xr-T" the s and T tick nothing. The line in
  // the other listing format, a three-character mode and an empty line all leave the missing boxes
  // unticked.
  for (const Case& c : {Case{"-rwxr-x--- 1 user group 512 Jan 01 2004 a.sh", "111101000"},
                        Case{"12-15-26  02:19AM       <DIR>  pub", "000000000"},
                        Case{"-rwsr-xr-T 1 u g 1 Jan 01 2004 s", "110101100"},
                        Case{"-rw", "110000000"}, Case{"", "000000000"}}) {
    SCOPED_TRACE(c.line);
    // Every box is ticked first, so each case proves that Atrybuty_plikow also unticks.
    for (QCheckBox* b : all) b->setChecked(true);
    d->Atrybuty_plikow(c.line);
    QString got;
    for (QCheckBox* b : all) got += b->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(got, QLatin1String(c.ticked));
  }
  EXPECT_TRUE(d->windowFlags() & Qt::FramelessWindowHint);
  EXPECT_TRUE(d->windowFlags() & Qt::WindowStaysOnTopHint);
}

TEST_F(RemoteDialogs, PropertiesDraggedFromTheirLabelsNotFromTheirButtonOrBoxes) {
  open();
  TForm11* d = Form11;
  d->show();
  const QPoint start = d->pos();
  // Dragging the label moves the dialog by exactly the drag offset.
  testsupport::dragBy(d->Label1, QPoint(2, 2), QPoint(25, 15));
  EXPECT_EQ(d->pos(), start + QPoint(25, 15));
  // Drags that start on the button or on a check box must not move the dialog.
  testsupport::dragBy(d->Button1, QPoint(3, 3), QPoint(40, 40));
  testsupport::dragBy(d->w_r, QPoint(3, 3), QPoint(40, 40));
  EXPECT_EQ(d->pos(), start + QPoint(25, 15));
}

TEST_F(RemoteDialogs, LocalPassRenamesEveryFileAndNeverReplacesOne) {
  writeFile(at(QStringLiteral("Ab.TXT")), "ab");
  writeFile(at(QStringLiteral("ŻÓŁW.TXT")), "zolw");
  writeFile(at(QStringLiteral("zz.txt")), "zz");
  open(1);
  // reread makes pliki see the files just written.
  form->pliki->reread();
  QStringList percents;
  onModal["Form15"] = [&] { Form15->ZmienClick(); };
  form->litery_lokalClick();
  EXPECT_EQ(Form15->Edit1->text(), QStringLiteral("1"));
  EXPECT_EQ(boxes.count(), 0) << describeBoxes();
  QStringList names = QDir(localDir).entryList(QDir::Files);
  names.sort();
  // Ab.TXT becomes ab.txt and ŻÓŁW.TXT becomes ŻÓŁw.txt, while zz.txt already fits and keeps its
  // name.
  EXPECT_EQ(names, (QStringList{QStringLiteral("ab.txt"), QStringLiteral("zz.txt"), QStringLiteral("ŻÓŁw.txt")}));
  // Renaming keeps the file's content.
  EXPECT_EQ(readAll(at(QStringLiteral("ŻÓŁw.txt"))), QByteArray("zolw"));
  EXPECT_EQ(form->pliki->count(), 3);
  EXPECT_TRUE(Form15->Zmien->isEnabled());

  // Upper case beside a file of the new name: the pass ends there and replaces nothing.
  writeFile(at(QStringLiteral("AB.TXT")), "other");
  form->pliki->reread();
  // In upper case, Ab.txt would become AB.TXT, which already exists.
  Form15->r_duze->setChecked(true);
  boxes.answer(plat::mrOk);
  form->litery_lokalClick();
  ASSERT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().text, QStringLiteral("Nie masz wystarczających praw dostępu aby przeprowadzać zmiany na plikach "));
  // Neither file was replaced or changed.
  EXPECT_EQ(readAll(at(QStringLiteral("AB.TXT"))), QByteArray("other"));
  EXPECT_EQ(readAll(at(QStringLiteral("ab.txt"))), QByteArray("ab"));
  Form15->r_male->setChecked(true);
}

TEST_F(RemoteDialogs, CaseDialogTextsAndItsButtonsWhileAPassRuns) {
  open(0);
  Form15->FormActivate();
  EXPECT_EQ(Form15->windowTitle(), QStringLiteral("Change..."));
  EXPECT_EQ(Form15->r_duze->text(), QStringLiteral("CHANGE ALL FILES NAME ON THE UPPER LETTERS"));
  EXPECT_EQ(Form15->procent->text(), QStringLiteral("Down in: 0%"));
  EXPECT_TRUE(Form15->r_male->isChecked());
  // While a pass runs neither button works and Esc does not close the dialog.
  writeFile(at(QStringLiteral("A.txt")), "a");
  writeFile(at(QStringLiteral("B.txt")), "b");
  form->pliki->reread();
  // "1" selects the local pass over the two files.
  Form15->Edit1->setText(QStringLiteral("1"));
  bool offDuring = false;
  Form15->show();
  // The probe is parented to Form15 and deleted after the pass, which disconnects the lambda and
  // its captured references.
  auto* probe = new QObject(Form15);
  QObject::connect(Form15->pas, &QProgressBar::valueChanged, probe, [&](int value) {
    if (value != 1) return;  // the step before the second file
    // Mid-pass, both buttons are disabled and the title reads "Wait...".
    offDuring = !Form15->Zmien->isEnabled() && !Form15->Anuluj->isEnabled() && Form15->windowTitle() == QStringLiteral("Wait...");
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(Form15, &esc);
    EXPECT_TRUE(Form15->isVisible());
  });
  // ZmienClick runs the whole pass before returning, so the probe fires inside it.
  Form15->ZmienClick();
  delete probe;
  EXPECT_TRUE(offDuring);
  // When the pass ends, the dialog closes and both files are lower-cased.
  EXPECT_FALSE(Form15->isVisible());
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("a.txt"))));
  EXPECT_TRUE(QFileInfo::exists(at(QStringLiteral("b.txt"))));
}

TEST_F(RemoteDialogs, ViewerShowsPlainTextAndSavesPrintsAndChangesFont) {
  open();
  testsupport::CommonDialogsDouble common;
  TForm16* v = Form16;
  // The first line carries markup, braces and a backslash, to show the viewer treats them as plain
  // text.
  QStringList lines{QStringLiteral("-rw-r--r-- 1 u g 1 Jan 01 2004 <b>bold</b> & {brace}\\x.txt")};
  for (int i = 0; i < 40; ++i) lines << QStringLiteral("-rw-r--r-- 1 u g 1 Jan 01 2004 zażółć %1.txt").arg(i);
  v->fill(QStringLiteral("host.example"), lines);
  const QStringList shownLines = v->memo1->toPlainText().split(QLatin1Char('\n'));
  // Four header lines come before the listing lines.
  ASSERT_EQ(shownLines.size(), 4 + lines.size());
  EXPECT_EQ(shownLines[1], QStringLiteral("LEGENDA"));
  EXPECT_EQ(shownLines[2], QStringLiteral("Prawa dostępu | Użytkownik | Data modyfikacji | Nazwa udziłu"));
  EXPECT_EQ(shownLines[4], lines[0]);  // markup stays text

  // Save: the chosen name and ".txt" in every case, rich text; a typed x.txt gives x.txt.txt.
  common.saveAnswers.push_back(QDir(folder()).filePath(QStringLiteral("x.txt")));
  v->zapiszClick();
  // The saved name is the chosen name with ".txt" appended.
  const QByteArray rtf = readAll(file(QStringLiteral("x.txt.txt")));
  EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
  // The RTF escapes the braces and the backslash of the first line.
  EXPECT_TRUE(rtf.contains("\\{brace\\}\\\\x.txt"));
  // nullopt stands for a cancelled save dialog, and nothing is written.
  common.saveAnswers.push_back(std::nullopt);
  v->zapiszClick();
  // A folder that cannot be written: the standard error box.
  common.saveAnswers.push_back(QDir(folder()).filePath(QStringLiteral("none/katalogi")));
  boxes.acceptError();
  v->zapiszClick();
  EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::Error);

  // Print: the job title is the text cut to what a print queue holds.
  common.printAnswers.push_back(true);
  v->drukujClick();
  ASSERT_EQ(common.printedTitles.size(), 1);
  // The title is cut between characters at no more than 255 UTF-8 bytes, so it may be a few bytes
  // shorter than 255.
  EXPECT_LE(common.printedTitles[0].toUtf8().size(), 255);
  EXPECT_GT(common.printedTitles[0].toUtf8().size(), 250);
  EXPECT_TRUE(v->memo1->toPlainText().startsWith(common.printedTitles[0]));
  // The printed text is the whole viewer content.
  EXPECT_EQ(common.printedTexts[0], v->memo1->toPlainText());

  QFont chosen(QStringLiteral("Monospace"), 17);
  common.fontAnswers.push_back(chosen);
  v->czcionkaClick();
  EXPECT_EQ(v->memo1->font().pointSize(), 17);
  // A cancelled font dialog keeps the font chosen before.
  common.fontAnswers.push_back(std::nullopt);
  v->czcionkaClick();
  EXPECT_EQ(v->memo1->font().pointSize(), 17);

  // Clear: the header again, the host of the session (none here).
  v->czyscClick();
  EXPECT_EQ(v->memo1->toPlainText().split(QLatin1Char('\n')),
            TForm16::header(QString()));
  // The context menu texts are set when the viewer is activated.
  v->FormActivate();
  EXPECT_EQ(v->Kopiuj1->text(), QStringLiteral("Kopiuj"));
  EXPECT_EQ(v->Zaznaczwszystko1->text(), QStringLiteral("Zaznacz wszystko"));
}

TEST_F(RemoteDialogs, FtpButtonDropsItsMenuBelowTheToolbar) {
  open();
  form->resize(900, 600);
  form->move(40, 30);
  form->show();
  form->SpeedButton4->click();
  ASSERT_TRUE(form->menu_ftp_2->isVisible());
  const QRect frame = form->frameGeometry();
  // The menu opens at the frame's left edge plus the button's x plus 15, and 45 below the frame's
  // top.
  EXPECT_EQ(form->menu_ftp_2->pos(), QPoint(frame.left() + form->SpeedButton4->x() + 15, frame.top() + 45));
  form->menu_ftp_2->hide();
  // Its items run the remote commands: not connected, each says so.
  boxes.answer(plat::mrOk).answer(plat::mrOk);
  form->menuItem(QStringLiteral("MenuItem7"))->trigger();
  form->menuItem(QStringLiteral("MenuItem12"))->trigger();
  EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP"));
  EXPECT_EQ(boxes.count(), 2);
  // MenuItem10 stays disabled when not connected.
  EXPECT_FALSE(form->menuItem(QStringLiteral("MenuItem10"))->isEnabled());
}

TEST(PrintJobTitle, CutBetweenCharactersAt255Bytes) {
  EXPECT_EQ(plat::printJobTitle(QStringLiteral("short")), QStringLiteral("short"));
  // 200 two-byte characters make 400 bytes. 255 bytes would split a character, so the cut keeps
  // 127 characters, which is 254 bytes.
  const QString polish = QString(200, QChar(0x17c));  // two bytes each
  EXPECT_EQ(plat::printJobTitle(polish).toUtf8().size(), 254);
  const QString mixed = QString(254, QLatin1Char('a')) + QString::fromUtf8("\xf0\x9f\x98\x80") + QStringLiteral("b");
  // The character from the four-byte literal would push the text past 255 bytes, so the title
  // stops after the 254 'a' characters.
  EXPECT_EQ(plat::printJobTitle(mixed), QString(254, QLatin1Char('a')));
  // With 256 single-byte characters, exactly the first 255 are kept.
  EXPECT_EQ(plat::printJobTitle(QString(255, QLatin1Char('a')) + QLatin1Char('b')), QString(255, QLatin1Char('a')));
}

}  // namespace
