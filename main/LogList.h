#pragma once
// The protocol log list: plain text lines, each drawn in the colour its first nine characters
// choose. Appends are cheap: a line is stored at once, while the view hears of the lines added
// since the last event pump in one insertion, and selects and scrolls to the last one once, at the
// next pump (a flat model, uniform 13-pixel rows, batched layout). A long session never slows down.
#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStringList>
#include <QStyledItemDelegate>

// Colour of a log line: navy for ordinary lines in the list, black in the viewer.
QColor logLineColour(const QString& line, bool inViewer = false);

class TLogModel : public QAbstractListModel {
  Q_OBJECT
 public:
  using QAbstractListModel::QAbstractListModel;
  // The rows the view has been told of; lines stored after them wait for publish().
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : shown_; }
  QVariant data(const QModelIndex& index, int role) const override;
  // Stores the line; the view hears of it at the next publish().
  void append(const QString& line);
  // Tells the view of the waiting lines in one insertion. False when none was waiting.
  bool publish();
  void clear();
  // Every line, those still waiting included.
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
  int shown_ = 0;
};

class TLogList : public QListView {
  Q_OBJECT
 public:
  // More lines than this and the list is emptied before the next line is added.
  static constexpr int LineLimit = 32199;
  static constexpr int ItemHeight = 13;
  // Longer lines are stored cut to this many characters with CutMark after them, so the list
  // holds at most about (LineLimit + 1) * 4 KiB whatever a server sends.
  static constexpr int MaxLineLength = 2048;
  static constexpr const char* CutMark = " [...]";
  // The line as the list stores it.
  static QString storedLine(const QString& line);

  explicit TLogList(QWidget* parent = nullptr);

  int count() const { return int(model_->lines().size()); }
  QString item(int i) const { return model_->lines().value(i); }
  const QStringList& lines() const { return model_->lines(); }
  // Applies the line limit, then adds the line (cut as storedLine cuts it).
  void addLine(const QString& line);
  // addLine and select the new line (the list scrolls to it).
  void addLineSelected(const QString& line);
  void clear();
  // The selected row; a line added selected counts as selected before the view shows it.
  int currentRow() const { return selectPending_ ? count() - 1 : currentIndex().row(); }
  // Shows the waiting lines now, selecting and scrolling to the last one when it was added so.
  void flush();
  void doItemsLayout() override;

 protected:
  void timerEvent(QTimerEvent* e) override;

 private:
  void scheduleFlush();

  TLogModel* model_ = nullptr;
  int flushTimer_ = 0;
  bool selectPending_ = false;
  bool followEnd_ = false;  // scrolled to the last line by a selected line, not moved since
};

// Draws one log line of memo1: the row filled with the brush (selection colour when selected),
// the text in its colour one pixel right of and below the row's corner.
void memo1DrawItem(QPainter* p, const QRect& rect, const QString& text, bool selected, const QPalette& palette,
                   const QFont& font);

// Draws one log line: the row filled with the list's brush (selection colour when selected),
// the text in its colour one pixel right of and below the row's corner.
class TLogDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};
