#include "RemoteListView.h"

#include <QHeaderView>
#include <algorithm>
#include <numeric>
#include <string_view>

namespace {

bool isAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The attributes column: the first ten bytes of the raw line.
std::string_view attributesOf(const orb::ListingRow& r) { return std::string_view(r.raw).substr(0, 10); }

}  // namespace

// ---- TRemoteListModel

TRemoteListModel::TRemoteListModel(QObject* parent) : QAbstractTableModel(parent) {}

int TRemoteListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(order_.size()); }

int TRemoteListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : 2; }

const orb::ListingRow* TRemoteListModel::row(int viewRow) const {
  const int i = listingIndex(viewRow);
  return i < 0 ? nullptr : &(*rows_)[size_t(i)];
}

int TRemoteListModel::listingIndex(int viewRow) const {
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
    if (r) return r->entry.isDirectory ? folder_ : file_;
  }
  return QVariant();
}

QVariant TRemoteListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < 2) return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

bool TRemoteListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 2) return false;
  headers_[section] = value;
  emit headerDataChanged(orientation, section, section);
  return true;
}

Qt::ItemFlags TRemoteListModel::flags(const QModelIndex& index) const {
  return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

void TRemoteListModel::setIcons(const QIcon& folder, const QIcon& file) {
  if (folder_.cacheKey() != folder.cacheKey()) folder_ = folder;
  if (file_.cacheKey() != file.cacheKey()) file_ = file;
}

// Each caption is decoded at most once; ASCII captions compare as their bytes, which order as
// their texts do.
std::vector<int> TRemoteListModel::sortedOrder(std::vector<int> order, int column, Qt::SortOrder sortOrder) const {
  if (!rows_ || column < 0 || column > 1 || (column == 1 && !attributes_)) return order;
  struct Key {
    int row;
    std::string_view ascii;  // the caption's bytes when they are ASCII
    bool isAscii;
    QString text;            // the caption otherwise
  };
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
  for (size_t k = 0; k < keys.size(); ++k) order[k] = keys[k].row;
  return order;
}

void TRemoteListModel::sort(int column, Qt::SortOrder order) {
  if (order_.size() < 2) return;
  std::vector<int> sortedRows = sortedOrder(order_, column, order);
  emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
  // Where each row went (a listing row is shown once at most).
  std::vector<int> newPosition(rows_->size(), -1);
  for (size_t k = 0; k < sortedRows.size(); ++k) newPosition[size_t(sortedRows[k])] = int(k);
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  for (const QModelIndex& i : from) {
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
  order_ = byCaption ? sortedOrder(std::move(order), 0, Qt::AscendingOrder) : std::move(order);
  endResetModel();
}

void TRemoteListModel::showAll(orb::SharedListing rows, bool byCaption) {
  std::vector<int> order(rows ? rows->size() : 0);
  std::iota(order.begin(), order.end(), 0);
  show(std::move(rows), std::move(order), true, byCaption);
}

void TRemoteListModel::clear() {
  beginResetModel();
  rows_.reset();
  order_ = {};
  endResetModel();
  emit emptied();
}

// ---- TRemoteList

TRemoteList::TRemoteList(QWidget* parent) : QTreeView(parent), model_(new TRemoteListModel(this)) {
  setModel(model_);
  connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit itemSelectionChanged(); });
}

bool TRemoteList::isSelected(int row) const {
  return row >= 0 && row < topLevelItemCount() && selectionModel()->isSelected(model_->index(row, 0));
}

void TRemoteList::setSelected(int row, bool selected) {
  if (row < 0 || row >= topLevelItemCount()) return;
  selectionModel()->select(model_->index(row, 0),
                           (selected ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) | QItemSelectionModel::Rows);
}

std::vector<int> TRemoteList::selectedRows() const {
  std::vector<int> out;
  for (const QItemSelectionRange& r : selectionModel()->selection()) {
    if (r.parent().isValid() || r.left() > 0) continue;
    for (int i = r.top(); i <= r.bottom(); ++i) out.push_back(i);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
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
  header()->setSortIndicator(column, order);
  model_->sort(column, order);
}

void TRemoteList::setHeaderLabels(const QStringList& labels) {
  for (int i = 0; i < labels.size() && i < 2; ++i) model_->setHeaderData(i, Qt::Horizontal, labels[i], Qt::DisplayRole);
}

QString TRemoteList::headerText(int column) const {
  return model_->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
}

void TRemoteList::clear() {
  selectionModel()->clear();
  model_->clear();
}

// ---- ListBox1

TRawLinesModel::TRawLinesModel(QObject* parent) : QAbstractListModel(parent) {}

int TRawLinesModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() || !rows_ ? 0 : int(rows_->size());
}

QVariant TRawLinesModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !rows_ || index.row() >= int(rows_->size())) return QVariant();
  if (role == Qt::DisplayRole || role == Qt::EditRole) return orb::showServerBytes((*rows_)[size_t(index.row())].raw);
  return QVariant();
}

void TRawLinesModel::show(orb::SharedListing rows) {
  beginResetModel();
  rows_ = std::move(rows);
  endResetModel();
}

void TRawLinesModel::clear() { show(nullptr); }

TRawLines::TRawLines(QWidget* parent) : QListView(parent), model_(new TRawLinesModel(this)) {
  setUniformItemSizes(true);
  setModel(model_);
}

QString TRawLines::text(int row) const { return model_->data(model_->index(row, 0), Qt::DisplayRole).toString(); }
