#pragma once
// The remote list (l3) and the raw listing lines (ListBox1): views over the rows of the last
// listing. Neither keeps an item per row; captions are decoded when the view asks for them.
#include <QAbstractListModel>
#include <QAbstractTableModel>
#include <QIcon>
#include <QItemSelectionModel>
#include <QList>
#include <QListView>
#include <QTreeView>
#include <memory>
#include <vector>

#include "Listing.h"

namespace orb {
using ListingRows = std::vector<ListingRow>;
// A listing shared by the views that show it; it goes with the last of them.
using SharedListing = std::shared_ptr<const ListingRows>;
}  // namespace orb

// l3's rows: view row k shows listing row order[k].
class TRemoteListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TRemoteListModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Stable, by the column's text compared code unit by code unit; selection and current row follow.
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

  // Shows the rows `order` of `rows` (all of them when `all`), with their attributes in column 1
  // when `withAttributes`; sorted by caption first when `byCaption`.
  void show(orb::SharedListing rows, std::vector<int> order, bool withAttributes, bool byCaption);
  void showAll(orb::SharedListing rows, bool byCaption);
  void clear();
  void setIcons(const QIcon& folder, const QIcon& file);

  const orb::SharedListing& listing() const { return rows_; }
  // The listing row a view row shows; nullptr when out of range.
  const orb::ListingRow* row(int viewRow) const;
  // Its index in the listing; -1 when out of range.
  int listingIndex(int viewRow) const;
  QString text(int viewRow, int column) const;

 signals:
  // clear() let the listing go (not a rebuild from other rows).
  void emptied();

 private:
  std::vector<int> sortedOrder(std::vector<int> order, int column, Qt::SortOrder sortOrder) const;

  orb::SharedListing rows_;
  std::vector<int> order_;
  bool attributes_ = true;
  QIcon folder_, file_;
  QVariant headers_[2];
};

class TRemoteList : public QTreeView {
  Q_OBJECT
 public:
  // Rows first to last, in list order.
  struct RowRun {
    int first;
    int last;
    bool operator==(const RowRun&) const = default;
  };
  using RowRuns = std::vector<RowRun>;

  explicit TRemoteList(QWidget* parent = nullptr);
  TRemoteListModel* remoteModel() const { return model_; }

  int topLevelItemCount() const { return model_->rowCount(); }
  QString text(int row, int column) const { return model_->text(row, column); }
  bool isSelected(int row) const;
  void setSelected(int row, bool selected);
  // The selected rows in list order.
  std::vector<int> selectedRows() const;
  // The selection marks as runs, in list order, none overlapping or touching another; the work
  // goes with the number of selected ranges, never with the rows. One entry per column: the rows
  // whose cell in that column is selected.
  std::vector<RowRuns> selectedRunsByColumn() const;
  // The rows selected whole, every column of them.
  RowRuns selectedRowRuns() const;
  // -1 when there is none.
  int currentRow() const;
  // As a click on the row: ClearAndSelect of the row unless flags say otherwise.
  void setCurrentRow(int row);
  void setCurrentRow(int row, QItemSelectionModel::SelectionFlags flags);
  void sortItems(int column, Qt::SortOrder order);
  void setHeaderLabels(const QStringList& labels);
  QString headerText(int column) const;
  // Empties the list; its listing goes unless another view still shows it.
  void clear();

 signals:
  void itemSelectionChanged();

 protected:
  // Only the rows in sight: the view's own region takes every range, which on a selection of
  // tens of thousands of runs costs more than selecting them.
  QRegion visualRegionForSelection(const QItemSelection& selection) const override;
  // Tells assistive technology of the first cell selected and the first deselected, as the tree
  // view does, taking each from the first range: the tree view lists every cell of the change
  // to find it.
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

 private:
  TRemoteListModel* model_;
};

// ListBox1's lines: the raw lines of a listing in the server's order, shown decoded.
class TRawLinesModel : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit TRawLinesModel(QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  void show(orb::SharedListing rows);
  void clear();

 private:
  orb::SharedListing rows_;
};

class TRawLines : public QListView {
  Q_OBJECT
 public:
  explicit TRawLines(QWidget* parent = nullptr);
  int count() const { return model_->rowCount(); }
  QString text(int row) const;
  void showLines(orb::SharedListing rows) { model_->show(std::move(rows)); }
  void clear() { model_->clear(); }

 private:
  TRawLinesModel* model_;
};
