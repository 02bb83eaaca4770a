#include "Controls.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

TPanel::TPanel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::StyledPanel); }

void TPanel::setCaption(const QString& text) {
  caption_ = text;
  update();
}

void TPanel::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  p.drawText(contentsRect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             caption_);
}

void TPanel::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit clicked();
  QFrame::mousePressEvent(e);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit doubleClicked();
  QFrame::mouseDoubleClickEvent(e);
}

void setControlWidth(QWidget* w, int width) { w->setFixedWidth(std::clamp(width, 0, QWIDGETSIZE_MAX)); }

void setControlHeight(QWidget* w, int height) { w->setFixedHeight(std::clamp(height, 0, QWIDGETSIZE_MAX)); }

TSplitter::TSplitter(Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent), orientation_(orientation) {
  if (orientation_ == Qt::Vertical) {
    setFixedWidth(4);
    setCursor(Qt::SplitHCursor);
  } else {
    setFixedHeight(4);
    setCursor(Qt::SplitVCursor);
  }
}

int TSplitter::position() const {
  if (!control_) return 0;
  return orientation_ == Qt::Vertical ? control_->width() : control_->height();
}

void TSplitter::resizeControl(int size) {
  if (!control_) return;
  if (maximum_) size = std::min(size, maximum_());
  if (orientation_ == Qt::Vertical)
    setControlWidth(control_, size);
  else
    setControlHeight(control_, size);
}

void TSplitter::moveTo(int size) {
  resizeControl(size);
  emit moved(position());
}

void TSplitter::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !control_) return;
  dragging_ = true;
  const QPointF g = e->globalPosition();
  pressPos_ = int(orientation_ == Qt::Vertical ? g.x() : g.y());
  pressSize_ = position();
}

void TSplitter::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPointF g = e->globalPosition();
  const int now = int(orientation_ == Qt::Vertical ? g.x() : g.y());
  resizeControl(pressSize_ + now - pressPos_);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_ || e->button() != Qt::LeftButton) return;
  dragging_ = false;
  emit moved(position());
}

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TStatusBar::addPanel(const QString& text, int width, Qt::Alignment alignment) {
  panels_.push_back({text, width, alignment});
  update();
  return int(panels_.size()) - 1;
}

QString TStatusBar::panelText(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].text : QString();
}

void TStatusBar::setPanelText(int i, const QString& text) {
  if (i < 0 || i >= panels_.size()) return;
  panels_[i].text = text;
  update();
}

int TStatusBar::panelWidth(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].width : 0;
}

Qt::Alignment TStatusBar::panelAlignment(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].alignment : Qt::Alignment();
}

QSize TStatusBar::sizeHint() const {
  int w = 0;
  for (const Panel& p : panels_) w += p.width;
  return {w, fontMetrics().height() + 6};
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  int x = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    const bool last = i == panels_.size() - 1;
    const int w = last ? std::max(panels_[i].width, width() - x) : panels_[i].width;
    const QRect r(x, 0, w - 2, height());
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(r.adjusted(0, 1, 0, -2));
    p.setPen(palette().color(QPalette::WindowText));
    const QRect textRect = r.adjusted(3, 0, -3, 0);
    // A text wider than its panel starts at the panel's left edge rather than losing both ends.
    Qt::Alignment align = panels_[i].alignment;
    if (p.fontMetrics().horizontalAdvance(panels_[i].text) > textRect.width()) align = Qt::AlignLeft;
    p.drawText(textRect, int(align | Qt::AlignVCenter) | Qt::TextSingleLine, panels_[i].text);
    x += w;
  }
}

TToolButton::TToolButton(QWidget* parent) : QToolButton(parent) {
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(true);
}

void TToolButton::setMarked(bool on) {
  if (marked_ == on) return;
  marked_ = on;
  update();
}

void TToolButton::paintEvent(QPaintEvent* e) {
  if (!marked_) {
    QToolButton::paintEvent(e);
    return;
  }
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  opt.state |= QStyle::State_On | QStyle::State_Sunken;
  p.drawComplexControl(QStyle::CC_ToolButton, opt);
}
