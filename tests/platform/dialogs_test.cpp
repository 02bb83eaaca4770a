// The make-up of the real boxes, checked without showing them.
#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include "DialogBoxes.h"
#include "DialogDouble.h"
#include "Dialogs.h"

using namespace plat;

namespace {

using SB = QMessageBox::StandardButton;

// buttons[i] gives results[i] when clicked; defaultButton is the box's default; escape is what
// boxResult reads before any click.
struct Expected {
  QList<SB> buttons;                        // with the result each gives
  QList<int> results;
  SB defaultButton;
  int escape;                               // what Esc and the close box give
};

// The buttons are compared as sorted lists, so their order on screen does not matter; the box is
// never shown, since clicking a hidden button is enough to set its result.
void check(QMessageBox& box, const Expected& e) {
  QList<SB> shown;
  for (QAbstractButton* b : box.buttons()) shown.append(box.standardButton(b));
  std::sort(shown.begin(), shown.end());
  QList<SB> want = e.buttons;
  std::sort(want.begin(), want.end());
  EXPECT_EQ(shown, want);
  ASSERT_NE(box.defaultButton(), nullptr);
  EXPECT_EQ(box.standardButton(box.defaultButton()), e.defaultButton);
  EXPECT_EQ(boxResult(box), e.escape) << "closed without a click";
  for (int i = 0; i < e.buttons.size(); ++i) {
    QAbstractButton* b = box.button(e.buttons[i]);
    ASSERT_NE(b, nullptr);
    // Every click on the same box replaces the result, so the value read after it must come from
    // button i alone and not from the earlier clicks.
    b->click();
    EXPECT_EQ(boxResult(box), e.results[i]) << "button " << int(e.buttons[i]);
  }
}

TEST(RealMessageBox, ButtonsDefaultsAndAnswers) {
  struct Case { const char* name; int flags; Expected e; QMessageBox::Icon icon; };
  // Buttons and icon come from separate flags: MB_ICONINFORMATION alone gives a lone OK, and
  // MB_YESNOCANCEL without an icon flag gives NoIcon; Esc gives IDCANCEL where Cancel is present
  // and IDNO for Yes No.
  const Case cases[] = {
      {"OK, stop", MB_OK | MB_ICONSTOP, {{SB::Ok}, {IDOK}, SB::Ok, IDOK}, QMessageBox::Critical},
      {"OK, information", MB_ICONINFORMATION, {{SB::Ok}, {IDOK}, SB::Ok, IDOK},
       QMessageBox::Information},
      {"OK Cancel", MB_OKCANCEL | MB_ICONQUESTION,
       {{SB::Ok, SB::Cancel}, {IDOK, IDCANCEL}, SB::Ok, IDCANCEL}, QMessageBox::Question},
      {"Yes No", MB_YESNO | MB_ICONEXCLAMATION,
       {{SB::Yes, SB::No}, {IDYES, IDNO}, SB::Yes, IDNO}, QMessageBox::Warning},
      {"Yes No Cancel", MB_YESNOCANCEL,
       {{SB::Yes, SB::No, SB::Cancel}, {IDYES, IDNO, IDCANCEL}, SB::Yes, IDCANCEL},
       QMessageBox::NoIcon},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The text holds markup that must be shown as typed, which is why the text format is expected
    // to be plain.
    auto box = makeMessageBox(nullptr, "<b>ftp.example.pl</b>", "Orbeline - FTP", c.flags);
    EXPECT_EQ(box->windowTitle(), "Orbeline - FTP");
    EXPECT_EQ(box->text(), "<b>ftp.example.pl</b>");
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->icon(), c.icon);
    check(*box, c.e);
  }
}

TEST(RealMessageDlg, ButtonsDefaultsAndAnswers) {
  struct Case { const char* name; int buttons; Expected e; };
  // Esc gives mrCancel where Cancel is present, mrNo for Yes No, and otherwise the only button;
  // when no button is asked for, a lone OK is shown.
  const Case cases[] = {
      {"OK", mbOK, {{SB::Ok}, {mrOk}, SB::Ok, mrOk}},
      {"Yes No", mbYes | mbNo, {{SB::Yes, SB::No}, {mrYes, mrNo}, SB::Yes, mrNo}},
      {"OK Cancel", mbOK | mbCancel, {{SB::Ok, SB::Cancel}, {mrOk, mrCancel}, SB::Ok, mrCancel}},
      {"Yes No Cancel", mbYes | mbNo | mbCancel,
       {{SB::Yes, SB::No, SB::Cancel}, {mrYes, mrNo, mrCancel}, SB::Yes, mrCancel}},
      {"Yes alone", mbYes, {{SB::Yes}, {mrYes}, SB::Yes, mrYes}},
      {"no button asked for", 0, {{SB::Ok}, {mrOk}, SB::Ok, mrOk}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto box = makeMessageDlg(nullptr, "text", DlgType::Warning, c.buttons);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    check(*box, c.e);
  }
}

TEST(RealMessageDlg, TitleAndIconByType) {
  struct Case { DlgType type; const char* title; QMessageBox::Icon icon; };
  const Case cases[] = {
      {DlgType::Warning, "Warning", QMessageBox::Warning},
      {DlgType::Error, "Error", QMessageBox::Critical},
      {DlgType::Information, "Information", QMessageBox::Information},
      {DlgType::Confirmation, "Confirm", QMessageBox::Question},
  };
  for (const Case& c : cases) {
    auto box = makeMessageDlg(nullptr, "t", c.type, mbOK);
    EXPECT_EQ(box->windowTitle(), c.title);
    EXPECT_EQ(box->icon(), c.icon);
  }
  // Custom gets no icon, and its title is not checked.
  EXPECT_EQ(makeMessageDlg(nullptr, "t", DlgType::Custom, mbOK)->icon(), QMessageBox::NoIcon);
}

// Each DialogDouble serves dialogs() while it lives and puts back the one before it when
// destroyed, so nested doubles unwind like a stack down to the real boxes.
TEST(DialogSeam, DoubleIsInstalledAndRemoved) {
  IDialogs* real = &dialogs();
  {
    testsupport::DialogDouble outer;
    EXPECT_EQ(&dialogs(), &outer);
    {
      testsupport::DialogDouble inner;
      EXPECT_EQ(&dialogs(), &inner);
    }
    EXPECT_EQ(&dialogs(), &outer);
  }
  EXPECT_EQ(&dialogs(), real);
  // Setting null leaves dialogs() on the real boxes instead of leaving nothing installed.
  setDialogs(nullptr);
  EXPECT_EQ(&dialogs(), real);
}

}  // namespace

namespace {

// An input box is wide enough for its title beside the title bar's icon and buttons.
TEST(InputBox, IsWideEnoughForItsTitle) {
  // Titles of several lengths and in two languages.
  for (const char* title : {"Utwórz nowy katalog na FTP", "Zmień nazwę katalogu lub pliku", "Filtruj pliki...", "Create new directory on The FTP"}) {
    SCOPED_TRACE(title);
    const QString caption = QString::fromUtf8(title);
    auto box = makeInputBox(nullptr, caption, QStringLiteral("Nazwa:"), QStringLiteral("x"));
    // Lets the box take the width its layout asks for before that width is measured.
    box->adjustSize();
    QFont bold = box->font();
    bold.setBold(true);
    // The title is measured in bold, with 140 pixels more for the title bar's icon and buttons; a
    // title 200 px wide in bold, for example, needs a box at least 340 px wide.
    EXPECT_GE(box->width(), QFontMetrics(bold).horizontalAdvance(caption) + 140);
    EXPECT_EQ(box->windowTitle(), caption);
    EXPECT_EQ(box->labelText(), QStringLiteral("Nazwa:"));
    EXPECT_EQ(box->textValue(), QStringLiteral("x"));
  }
}

}  // namespace
