#pragma once
// Message and input boxes behind one seam. The real implementation shows Qt boxes;
// tests install a double that records every box and returns scripted answers. While a real box
// is open its time is not counted against the connection layer's reply limits, as for every modal
// window (plat::installIdleHook); the double holds netpack::UncountedTime itself.
#include <QString>
#include <QStringList>

class QWidget;

namespace plat {

// Windows-style message box flags and results, kept so call sites read as they always did.
enum MbFlags : int {
  MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
  MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20, MB_ICONEXCLAMATION = 0x30, MB_ICONINFORMATION = 0x40,
};
enum MbResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

// Message dialog (icon from its type, buttons from a set), results as modal results.
enum class DlgType { Warning, Error, Information, Confirmation, Custom };
enum DlgButtons : int { mbYes = 1, mbNo = 2, mbOK = 4, mbCancel = 8 };
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  // Returns one of MbResult.
  virtual int messageBox(QWidget* owner, const QString& text, const QString& title, int flags) = 0;
  // Returns one of ModalResult.
  virtual int messageDlg(QWidget* owner, const QString& text, DlgType type, int buttons) = 0;
  // OK returns the edited text, Cancel the prefilled text unchanged.
  virtual QString inputBox(QWidget* owner, const QString& caption, const QString& prompt,
                           const QString& value) = 0;
  // Standard error box of the application (uncaught errors of a handler).
  virtual void showError(QWidget* owner, const QString& text) = 0;
};

IDialogs& dialogs();
void setDialogs(IDialogs* d);  // nullptr restores the real boxes

}  // namespace plat
