#pragma once
// Test double of the message and input boxes: records every box and answers from a script.
// A box with no scripted answer, or of another kind than scripted, fails the test; answers
// left unused when the double goes fail it too.
#include <QString>
#include <deque>
#include <functional>
#include <vector>

#include "Dialogs.h"

class QWidget;

namespace testsupport {

enum class BoxKind { MessageBox, MessageDlg, InputBox, Error };
enum class BoxIcon { None, Stop, Question, Exclamation, Information };

struct Box {
  BoxKind kind = BoxKind::MessageBox;
  BoxIcon icon = BoxIcon::None;
  QString title;    // as the real box shows it (an input box's caption)
  QString text;     // the message, or an input box's prompt
  int buttons = 0;  // MB_OK..MB_YESNO for a message box, a DlgButtons set for a message dialog
  plat::DlgType type = plat::DlgType::Custom;  // message dialogs
  QString value;                               // an input box's prefilled text
  QWidget* owner = nullptr;
};

// "Kind: title: text" for failure messages.
QString describe(const Box& box);

class DialogDouble : public plat::IDialogs {
 public:
  DialogDouble();            // installs itself
  ~DialogDouble() override;  // puts back what was installed before

  // Answers of the coming boxes, taken in order.
  DialogDouble& answer(int result);                 // message box (MbResult) or dialog (ModalResult)
  DialogDouble& answerInput(const QString& text);   // input box closed with OK and this text
  DialogDouble& cancelInput();                      // input box cancelled
  DialogDouble& acceptError();                      // the application's error box
  // Runs while the box of the answer scripted last is open (a timer, a terminate, ...); the time
  // it lets pass is not counted against reply limits, as for a real box.
  DialogDouble& whileOpen(std::function<void()> action);

  const std::vector<Box>& boxes() const { return boxes_; }
  const Box& last() const;  // fails the test when no box was shown
  int count() const { return int(boxes_.size()); }
  int pending() const { return int(script_.size()); }
  void clear() { boxes_.clear(); }
  // Drops the answers not used yet without failing.
  void forgetScript() { script_.clear(); }

  int messageBox(QWidget* owner, const QString& text, const QString& title, int flags) override;
  int messageDlg(QWidget* owner, const QString& text, plat::DlgType type, int buttons) override;
  QString inputBox(QWidget* owner, const QString& caption, const QString& prompt,
                   const QString& value) override;
  void showError(QWidget* owner, const QString& text) override;

 private:
  enum class Expect { Result, Input, Cancel, Error };
  struct Answer {
    Expect expect;
    int result = 0;
    QString text;
    std::function<void()> whileOpen;
  };
  // The next answer when it fits the box; otherwise reports the fault and returns nothing.
  bool take(const Box& box, Answer* out);
  Answer& lastScripted();

  std::vector<Box> boxes_;
  std::deque<Answer> script_;
  plat::IDialogs* previous_;
};

}  // namespace testsupport
