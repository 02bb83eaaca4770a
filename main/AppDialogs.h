#pragma once
// The splash window, the hidden server-load window, and the one way every dialog of
// ours is shown modally (so the main window hears when a dialog returns to it, and tests can
// stand in for the modal loop).
#include <QDialog>
#include <QWidget>
#include <functional>

// Splash window shown while the program starts.
class TForm3 : public QWidget {
 public:
  TForm3();
  ~TForm3() override;
};
extern TForm3* Form3;

// Created at start after the main window, in this order: TForm4, TPowiekszenie (the log viewer,
// its own header), then these; TForm13, the progress window (its own header), after TForm12.

// Hidden window of the main window that hosts the load of every category.
class TForm18 : public QWidget {
 public:
  explicit TForm18(QWidget* owner = nullptr);
  ~TForm18() override;
  // The all-servers load: every category into the server list (TForm1::loadAllServers).
  void Button1Click();
};
extern TForm18* Form18;

// Shows a dialog modally and returns its result. When the main window is visible, its
// activation handler runs after the dialog has closed, unless the program is ending.
int execModal(QDialog* dialog);
// A dialog whose close puts the main window's header edits back marks itself with this
// (true): the activation after it leaves those edits alone.
inline constexpr char kKeepsMainHeader[] = "keepsMainHeader";
// Tests replace the modal loop: the hook gets the dialog and returns its result.
using ModalHook = std::function<int(QDialog*)>;
void setModalHook(ModalHook hook);  // an empty hook restores the real loop
