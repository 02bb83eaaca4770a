#include "LogList.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <QTimerEvent>

QColor logLineColour(const QString& line, bool inViewer) {
  const QString head = line.left(9);
  if (head == QLatin1String("Connected") || head == QLatin1String("Disconnec")) return QColor(0, 128, 0);
  if (head == QLatin1String("Recv: 215")) return QColor(255, 0, 255);
  if (head == QLatin1String("Recv: 230")) return QColor(0, 0, 255);
  if (head == QLatin1String("Recv: 331")) return QColor(128, 128, 0);
  if (head == QLatin1String("Sent pass")) return QColor(128, 0, 0);
  if (head == QLatin1String("Recv: 421") || head == QLatin1String("Recv: 500") || head == QLatin1String("Recv: 530") ||
      head == QLatin1String("Recv: 553") || head == QLatin1String("Recv: 550"))
    return QColor(255, 0, 0);
  if (head == QLatin1String("Recv: 451")) return QColor(0, 128, 128);
  return inViewer ? QColor(0, 0, 0) : QColor(0, 0, 128);
}

QVariant TLogModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= lines_.size()) return {};
  if (role == Qt::DisplayRole) return lines_.at(index.row());
  return {};
}

void TLogModel::append(const QString& line) { lines_.append(line); }

bool TLogModel::publish() {
  const int total = int(lines_.size());
  if (shown_ >= total) return false;
  beginInsertRows({}, shown_, total - 1);
  shown_ = total;
  endInsertRows();
  return true;
}

void TLogModel::clear() {
  beginResetModel();
  lines_.clear();
  shown_ = 0;
  endResetModel();
}

TLogList::TLogList(QWidget* parent) : QListView(parent), model_(new TLogModel(this)) {
  setModel(model_);
  setItemDelegate(new TLogDelegate(this));
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  setBatchSize(2000);
  // A batched layout grows the scroll range batch by batch: a list scrolled to its last line
  // stays there until the user scrolls it elsewhere.
  connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
    if (followEnd_) verticalScrollBar()->setValue(max);
  });
  connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this] { followEnd_ = false; });
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  pal.setColor(QPalette::Text, Qt::black);  // black on its white, whatever the desktop's palette
  setPalette(pal);
}

QString TLogList::storedLine(const QString& line) {
  if (line.size() <= MaxLineLength) return line;
  qsizetype keep = MaxLineLength;
  if (line.at(keep - 1).isHighSurrogate()) --keep;  // never half a character
  return line.left(keep) + QLatin1String(CutMark);
}

void TLogList::addLine(const QString& line) {
  if (count() > LineLimit) clear();
  model_->append(storedLine(line));
  scheduleFlush();
}

void TLogList::addLineSelected(const QString& line) {
  addLine(line);
  selectPending_ = true;
}

// Every change of the view (insertion, selection, layout) costs about as much for one line as
// for a thousand: the lines of one burst reach it together, at the next event pump.
void TLogList::scheduleFlush() {
  if (!flushTimer_) flushTimer_ = startTimer(0);
}

void TLogList::flush() {
  if (flushTimer_) {
    killTimer(flushTimer_);
    flushTimer_ = 0;
  }
  model_->publish();
  if (!selectPending_) return;
  selectPending_ = false;
  if (model_->rowCount() == 0) return;
  setCurrentIndex(model_->index(model_->rowCount() - 1));
  followEnd_ = true;
  scrollToBottom();
}

void TLogList::doItemsLayout() {
  // Laid out with every line it holds, so row geometry never misses a waiting line.
  model_->publish();
  QListView::doItemsLayout();
}

void TLogList::timerEvent(QTimerEvent* e) {
  if (e->timerId() != flushTimer_) return QListView::timerEvent(e);
  flush();
}

void TLogList::clear() {
  selectPending_ = false;
  model_->clear();
}

void memo1DrawItem(QPainter* p, const QRect& rect, const QString& text, bool selected, const QPalette& palette,
                   const QFont& font) {
  p->fillRect(rect, selected ? palette.highlight() : palette.base());
  p->setPen(logLineColour(text));
  p->setFont(font);
  p->drawText(rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void TLogDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  memo1DrawItem(p, option.rect, index.data(Qt::DisplayRole).toString(), option.state & QStyle::State_Selected,
                option.palette, option.font);
}

QSize TLogDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  // The design height, or as high as the font needs (one pixel of the text's inset included).
  const int height = std::max(TLogList::ItemHeight, QFontMetrics(option.font).height() + 1);
  return QSize(option.rect.width() > 0 ? option.rect.width() : 100, height);
}
