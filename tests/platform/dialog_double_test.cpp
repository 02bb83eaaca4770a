// The dialog double records what the code under test shows and catches boxes nobody expected.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "DialogDouble.h"
#include "Dialogs.h"

using namespace plat;
using testsupport::BoxIcon;
using testsupport::BoxKind;
using testsupport::DialogDouble;

namespace {

TEST(DialogDouble, RecordsEveryKindAndAnswersFromTheScript) {
  DialogDouble boxes;
  // The script is a queue taken in order, each answer going to the next box shown; answer() suits
  // message boxes and dialogs, answerInput and cancelInput suit input boxes, and acceptError suits
  // the error box.
  boxes.answer(IDYES).answer(mrOk).answerInput("nowy").cancelInput().acceptError();

  EXPECT_EQ(dialogs().messageBox(nullptr, "Usunąć?", "Orbeline - Usunięcie",
                                 MB_YESNO | MB_ICONQUESTION),
            IDYES);
  EXPECT_EQ(dialogs().messageDlg(nullptr, "Brak połączenia", DlgType::Error, mbOK), mrOk);
  EXPECT_EQ(dialogs().inputBox(nullptr, "Nowy katalog lokalny", "Nazwa katalogu...", ""), "nowy");
  // cancelInput makes the box return its default text unchanged, "a.txt" here.
  EXPECT_EQ(dialogs().inputBox(nullptr, "Zmień nazwę", "Nowa nazwa...", "a.txt"), "a.txt");
  dialogs().showError(nullptr, "'x' is not a valid integer value");

  ASSERT_EQ(boxes.count(), 5);
  // pending() counts scripted answers not yet taken, so zero means the script was used up exactly.
  EXPECT_EQ(boxes.pending(), 0);
  const auto& b = boxes.boxes();
  EXPECT_EQ(b[0].kind, BoxKind::MessageBox);
  EXPECT_EQ(b[0].icon, BoxIcon::Question);
  EXPECT_EQ(b[0].title, "Orbeline - Usunięcie");
  EXPECT_EQ(b[0].text, "Usunąć?");
  // buttons keeps only the button part of the flags, because the question icon is recorded apart
  // in icon.
  EXPECT_EQ(b[0].buttons, MB_YESNO);

  EXPECT_EQ(b[1].kind, BoxKind::MessageDlg);
  EXPECT_EQ(b[1].icon, BoxIcon::Stop);
  EXPECT_EQ(b[1].type, DlgType::Error);
  // messageDlg is given no title, so the one recorded is derived from the type, "Error" with the
  // stop icon for DlgType::Error.
  EXPECT_EQ(b[1].title, "Error");
  EXPECT_EQ(b[1].buttons, mbOK);

  EXPECT_EQ(b[2].kind, BoxKind::InputBox);
  EXPECT_EQ(b[2].title, "Nowy katalog lokalny");
  EXPECT_EQ(b[2].text, "Nazwa katalogu...");
  // value records the default text that the input box was given.
  EXPECT_EQ(b[3].value, "a.txt");

  EXPECT_EQ(b[4].kind, BoxKind::Error);
  EXPECT_EQ(b[4].icon, BoxIcon::Stop);
  // last() is the box shown most recently, the same one as b[4].
  EXPECT_EQ(boxes.last().text, "'x' is not a valid integer value");
}

// What happens while a box is open happens before the caller gets the answer; a box shown
// meanwhile takes the next answer.
TEST(DialogDouble, WhileOpenRunsBeforeTheAnswerReturns) {
  DialogDouble boxes;
  std::vector<int> order;
  // whileOpen belongs to the answer just queued and runs while that box is open, before messageBox
  // returns; the inner box takes the next answer in the queue.
  boxes.answer(IDOK).whileOpen([&] {
    order.push_back(1);
    EXPECT_EQ(dialogs().messageDlg(nullptr, "inner", DlgType::Warning, mbYes | mbNo), mrNo);
  });
  boxes.answer(mrNo);
  dialogs().messageBox(nullptr, "outer", "Orbeline - FTP", MB_OK);
  order.push_back(2);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  ASSERT_EQ(boxes.count(), 2);
  // The outer box is recorded first, at index 0, even though the inner one opens while it is still
  // open.
  EXPECT_EQ(boxes.boxes()[1].text, "inner");
}

TEST(DialogDouble, FaultsInTheScriptFailTheTest) {
  struct Case {
    const char* name;
    std::function<void(DialogDouble&)> script;
    std::function<void()> show;
    const char* message;
  };
  // Each case pairs a script with a box it does not fit and the failure text expected; the box
  // still returns the value checked in show, so the code under test can go on.
  const Case cases[] = {
      {"box nobody expected", [](DialogDouble&) {},
       [] { EXPECT_EQ(dialogs().messageBox(nullptr, "t", "T", MB_YESNOCANCEL), IDCANCEL); },
       "unexpected message box"},
      {"box of another kind", [](DialogDouble& d) { d.answerInput("x"); },
       [] { EXPECT_EQ(dialogs().messageDlg(nullptr, "t", DlgType::Warning, mbYes | mbNo), mrNo); },
       "does not fit"},
      {"answer no button gives", [](DialogDouble& d) { d.answer(IDYES); },
       [] { EXPECT_EQ(dialogs().messageBox(nullptr, "t", "T", MB_OK), IDOK); },
       "no button gives that result"},
      {"input box answered like a message box", [](DialogDouble& d) { d.answer(IDOK); },
       [] { EXPECT_EQ(dialogs().inputBox(nullptr, "c", "p", "keep"), "keep"); }, "does not fit"},
      {"error box nobody expected", [](DialogDouble&) {},
       [] { dialogs().showError(nullptr, "boom"); }, "unexpected error box"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogDouble boxes;
    c.script(boxes);
    // Passes only if show reports a non-fatal failure containing the message, and that failure is
    // kept from failing this test.
    EXPECT_NONFATAL_FAILURE(c.show(), c.message);
    EXPECT_EQ(boxes.count(), 1);  // recorded all the same
    // Drops any answer left unused, so the double's destructor does not also report it at the end
    // of the iteration.
    boxes.forgetScript();
  }
}

// The failure comes from the destructor with IDYES still queued, so the whole block is what is
// watched.
TEST(DialogDouble, AnswersNeverAskedForFailTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        DialogDouble boxes;
        boxes.answer(IDYES);
      },
      "never asked for");
}

}  // namespace
