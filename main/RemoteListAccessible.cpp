/*
 * Wraps the standard accessibility interface of the remote list's tree view so that most selection
 * questions are answered from the list's selected row runs. A factory, registered once by
 * installRemoteListAccessible, first builds the ordinary interface for a TRemoteList object and
 * then this wrapper around it. Every other query, and the table calls that change or describe the
 * table, are forwarded unchanged. The wrapper owns the inner interface and removes it from the
 * accessibility cache when destroyed. It holds the list through a QPointer, so its selection
 * answers become empty once the list is gone.
 */
#include "RemoteListAccessible.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QPointer>
#include <algorithm>
#include <utility>
#include <vector>

#include "RemoteListView.h"

namespace {

// Runs are inclusive: {2,4} and {7,7} give 3 + 1 = 4 rows.
int rowsIn(const TRemoteList::RowRuns& runs) {
  int n = 0;
  for (const TRemoteList::RowRun& run : runs) n += run.last - run.first + 1;
  return n;
}

// Everything but the selection questions goes to the view's own interface, which this one owns.
class RemoteListAccessible : public QAccessibleInterface, public QAccessibleTableInterface {
 public:
  // The view's cache id is taken here so the destructor can check that the cache still maps it to
  // this same view.
  RemoteListAccessible(TRemoteList* list, QAccessibleInterface* view)
      : list_(list), view_(view), viewId_(QAccessible::uniqueId(view)), table_(view->tableInterface()) {}
  ~RemoteListAccessible() override {
    // Deletes only when the cache still holds this view under that id, so an interface registered
    // in its place is left alone.
    if (QAccessible::accessibleInterface(viewId_) == view_) QAccessible::deleteAccessibleInterface(viewId_);
  }

  // Becomes false once the list is destroyed, because the QPointer then reads null.
  bool isValid() const override { return list_ && view_->isValid(); }
  QObject* object() const override { return view_->object(); }
  QWindow* window() const override { return view_->window(); }
  QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override {
    return view_->relations(match);
  }
  QAccessibleInterface* focusChild() const override { return view_->focusChild(); }
  QAccessibleInterface* childAt(int x, int y) const override { return view_->childAt(x, y); }
  QAccessibleInterface* parent() const override { return view_->parent(); }
  QAccessibleInterface* child(int index) const override { return view_->child(index); }
  int childCount() const override { return view_->childCount(); }
  int indexOfChild(const QAccessibleInterface* child) const override { return view_->indexOfChild(child); }
  QString text(QAccessible::Text t) const override { return view_->text(t); }
  void setText(QAccessible::Text t, const QString& text) override { view_->setText(t, text); }
  QRect rect() const override { return view_->rect(); }
  QAccessible::Role role() const override { return view_->role(); }
  QAccessible::State state() const override { return view_->state(); }
  QColor foregroundColor() const override { return view_->foregroundColor(); }
  QColor backgroundColor() const override { return view_->backgroundColor(); }
  void virtual_hook(int id, void* data) override { view_->virtual_hook(id, data); }
  void* interface_cast(QAccessible::InterfaceType t) override {
    // Table requests get this object so the selection overrides are used; every other interface
    // type comes from the view.
    if (t == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return view_->interface_cast(t);
  }

  // ---- the table: the selection from the list's marks, the rest as the view has it

  QAccessibleInterface* caption() const override { return table_->caption(); }
  QAccessibleInterface* summary() const override { return table_->summary(); }
  QAccessibleInterface* cellAt(int row, int column) const override { return table_->cellAt(row, column); }
  QString columnDescription(int column) const override { return table_->columnDescription(column); }
  QString rowDescription(int row) const override { return table_->rowDescription(row); }
  int columnCount() const override { return table_->columnCount(); }
  int rowCount() const override { return table_->rowCount(); }
  bool selectRow(int row) override { return table_->selectRow(row); }
  bool selectColumn(int column) override { return table_->selectColumn(column); }
  bool unselectRow(int row) override { return table_->unselectRow(row); }
  bool unselectColumn(int column) override { return table_->unselectColumn(column); }
  void modelChange(QAccessibleTableModelChangeEvent* event) override { table_->modelChange(event); }

  int selectedCellCount() const override {
    if (!list_) return 0;
    int n = 0;
    // Each column's runs are counted separately, so two selected columns over three rows give 6
    // cells.
    for (const TRemoteList::RowRuns& column : list_->selectedRunsByColumn()) n += rowsIn(column);
    return n;
  }
  QList<QAccessibleInterface*> selectedCells() const override {
    QList<QAccessibleInterface*> out;
    if (!list_) return out;
    const std::vector<TRemoteList::RowRuns> byColumn = list_->selectedRunsByColumn();
    std::vector<std::pair<int, int>> cells;  // row, column
    for (size_t c = 0; c < byColumn.size(); ++c)
      for (const TRemoteList::RowRun& run : byColumn[c])
        for (int row = run.first; row <= run.last; ++row) cells.emplace_back(row, int(c));
    // Sorting by row, then column, gives row-major order. Column 0 rows 1–2 plus column 1 row 1
    // yield (1,0), (1,1), (2,0).
    std::sort(cells.begin(), cells.end());
    out.reserve(qsizetype(cells.size()));
    for (const auto& [row, column] : cells)
      if (QAccessibleInterface* cell = table_->cellAt(row, column)) out.append(cell);
    return out;
  }
  // Derived from selectedColumns so the two answers always agree.
  int selectedColumnCount() const override { return int(selectedColumns().size()); }
  int selectedRowCount() const override { return list_ ? rowsIn(list_->selectedRowRuns()) : 0; }
  QList<int> selectedColumns() const override {
    QList<int> out;
    if (!list_) return out;
    const std::vector<TRemoteList::RowRuns> byColumn = list_->selectedRunsByColumn();
    for (size_t c = 0; c < byColumn.size(); ++c)
      if (wholeColumn(byColumn[c])) out.append(int(c));
    return out;
  }
  QList<int> selectedRows() const override {
    QList<int> out;
    if (!list_) return out;
    const TRemoteList::RowRuns runs = list_->selectedRowRuns();
    out.reserve(rowsIn(runs));
    for (const TRemoteList::RowRun& run : runs)
      for (int row = run.first; row <= run.last; ++row) out.append(row);
    return out;
  }
  bool isColumnSelected(int column) const override {
    if (!list_) return false;
    const std::vector<TRemoteList::RowRuns> byColumn = list_->selectedRunsByColumn();
    // A negative or out-of-range column is reported as not selected.
    return column >= 0 && size_t(column) < byColumn.size() && wholeColumn(byColumn[size_t(column)]);
  }
  // The selection model checks the row against each range once: it goes with their number.
  bool isRowSelected(int row) const override { return table_->isRowSelected(row); }

 private:
  bool wholeColumn(const TRemoteList::RowRuns& runs) const {
    const int rows = list_->topLevelItemCount();
    // Whole only as a single run from 0 to the last row: with 5 rows, {0,4} qualifies, but
    // {0,1},{2,4} does not, and an empty list never has a whole column.
    return rows > 0 && runs.size() == 1 && runs.front() == TRemoteList::RowRun{0, rows - 1};
  }

  QPointer<TRemoteList> list_;
  QAccessibleInterface* view_;
  QAccessible::Id viewId_;
  QAccessibleTableInterface* table_;
};

QAccessibleInterface* remoteListAccessible(const QString& key, QObject* object) {
  // Set while the inner interface is being built, because queryAccessibleInterface calls the
  // installed factories again; returning null then lets the default tree-view interface be made.
  static bool makingView = false;
  if (makingView || key != QLatin1String("TRemoteList")) return nullptr;
  auto* list = qobject_cast<TRemoteList*>(object);
  if (!list) return nullptr;
  // The view's own interface, made as for any tree view while this factory stands aside. It keeps
  // an id of its own in the accessibility cache; the list is then this one's, which deletes the
  // view's when it goes with the list.
  makingView = true;
  QAccessibleInterface* view = QAccessible::queryAccessibleInterface(list);
  makingView = false;
  // A view without a table interface gets no wrapper, since the selection answers rely on it.
  if (!view || !view->tableInterface()) return nullptr;
  return new RemoteListAccessible(list, view);
}

}  // namespace

void installRemoteListAccessible() {
  // A function-local static runs its initializer once, so repeated calls install the factory only
  // once.
  static const bool installed = (QAccessible::installFactory(remoteListAccessible), true);
  (void)installed;
}
