/*
 * Shows the rows of a shared listing in two views: a two-column remote list and a plain list of
 * raw lines. TRemoteListModel keeps the listing and an order vector, where view row k shows
 * listing row order_[k]. Sorting rebuilds that vector and moves the persistent indexes along with
 * it, so the selection and current row follow their rows. TRemoteList puts a tree view over that
 * model and swaps in a header that does no region work when sections are not highlighted. It
 * answers selection questions by merging the selection model's ranges into runs per column, so the
 * cost grows with the number of ranges. TRawLinesModel shows every raw line of a listing in
 * listing order.
 */
#include "RemoteListView.h"

#include <QAccessible>
#include <QHeaderView>
#include <algorithm>
#include <numeric>
#include <string_view>

#include "RemoteListAccessible.h"

namespace {

// The cast to unsigned char keeps a high byte from reading as negative on platforms where char is
// signed; only bytes below 0x80 pass.
bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The attributes column: the first ten bytes of the raw line.
std::string_view attributesOf(const orb::ListingRow& r) { return std::string_view(r.raw).substr(0, 10); }

// l3's header. Its sections are not highlighted for the selected rows, so a selection change
// leaves it as it is; the header view's own region takes every selected range to find the
// columns.
class TRemoteListHeader : public QHeaderView {
 public:
  using QHeaderView::QHeaderView;

 protected:
  // With highlighting on, the header view's own region is used, so highlighted sections still
  // repaint.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override {
    return highlightSections() ? QHeaderView::visualRegionForSelection(selection) : QRegion();
  }
};

// Orders the runs and joins those that overlap or touch.
void joinRuns(TRemoteList::RowRuns& runs) {
  const auto byFirst = [](const TRemoteList::RowRun& a, const TRemoteList::RowRun& b) { return a.first < b.first; };
  // Input that is already in order costs one check and no sort.
  if (!std::is_sorted(runs.begin(), runs.end(), byFirst)) std::sort(runs.begin(), runs.end(), byFirst);
  size_t kept = 0;
  for (const TRemoteList::RowRun& run : runs) {
    // A run that overlaps or directly follows the last kept one is merged into it; for example
    // {0,3},{4,6},{8,9} becomes {0,6},{8,9}, since 4 <= 3+1 but 8 > 6+1.
    if (kept > 0 && run.first <= runs[kept - 1].last + 1)
      runs[kept - 1].last = std::max(runs[kept - 1].last, run.last);
    else
      runs[kept++] = run;
  }
  runs.resize(kept);
}

// The rows in both.
TRemoteList::RowRuns commonRuns(const TRemoteList::RowRuns& a, const TRemoteList::RowRuns& b) {
  TRemoteList::RowRuns out;
  // Both inputs must be sorted and disjoint; the run that ends first cannot meet any later run of
  // the other side, so only its index moves. For example a={0,5},{8,9} and b={3,8} give {3,5},
  // then i moves on, {8,8}, then j moves on, and the loop ends.
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    const int first = std::max(a[i].first, b[j].first), last = std::min(a[i].last, b[j].last);
    if (first <= last) out.push_back({first, last});
    if (a[i].last < b[j].last)
      ++i;
    else
      ++j;
  }
  joinRuns(out);
  return out;
}

}  // namespace

// ---- TRemoteListModel

TRemoteListModel::TRemoteListModel(QObject* parent) : QAbstractTableModel(parent) {}

// The list is flat: a valid parent has no children.
int TRemoteListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order_.size()); }

// There are always two columns; column 1 reads empty when attributes are off.
int TRemoteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

const orb::ListingRow* TRemoteListModel::row(int viewRow) const {
  const int i = listingIndex(viewRow);
  // The pointer stays valid only while the model keeps this listing; show(), showAll() and clear()
  // replace or drop it.
  return i < 0 ? nullptr : &(*rows_)[size_t(i)];
}

int TRemoteListModel::listingIndex(int viewRow) const {
  // An order entry outside the listing also gives -1, so a stale order never indexes past the
  // rows.
  if (viewRow < 0 || size_t(viewRow) >= order_.size() || !rows_) return -1;
  const int i = order_[size_t(viewRow)];
  return i >= 0 && size_t(i) < rows_->size() ? i : -1;
}

QString TRemoteListModel::text(int viewRow, int column) const {
  const orb::ListingRow* r = row(viewRow);
  if (!r) return QString();
  if (column == 0) return orb::showServerBytes(r->name());
  if (column == 1 && attributes_) return orb::showServerBytes(attributesOf(*r));
  return QString();
}

QVariant TRemoteListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::EditRole) return text(index.row(), index.column());
  if (role == Qt::DecorationRole && index.column() == 0) {
    const orb::ListingRow* r = row(index.row());
    // The icon goes only in column 0, chosen by the entry's directory flag.
    if (r) return r->entry.isDirectory ? folder_ : file_;
  }
  return QVariant();
}

QVariant TRemoteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Only the two horizontal display captions are stored here; everything else falls to the base
  // model.
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool TRemoteListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 2) return false;
  headers_[section] = value;
  // The header view repaints the section on this signal.
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags TRemoteListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TRemoteListModel::setIcons(const QIcon& folder, const QIcon& file) {
  // Comparing cache keys skips assigning an icon that is already set.
  if (folder_.cacheKey() != folder.cacheKey()) folder_ = folder;
  if (file_.cacheKey() != file.cacheKey()) file_ = file;
}

// Each caption is decoded at most once; ASCII captions compare as their bytes, which order as
// their texts do.
std::vector<int> TRemoteListModel::sortedOrder(std::vector<int> order, int column, Qt::SortOrder sortOrder) const {
  // With no listing, a column out of range, or hidden attributes, the order comes back unchanged.
  // Every entry of order must lie within the listing, because the keys index it unchecked.
  if (!rows_ || column < 0 || column > 1 || (column == 1 && !attributes_)) return order;
  struct Key {
    int row;
    std::string_view ascii;  // the caption's bytes when they are ASCII
    bool isAscii;
    QString text;            // the caption otherwise
  };
  // Keys are built once, so a non-ASCII caption is decoded once and not in every comparison.
  std::vector<Key> keys;
  keys.reserve(order.size());
  for (int i : order) {
    const orb::ListingRow& r = (*rows_)[size_t(i)];
    const std::string_view bytes = column == 0 ? r.name() : attributesOf(r);
    if (isAscii(bytes))
      keys.push_back({i, bytes, true, QString()});
    else
      keys.push_back({i, {}, false, orb::showServerBytes(bytes)});
  }
  const auto less = [](const Key& a, const Key& b) {
    // ASCII bytes equal their UTF-16 code units, so comparing the bytes gives the same order as
    // comparing the decoded texts.
    if (a.isAscii && b.isAscii) return a.ascii < b.ascii;
    if (a.isAscii)
      return QStringView(b.text).compare(QLatin1String(a.ascii.data(), qsizetype(a.ascii.size()))) > 0;
    if (b.isAscii)
      return QStringView(a.text).compare(QLatin1String(b.ascii.data(), qsizetype(b.ascii.size()))) < 0;
    return QStringView(a.text).compare(QStringView(b.text)) < 0;
  };
  if (sortOrder == Qt::AscendingOrder)
    std::stable_sort(keys.begin(), keys.end(), less);
  else
    std::stable_sort(keys.begin(), keys.end(), [&](const Key& a, const Key& b) { return less(b, a); });
  // keys has one entry per order entry, so the order is rewritten in place.
  for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].row;
  return order;
}

void TRemoteListModel::sort(int column, Qt::SortOrder order) {
  if (order_.size() < 2) return;
  std::vector<int> sortedRows = sortedOrder(order_, column, order);
  // Qt wants the layout change announced before the persistent indexes are read and moved.
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Where each row went (a listing row is shown once at most).
  std::vector<int> newPosition(rows_->size(), -1);
  // Maps each listing row to its new view row; for example sortedRows {2,0,1} gives
  // newPosition[2]=0, [0]=1 and [1]=2.
  for (size_t k = 0; k < sortedRows.size(); ++k) newPosition[size_t(sortedRows[k])] = int(k);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) {
    // listingIndex still reads the old order_ here, which is why order_ is replaced only after
    // this loop.
    const int listing = listingIndex(i.row());
    to << (listing < 0 ? QModelIndex() : index(newPosition[size_t(listing)], i.column()));
  }
  order_ = std::move(sortedRows);
  changePersistentIndexList(from, to);
  emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void TRemoteListModel::show(orb::SharedListing rows, std::vector<int> order, bool withAttributes, bool byCaption) {
  beginResetModel();
  rows_ = std::move(rows);
  attributes_ = withAttributes;
  // The caption sort uses column 0 only, so it does not depend on withAttributes.
  order_ = byCaption ? sortedOrder(std::move(order), 0, Qt::AscendingOrder) : std::move(order);
  endResetModel();
}

void TRemoteListModel::showAll(orb::SharedListing rows, bool byCaption) {
  // A null listing gives an empty order, and sortedOrder returns early on it.
  std::vector<int> order(rows ? rows->size() : 0);
  std::iota(order.begin(), order.end(), 0);
  show(std::move(rows), std::move(order), true, byCaption);
}

void TRemoteListModel::clear() {
  beginResetModel();
  rows_.reset();
  order_ = {};
  endResetModel();
  // Only clear() sends this; show() and showAll() never do.
  emit emptied();
}

// ---- TRemoteList

TRemoteList::TRemoteList(QWidget* parent) : QTreeView(parent), model_(new TRemoteListModel(this)) {
  installRemoteListAccessible();
  // The replacement header takes over the default header's settings, so swapping it changes none
  // of that behaviour.
  QHeaderView* given = header();
  auto* own = new TRemoteListHeader(Qt::Horizontal, this);
  own->setSectionsMovable(given->sectionsMovable());
  own->setFirstSectionMovable(given->isFirstSectionMovable());
  own->setStretchLastSection(given->stretchLastSection());
  own->setDefaultAlignment(given->defaultAlignment());
  own->setHighlightSections(given->highlightSections());
  own->setSectionsClickable(given->sectionsClickable());
  setHeader(own);
  setModel(model_);
  // setModel gives the view a new selection model, so the connection must come after it.
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit itemSelectionChanged(); });
}

bool TRemoteList::isSelected(int row) const {
  // Only column 0 is checked; rows are selected whole through the Rows flag in setSelected.
  return row >= 0 && row < topLevelItemCount() && selectionModel()->isSelected(model_->index(row, 0));
}

void TRemoteList::setSelected(int row, bool selected) {
  if (row < 0 || row >= topLevelItemCount()) return;
  selectionModel()->select(model_->index(row, 0),
                           (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

std::vector<int> TRemoteList::selectedRows() const {
  std::vector<int> out;
  const std::vector<RowRuns> byColumn = selectedRunsByColumn();
  if (byColumn.empty()) return out;
  // Expanding the runs costs one step per selected row, unlike the run queries.
  for (const RowRun& run : byColumn.front())
    for (int i = run.first; i <= run.last; ++i) out.push_back(i);
  return out;
}

// The list is flat: every range lies among the top-level rows.
std::vector<TRemoteList::RowRuns> TRemoteList::selectedRunsByColumn() const {
  const int rows = topLevelItemCount(), columns = std::max(model_->columnCount(), 0);
  std::vector<RowRuns> byColumn(static_cast<size_t>(columns));
  if (rows == 0 || columns == 0 || !selectionModel()) return byColumn;
  const QItemSelection selection = selectionModel()->selection();
  for (const QItemSelectionRange& r : selection) {
    // Each range is clipped to the existing rows, and a range that lies wholly outside them is
    // skipped.
    const int first = std::max(r.top(), 0), last = std::min(r.bottom(), rows - 1);
    if (first > last) continue;
    for (int c = std::max(r.left(), 0); c <= std::min(r.right(), columns - 1); ++c) {
      RowRuns& runs = byColumn[size_t(c)];
      // Each range adds at most one run per column, so the first push reserves room for all of
      // them.
      if (runs.empty()) runs.reserve(size_t(selection.size()));
      runs.push_back({first, last});
    }
  }
  for (RowRuns& runs : byColumn) joinRuns(runs);
  return byColumn;
}

TRemoteList::RowRuns TRemoteList::selectedRowRuns() const {
  const std::vector<RowRuns> byColumn = selectedRunsByColumn();
  if (byColumn.empty()) return {};
  RowRuns whole = byColumn.front();
  // Intersects column by column and stops once nothing is left; for example column 0 {0,5} and
  // column 1 {3,9} give {3,5}.
  for (size_t c = 1; c < byColumn.size() && !whole.empty(); ++c) whole = commonRuns(whole, byColumn[c]);
  return whole;
}

// The list is flat and hides no row: the rows in sight are those from the top one to the bottom one.
QRegion TRemoteList::visualRegionForSelection(const QItemSelection& selection) const {
  const int rows = topLevelItemCount();
  const QRect area = viewport()->rect();
  if (selection.isEmpty() || rows == 0 || area.isEmpty()) return QRegion();
  const QModelIndex top = indexAt(QPoint(0, area.top()));
  // With no row at the top of the viewport, the tree view's full computation is used.
  if (!top.isValid()) return QTreeView::visualRegionForSelection(selection);
  const QModelIndex bottom = indexAt(QPoint(0, area.bottom()));
  // When the rows end above the viewport's bottom, the last row bounds the rows in sight.
  const int first = top.row(), last = bottom.isValid() ? bottom.row() : rows - 1;
  QItemSelection inSight;
  for (const QItemSelectionRange& r : selection) {
    // Ranges wholly outside the rows in sight are dropped and the others are clipped; with rows
    // 100 to 140 in sight, a range from 0 to 500 becomes 100 to 140.
    if (r.bottom() < first || r.top() > last) continue;
    inSight.append(QItemSelectionRange(model_->index(std::max(r.top(), first), r.left()),
                                       model_->index(std::min(r.bottom(), last), r.right())));
  }
  return QTreeView::visualRegionForSelection(inSight);
}

void TRemoteList::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
  // Calls the abstract view's handler, not the tree view's, whose accessibility work the lines
  // below replace.
  QAbstractItemView::selectionChanged(selected, deselected);
  if (!QAccessible::isActive()) return;
  const int columns = model_->columnCount();
  const auto tell = [&](const QItemSelection& change, QAccessible::Event what) {
    for (const QItemSelectionRange& r : change) {
      if (!r.isValid()) continue;
      // The children count the header's cells first, hidden or not.
      QAccessibleEvent event(this, what);
      // Row r, column c is child (r+1)*columns+c; with two columns, row 0, column 0 is child 2.
      event.setChild((r.top() + 1) * columns + r.left());
      QAccessible::updateAccessibility(&event);
      // Only the first valid range of a change is reported.
      return;
    }
  };
  tell(selected, QAccessible::SelectionAdd);
  tell(deselected, QAccessible::SelectionRemove);
}

int TRemoteList::currentRow() const {
  const QModelIndex i = currentIndex();
  return i.isValid() ? i.row() : -1;
}

void TRemoteList::setCurrentRow(int row) {
  if (row >= 0 && row < topLevelItemCount()) setCurrentIndex(model_->index(row, 0));
}

void TRemoteList::setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags) {
  if (row >= 0 && row < topLevelItemCount()) selectionModel()->setCurrentIndex(model_->index(row, 0), flags);
}

void TRemoteList::sortItems(int column, Qt::SortOrder order) {
  // The indicator is set before the model sorts directly, so the header shows the order the rows
  // take.
  header()->setSortIndicator(column, order);
  model_->sort(column, order);
}

void TRemoteList::setHeaderLabels(const QStringList& labels) {
  // Labels past the second are ignored.
  for (int i = 0; i < labels.size() && i < 2; ++i) model_->setHeaderData(i, Qt::Horizontal, labels[i], Qt::DisplayRole);
}

QString TRemoteList::headerText(int column) const {
  return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TRemoteList::clear() {
  // Clearing the selection first sends selectionChanged, and with it itemSelectionChanged, before
  // the model reset.
  selectionModel()->clear();
  model_->clear();
}

// ---- ListBox1

TRawLinesModel::TRawLinesModel(QObject* parent) : QAbstractListModel(parent) {}

int TRawLinesModel::rowCount(const QModelIndex& parent) const {
  // No listing means no rows.
  return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

QVariant TRawLinesModel::data(const QModelIndex& index, int role) const {
  // Rows past the listing, or any row when no listing is set, give an empty value.
  if (!index.isValid() || !rows_ || index.row() >= int(rows_->size())) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::EditRole) return orb::showServerBytes((*rows_)[size_t(index.row())].raw);
  return QVariant();
}

void TRawLinesModel::show(orb::SharedListing rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

// Showing nothing drops this view's share of the listing.
void TRawLinesModel::clear() { show(nullptr); }

TRawLines::TRawLines(QWidget* parent) : QListView(parent), model_(new TRawLinesModel(this)) {
  // Equal line heights let the list view skip measuring every line.
  setUniformItemSizes(true);
  setModel(model_);
}

// A row out of range gives an invalid index and so an empty string.
QString TRawLines::text(int row) const { return model_->data(model_->index(row, 0), Qt::DisplayRole).toString(); }
