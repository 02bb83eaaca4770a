// "Zaznacz wszystkie..." pressed again over a standing selection, and "Odznacz wszystkie..."
// after it. The selection model merges every range it is asked to add into every range that
// stands (the product of their numbers), so on alternating files and folders a press that adds
// its runs onto the runs of the first press grows with the square of the rows: the watched
// selection model shows that cost without timing anything.
#include <QItemSelectionModel>
#include <algorithm>
#include <string>
#include <vector>

#include "RemoteCommandsFixture.h"
#include "ScriptedFtpServer.h"

namespace {

// Records the largest number of ranges one call adds onto a standing selection.
class WatchedSelection : public QItemSelectionModel {
 public:
  using QItemSelectionModel::QItemSelectionModel;
  void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
    if (!(command & QItemSelectionModel::Clear) && hasSelection())
      largestMerge = std::max(largestMerge, int(selection.size()));
    QItemSelectionModel::select(selection, command);
  }
  using QItemSelectionModel::select;
  int largestMerge = 0;
};

class SelectAllTwice : public RemoteCommandsBase {
 protected:
  // `rows` rows, files and folders in turn (the first a file).
  void connectAlternating(int rows) {
    ScriptedFtpServer::Transfer list;
    for (int i = 0; i < rows; ++i) {
      const std::string name = "e" + std::to_string(100000 + i);
      list.data += i % 2 ? testsupport::dirLine(name) : testsupport::fileLine(name + ".txt");
    }
    server.scriptLogin();
    server.passive();
    server.onTransfer("list", list);
    open(1);
    connectTo(server.port(), "jan", "tajne");
    ASSERT_EQ(form->l3->topLevelItemCount(), rows);
    watch = new WatchedSelection(form->l3->model(), form->l3);
    form->l3->setSelectionModel(watch);
  }
  std::vector<int> selected() const { return form->l3->selectedRows(); }
  void TearDown() override {
    if (form && form->FTP->Connected()) form->FTP->Disconnect();
    RemoteCommandsBase::TearDown();
  }

  ScriptedFtpServer server;
  WatchedSelection* watch = nullptr;
};

TEST_F(SelectAllTwice, ASecondPressAndTheDeselectionMergeNothingIntoTheStandingRuns) {
  constexpr int kRows = 2000;
  connectAlternating(kRows);
  std::vector<int> files;
  for (int i = 0; i < kRows; i += 2) files.push_back(i);

  form->ftp_wszystkieClick();
  EXPECT_EQ(selected(), files);
  form->ftp_wszystkieClick();
  EXPECT_EQ(selected(), files);
  EXPECT_LE(watch->largestMerge, 1);

  // A folder chosen by hand stays selected, a file left out by hand comes back.
  form->l3->setSelected(1, true);
  form->l3->setSelected(4, false);
  form->ftp_wszystkieClick();
  std::vector<int> want = files;
  want.insert(want.begin() + 1, 1);
  EXPECT_EQ(selected(), want);
  EXPECT_LE(watch->largestMerge, 1);

  form->ftp_nicClick();
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(watch->hasSelection());
  form->ftp_wszystkieClick();
  EXPECT_EQ(selected(), files);
  EXPECT_LE(watch->largestMerge, 1);
}

}  // namespace
