/*
 * Implements the small widgets declared in Controls.h: a captioned frame that reports left clicks,
 * a splitter bar that fixes the width or height of one other control, a status bar of indexed
 * panels that each appear to assistive technology as a child, a left-to-right strip layout, and a
 * tool button with marked and compact states. The splitter stores the mouse position and the
 * control's size at press, and on each move resizes from their difference. It emits moved() on
 * release or on moveTo. The status bar's panelRect and paintEvent add up panel widths the same
 * way, so the rectangles reported to accessibility match what is painted.
 */
#include "Controls.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QHeaderView>
#include <QMouseEvent>
#include <QTreeView>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

// The styled panel border is drawn by QFrame. The caption is drawn over it in paintEvent.
TPanel::TPanel(QWidget* parent) : QFrame(parent) { setFrameShape(QFrame::StyledPanel); }

void TPanel::setCaption(const QString& text) {
  caption_ = text;
  // update() only schedules a repaint. paintEvent reads caption_ when it runs.
  update();
}

void TPanel::paintEvent(QPaintEvent* e) {
  // The frame is painted first so the caption lands on top of it.
  QFrame::paintEvent(e);
  if (caption_.isEmpty()) return;
  QPainter p(this);
  // The 2-pixel inset on each side keeps the text off the frame line. TextSingleLine keeps a
  // caption that contains line breaks on one line.
  p.drawText(contentsRect().adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
             caption_);
}

void TPanel::mousePressEvent(QMouseEvent* e) {
  // Only the left button emits, but the base handler still runs for every button.
  if (e->button() == Qt::LeftButton) emit clicked();
  QFrame::mousePressEvent(e);
}

void TPanel::mouseDoubleClickEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) emit doubleClicked();
  QFrame::mouseDoubleClickEvent(e);
}

// std::clamp turns a negative width into 0 and caps it at QWIDGETSIZE_MAX, the largest size Qt
// accepts; for example, -5 becomes 0.
void setControlWidth(QWidget* w, int width) { w->setFixedWidth(std::clamp(width, 0, QWIDGETSIZE_MAX)); }

void setControlHeight(QWidget* w, int height) { w->setFixedHeight(std::clamp(height, 0, QWIDGETSIZE_MAX)); }

TSplitter::TSplitter(Qt::Orientation orientation, QWidget* parent)
    : QFrame(parent), orientation_(orientation) {
  // A vertical bar stands between side-by-side controls, so it is 4 pixels wide and its drag
  // changes the control's width. A horizontal bar is 4 pixels tall and changes the control's
  // height.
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

// maximum_ is called again on every resize, so a limit computed from current sizes stays current.
// An empty function means no cap. The only lower bound is the 0 clamp in setControlWidth or
// setControlHeight.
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
  // moved() carries the size after capping; for example, moveTo(500) with a maximum of 300 emits
  // 300.
  emit moved(position());
}

void TSplitter::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !control_) return;
  dragging_ = true;
  // Global coordinates stay put while the bar itself moves with the resized control. Local
  // coordinates would shift under the mouse during the drag.
  const QPointF g = e->globalPosition();
  pressPos_ = int(orientation_ == Qt::Vertical ? g.x() : g.y());
  pressSize_ = position();
}

void TSplitter::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return;
  const QPointF g = e->globalPosition();
  const int now = int(orientation_ == Qt::Vertical ? g.x() : g.y());
  // The new size is the size at press plus the mouse travel: a press at x=200 with width 150, then
  // a move to x=230, gives 180. Working from the press values keeps a capped move from building up
  // over later moves.
  resizeControl(pressSize_ + now - pressPos_);
}

void TSplitter::mouseReleaseEvent(QMouseEvent* e) {
  if (!dragging_ || e->button() != Qt::LeftButton) return;
  dragging_ = false;
  // moved() fires once per drag, at release, not on each move.
  emit moved(position());
}

void fitHeaderSections(QTreeView* view) {
  QHeaderView* h = view->header();
  // The condition c + 1 < count leaves the last section alone, so it can stretch. Sections are
  // only widened to their size hint, never narrowed.
  for (int c = 0; c + 1 < h->count(); ++c)
    if (h->sectionSize(c) < h->sectionSizeHint(c)) h->resizeSection(c, h->sectionSizeHint(c));
}

void keepHeaderTextsWhole(QTreeView* view) {
  fitHeaderSections(view);
  // The view must already have its model, because the connection is made to the model present now.
  // Using view as context removes the connection when the view is destroyed.
  QObject::connect(view->model(), &QAbstractItemModel::headerDataChanged, view,
                   [view] { fitHeaderSections(view); });
}

namespace {

// A status panel as assistive technology sees it: static text with the panel's text and place.
class StatusPanelAccessible : public QAccessibleInterface {
 public:
  // bar_ is a QPointer, so once the bar is destroyed it reads null and each method returns an
  // empty result.
  StatusPanelAccessible(TStatusBar* bar, int index) : bar_(bar), index_(index) {}
  bool isValid() const override { return bar_ && index_ < bar_->panelCount(); }
  // A panel has no QObject of its own. It is known only by the id under which the bar's interface
  // registered it.
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    // Name and Value both give the panel text, so a reader asking for either one gets it.
    return bar_ && (t == QAccessible::Name || t == QAccessible::Value) ? bar_->panelText(index_) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  // panelRect is in bar coordinates, while accessibility expects screen coordinates; hence
  // mapToGlobal of the top-left corner.
  QRect rect() const override {
    if (!bar_) return {};
    const QRect r = bar_->panelRect(index_);
    return QRect(bar_->mapToGlobal(r.topLeft()), r.size());
  }
  QAccessible::Role role() const override { return QAccessible::StaticText; }
  QAccessible::State state() const override {
    QAccessible::State s;
    s.readOnly = true;
    s.invisible = !bar_ || !bar_->isVisible();
    return s;
  }

 private:
  QPointer<TStatusBar> bar_;
  int index_;
};

// Exposes each panel as a child interface that is created on demand and registered with
// QAccessible. ids_ keeps their ids in panel order.
class StatusBarAccessible : public QAccessibleWidget {
 public:
  explicit StatusBarAccessible(TStatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
  ~StatusBarAccessible() override {
    // Children live in QAccessible's registry and are removed only by id, so each one made by
    // child() is released here.
    for (QAccessible::Id id : ids_) QAccessible::deleteAccessibleInterface(id);
  }
  int childCount() const override { return bar()->panelCount(); }
  QAccessibleInterface* child(int i) const override {
    if (i < 0 || i >= childCount()) return nullptr;
    // Children are made in order up to index i, so ids_[k] always belongs to panel k; for example,
    // child(3) with nothing cached yet registers panels 0 to 3. ids_ is mutable because child() is
    // const.
    while (ids_.size() <= i) {
      auto* panel = new StatusPanelAccessible(bar(), int(ids_.size()));
      ids_.push_back(QAccessible::registerAccessibleInterface(panel));
    }
    return QAccessible::accessibleInterface(ids_[i]);
  }
  int indexOfChild(const QAccessibleInterface* c) const override {
    // Only children already made by child() can be found; any other interface gives -1.
    for (int i = 0; i < ids_.size(); ++i)
      if (QAccessible::accessibleInterface(ids_[i]) == c) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // x and y are screen coordinates. They are brought into bar coordinates before each panel
    // rectangle is tested.
    const QPoint p = bar()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < childCount(); ++i)
      if (bar()->panelRect(i).contains(p)) return child(i);
    return nullptr;
  }

 private:
  TStatusBar* bar() const { return static_cast<TStatusBar*>(widget()); }
  mutable QVector<QAccessible::Id> ids_;
};

// Qt passes each installed factory the class name. Only a TStatusBar gets this interface; nullptr
// leaves any other object to the next factory or to Qt's default.
QAccessibleInterface* statusBarAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("TStatusBar"))
    if (auto* bar = qobject_cast<TStatusBar*>(object)) return new StatusBarAccessible(bar);
  return nullptr;
}

}  // namespace

TStatusBar::TStatusBar(QWidget* parent) : QWidget(parent) {
  // A function-local static is initialized once, so the factory is installed only when the first
  // TStatusBar is built.
  static const bool installed = (QAccessible::installFactory(statusBarAccessible), true);
  (void)installed;
  // The fixed vertical policy holds the bar at the height from sizeHint.
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int TStatusBar::addPanel(const QString& text, int width, Qt::Alignment alignment) {
  panels_.push_back({text, width, alignment});
  update();
  // The index is the panel's place at the time it is appended.
  return int(panels_.size()) - 1;
}

QString TStatusBar::panelText(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].text : QString();
}

void TStatusBar::setPanelText(int i, const QString& text) {
  if (i < 0 || i >= panels_.size()) return;
  // Unchanged text returns before the repaint and the accessibility event.
  if (panels_[i].text == text) return;
  panels_[i].text = text;
  update();
  // setChild(i) tells assistive tools which panel changed. The event is sent only while an
  // accessibility client is active.
  if (QAccessible::isActive()) {
    QAccessibleEvent changed(this, QAccessible::NameChanged);
    changed.setChild(i);
    QAccessible::updateAccessibility(&changed);
  }
}

int TStatusBar::panelWidth(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].width : 0;
}

Qt::Alignment TStatusBar::panelAlignment(int i) const {
  return i >= 0 && i < panels_.size() ? panels_[i].alignment : Qt::Alignment();
}

int TStatusBar::drawnWidth(int i) const {
  // Frame and text margins of a panel: 2 between panels, 3 on each side of the text.
  return std::max(panels_[i].width, fontMetrics().horizontalAdvance(panels_[i].text) + 8);
}

QRect TStatusBar::panelRect(int i) const {
  if (i < 0 || i >= panels_.size()) return {};
  int x = 0;
  // x is the sum of the drawn widths of earlier panels. With drawn widths 68 and 100 and a bar 300
  // wide, panel 2 starts at 168 and is max(its drawn width, 132) wide.
  for (int j = 0; j < i; ++j) x += drawnWidth(j);
  const bool last = i == panels_.size() - 1;
  return {x, 0, last ? std::max(drawnWidth(i), width() - x) : drawnWidth(i), height()};
}

QSize TStatusBar::sizeHint() const {
  int w = 0;
  // Uses the declared widths rather than the drawn ones. The height is the font height plus 6.
  for (const Panel& p : panels_) w += p.width;
  return {w, fontMetrics().height() + 6};
}

void TStatusBar::paintEvent(QPaintEvent*) {
  QPainter p(this);
  int x = 0;
  for (int i = 0; i < panels_.size(); ++i) {
    const bool last = i == panels_.size() - 1;
    const int w = last ? std::max(drawnWidth(i), width() - x) : drawnWidth(i);
    // w - 2 leaves a 2-pixel gap before the next panel. The border is inset 1 pixel at the top and
    // 2 at the bottom.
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
  // A marked button's pressed look is painted in paintEvent over this text-only, auto-raised
  // style.
  setToolButtonStyle(Qt::ToolButtonTextOnly);
  setAutoRaise(true);
}

void TToolButton::setMarked(bool on) {
  if (marked_ == on) return;
  marked_ = on;
  update();
}

TStripLayout::TStripLayout(QWidget* parent, int spacing) : QLayout(parent) {
  setSpacing(spacing);
  // A 1-pixel margin is kept on every side of the strip.
  setContentsMargins(1, 1, 1, 1);
}

// The layout deletes the items it still holds. An item removed with takeAt passes to the caller.
TStripLayout::~TStripLayout() { qDeleteAll(items_); }

void TStripLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* TStripLayout::itemAt(int i) const { return i >= 0 && i < items_.size() ? items_[i] : nullptr; }

QLayoutItem* TStripLayout::takeAt(int i) { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }

QSize TStripLayout::sizeHint() const {
  int w = 0, h = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // Hidden items add neither width nor spacing, so spacing goes only between visible items.
    // Widths 20 and 30 with spacing 1 and margins 1 give 20 + 1 + 30 + 2 = 53.
    if (w > 0) w += spacing();
    w += item->sizeHint().width();
    h = std::max(h, item->sizeHint().height());
  }
  const QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

// A minimum width of 0 lets the parent shrink the strip below its items. setGeometry then places
// the last items past the right edge.
QSize TStripLayout::minimumSize() const { return {0, sizeHint().height()}; }

void TStripLayout::setGeometry(const QRect& r) {
  QLayout::setGeometry(r);
  const QRect inner = r.marginsRemoved(contentsMargins());
  int x = inner.left();
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    const int w = item->sizeHint().width();
    // Each visible item gets its preferred width and the full inner height. Nothing is squeezed to
    // fit.
    item->setGeometry(QRect(x, inner.top(), w, inner.height()));
    x += w + spacing();
  }
}

void TToolButton::setCompact(bool on) {
  compact_ = on;
  // updateGeometry makes the layout ask sizeHint again.
  updateGeometry();
}

QSize TToolButton::sizeHint() const {
  QSize s = QToolButton::sizeHint();
  // The compact width is the text advance plus 4, at least 12, while the height stays the base
  // button's. A 30-pixel text gives 34, and an empty text gives 12.
  if (compact_) s.setWidth(std::max(fontMetrics().horizontalAdvance(text()) + 4, 12));
  return s;
}

QSize TToolButton::minimumSizeHint() const {
  if (!compact_) return QToolButton::minimumSizeHint();
  // A compact button cannot be made narrower than its text.
  return sizeHint();
}

void TToolButton::paintEvent(QPaintEvent* e) {
  if (!marked_) {
    QToolButton::paintEvent(e);
    return;
  }
  QStylePainter p(this);
  QStyleOptionToolButton opt;
  initStyleOption(&opt);
  // Adding On and Sunken makes the style draw the marked button pressed in.
  opt.state |= QStyle::State_On | QStyle::State_Sunken;
  p.drawComplexControl(QStyle::CC_ToolButton, opt);
}
