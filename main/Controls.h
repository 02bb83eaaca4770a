#pragma once
// Small controls of the main window: a captioned panel, a splitter bar that resizes the control
// before it, a status bar with indexed panels, and a tool button with a marked state.
#include <QLayout>
#include <QFrame>
#include <QString>
#include <QToolButton>
#include <QVector>
#include <functional>

// Panel with an optional caption drawn at its left edge, vertically centred.
class TPanel : public QFrame {
  Q_OBJECT
 public:
  explicit TPanel(QWidget* parent = nullptr);
  QString caption() const { return caption_; }
  void setCaption(const QString& text);

 signals:
  void clicked();
  void doubleClicked();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  QString caption_;
};

// How a panel takes its place in its parent: along the bottom edge, or filling the free space.
enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

// Bar between two controls. Dragging it changes the size of `control` (the control on its left,
// or above it) and emits moved() with the new size when the drag ends.
class TSplitter : public QFrame {
  Q_OBJECT
 public:
  TSplitter(Qt::Orientation orientation, QWidget* parent = nullptr);
  void setControl(QWidget* control) { control_ = control; }
  QWidget* control() const { return control_; }
  Qt::Orientation orientation() const { return orientation_; }
  // Size of the control it resizes (its own left or top position in the parent).
  int position() const;
  // What a drag does, without the mouse: sets the control's size and emits moved().
  void moveTo(int size);
  // The largest size a drag may give the control (none when empty).
  void setMaximum(std::function<int()> maximum) { maximum_ = std::move(maximum); }

 signals:
  void moved(int position);

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void resizeControl(int size);

  Qt::Orientation orientation_;
  QWidget* control_ = nullptr;
  std::function<int()> maximum_;
  bool dragging_ = false;
  int pressPos_ = 0;
  int pressSize_ = 0;
};

// Fixed size of a control in one direction (the panels of the window are sized this way).
void setControlWidth(QWidget* w, int width);
void setControlHeight(QWidget* w, int height);

class QTreeView;
// Widens each column but the last (which stretches) to its header's whole text.
void fitHeaderSections(QTreeView* view);
// Fits the columns now and again whenever a header text changes.
void keepHeaderTextsWhole(QTreeView* view);

// Status bar of separate panels, each with its text, width and alignment; the last panel takes
// what is left.
class TStatusBar : public QWidget {
  Q_OBJECT
 public:
  explicit TStatusBar(QWidget* parent = nullptr);
  // Appends a panel; returns its index.
  int addPanel(const QString& text, int width, Qt::Alignment alignment = Qt::AlignLeft);
  int panelCount() const { return int(panels_.size()); }
  // Text of panel i; empty for an index outside the bar.
  QString panelText(int i) const;
  // An index outside the bar changes nothing.
  void setPanelText(int i, const QString& text);
  int panelWidth(int i) const;
  Qt::Alignment panelAlignment(int i) const;
  // Where panel i is drawn: its width, or its text's when that is wider, so no text is cut; the
  // last panel takes what is left. Empty for an index outside the bar.
  QRect panelRect(int i) const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  struct Panel {
    QString text;
    int width;
    Qt::Alignment alignment;
  };
  int drawnWidth(int i) const;
  QVector<Panel> panels_;
};

// Lays its widgets out left to right at their preferred widths, full height, like controls
// aligned to the left of a panel: a strip narrower than its widgets clips the last ones rather
// than squeezing every one of them, and it asks its parent for no minimum width.
class TStripLayout : public QLayout {
 public:
  explicit TStripLayout(QWidget* parent, int spacing = 1);
  ~TStripLayout() override;
  void addItem(QLayoutItem* item) override;
  int count() const override { return int(items_.size()); }
  QLayoutItem* itemAt(int i) const override;
  QLayoutItem* takeAt(int i) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  void setGeometry(const QRect& r) override;

 private:
  QList<QLayoutItem*> items_;
};

// Speed or tool button. A marked button is drawn in its indeterminate (pressed-in) state.
class TToolButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TToolButton(QWidget* parent = nullptr);
  bool marked() const { return marked_; }
  void setMarked(bool on);
  // A compact button is as wide as its text and a small margin, for the narrow button strips.
  void setCompact(bool on);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool marked_ = false;
  bool compact_ = false;
};
