// What an accessibility client reads of the remote list's selection: the number of selected rows
// and which they are, whether a row or a column is selected, the selected cells and their number.
// The tree view's own table finds the selected rows by checking each row against every selected
// range: after "Zaznacz wszystkie..." on 100,000 alternating files and folders (50,000 ranges) a
// single question for the number of selected rows keeps the window busy for a minute and more,
// past what any client waits.
#include <QAccessible>
#include <QApplication>
#include <QItemSelectionModel>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RemoteCommandsFixture.h"
#include "ScriptedFtpServer.h"

namespace {

// Adds the cells from (top, left) to (bottom, right) to the list's selection.
void selectCells(TRemoteList* l3, int top, int left, int bottom, int right) {
  QAbstractItemModel* m = l3->model();
  l3->selectionModel()->select(QItemSelection(m->index(top, left), m->index(bottom, right)),
                               QItemSelectionModel::Select);
}

struct Expected {
  std::vector<int> rows;                   // selected whole
  std::vector<std::pair<int, int>> cells;  // row, column, in list order
  QList<int> columns;                      // selected whole
};

class RemoteListSelectionAccessible : public RemoteCommandsBase {
 protected:
  // A new window connected to a new server that lists one row per letter of `kinds`: "f" a file,
  // "d" a folder; the window shown, as a screen reader finds it.
  void connectListing(const std::string& kinds) {
    disconnect();
    server = std::make_unique<ScriptedFtpServer>();
    ScriptedFtpServer::Transfer list;
    for (size_t i = 0; i < kinds.size(); ++i) {
      const std::string name = "e" + std::to_string(100000 + i);
      list.data += kinds[i] == 'd' ? testsupport::dirLine(name) : testsupport::fileLine(name + ".txt");
    }
    server->scriptLogin();
    server->passive();
    server->onTransfer("list", list);
    open(1);
    connectTo(server->port(), "jan", "tajne");
    ASSERT_EQ(form->l3->topLevelItemCount(), int(kinds.size()));
    form->resize(1000, 700);
    form->show();
    QApplication::processEvents();
    QAccessibleInterface* view = QAccessible::queryAccessibleInterface(form->l3);
    ASSERT_TRUE(view);
    table = view->tableInterface();
    ASSERT_TRUE(table);
    ASSERT_EQ(table->rowCount(), int(kinds.size()));
  }
  void disconnect() {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
  }
  void TearDown() override {
    disconnect();
    RemoteCommandsBase::TearDown();
  }
  // Every answer of the table; isRowSelected for the rows of `asked` (every row when empty).
  void expectAnswers(const Expected& want, const std::vector<int>& asked = {}) {
    EXPECT_EQ(table->selectedRowCount(), int(want.rows.size()));
    const QList<int> rows = table->selectedRows();
    EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), want.rows);
    std::vector<int> check = asked;
    if (check.empty())
      for (int r = 0; r < form->l3->topLevelItemCount(); ++r) check.push_back(r);
    for (int r : check)
      EXPECT_EQ(table->isRowSelected(r), std::binary_search(want.rows.begin(), want.rows.end(), r)) << "row " << r;
    EXPECT_EQ(table->selectedCellCount(), int(want.cells.size()));
    std::vector<std::pair<int, int>> cells;
    for (QAccessibleInterface* cell : table->selectedCells()) {
      QAccessibleTableCellInterface* c = cell ? cell->tableCellInterface() : nullptr;
      ASSERT_TRUE(c);
      cells.emplace_back(c->rowIndex(), c->columnIndex());
    }
    EXPECT_EQ(cells, want.cells);
    EXPECT_EQ(table->selectedColumnCount(), int(want.columns.size()));
    EXPECT_EQ(table->selectedColumns(), want.columns);
    for (int c = 0; c < table->columnCount(); ++c) EXPECT_EQ(table->isColumnSelected(c), want.columns.contains(c)) << c;
  }
  // Both columns of each of `rows`.
  static Expected wholeRows(const std::vector<int>& rows) {
    Expected e;
    e.rows = rows;
    for (int r : rows)
      for (int c = 0; c < 2; ++c) e.cells.emplace_back(r, c);
    return e;
  }

  std::unique_ptr<ScriptedFtpServer> server;
  QAccessibleTableInterface* table = nullptr;
};

TEST_F(RemoteListSelectionAccessible, AnswersFromTheSelectionInEveryShape) {
  struct Case {
    const char* name;
    const char* kinds;
    std::function<void(TForm1*)> select;
    Expected want;
  };
  const Case cases[] = {
      {"none selected", "fdfdfd", [](TForm1*) {}, {}},
      {"one range", "fdfdfd", [](TForm1* f) { selectCells(f->l3, 1, 0, 3, 1); }, wholeRows({1, 2, 3})},
      {"alternating, by \"Zaznacz wszystkie...\"", "fdfdfd", [](TForm1* f) { f->ftp_wszystkieClick(); },
       wholeRows({0, 2, 4})},
      {"all, by \"Zaznacz wszystkie...\" over files only", "ffff", [](TForm1* f) { f->ftp_wszystkieClick(); },
       [] {
         Expected e = wholeRows({0, 1, 2, 3});
         e.columns = {0, 1};
         return e;
       }()},
      {"all, in runs chosen out of order", "fdfdfd",
       [](TForm1* f) {
         for (int r : {4, 5, 0, 2, 1, 3}) f->l3->setSelected(r, true);
       },
       [] {
         Expected e = wholeRows({0, 1, 2, 3, 4, 5});
         e.columns = {0, 1};
         return e;
       }()},
      {"cells of one column, no whole row", "fdfdfd", [](TForm1* f) { selectCells(f->l3, 2, 0, 4, 0); },
       [] {
         Expected e;
         e.cells = {{2, 0}, {3, 0}, {4, 0}};
         return e;
       }()},
      {"one column whole, no whole row", "fdfd", [](TForm1* f) { selectCells(f->l3, 0, 1, 3, 1); },
       [] {
         Expected e;
         e.cells = {{0, 1}, {1, 1}, {2, 1}, {3, 1}};
         e.columns = {1};
         return e;
       }()},
      {"ranges that overlap", "fdfdfd",
       [](TForm1* f) {
         QAbstractItemModel* m = f->l3->model();
         QItemSelection s;
         s.append(QItemSelectionRange(m->index(0, 0), m->index(2, 1)));
         s.append(QItemSelectionRange(m->index(1, 0), m->index(3, 1)));
         f->l3->selectionModel()->select(s, QItemSelectionModel::Select);
       },
       wholeRows({0, 1, 2, 3})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    connectListing(c.kinds);
    c.select(form.get());
    expectAnswers(c.want);
    if (HasFatalFailure()) return;
    form->ftp_nicClick();
    expectAnswers({});
  }
}

// 100,000 rows, files and folders in turn: "Zaznacz wszystkie..." leaves 50,000 separate runs.
TEST_F(RemoteListSelectionAccessible, AlternatingHundredThousandRowsAfterSelectAll) {
  constexpr int kRows = 100000;
  std::string kinds;
  for (int i = 0; i < kRows; ++i) kinds += i % 2 ? 'd' : 'f';
  connectListing(kinds);
  form->ftp_wszystkieClick();
  std::vector<int> files;
  for (int i = 0; i < kRows; i += 2) files.push_back(i);
  ASSERT_EQ(form->l3->selectedRows(), files);
  // isRowSelected checks one row against the ranges: asked for a few rows at either end and
  // between, not for every one.
  std::vector<int> asked;
  for (int r = 0; r < kRows; r += 9973) asked.push_back(r);
  for (int r : {1, 2, kRows / 2, kRows / 2 + 1, kRows - 2, kRows - 1}) asked.push_back(r);
  expectAnswers(wholeRows(files), asked);

  // A folder chosen by hand joins the runs on either side of it into one.
  form->l3->setSelected(1, true);
  std::vector<int> more = files;
  more.insert(more.begin() + 1, 1);
  EXPECT_EQ(table->selectedRowCount(), kRows / 2 + 1);
  const QList<int> rows = table->selectedRows();
  EXPECT_EQ(std::vector<int>(rows.begin(), rows.end()), more);

  form->ftp_nicClick();
  EXPECT_EQ(table->selectedRowCount(), 0);
  EXPECT_TRUE(table->selectedRows().isEmpty());
  EXPECT_EQ(table->selectedCellCount(), 0);
}

}  // namespace
