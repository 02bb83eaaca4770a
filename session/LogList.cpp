/*
 * Keeps the protocol log as a flat list of strings shown one line per row. TLogList owns a
 * TLogModel and a TLogDelegate. Lines enter through addLine or addLineSelected, which append to
 * the model and empty it first once it holds more than LineLimit lines. addLineSelected also
 * selects the new row and schedules one zero-interval timer, so a burst of lines ends in a single
 * scrollToBottom from timerEvent. The delegate paints each row with memo1DrawItem, taking the text
 * colour from logLineColour.
 */
#include "LogList.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <QTimerEvent>

// Only the first nine characters decide the colour, so "Disconnected" matches through its head
// "Disconnec" and any text after "Recv: 215" is ignored; a line shorter than nine characters is
// compared whole and falls through to the default.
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
  // memo1DrawItem calls this without inViewer, so rows of the list always take the false branch
  // here.
  return inViewer ? QColor(0, 0, 0) : QColor(0, 0, 128);
}

QVariant TLogModel::data(const QModelIndex& index, int role) const {
  // A stale index whose row is past the list yields an empty QVariant instead of reading out of
  // range.
  if (!index.isValid() || index.row() >= lines_.size()) return {};
  if (role == Qt::DisplayRole) return lines_.at(index.row());
  return {};
}

void TLogModel::append(const QString& line) {
  const int row = int(lines_.size());
  // The row equal to the current size inserts at the end, and the view is told before lines_
  // changes, as the model protocol requires.
  beginInsertRows({}, row, row);
  lines_.append(line);
  endInsertRows();
}

void TLogModel::clear() {
  // One reset signal for all rows, instead of a removal per row.
  beginResetModel();
  lines_.clear();
  endResetModel();
}

TLogList::TLogList(QWidget* parent) : QListView(parent), model_(new TLogModel(this)) {
  setModel(model_);
  setItemDelegate(new TLogDelegate(this));
  // Uniform sizes let the view ask sizeHint once for every row, and batched layout lays out 2000
  // rows per pass.
  setUniformItemSizes(true);
  setLayoutMode(QListView::Batched);
  setBatchSize(2000);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // A white base, because memo1DrawItem fills unselected rows with palette().base().
  QPalette pal = palette();
  pal.setColor(QPalette::Base, Qt::white);
  setPalette(pal);
}

void TLogList::addLine(const QString& line) {
  // The test is "more than", so the list reaches LineLimit + 1 rows: at 32199 rows the next line
  // makes 32200, and at 32200 the list is emptied and the new line becomes row 0.
  if (model_->rowCount() > LineLimit) model_->clear();
  model_->append(line);
}

void TLogList::addLineSelected(const QString& line) {
  addLine(line);
  // Selecting is cheap; scrolling to the end is coalesced so a burst of lines costs one scroll.
  setCurrentIndex(model_->index(model_->rowCount() - 1));
  if (!scrollPending_) {
    scrollPending_ = true;
    // A zero-interval timer fires once the event loop is idle, and scrollPending_ stops a second
    // timer from starting while one is waiting.
    scrollTimer_ = startTimer(0);
  }
}

void TLogList::timerEvent(QTimerEvent* e) {
  // Timers that are not the scroll timer belong to QListView and go to it.
  if (e->timerId() != scrollTimer_) return QListView::timerEvent(e);
  // A zero-interval timer keeps firing until it is killed, so it is killed before scrolling.
  killTimer(scrollTimer_);
  scrollTimer_ = 0;
  scrollPending_ = false;
  scrollToBottom();
}

void TLogList::clear() { model_->clear(); }

void memo1DrawItem(QPainter* p, const QRect& rect, const QString& text, bool selected, const QPalette& palette,
                   const QFont& font) {
  // The whole row rectangle is filled here, so no style background is drawn under the text.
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
  // Width falls back to 100 when the option carries no rectangle width yet.
  return QSize(option.rect.width() > 0 ? option.rect.width() : 100, height);
}
