#pragma once
// The protocol log list: plain text lines, each drawn in the colour its first nine characters
// choose. Appends are cheap (a flat model, uniform 13-pixel rows, batched layout), so a long
// session never slows down.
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
  int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lines_.size()); }
  QVariant data(const QModelIndex& index, int role) const override;
  void append(const QString& line);
  void clear();
  const QStringList& lines() const { return lines_; }

 private:
  QStringList lines_;
};

class TLogList : public QListView {
  Q_OBJECT
 public:
  // More lines than this and the list is emptied before the next line is added.
  static constexpr int LineLimit = 32199;
  static constexpr int ItemHeight = 13;

  explicit TLogList(QWidget* parent = nullptr);

  int count() const { return model_->rowCount(); }
  QString item(int i) const { return model_->lines().value(i); }
  const QStringList& lines() const { return model_->lines(); }
  // Applies the line limit, then adds the line.
  void addLine(const QString& line);
  // addLine and select the new line (the list scrolls to it).
  void addLineSelected(const QString& line);
  void clear();
  int currentRow() const { return currentIndex().row(); }

 protected:
  void timerEvent(QTimerEvent* e) override;

 private:
  TLogModel* model_ = nullptr;
  int scrollTimer_ = 0;
  bool scrollPending_ = false;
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
