/*
 * Paints a small fixed-size button on an owner widget and keeps it at the owner's top-right
 * corner. TCaptionButton is a QObject child of the owner. It creates a TCaptionButtonFace, also a
 * child of the owner, and the face reads the glyph back through its button pointer each time it
 * paints. Clicks on the face go to OnClick. The button filters the owner's events, so each resize,
 * show, layout request or new child places the face again and raises it.
 */
#include "CaptBtn.h"

#include <QEvent>
#include <QPainter>

namespace {

// Face of the glyph, and the bevel around it (one line on each side, a second inside).
constexpr int kGlyphWidth = 16;
constexpr int kGlyphHeight = 14;
constexpr int kTop = 2;

}  // namespace

class TCaptionButtonFace : public QAbstractButton {
 public:
  TCaptionButtonFace(TCaptionButton* button, QWidget* parent) : QAbstractButton(parent), button_(button) {
    setObjectName(QStringLiteral("CButton"));
    setFocusPolicy(Qt::NoFocus);
    // The face is 19 by 17 pixels: the 16 by 14 glyph area plus bevel lines at x 0 and 18 and at y
    // 0 and 16.
    setFixedSize(kGlyphWidth + 3, kGlyphHeight + 3);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const int w = kGlyphWidth, h = kGlyphHeight;
    const QColor highlight = palette().color(QPalette::Light);
    const QColor grey(128, 128, 128), silver(192, 192, 192);
    p.fillRect(rect(), palette().color(QPalette::Button));
    auto line3 = [&p](const QColor& c, QPoint a, QPoint b, QPoint d) {
      p.setPen(c);
      p.drawLine(a, b);
      p.drawLine(b, d);
    };
    const bool pressed = isDown();
    // Raised, the outer bevel is light on the top and left and black on the bottom and right, with
    // a grey inner line on the bottom and right. Pressed, the outer colours swap, and the inner
    // lines are grey on the top and left and silver on the bottom and right.
    if (!pressed) {
      line3(highlight, {0, h + 1}, {0, 0}, {w + 2, 0});
      line3(Qt::black, {0, h + 2}, {w + 2, h + 2}, {w + 2, 0});
      line3(grey, {w + 1, 1}, {w + 1, h + 1}, {1, h + 1});
    } else {
      line3(Qt::black, {0, h + 1}, {0, 0}, {w + 2, 0});
      line3(highlight, {0, h + 2}, {w + 2, h + 2}, {w + 2, 0});
      line3(grey, {w, 1}, {1, 1}, {1, h + 1});
      line3(silver, {w + 1, 1}, {w + 1, h + 1}, {1, h + 1});
    }
    // A pressed glyph moves one pixel right and down to look sunk, and is scaled into a 15 by 13
    // rectangle.
    const int d = pressed ? 2 : 1;
    if (!button_->Glyph().isNull()) p.drawPixmap(QRect(d, d, w - 1, h - 1), button_->Glyph());
  }

 private:
  TCaptionButton* button_;
};

TCaptionButton::TCaptionButton(QWidget* owner) : QObject(owner), owner_(owner) {
  face_ = new TCaptionButtonFace(this, owner);
  connect(face_, &QAbstractButton::clicked, this, [this] {
    if (OnClick) OnClick();
  });
  owner->installEventFilter(this);
  place();
  face_->show();
}

TCaptionButton::~TCaptionButton() {
  // Both members are QPointers, so an owner or face destroyed earlier is seen here as null.
  if (owner_) owner_->removeEventFilter(this);
  delete face_;
}

QAbstractButton* TCaptionButton::face() const { return face_; }

void TCaptionButton::setGlyph(const QPixmap& glyph) {
  glyph_ = glyph;
  if (face_) face_->update();
}

void TCaptionButton::setRightMargin(int margin) {
  if (margin == rightMargin_) return;
  rightMargin_ = margin;
  place();
}

void TCaptionButton::setVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  if (face_) face_->setVisible(on);
}

void TCaptionButton::place() {
  if (!owner_ || !face_) return;
  // The margin runs to the face's left edge. With width 300 and margin 40 the face starts at x 260
  // and ends at 278.
  face_->move(owner_->width() - rightMargin_, kTop);
  face_->raise();
}

bool TCaptionButton::eventFilter(QObject* watched, QEvent* e) {
  if (watched == owner_) {
    switch (e->type()) {
      // A newly added child would stack above the face; raise() in place() puts the face back on
      // top.
      case QEvent::Resize:
      case QEvent::Show:
      case QEvent::LayoutRequest:
      case QEvent::ChildAdded: place(); break;
      default: break;
    }
  }
  // The filter only watches and never consumes the owner's events.
  return QObject::eventFilter(watched, e);
}
