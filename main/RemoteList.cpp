// The remote panel: changing the server directory and listing it into l3, every row bound to
// its raw listing line; opening directories, one level up, refresh, sorting and the filter.
#include <QAbstractItemModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "App.h"
#include "Boxes.h"
#include "Dialogs.h"
#include "Form1.h"
#include "Listing.h"
#include "Messages.h"
#include "RemoteListView.h"
#include "ReplyTexts.h"
#include "WaitCursor.h"

namespace {

// Each entry pairs a key with two texts; the filter's input box looks up its title and prompt here
// by key through plat::messageText.
const plat::MessageText kMessages[] = {
    {"filterTitle", "Filtruj pliki...", "Filter files..."},
    {"filterPrompt", "Wpisz maskę filtracji np.(htm)", "Write The filter mask np.(htm)"},
};

// Handles pending events (repaints, input) before going on; called after FTP work that may have
// kept the event loop waiting.
void processMessages() { QCoreApplication::processEvents(); }

// Hourglass for a scope, ended early by reset().
using OptionalWait = std::optional<plat::WaitCursor>;

}  // namespace

// Panel5's layout must be a QHBoxLayout, since it is cast without a check. This builds the two
// title buttons and wires the list's view, model and menu signals, so it should run once.
void TForm1::bindRemoteList() {
  auto* title = static_cast<QHBoxLayout*>(Panel5->layout());
  Cofnij = new TToolButton(Panel5);
  Cofnij->setObjectName(QStringLiteral("Cofnij"));
  Cofnij->setText(QStringLiteral(".."));
  Cofnij->setToolTip(QStringLiteral("Poziom w górę"));
  filtr2 = new TToolButton(Panel5);
  filtr2->setObjectName(QStringLiteral("filtr2"));
  filtr2->setText(QStringLiteral("*"));
  filtr2->setToolTip(QStringLiteral("Filtruj pliki na FTP wg maski"));
  // After the caption's room, which opens the title bar.
  title->insertWidget(1, filtr2);
  // Inserted after filtr2 at the same index, so filtr2 is pushed to index 2 and the bar reads
  // caption, Cofnij, filtr2.
  title->insertWidget(1, Cofnij);
  connect(Cofnij, &QToolButton::clicked, this, &TForm1::CofnijClick);
  connect(filtr2, &QToolButton::clicked, this, &TForm1::filtr2Click);
  createRemoteCommandButtons(title);
  hookPanelDrag(l3);
  hookPanelDrag(ftp_lista);

  // Wrapped in a lambda because doubleClicked carries an index that l3DblClick does not take.
  connect(l3, &QAbstractItemView::doubleClicked, this, [this] { l3DblClick(); });
  connect(l3, &TRemoteList::itemSelectionChanged, this, &TForm1::l3Change);
  l3->header()->setSectionsClickable(true);
  // A header click switches sorting on for good; see l3ColumnClick.
  connect(l3->header(), &QHeaderView::sectionClicked, this, &TForm1::l3ColumnClick);
  // Whoever empties l3 (a disconnect, say) lets the listing go with it.
  connect(l3->remoteModel(), &TRemoteListModel::emptied, this, [this] {
    remote_listing_.reset();
    filter_rows_.clear();
    // -1 marks that no row is current now that the rows are gone.
    current_item = -1;
  });
  // Every rebuild or emptying of l3 renews the counters, whoever did it: listings are shown
  // with l3's signals blocked, and most leave the selection as it was.
  connect(l3->remoteModel(), &QAbstractItemModel::modelReset, this, &TForm1::Statusy);
  // Actions are found by object name, and a name with no action is skipped without notice; both
  // entries open the chosen directory, as a double click does.
  for (const char* name : {"otworz_katalog", "MenuItem6"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::l3DblClick);
  for (const char* name : {"Odwie1", "MenuItem23"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::Odwie1Click);
}

// ---- Row binding

const orb::ListingRow* TForm1::remoteRow(int row) const { return l3->remoteModel()->row(row); }

const std::vector<orb::ListingRow>& TForm1::remoteRows() const {
  static const std::vector<orb::ListingRow> none;
  // With no listing held, this is an empty static vector, so callers can iterate without a null
  // check.
  return remote_listing_ ? *remote_listing_ : none;
}

std::vector<orb::ListingRow> TForm1::selectedRemoteRows() const {
  std::vector<orb::ListingRow> out;
  for (int i : l3->selectedRows())
    if (const orb::ListingRow* row = remoteRow(i)) out.push_back(*row);
  return out;
}

int TForm1::ImageIndex(int row) const {
  const orb::ListingRow* r = remoteRow(row);
  // 0 for a directory, 1 for a file, -1 when the index has no row.
  return r ? (r->entry.isDirectory ? 0 : 1) : -1;
}

// The caption is the parsed name, turned into display text by showServerBytes; the rest of the
// line is dropped.
QString TForm1::filtruj(const std::string& line) const { return orb::showServerBytes(orb::parseListingLine(line).name); }

void TForm1::GetNameFromDirLine(const std::string& line, bool& isDirectory, std::string& name) const {
  orb::ListingEntry e = orb::parseListingLine(line);
  isDirectory = e.isDirectory;
  name = std::move(e.name);
}

// ---- Changing directory and listing

void TForm1::showListing(std::vector<orb::ListingRow> rows) {
  // l3 and ListBox1 share the rows: when l3 lets them go, ListBox1 keeps its lines.
  filter_rows_.clear();
  // Held as a shared const vector so the model and ListBox1 can share the same rows without
  // copying them.
  remote_listing_ = std::make_shared<const std::vector<orb::ListingRow>>(std::move(rows));
  const QSignalBlocker blockLines(ListBox1);
  ListBox1->showLines(remote_listing_);

  // Signals stay blocked during the rebuild, so l3Change does not fire for each transient
  // selection; the counters are renewed through the modelReset connection instead.
  const QSignalBlocker block(l3);
  l3->remoteModel()->setIcons(style()->standardIcon(QStyle::SP_DirIcon), style()->standardIcon(QStyle::SP_FileIcon));
  // Sorted before they are shown, as sorting the filled list would order them.
  l3->remoteModel()->showAll(remote_listing_, remote_sorted_);
  if (remote_sorted_) l3->header()->setSortIndicator(0, Qt::AscendingOrder);
  // Points at the last row: 12 rows give 11, and an empty listing gives -1.
  current_item = l3->topLevelItemCount() - 1;
}

// The steps run in order: CWD, ASCII type, PWD, then LIST. The PWD answer is stored in *reached
// before listing, so if LIST throws, the caller still knows where the server ended up. Exceptions
// are left to the caller.
void TForm1::listRemoteDirectory(const std::string& dir, std::optional<std::string>* reached) {
  FTP->ChangeDirectory(dir);
  FTP->SelectTransferType(ftASCII);
  const std::string pwd = FTP->QueryCurrentDirectory();
  *reached = pwd;
  current_remote_dir_ = pwd;
  CurrentDirEdit->setText(orb::showServerBytes(pwd));
  std::vector<std::string> received;
  FTP->ListDirectory(received, std::string(), true);
  // When the application is terminating, the received lines are dropped and nothing is shown.
  if (plat::terminated()) return;
  std::vector<std::string> lines = orb::splitListingLines(std::move(received));
  // Moved-from vectors are emptied so they hold no storage while the rows are built and shown.
  received = {};
  std::vector<orb::ListingRow> rows;
  rows.reserve(lines.size());
  for (std::string& line : lines) rows.push_back(orb::makeListingRow(std::move(line)));
  lines = {};
  showListing(std::move(rows));
}

// Any other text is sent as its UTF-8 bytes. Reusing the stored bytes when the text matches means
// the exact bytes the server gave are sent back, rather than a re-encoding of their display form.
void TForm1::ChageDir(const QString& dir) {
  // The directory PWD reported comes back as the bytes it was sent in.
  if (!current_remote_dir_.empty() && dir == orb::showServerBytes(current_remote_dir_)) {
    (void)ChageDirBytes(current_remote_dir_);
    return;
  }
  const QByteArray utf8 = dir.toUtf8();
  (void)ChageDirBytes(std::string(utf8.constData(), size_t(utf8.size())));
}

// Returns true only when the requested directory itself was listed. Trace: CWD "x" fails with 550,
// with no PWD answer, so target becomes "..". That PWD answers "/a" but LIST fails, so lastReached
// becomes "/a" and ".." is tried again. It answers "/" and fails, then "/" again, so both lists
// are cleared and false is returned. A parent that lists fine also returns false.
bool TForm1::ChageDirBytes(const std::string& dir) {
  std::string target = dir;
  bool steppingUp = false;
  std::optional<std::string> lastReached;
  for (;;) {
    std::optional<std::string> reached;  // what PWD answered in this attempt
    try {
      listRemoteDirectory(target, &reached);
      return !steppingUp;
    } catch (const EIdFTPBusy&) {
      return false;  // another command of this session runs: nothing changes
    } catch (const EIdInvalidLine&) {
      return false;  // a name no command can carry; nothing was sent
    } catch (const EIdFTPListingTooLarge&) {
      if (plat::terminated()) return false;
      listingTooLargeBox();
      return false;
    } catch (...) {
      // Any other failure goes on to be judged by the last reply code below.
      if (plat::terminated()) return false;
    }
    const QString code = LastReplyCode();
    if (code == QLatin1String("501") || code == QLatin1String("550") || code == QLatin1String("500")) {
      if (code == QLatin1String("500")) processMessages();
      // Up one level and list again, until the directory stops changing.
      if (steppingUp && (!reached || reached == lastReached)) {
        const QSignalBlocker block(l3);
        ListBox1->clear();
        l3->clear();
        return false;
      }
      // Only a PWD answer updates lastReached. In step-up mode, a ".." with no answer ends the
      // loop at the check above.
      if (reached) lastReached = reached;
      steppingUp = true;
      target = "..";
      continue;
    }
    // Checks the connection first so an already closed one is not disconnected again.
    const auto disconnectIfConnected = [this] {
      if (FTP->Connected()) FTP->Disconnect();
    };
    // For 225 and 421 the connection is closed before the box. For 553 and 451 it is closed after
    // the box unless the application is terminating. 530 and unknown codes leave the connection
    // open.
    if (code == QLatin1String("225")) {
      disconnectIfConnected();
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::BrokenByUser), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONSTOP);
    } else if (code == QLatin1String("421")) {
      disconnectIfConnected();
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::TimedOut), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else if (code == QLatin1String("530")) {
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::NoEntry), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONSTOP);
    } else if (code == QLatin1String("553")) {
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::NoRights), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONEXCLAMATION);
      if (plat::terminated()) return false;
      disconnectIfConnected();
    } else if (code == QLatin1String("451")) {
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::TransferAborted), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONEXCLAMATION);
      if (plat::terminated()) return false;
      disconnectIfConnected();
    } else {
      plat::dialogs().messageBox(this, orb::replyText(orb::ReplyText::UnknownError), orb::kBoxTitle,
                                 plat::MB_OK | plat::MB_ICONSTOP);
    }
    if (plat::terminated()) return false;
    // Every reply handled by a box ends here, and the call returns false.
    deferredReset();
    return false;
  }
}

// ---- Navigation

void TForm1::focusFirstRemoteRow() {
  // With no rows, focus and selection are left alone.
  if (l3->topLevelItemCount() == 0) return;
  l3->setFocus();
  // Row 0 becomes current and the only selected row.
  l3->setCurrentRow(0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TForm1::l3DblClick() {
  int item = l3->currentRow();
  // The current row counts only while it is selected; otherwise the first selected row is used,
  // and with none (-1) nothing happens.
  if (item < 0 || !l3->isSelected(item)) item = firstSelectedRemoteRow();
  if (item < 0) return;
  // A double click while a command or a batch runs would be refused: it changes nothing.
  if (FTP->Busy() || batch_active_) return;
  drag_allowed = false;
  if (FTP->Connected()) {
    plat::WaitCursor wait;
    if (const orb::ListingRow* row = remoteRow(item)) {
      bool isDirectory = false;
      std::string name;
      GetNameFromDirLine(row->raw, isDirectory, name);
      // Only directories with a non-empty parsed name are entered; files do nothing besides the
      // counter update below.
      if (isDirectory && !name.empty()) ChageDirBytes(name);
      if (plat::terminated()) return;
    }
    // Runs after a file double click as well, refreshing the counters.
    Statusy();
  }
  processMessages();
  drag_allowed = false;
  focusFirstRemoteRow();
}

void TForm1::CofnijClick() {
  // Ignored without a message when there is no connection or another command or batch is running.
  if (!FTP->Connected() || FTP->Busy() || batch_active_) return;
  plat::WaitCursor wait;
  // The result is not needed: on failure ChageDirBytes has already shown the box or cleared the
  // lists.
  ChageDirBytes("..");
  if (plat::terminated()) return;
  focusFirstRemoteRow();
}

void TForm1::Odwie1Click() {
  if (!FTP->Connected() || FTP->Busy() || batch_active_) return;
  {
    plat::WaitCursor wait;
    // Re-lists whatever the edit holds, so text typed there is where a refresh goes.
    ChageDir(CurrentDirEdit->text());
    if (plat::terminated()) return;
    Statusy();
  }
  // Runs after the block, so the hourglass has already ended.
  processMessages();
}

void TForm1::l3Change() { Statusy(); }

// The clicked column is ignored; sorting is always by the caption column, ascending.
void TForm1::l3ColumnClick(int) {
  // From now on every rebuild comes sorted by caption.
  remote_sorted_ = true;
  l3->sortItems(0, Qt::AscendingOrder);
}

// ---- Filter

void TForm1::filtr2Click() {
  if (!FTP->Connected()) {
    orb::notConnectedBox(this);
    return;
  }
  // Optional so the hourglass can end before Statusy on the empty-mask path.
  OptionalWait wait(std::in_place);
  filter_matches = std::make_unique<QStringList>();
  filter_match_count = 0;
  // The previous filter's results are dropped before asking, even if the new mask turns out empty.
  filter_rows_.clear();
  const QString mask = plat::dialogs().inputBox(this, plat::messageText(kMessages, "filterTitle"),
                                                plat::messageText(kMessages, "filterPrompt"), QString());
  if (plat::terminated()) return;
  // An empty mask leaves the list as it is shown and only renews the counters.
  if (mask.isEmpty()) {
    filter_matches.reset();
    wait.reset();
    Statusy();
    return;
  }
  const int n = l3->topLevelItemCount();
  // Runs over the rows shown now, so a second filter narrows the result of the first.
  for (int i = 0; i < n; ++i) {
    const QString caption = l3->text(i, 0);
    // Only the caption's last three characters are compared with the whole mask, case-sensitively.
    // "htm" matches "a.htm" and "b.shtm", while "html" or "h" can never match.
    if (caption.right(3) != mask) continue;
    // View rows are mapped back to listing indices, and rows without one are skipped.
    const int row = l3->remoteModel()->listingIndex(i);
    if (row < 0) continue;
    filter_matches->append(caption);
    filter_rows_.push_back(row);
    ++filter_match_count;
  }
  uaktualnienie();
  Statusy();
}

void TForm1::uaktualnienie() {
  {
    const QSignalBlocker block(l3);
    // The matches are rows of the listing, shown with their own captions and no attributes.
    const size_t n = filter_matches ? std::min(size_t(filter_matches->size()), filter_rows_.size()) : 0;
    std::vector<int> rows(filter_rows_.begin(), filter_rows_.begin() + std::ptrdiff_t(n));
    // The selection is cleared while signals are still blocked, so l3Change does not run for it.
    l3->selectionModel()->clear();
    l3->remoteModel()->show(remote_listing_, std::move(rows), false, remote_sorted_);
    if (remote_sorted_) l3->header()->setSortIndicator(0, Qt::AscendingOrder);
  }
  // The captions are no longer needed; filter_rows_ keeps the shown indices.
  filter_matches.reset();
  // Paints at once rather than waiting for the event loop.
  l3->repaint();
}
