/*
 * Records every message box, message dialog, input box and error box as a Box and answers each
 * from a queue of scripted answers. take() checks that the front answer fits the box's kind and
 * buttons and only then consumes it. A box with no fitting answer still answers: message boxes and
 * dialogs give what the real box gives on Esc, and an input box gives back its prefilled text.
 * Answers still queued when the double is destroyed each fail the test.
 */
#include "DialogDouble.h"

#include <gtest/gtest.h>

#include "DialogBoxes.h"
#include "IdWaitTime.h"

namespace testsupport {
namespace {

BoxIcon iconOfFlags(int flags) {
  // The low four bits of the flags hold the buttons and the next four the icon; flags with no
  // known icon bits give None.
  switch (flags & 0xF0) {
    case plat::MB_ICONSTOP: return BoxIcon::Stop;
    case plat::MB_ICONQUESTION: return BoxIcon::Question;
    case plat::MB_ICONEXCLAMATION: return BoxIcon::Exclamation;
    case plat::MB_ICONINFORMATION: return BoxIcon::Information;
    default: return BoxIcon::None;
  }
}

BoxIcon iconOfType(plat::DlgType type) {
  switch (type) {
    case plat::DlgType::Warning: return BoxIcon::Exclamation;
    case plat::DlgType::Error: return BoxIcon::Stop;
    case plat::DlgType::Information: return BoxIcon::Information;
    case plat::DlgType::Confirmation: return BoxIcon::Question;
    case plat::DlgType::Custom: break;
  }
  return BoxIcon::None;
}

// Results that the box's buttons can give.
bool offers(const Box& box, int result) {
  using namespace plat;
  // For a message box any set other than the three listed, MB_OK included, allows only IDOK.
  if (box.kind == BoxKind::MessageBox) {
    switch (box.buttons) {
      case MB_OKCANCEL: return result == IDOK || result == IDCANCEL;
      case MB_YESNOCANCEL: return result == IDYES || result == IDNO || result == IDCANCEL;
      case MB_YESNO: return result == IDYES || result == IDNO;
      default: return result == IDOK;
    }
  }
  // A message dialog whose buttons set has none of Yes, No, OK or Cancel is treated as offering OK
  // alone; for example mbYes|mbNo with mrCancel gives false.
  int b = box.buttons & (mbYes | mbNo | mbOK | mbCancel) ? box.buttons : int(mbOK);
  return (result == mrYes && (b & mbYes)) || (result == mrNo && (b & mbNo)) ||
         (result == mrOk && (b & mbOK)) || (result == mrCancel && (b & mbCancel));
}

// What the real box gives on Esc, for a box that was not scripted.
int escapeResult(const Box& box) {
  // Builds the same box the real seam would and reads its result through plat::boxResult, so an
  // unscripted box answers as the real one would.
  std::unique_ptr<QMessageBox> real =
      box.kind == BoxKind::MessageBox
          ? plat::makeMessageBox(nullptr, box.text, box.title, box.buttons)
          : plat::makeMessageDlg(nullptr, box.text, box.type, box.buttons);
  return plat::boxResult(*real);
}

}  // namespace

QString describe(const Box& box) {
  // Indexed by BoxKind, so its order must follow the enum's.
  static const char* kinds[] = {"message box", "message dialog", "input box", "error box"};
  return QStringLiteral("%1 \"%2\": \"%3\"")
      .arg(QLatin1String(kinds[int(box.kind)]), box.title, box.text);
}

// Keeps the installed dialogs so the destructor can put them back.
DialogDouble::DialogDouble() : previous_(&plat::dialogs()) { plat::setDialogs(this); }

DialogDouble::~DialogDouble() {
  plat::setDialogs(previous_);
  for (const Answer& a : script_) {
    // Indexed by Expect, so its order must follow that enum's.
    static const char* expects[] = {"a message box", "an input box (OK)",
                                    "an input box (Cancel)", "an error box"};
    ADD_FAILURE() << "scripted answer for " << expects[int(a.expect)] << " was never asked for";
  }
}

DialogDouble& DialogDouble::answer(int result) {
  script_.push_back({Expect::Result, result, {}, {}});
  return *this;
}

DialogDouble& DialogDouble::answerInput(const QString& text) {
  script_.push_back({Expect::Input, 0, text, {}});
  return *this;
}

DialogDouble& DialogDouble::cancelInput() {
  script_.push_back({Expect::Cancel, 0, {}, {}});
  return *this;
}

DialogDouble& DialogDouble::acceptError() {
  script_.push_back({Expect::Error, 0, {}, {}});
  return *this;
}

DialogDouble& DialogDouble::whileOpen(std::function<void()> action) {
  lastScripted().whileOpen = std::move(action);
  return *this;
}

DialogDouble::Answer& DialogDouble::lastScripted() {
  if (script_.empty()) {
    // A placeholder error answer is pushed so the action still has an answer to attach to; if no
    // error box takes it, the destructor fails the test for it again.
    ADD_FAILURE() << "whileOpen() needs an answer scripted before it";
    script_.push_back({Expect::Error, 0, {}, {}});
  }
  return script_.back();
}

const Box& DialogDouble::last() const {
  // Returned when nothing was shown, so callers always get a valid reference.
  static const Box none;
  if (boxes_.empty()) {
    ADD_FAILURE() << "no box was shown";
    return none;
  }
  return boxes_.back();
}

bool DialogDouble::take(const Box& box, Answer* out) {
  // Recorded before any check, so boxes() also lists unexpected and mismatched boxes.
  boxes_.push_back(box);
  if (script_.empty()) {
    ADD_FAILURE() << "unexpected " << describe(box).toStdString();
    return false;
  }
  Answer a = script_.front();
  bool fits = false;
  switch (a.expect) {
    case Expect::Result:
      fits = (box.kind == BoxKind::MessageBox || box.kind == BoxKind::MessageDlg) &&
             offers(box, a.result);
      break;
    case Expect::Input:
    case Expect::Cancel: fits = box.kind == BoxKind::InputBox; break;
    case Expect::Error: fits = box.kind == BoxKind::Error; break;
  }
  // On a mismatch the answer stays at the front, so the next box can still take it.
  if (!fits) {
    ADD_FAILURE() << "the scripted answer does not fit the " << describe(box).toStdString()
                  << (a.expect == Expect::Result ? " (no button gives that result)" : "");
    return false;
  }
  // Popped before the action runs, so a box the action opens gets the following answer.
  script_.pop_front();
  if (a.whileOpen) {
    netpack::UncountedTime open;  // as for a real box
    a.whileOpen();
  }
  *out = std::move(a);
  return true;
}

int DialogDouble::messageBox(QWidget* owner, const QString& text, const QString& title,
                             int flags) {
  Box box;
  box.kind = BoxKind::MessageBox;
  box.icon = iconOfFlags(flags);
  box.title = title;
  box.text = text;
  box.buttons = flags & 0x0F;
  box.owner = owner;
  Answer a;
  // On a failed take the result is the Esc result of the same box.
  return take(box, &a) ? a.result : escapeResult(box);
}

int DialogDouble::messageDlg(QWidget* owner, const QString& text, plat::DlgType type,
                             int buttons) {
  Box box;
  box.kind = BoxKind::MessageDlg;
  box.icon = iconOfType(type);
  box.title = plat::dlgTitle(type);
  box.text = text;
  box.buttons = buttons;
  box.type = type;
  box.owner = owner;
  Answer a;
  return take(box, &a) ? a.result : escapeResult(box);
}

QString DialogDouble::inputBox(QWidget* owner, const QString& caption, const QString& prompt,
                               const QString& value) {
  Box box;
  box.kind = BoxKind::InputBox;
  box.title = caption;
  box.text = prompt;
  box.value = value;
  box.owner = owner;
  Answer a;
  // Unscripted, mismatched or cancelled input gives back the prefilled value unchanged.
  if (!take(box, &a) || a.expect == Expect::Cancel) return value;
  return a.text;
}

void DialogDouble::showError(QWidget* owner, const QString& text) {
  Box box;
  box.kind = BoxKind::Error;
  box.icon = BoxIcon::Stop;
  box.title = plat::dlgTitle(plat::DlgType::Custom);
  box.text = text;
  box.owner = owner;
  Answer a;
  // Only the record and the script check matter here; the result is not used.
  take(box, &a);
}

}  // namespace testsupport
