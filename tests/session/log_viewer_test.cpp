// The log list (colours, line limit, plain text) and the log viewer (header, colours, save as
// rich text, print, font, clear).
#include <QFile>
#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include "CommonDialogsDouble.h"
#include "LogList.h"
#include "Powiekszenie.h"
#include "RtfWriter.h"
#include "SeamTest.h"

using testsupport::SeamTest;

// The list and the viewer share every colour but the default: navy in the list and black in the
// viewer. Codes not in the table, such as 226, and the empty line take that default.
TEST(LogColours, FirstNineCharactersChooseTheColour) {
  struct Case {
    const char* line;
    QColor list, viewer;
  } cases[] = {
      {"Connected.", QColor(0, 128, 0), QColor(0, 128, 0)},
      {"Disconnecting from 10.0.0.1.", QColor(0, 128, 0), QColor(0, 128, 0)},
      {"Recv: 215 UNIX Type: L8<EOL>", QColor(255, 0, 255), QColor(255, 0, 255)},
      {"Recv: 230 Logged in<EOL>", QColor(0, 0, 255), QColor(0, 0, 255)},
      {"Recv: 331 Password<EOL>", QColor(128, 128, 0), QColor(128, 128, 0)},
      {"Sent pass HIDDEN<EOF>", QColor(128, 0, 0), QColor(128, 0, 0)},
      {"Recv: 421 Bye<EOL>", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"Recv: 500 ?<EOL>", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"Recv: 530 Login incorrect<EOL>", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"Recv: 553 x<EOL>", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"Recv: 550 No such file<EOL>", QColor(255, 0, 0), QColor(255, 0, 0)},
      {"Recv: 451 Local error<EOL>", QColor(0, 128, 128), QColor(0, 128, 128)},
      {"Recv: 226 Transfer complete<EOL>", QColor(0, 0, 128), QColor(0, 0, 0)},
      {"Not connected.", QColor(0, 0, 128), QColor(0, 0, 0)},
      {"", QColor(0, 0, 128), QColor(0, 0, 0)},
  };
  // The second argument true asks for the viewer's colours.
  for (const auto& c : cases) {
    EXPECT_EQ(logLineColour(QString::fromUtf8(c.line)), c.list) << c.line;
    EXPECT_EQ(logLineColour(QString::fromUtf8(c.line), true), c.viewer) << c.line;
  }
}

// i runs 0..LineLimit, so LineLimit+1 lines are added and all are kept. addLineSelected then finds
// the list past the limit, empties it, and adds and selects its line, giving one row at index 0.
TEST(LogList, EmptiesItselfPastTheLineLimit) {
  TLogList list;
  for (int i = 0; i <= TLogList::LineLimit; ++i) list.addLine(QString::number(i));
  EXPECT_EQ(list.count(), TLogList::LineLimit + 1);  // 32200 lines: not yet more than the limit
  list.addLineSelected(QStringLiteral("next"));
  EXPECT_EQ(list.count(), 1);
  EXPECT_EQ(list.item(0), QStringLiteral("next"));
  EXPECT_EQ(list.currentRow(), 0);
}

// A long line is stored cut with a visible mark, never half a character; short lines are whole.
TEST(LogList, LongLinesAreStoredCutWithAMark) {
  const int max = TLogList::MaxLineLength;
  const QString mark = QLatin1String(TLogList::CutMark);
  // The emoji takes two UTF-16 units, so a cut between them would leave half a character.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");  // two UTF-16 units
  const struct {
    const char* what;
    QString line, stored;
  } cases[] = {
      {"short", QStringLiteral("Recv: 220 Ready<EOL>"), QStringLiteral("Recv: 220 Ready<EOL>")},
      {"at the limit", QString(max, QLatin1Char('a')), QString(max, QLatin1Char('a'))},
      {"one more", QString(max + 1, QLatin1Char('a')), QString(max, QLatin1Char('a')) + mark},
      {"65,000 characters", QStringLiteral("Recv: 220-") + QString(65000, QLatin1Char('x')),
       (QStringLiteral("Recv: 220-") + QString(65000, QLatin1Char('x'))).left(max) + mark},
      {"a pair across the cut", QString(max - 1, QLatin1Char('a')) + emoji + QStringLiteral("b"),
       QString(max - 1, QLatin1Char('a')) + mark},
  };
  // A single list takes every case; each check reads only the row just added.
  TLogList list;
  for (const auto& c : cases) {
    list.addLine(c.line);
    EXPECT_EQ(list.item(list.count() - 1), c.stored) << c.what;
  }
  // The list's whole text stays within a few hundred MB, whatever each line held.
  const double mostBytes = double(TLogList::LineLimit + 1) * double(max + mark.size()) * sizeof(QChar);
  EXPECT_LT(mostBytes, 200.0 * 1024 * 1024);
}

// Rows are uniform and as high as the font needs, never lower than the design height.
TEST(LogList, RowsAreAsHighAsTheFontNeeds) {
  // Two rows are laid out under four bold pixel sizes.
  TLogList list;
  list.resize(400, 200);
  list.addLine(QStringLiteral("Recv: 220 Ready"));
  list.addLine(QStringLiteral("Sent user anonymous"));
  for (int px : {9, 13, 20, 28}) {
    QFont f = list.font();
    f.setPixelSize(px);
    f.setBold(true);
    list.setFont(f);
    // The layout is forced after the font change, so visualRect reports the new row heights.
    list.doItemsLayout();
    const int need = QFontMetrics(f).height();
    const QRect r0 = list.visualRect(list.model()->index(0, 0));
    const QRect r1 = list.visualRect(list.model()->index(1, 0));
    // The row height is at least the larger of the font's line height and ItemHeight, and both
    // rows are equally high.
    EXPECT_GE(r0.height(), std::max(need, TLogList::ItemHeight)) << px;
    EXPECT_EQ(r0.height(), r1.height()) << px;
  }
}

namespace {
// The viewer reads lines through the log pointer and the header data through context. The lambda
// returns ctx at each call, so a test sets ctx before activating.
class Viewer : public SeamTest {
 protected:
  void SetUp() override {
    SeamTest::SetUp();
    viewer.log = &log;
    viewer.context = [this] { return ctx; };
  }
  QStringList paragraphs() const {
    QStringList out;
    for (QTextBlock b = viewer.edytor->document()->begin(); b.isValid(); b = b.next()) out << b.text();
    return out;
  }
  // Reads the foreground of the block's first fragment, which is the colour the whole log line was
  // written in.
  QColor colourOf(int paragraph) const {
    QTextBlock b = viewer.edytor->document()->findBlockByNumber(paragraph);
    return b.begin().fragment().charFormat().foreground().color();
  }

  TLogList log;
  TPowiekszenie viewer;
  LogViewerContext ctx;
  testsupport::CommonDialogsDouble common;
};
}  // namespace

TEST_F(Viewer, HeaderServerBlockAndColouredLines) {
  // The header shows five asterisks here for the last field, with language 1 giving the Polish
  // texts.
  ctx = {1, QStringLiteral("Mój serwer"), QStringLiteral("jan"), QStringLiteral("ftp.example.org"), 5};
  log.addLine(QStringLiteral("Connected."));
  log.addLine(QStringLiteral("Recv: 530 Login incorrect<EOL>"));
  log.addLine(QStringLiteral("Recv: 226 <b>bold?</b><EOL>"));
  viewer.FormActivate();
  const QString dashes84 = QStringLiteral("   ") + QString(84, QLatin1Char('-'));
  // Paragraph 0 is the title, 1 the dashes, 2 to 7 the server block, and 8 onward the log lines.
  // That is why colourOf uses 8, 9 and 10.
  EXPECT_EQ(paragraphs(), (QStringList{QStringLiteral("   Orbeline 2.5.5 - Klient FTP"), dashes84,
                                       QStringLiteral("<Dane serwera FTP>"), QStringLiteral("Sesja:  Mój serwer"),
                                       QStringLiteral("Użytkownik/Konto:  jan"),
                                       QStringLiteral("Nazwa serwera FTP:  ftp.example.org"),
                                       QStringLiteral("Hasło użytkownika:  *****"), QString(51, QLatin1Char('-')),
                                       QStringLiteral("Connected."), QStringLiteral("Recv: 530 Login incorrect<EOL>"),
                                       QStringLiteral("Recv: 226 <b>bold?</b><EOL>")}));
  EXPECT_EQ(colourOf(8), QColor(0, 128, 0));
  EXPECT_EQ(colourOf(9), QColor(255, 0, 0));
  // The 226 line gets the viewer's black default, and its markup stays literal text.
  EXPECT_EQ(colourOf(10), QColor(0, 0, 0));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Lista logów..."));
  EXPECT_EQ(viewer.Kopiuj1->text(), QStringLiteral("Kopiuj"));
}

// With language 0 and no user in ctx, only the two header paragraphs are written.
TEST_F(Viewer, EnglishWithoutUserHasNoServerBlock) {
  ctx.language = 0;
  viewer.FormActivate();
  EXPECT_EQ(paragraphs(), (QStringList{QStringLiteral("   Orbeline 2.5.5 - FTP Client"),
                                       QStringLiteral("   ") + QString(84, QLatin1Char('-'))}));
  EXPECT_EQ(viewer.windowTitle(), QStringLiteral("Logs list..."));
  EXPECT_EQ(viewer.Zaznaczwszystko1->text(), QStringLiteral("Select All"));
  EXPECT_EQ(viewer.Wytnij1->text(), QStringLiteral("Cut"));
}

// Clearing empties the log list too. The server block then appears even with no user: 2 header
// plus 6 block paragraphs, and the password line ends after its two spaces.
TEST_F(Viewer, ClearEmptiesTheLogListTooAndAlwaysShowsTheServerBlock) {
  ctx.language = 0;
  log.addLine(QStringLiteral("Connected."));
  viewer.FormActivate();
  viewer.czysc->click();
  EXPECT_EQ(log.count(), 0);
  EXPECT_EQ(paragraphs().size(), 8);
  EXPECT_EQ(paragraphs()[2], QStringLiteral("<Info FTP server>"));
  EXPECT_EQ(paragraphs()[6], QStringLiteral("User password:  "));
}

TEST_F(Viewer, SaveAppendsTxtAndWritesRichText) {
  log.addLine(QStringLiteral("Recv: 550 {brace} back\\slash zażółć<EOL>"));
  viewer.FormActivate();
  // The answers are used in order. "Logi" is saved as Logi.txt, "a.txt" still gets ".txt" added,
  // and nullopt cancels without writing.
  common.saveAnswers = {file(QStringLiteral("Logi")), file(QStringLiteral("a.txt")), std::nullopt};
  viewer.zapisz->click();
  viewer.zapisz->click();
  viewer.zapisz->click();  // cancelled: nothing written
  EXPECT_EQ(common.saveDefaults.value(0), QStringLiteral("Logi"));
  QFile f(file(QStringLiteral("Logi.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  // The RTF declares code page 1250. Braces and backslashes are escaped, non-ASCII letters are
  // written as \' escapes, and the 550 line adds red to the colour table.
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1250"));
  EXPECT_TRUE(rtf.contains("\\red255\\green0\\blue0;"));
  EXPECT_TRUE(rtf.contains("\\{brace\\} back\\\\slash za\\'bf\\'f3\\'b3\\'e6"));
  EXPECT_TRUE(QFile::exists(file(QStringLiteral("a.txt.txt"))));
}

TEST_F(Viewer, AHugeLineIsShownAndSavedCutLikeTheList) {
  const QString huge = QStringLiteral("Recv: 220-") + QString(65000, QLatin1Char('x')) + QStringLiteral("<EOL>");
  log.addLine(huge);
  viewer.FormActivate();
  // "Recv: 220-" takes 10 of the kept characters, so MaxLineLength-10 x's precede the mark. In the
  // RTF the mark appears as " [...]".
  const QString stored = huge.left(TLogList::MaxLineLength) + QLatin1String(TLogList::CutMark);
  EXPECT_EQ(paragraphs().last(), stored);
  common.saveAnswers = {file(QStringLiteral("Logi"))};
  viewer.zapisz->click();
  QFile f(file(QStringLiteral("Logi.txt")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray rtf = f.readAll();
  EXPECT_TRUE(rtf.contains(QByteArray(TLogList::MaxLineLength - 10, 'x') + " [...]"));
  EXPECT_FALSE(rtf.contains(QByteArray(TLogList::MaxLineLength, 'x')));
  // The saved file stays near the cut size, far below the 65,000 characters that came in.
  EXPECT_LT(rtf.size(), 3 * TLogList::MaxLineLength + 4096);
}

TEST_F(Viewer, SaveIntoAMissingFolderShowsTheErrorAndStaysOpen) {
  log.addLine(QStringLiteral("Recv: 226 Transfer complete."));
  viewer.show();  // activation fills the editor
  ASSERT_TRUE(viewer.isVisible());
  const QString before = viewer.edytor->toPlainText();
  common.saveAnswers = {file(QStringLiteral("no/such/folder/Logi"))};
  // Pre-accepts the error box, so the click returns after exactly one box.
  boxes.acceptError();
  viewer.zapisz->click();
  EXPECT_EQ(boxes.count(), 1);
  EXPECT_EQ(boxes.last().kind, testsupport::BoxKind::Error);
  EXPECT_TRUE(viewer.isVisible());
  EXPECT_EQ(viewer.edytor->toPlainText(), before);
  EXPECT_FALSE(QFile::exists(file(QStringLiteral("no/such/folder/Logi.txt"))));
}

TEST_F(Viewer, PrintFontAndClose) {
  ctx.language = 1;
  viewer.show();  // activation fills the editor
  // The first print is confirmed and the second cancelled, so only one print is recorded, holding
  // the editor's text. The font answers follow the same pattern, so the cancelled second choice
  // keeps 14 points.
  common.printAnswers = {true, false};
  viewer.drukuj->click();
  viewer.drukuj->click();
  ASSERT_EQ(common.printedTitles.size(), 1);
  EXPECT_EQ(common.printedTitles[0], viewer.edytor->toPlainText());
  QFont f(QStringLiteral("Monospace"), 14);
  common.fontAnswers = {f, std::nullopt};
  viewer.czcionka->click();
  viewer.czcionka->click();
  EXPECT_EQ(viewer.edytor->font().pointSize(), 14);
  // Closing empties the editor and hides the viewer.
  viewer.zamknij->click();
  EXPECT_TRUE(viewer.edytor->document()->isEmpty());
  EXPECT_FALSE(viewer.isVisible());
}
