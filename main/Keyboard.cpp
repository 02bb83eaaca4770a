// The main window's keyboard: the key handler with key preview, realised as an application event
// filter for keys whose window is the main window, and the focus tags that decide Delete.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include "Form1.h"
#include "RemoteListView.h"

namespace {

constexpr int kRemoteActive = 100;
constexpr int kRemoteInactive = 500;
constexpr int kLocalActive = 101;
constexpr int kSearchInUse = 105;
constexpr int kSearchNotInUse = 200;

// Sees every key press of the main window before the control it goes to. An application filter
// meets a key again at each parent it is passed on to: only its first receiver counts.
class KeyPreview : public QObject {
 public:
  explicit KeyPreview(TForm1* form) : QObject(form), form_(form) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() == QEvent::KeyPress) return keyPress(watched, static_cast<QKeyEvent*>(e));
    if (watched == form_->szukaj) {
      if (e->type() == QEvent::MouseButtonPress) form_->szukajClick();
      else if (e->type() == QEvent::FocusOut) form_->szukajExit();
    }
    return false;
  }

 private:
  bool keyPress(QObject* watched, QKeyEvent* e) {
    // Widgets only: the window system's window hands the key on to the focused widget.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != form_) return false;
    if (e == last_ && lastReceiver_ && w->isAncestorOf(lastReceiver_)) {
      lastReceiver_ = w;  // the same key passed on to a parent
      return false;
    }
    last_ = e;
    lastReceiver_ = w;
    int key = e->key();
    form_->FormKeyDown(w, key, e->modifiers());
    return key == 0;
  }

  TForm1* form_;
  const QEvent* last_ = nullptr;
  QPointer<QWidget> lastReceiver_;
};

}  // namespace

void TForm1::bindKeyboard() {
  auto* preview = new KeyPreview(this);
  preview->setObjectName(QStringLiteral("keyPreview"));  // released first by releaseComponents
  qApp->installEventFilter(preview);
  szukaj->installEventFilter(preview);
  connect(pliki, &QAbstractItemView::clicked, this, [this] { plikiClick(); });
}

int TForm1::tagOf(const QObject* control) { return control ? control->property("Tag").toInt() : 0; }

void TForm1::setTagOf(QObject* control, int value) {
  if (control) control->setProperty("Tag", value);
}

void TForm1::plikiClick() {
  setTagOf(l3, kRemoteInactive);
  setTagOf(pliki, kLocalActive);
  setTagOf(szukaj, kSearchNotInUse);
}

void TForm1::szukajClick() { setTagOf(szukaj, kSearchInUse); }

void TForm1::szukajExit() { setTagOf(szukaj, kSearchNotInUse); }

TForm1::KeyCommand TForm1::keyCommand(const KeyState& s) {
  const bool onlyAlt = (s.shift & ~Qt::KeypadModifier) == Qt::AltModifier;
  switch (s.key) {
    case Qt::Key_F4:
      return onlyAlt ? &TForm1::zamknijClick : &TForm1::ranClick;
    case Qt::Key_Delete:
      // A line edit taking typed text keeps its Delete key.
      if (s.editFocused || s.szukajTag != kSearchNotInUse) return nullptr;
      if (s.l3Tag == kRemoteActive && s.connected) return &TForm1::usun_katClick;
      if (s.plikiTag == kLocalActive) return &TForm1::Usuplik1Click;
      return nullptr;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return s.connected ? &TForm1::l3DblClick : nullptr;
    case Qt::Key_Escape:
      return s.connected ? &TForm1::CofnijClick : nullptr;
    case Qt::Key_F1: return &TForm1::pomoc1Click;
    case Qt::Key_F2: return s.connected ? nullptr : &TForm1::nowy_sClick;
    case Qt::Key_F5: return s.connected ? nullptr : &TForm1::pol2Click;
    case Qt::Key_F3: return s.connected ? nullptr : &TForm1::Edycjadanychserwera1Click;
    case Qt::Key_F6: return s.connected ? &TForm1::w_plikClick : nullptr;
    case Qt::Key_F7: return s.connected ? &TForm1::s_plikClick : nullptr;
    case Qt::Key_F8: return &TForm1::SpeedButton3Click;
    case Qt::Key_F9: return &TForm1::n_katalogClick;
    default: return nullptr;
  }
}

void TForm1::FormKeyDown(QObject*, int& key, Qt::KeyboardModifiers shift) {
  KeyState s;
  s.key = key;
  s.shift = shift;
  s.connected = FTP && FTP->Connected();
  s.l3Tag = tagOf(l3);
  s.plikiTag = tagOf(pliki);
  s.szukajTag = tagOf(szukaj);
  auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  s.editFocused = edit && edit->window() == this && !edit->isReadOnly();
  const KeyCommand command = keyCommand(s);
  if (!command) return;
  key = 0;
  (this->*command)();
}
