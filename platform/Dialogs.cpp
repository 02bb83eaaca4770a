/*
 * Builds Qt message and input boxes and runs them modally behind the IDialogs seam, answering with
 * the MB_* or mr* codes callers expect. Each button carries its answer in a dynamic property;
 * boxResult reads it from the clicked button, else from the escape button. The make* functions
 * only assemble a box. runBox and inputBox execute it and cope with it being destroyed while open.
 */
#include "Dialogs.h"

#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "DialogBoxes.h"
#include "Language.h"
#include "Messages.h"

namespace plat {
namespace {

// Dynamic property under which each button stores its result code.
constexpr char kResult[] = "orbelineResult";

// A null owner falls back to the active window, which may itself be null when no window is active.
QWidget* ownerOr(QWidget* owner) { return owner ? owner : QApplication::activeWindow(); }

// Used for Custom dialogs and the error box; an empty display name falls back to the core
// application name.
QString applicationTitle() {
  QString name = QGuiApplication::applicationDisplayName();
  return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

std::unique_ptr<QMessageBox> makeBox(QWidget* owner, const QString& text, const QString& title,
                                     QMessageBox::Icon icon) {
  auto box = std::make_unique<QMessageBox>(ownerOr(owner));
  box->setWindowTitle(title);
  box->setTextFormat(Qt::PlainText);  // texts come from servers and files too
  box->setText(text);
  box->setIcon(icon);
  box->setWindowModality(Qt::ApplicationModal);
  return box;
}

QAbstractButton* addButton(QMessageBox& box, QMessageBox::StandardButton which, int result) {
  QAbstractButton* b = box.addButton(which);
  b->setProperty(kResult, result);
  return b;
}

// A missing button answers 0, which is mrNone and no MbResult.
int resultOf(const QAbstractButton* b) { return b ? b->property(kResult).toInt() : 0; }

// Runs a box modally. A handler may delete the owner, and the box with it, while it is open:
// the answer is then the one of Esc.
int runBox(std::unique_ptr<QMessageBox> box) {
  QPointer<QMessageBox> guard(box.get());
  // Read before exec, because afterwards the box may no longer exist.
  const int onEscape = boxResult(*box);
  box->exec();
  // A cleared guard means the box was deleted with its owner; releasing the pointer keeps the
  // unique_ptr from deleting it a second time.
  if (!guard) {
    (void)box.release();
    return onEscape;
  }
  return boxResult(*box);
}

class QtDialogs final : public IDialogs {
 public:
  int messageBox(QWidget* owner, const QString& text, const QString& title, int flags) override {
    return runBox(makeMessageBox(owner, text, title, flags));
  }

  int messageDlg(QWidget* owner, const QString& text, DlgType type, int buttons) override {
    return runBox(makeMessageDlg(owner, text, type, buttons));
  }

  QString inputBox(QWidget* owner, const QString& caption, const QString& prompt,
                   const QString& value) override {
    // Released into a QPointer, which clears itself if the owner's deletion takes the dialog with
    // it; it is deleted by hand only when it still exists.
    QPointer<QInputDialog> dlg = makeInputBox(ownerOr(owner), caption, prompt, value).release();
    const bool ok = dlg->exec() == QDialog::Accepted;
    // After such a deletion the prefilled value comes back, as on Cancel.
    if (!dlg) return value;
    const QString text = ok ? dlg->textValue() : value;
    delete dlg.data();
    return text;
  }

  void showError(QWidget* owner, const QString& text) override {
    runBox(makeMessageBox(owner, text, applicationTitle(), MB_OK | MB_ICONSTOP));
  }
};

QtDialogs& realDialogs() {
  static QtDialogs d;
  return d;
}

IDialogs* current = nullptr;

// Keyed rows with the Polish and then the English text, read through messageText.
const MessageText kTitles[] = {
    {"warning", "Ostrzeżenie", "Warning"},
    {"error", "Błąd", "Error"},
    {"information", "Informacja", "Information"},
    {"confirmation", "Potwierdzenie", "Confirm"},
};

}  // namespace

QString dlgTitle(DlgType type) {
  // In the language of the standard buttons beside them.
  const bool pl = uiLanguagePolish();
  // Custom, and any value outside the enumeration, falls through to the application title.
  switch (type) {
    case DlgType::Warning: return messageText(kTitles, "warning", pl);
    case DlgType::Error: return messageText(kTitles, "error", pl);
    case DlgType::Information: return messageText(kTitles, "information", pl);
    case DlgType::Confirmation: return messageText(kTitles, "confirmation", pl);
    case DlgType::Custom: break;
  }
  return applicationTitle();
}

std::unique_ptr<QInputDialog> makeInputBox(QWidget* owner, const QString& caption, const QString& prompt,
                                           const QString& value) {
  auto dlg = std::make_unique<QInputDialog>(owner);
  dlg->setWindowTitle(caption);
  dlg->setLabelText(prompt);
  dlg->setInputMode(QInputDialog::TextInput);
  dlg->setTextValue(value);
  // The title bar holds the title beside its icon and buttons; window managers set it in bold.
  QFont title = dlg->font();
  title.setBold(true);
  // Room for the icon and title-bar buttons; a caption 200 pixels wide in bold gives a minimum
  // width of 360.
  constexpr int kTitleBarRoom = 160;
  const int need = QFontMetrics(title).horizontalAdvance(caption) + kTitleBarRoom;
  // The box takes its minimum from its layout: the edit carries the width.
  if (auto* edit = dlg->findChild<QLineEdit*>()) edit->setMinimumWidth(need);
  dlg->setMinimumWidth(need);
  return dlg;
}

std::unique_ptr<QMessageBox> makeMessageBox(QWidget* owner, const QString& text,
                                            const QString& title, int flags) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  // Bits 0xF0 pick the icon; a value other than the four listed shows none.
  switch (flags & 0xF0) {
    case MB_ICONSTOP: icon = QMessageBox::Critical; break;
    case MB_ICONQUESTION: icon = QMessageBox::Question; break;
    case MB_ICONEXCLAMATION: icon = QMessageBox::Warning; break;
    case MB_ICONINFORMATION: icon = QMessageBox::Information; break;
    default: break;
  }
  auto box = makeBox(owner, text, title, icon);
  // The first button is the default; Esc and the close box give Cancel, or OK on a lone OK.
  QAbstractButton* first = nullptr;
  QAbstractButton* escape = nullptr;
  // Bits 0x0F pick the buttons; MB_OK and any unlisted set, such as 0x2, give a lone OK that is
  // both default and escape.
  switch (flags & 0x0F) {
    case MB_OKCANCEL:
      first = addButton(*box, QMessageBox::Ok, IDOK);
      escape = addButton(*box, QMessageBox::Cancel, IDCANCEL);
      break;
    case MB_YESNOCANCEL:
      first = addButton(*box, QMessageBox::Yes, IDYES);
      addButton(*box, QMessageBox::No, IDNO);
      escape = addButton(*box, QMessageBox::Cancel, IDCANCEL);
      break;
    case MB_YESNO:
      first = addButton(*box, QMessageBox::Yes, IDYES);
      escape = addButton(*box, QMessageBox::No, IDNO);
      break;
    default:
      first = escape = addButton(*box, QMessageBox::Ok, IDOK);
      break;
  }
  box->setDefaultButton(qobject_cast<QPushButton*>(first));
  box->setEscapeButton(escape);
  return box;
}

std::unique_ptr<QMessageBox> makeMessageDlg(QWidget* owner, const QString& text, DlgType type,
                                            int buttons) {
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  switch (type) {
    case DlgType::Warning: icon = QMessageBox::Warning; break;
    case DlgType::Error: icon = QMessageBox::Critical; break;
    case DlgType::Information: icon = QMessageBox::Information; break;
    case DlgType::Confirmation: icon = QMessageBox::Question; break;
    case DlgType::Custom: break;
  }
  auto box = makeBox(owner, text, dlgTitle(type), icon);
  // Bits outside the four known ones are ignored; buttons 16 has none of them and becomes mbOK.
  if (!(buttons & (mbYes | mbNo | mbOK | mbCancel))) buttons = mbOK;  // never a box without a way out
  QAbstractButton* yes = buttons & mbYes ? addButton(*box, QMessageBox::Yes, mrYes) : nullptr;
  QAbstractButton* no = buttons & mbNo ? addButton(*box, QMessageBox::No, mrNo) : nullptr;
  QAbstractButton* ok = buttons & mbOK ? addButton(*box, QMessageBox::Ok, mrOk) : nullptr;
  QAbstractButton* cancel =
      buttons & mbCancel ? addButton(*box, QMessageBox::Cancel, mrCancel) : nullptr;
  // Default: OK, else Yes; Esc: Cancel, else No, else OK (else Yes, the only button left).
  QAbstractButton* def = ok ? ok : yes ? yes : no ? no : cancel;
  // With mbYes|mbNo, Yes is the default and Esc or the close box answers mrNo.
  QAbstractButton* esc = cancel ? cancel : no ? no : ok ? ok : yes;
  box->setDefaultButton(qobject_cast<QPushButton*>(def));
  box->setEscapeButton(esc);
  return box;
}

int boxResult(const QMessageBox& box) {
  // A click takes precedence; with none (Esc, the close box, or a read before exec) the escape
  // button's answer is returned.
  if (const QAbstractButton* clicked = box.clickedButton()) return resultOf(clicked);
  return resultOf(box.escapeButton());
}

// setDialogs only stores the pointer, so an installed double must outlive its installation.
IDialogs& dialogs() { return current ? *current : realDialogs(); }

void setDialogs(IDialogs* d) { current = d; }

}  // namespace plat
