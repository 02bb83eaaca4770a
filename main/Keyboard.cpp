// The main window's keyboard: the key handler with key preview, realised as an application event
// filter for keys whose window is the main window (or the hidden progress window, which the window
// system may still take for the active one), and the focus tags that decide Delete.
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTreeWidget>

#include "Form1.h"
#include "Progress.h"
#include "RemoteListView.h"

namespace {

constexpr int kRemoteActive = 100;
constexpr int kRemoteInactive = 500;
constexpr int kLocalActive = 101;
constexpr int kSearchInUse = 105;
constexpr int kSearchNotInUse = 200;

// Sees every key press of the main window before the control it goes to. An application filter
// meets a key again at each parent it is passed on to: only its first receiver counts. One
// press is told from the next by what it carries and by its path: within one dispatch the
// same event goes from a widget to that widget's parent, a new press starts at a widget again.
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
  // What a key press carries; two presses of one key by a person differ at least in time.
  struct Press {
    int key = 0;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool autoRepeat = false;
    quint32 scanCode = 0;
    quint64 timestamp = 0;
    QPointer<QWidget> receiver;  // where it was seen last

    bool sameEvent(const QKeyEvent* e) const {
      return key == e->key() && modifiers == e->modifiers() && text == e->text() && autoRepeat == e->isAutoRepeat() &&
             scanCode == e->nativeScanCode() && timestamp == e->timestamp();
    }
  };

  bool keyPress(QObject* watched, QKeyEvent* e) {
    // Widgets only: the window system's window hands the key on to the focused widget.
    auto* w = qobject_cast<QWidget*>(watched);
    if (w && strayKey(w)) {
      // The window system still takes the hidden progress window for the active one, until the
      // main window's activation arrives: the key is the main window's.
      form_->activateWindow();
      QWidget* target = form_->focusWidget() ? form_->focusWidget() : form_;
      QKeyEvent key(e->type(), e->key(), e->modifiers(), e->nativeScanCode(), e->nativeVirtualKey(),
                    e->nativeModifiers(), e->text(), e->isAutoRepeat(), e->count());
      key.setTimestamp(e->timestamp());
      QApplication::sendEvent(target, &key);
      return true;
    }
    if (!w || w->window() != form_) return false;
    // A key handler may pump events and so dispatch a further key inside this one: a few
    // dispatches are followed at once.
    for (Press& p : open_) {
      if (p.receiver && w == p.receiver->parentWidget() && p.sameEvent(e)) {
        p.receiver = w;  // the same key passed on to a parent
        return false;
      }
    }
    Press p;
    p.key = e->key();
    p.modifiers = e->modifiers();
    p.text = e->text();
    p.autoRepeat = e->isAutoRepeat();
    p.scanCode = e->nativeScanCode();
    p.timestamp = e->timestamp();
    p.receiver = w;
    open_[next_] = p;
    next_ = (next_ + 1) % kFollowed;
    int key = e->key();
    form_->FormKeyDown(w, key, e->modifiers());
    return key == 0;
  }

  // A key for a control of the progress window once it is hidden, while the main window shows.
  bool strayKey(const QWidget* w) const {
    return Form13 && w->window() == Form13 && !Form13->isVisible() && form_->isVisible();
  }

  static constexpr int kFollowed = 4;
  TForm1* form_;
  Press open_[kFollowed];
  int next_ = 0;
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
