// The remote panel: changing the server directory and listing it into l3, every row bound to
// its raw listing line; opening directories, one level up, refresh, sorting and the filter.
#include <QAbstractItemModel>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStyle>
#include <QTreeWidget>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "App.h"
#include "Dialogs.h"
#include "Form1.h"

namespace {

// Title of every message box that ChageDirBytes shows.
const QString kTitle = QStringLiteral("Orbeline - FTP");

// The two row icons, shared by every l3 row; let go with the application's objects.
struct RemoteIcons {
  QIcon folder, file;
  // Starts true, so the first call made after the application exists registers the clean-up.
  bool released = true;
};
RemoteIcons& remoteIcons() {
  static RemoteIcons icons;
  if (icons.released && QCoreApplication::instance()) {
    icons.released = false;
    // Before the application object goes, the icons are replaced by a fresh struct whose released
    // is true again, so the QIcons are freed while Qt still runs and a later application registers
    // anew.
    qAddPostRoutine([] { remoteIcons() = RemoteIcons(); });
  }
  return icons;
}

// An l3 row bound to one row of the listing. Caption, attributes and icon are derived from the
// bound row when asked for, so 100,000 rows store no strings and no icons of their own; a text
// or icon set on the item explicitly is kept and shown as usual.
class RemoteItem : public QTreeWidgetItem {
 public:
  // Callers compare type() with this before static_cast, so items of other types are never treated
  // as RemoteItem.
  static constexpr int Type = QTreeWidgetItem::UserType + 102;
  RemoteItem(const std::vector<orb::ListingRow>* rows, int row, int imageIndex, bool withAttributes)
      : QTreeWidgetItem(Type), row(row), imageIndex(imageIndex), rows_(rows) {
    flags_ = withAttributes ? Attributes : 0;
    // The bound row is indexed without a check here, so row must be in range when the item is
    // built.
    const std::string& name = (*rows)[size_t(row)].entry.name;
    if (std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
      flags_ |= AsciiName;
  }
  // The index into the listing stays fixed while sorting moves the item within l3.
  const int row;
  const int imageIndex;

  QVariant data(int column, int role) const override {
    // Columns 0 and 1 are derived from the bound row until text is set on that column.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && (column == 0 || column == 1) && !(flags_ & ownText(column)))
      return derivedText(column);
    if (role == Qt::DecorationRole && column == 0 && !(flags_ & OwnIcon))
      return imageIndex == 0 ? remoteIcons().folder : remoteIcons().file;
    return QTreeWidgetItem::data(column, role);
  }

  void setData(int column, int role, const QVariant& value) override {
    // setText reaches this override too, so an explicit text marks the column as owned and data()
    // returns the stored value from then on.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && (column == 0 || column == 1)) flags_ |= ownText(column);
    if (role == Qt::DecorationRole && column == 0) flags_ |= OwnIcon;
    QTreeWidgetItem::setData(column, role, value);
  }

  // By caption, as the text comparison would order them; ASCII names compare as bytes.
  bool operator<(const QTreeWidgetItem& other) const override {
    // A detached item sorts by column 0.
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    if (column == 0 && other.type() == Type) {
      const auto& o = static_cast<const RemoteItem&>(other);
      // The bytes are compared only when both captions are the bound ASCII names; any other pair
      // falls back to the base text comparison.
      if (asciiCaption() && o.asciiCaption()) return *name() < *o.name();
    }
    return QTreeWidgetItem::operator<(other);
  }

  // The caption is the bound name and that name is ASCII: its bytes order as its text does.
  bool asciiCaption() const { return (flags_ & AsciiName) && !(flags_ & OwnText0) && bound(); }
  const std::string* name() const {
    const orb::ListingRow* r = bound();
    return r ? &r->entry.name : nullptr;
  }

 private:
  // One byte of flags per item, instead of stored strings.
  enum : std::uint8_t { OwnText0 = 1, OwnText1 = 2, OwnIcon = 4, Attributes = 8, AsciiName = 16 };
  static std::uint8_t ownText(int column) { return column == 0 ? OwnText0 : OwnText1; }

  const orb::ListingRow* bound() const {
    // A row outside the current listing binds to nothing, so the derived text is empty instead of
    // reading out of range.
    return row >= 0 && size_t(row) < rows_->size() ? &(*rows_)[size_t(row)] : nullptr;
  }
  QString derivedText(int column) const {
    const orb::ListingRow* r = bound();
    if (!r) return QString();
    if (column == 0) return orb::showServerBytes(r->entry.name);
    // Column 1 shows the first ten bytes of the raw line, and only for items built with
    // Attributes; the filter builds items without them.
    return flags_ & Attributes ? orb::showServerBytes(std::string_view(r->raw).substr(0, 10)) : QString();
  }

  const std::vector<orb::ListingRow>* rows_;
  std::uint8_t flags_ = 0;
};

// A ListBox1 row: a raw line of the listing, read from the listing's row and shown decoded when
// asked for. Before those rows go (l3 emptied) it takes a copy of its own.
class RawLineItem : public QListWidgetItem {
 public:
  static constexpr int Type = QListWidgetItem::UserType + 102;
  // Built without a list; addItem inserts it later.
  RawLineItem(const std::vector<orb::ListingRow>* rows, int row) : QListWidgetItem(nullptr, Type), rows_(rows), row_(row) {}
  QVariant data(int role) const override {
    // The line is decoded on each request, so no QString is kept per row.
    if ((role == Qt::DisplayRole || role == Qt::EditRole) && !ownText_) return orb::showServerBytes(raw());
    return QListWidgetItem::data(role);
  }
  void setData(int role, const QVariant& value) override {
    if (role == Qt::DisplayRole || role == Qt::EditRole) ownText_ = true;
    QListWidgetItem::setData(role, value);
  }
  // Copies the current line into storage of its own and drops the pointer into the listing; a
  // second call returns at once.
  void keepLine() {
    if (!rows_) return;
    kept_ = std::make_unique<std::string>(raw());
    rows_ = nullptr;
  }

 private:
  std::string_view raw() const {
    if (!rows_) return kept_ ? std::string_view(*kept_) : std::string_view();
    return row_ >= 0 && size_t(row_) < rows_->size() ? std::string_view((*rows_)[size_t(row_)].raw) : std::string_view();
  }
  const std::vector<orb::ListingRow>* rows_;
  const int row_;
  bool ownText_ = false;
  std::unique_ptr<std::string> kept_;
};

void keepRawLines(QListWidget* list) {
  const int n = list->count();
  for (int i = 0; i < n; ++i) {
    QListWidgetItem* item = list->item(i);
    // Only RawLineItem rows copy their lines; other rows of the list are left alone.
    if (item->type() == RawLineItem::Type) static_cast<RawLineItem*>(item)->keepLine();
  }
}

// Orders fresh rows by caption exactly as sorting l3 by its first column does (a stable sort
// comparing the texts code unit by code unit), with every caption decoded at most once.
void sortByCaption(QList<QTreeWidgetItem*>& items) {
  struct Key {
    QTreeWidgetItem* item;
    const std::string* ascii;  // the caption's bytes when they are ASCII
    QString text;              // the caption otherwise
  };
  std::vector<Key> keys;
  keys.reserve(size_t(items.size()));
  for (QTreeWidgetItem* item : items) {
    const auto* r = item->type() == RemoteItem::Type ? static_cast<const RemoteItem*>(item) : nullptr;
    // ASCII captions keep a pointer to the name's bytes, and every other caption is decoded once
    // into text.
    if (r && r->asciiCaption())
      keys.push_back({item, r->name(), QString()});
    else
      keys.push_back({item, nullptr, item->text(0)});
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    if (a.ascii && b.ascii) return *a.ascii < *b.ascii;
    // QLatin1String of ASCII bytes compares like their UTF-16 text, so a mixed pair orders as two
    // texts would: a < b exactly when b's text compares greater than a's bytes.
    if (a.ascii) return QStringView(b.text).compare(QLatin1String(a.ascii->data(), qsizetype(a.ascii->size()))) > 0;
    if (b.ascii) return QStringView(a.text).compare(QLatin1String(b.ascii->data(), qsizetype(b.ascii->size()))) < 0;
    return QStringView(a.text).compare(QStringView(b.text)) < 0;
  });
  // The sorted order is written back into the caller's list in place.
  for (size_t i = 0; i < keys.size(); ++i) items[qsizetype(i)] = keys[i].item;
}

void processMessages() { QCoreApplication::processEvents(); }

// Hourglass for a scope, ended early by reset().
using OptionalWait = std::optional<plat::WaitCursor>;

}  // namespace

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
  title->insertWidget(0, filtr2);
  // Both are inserted at index 0, so Cofnij ends up first in the title bar and filtr2 second.
  title->insertWidget(0, Cofnij);
  connect(Cofnij, &QToolButton::clicked, this, &TForm1::CofnijClick);
  connect(filtr2, &QToolButton::clicked, this, &TForm1::filtr2Click);
  createRemoteCommandButtons(title);
  hookPanelDrag(l3);
  hookPanelDrag(ftp_lista);

  connect(l3, &QTreeWidget::itemDoubleClicked, this, [this] { l3DblClick(); });
  connect(l3, &QTreeWidget::itemSelectionChanged, this, &TForm1::l3Change);
  l3->header()->setSectionsClickable(true);
  connect(l3->header(), &QHeaderView::sectionClicked, this, &TForm1::l3ColumnClick);
  // Whoever empties l3 (a disconnect, say) lets the listing go with it.
  connect(l3->model(), &QAbstractItemModel::modelReset, this, [this] {
    // uaktualnienie raises keep_remote_rows_ around its clear, so rebuilding the filtered view
    // keeps the listing and the filter rows.
    if (keep_remote_rows_) return;
    remote_rows_.clear();
    remote_rows_.shrink_to_fit();
    filter_rows_.clear();
    current_item = nullptr;
  });
  for (const char* name : {"otworz_katalog", "MenuItem6"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::l3DblClick);
  for (const char* name : {"Odwie1", "MenuItem23"})
    if (QAction* a = menuItem(QString::fromLatin1(name))) connect(a, &QAction::triggered, this, &TForm1::Odwie1Click);
}

// ---- Row binding

const orb::ListingRow* TForm1::remoteRow(const QTreeWidgetItem* item) const {
  // Only RemoteItems that are still in l3 map to a row, and only while their index is inside the
  // current listing.
  if (!item || item->type() != RemoteItem::Type || item->treeWidget() != l3) return nullptr;
  const int row = static_cast<const RemoteItem*>(item)->row;
  return row >= 0 && row < int(remote_rows_.size()) ? &remote_rows_[size_t(row)] : nullptr;
}

std::vector<orb::ListingRow> TForm1::selectedRemoteRows() const {
  std::vector<orb::ListingRow> out;
  const int n = l3->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* item = l3->topLevelItem(i);
    if (!item->isSelected()) continue;
    // Copies the rows in l3's current order, not the listing's order.
    if (const orb::ListingRow* row = remoteRow(item)) out.push_back(*row);
  }
  return out;
}

int TForm1::ImageIndex(const QTreeWidgetItem* item) {
  // Items of any other type report -1.
  return item && item->type() == RemoteItem::Type ? static_cast<const RemoteItem*>(item)->imageIndex : -1;
}

QString TForm1::filtruj(const std::string& line) const { return orb::showServerBytes(orb::parseListingLine(line).name); }

void TForm1::GetNameFromDirLine(const std::string& line, bool& isDirectory, std::string& name) const {
  orb::ListingEntry e = orb::parseListingLine(line);
  isDirectory = e.isDirectory;
  name = std::move(e.name);
}

QTreeWidgetItem* TForm1::newRemoteItem(int row, bool withAttributes, const QIcon& folder, const QIcon& file) {
  RemoteIcons& icons = remoteIcons();
  // The shared icons are replaced only when the cache key differs, so repeated calls with the same
  // icons leave them as they are.
  if (icons.folder.cacheKey() != folder.cacheKey()) icons.folder = folder;
  if (icons.file.cacheKey() != file.cacheKey()) icons.file = file;
  // The row is indexed without a check, so callers pass indices inside remote_rows_.
  const int image = remote_rows_[size_t(row)].entry.isDirectory ? 0 : 1;
  return new RemoteItem(&remote_rows_, row, image, withAttributes);
}

// ---- Changing directory and listing

void TForm1::showListing(std::vector<orb::ListingRow> rows) {
  // ListBox1 reads its lines from the rows: when l3 lets them go, its lines stay. The window
  // drops this link with l3's others when it goes.
  if (!ListBox1->property("orbRawLinesLinked").toBool()) {
    // The property marks the connection as made, so it is made once for the window.
    ListBox1->setProperty("orbRawLinesLinked", true);
    connect(l3->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] {
      // AboutToBeReset fires while remote_rows_ still holds the old listing, so each line can be
      // copied before the rows go.
      if (!keep_remote_rows_) keepRawLines(ListBox1);
    });
  }
  const QSignalBlocker blockLines(ListBox1);
  ListBox1->setUpdatesEnabled(false);
  // ListBox1 is emptied first, so its items do not point at rows that are about to be replaced.
  ListBox1->clear();

  const QSignalBlocker block(l3);
  l3->setUpdatesEnabled(false);
  // The blocker covers l3 itself, not its model, so the reset handler from bindRemoteList still
  // runs here and clears the old rows; the new rows are moved in only afterwards.
  l3->clear();
  remote_rows_ = std::move(rows);
  filter_rows_.clear();
  QList<QTreeWidgetItem*> items;
  items.reserve(qsizetype(remote_rows_.size()));
  const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon), file = style()->standardIcon(QStyle::SP_FileIcon);
  for (int i = 0; i < int(remote_rows_.size()); ++i) items << newRemoteItem(i, true, folder, file);
  // Taken before sorting, so it is the last row in listing order.
  current_item = items.isEmpty() ? nullptr : items.last();
  // Sorted before they go in, as sorting the filled list would order them.
  if (remote_sorted_) {
    // Sorting the item list before insertion gives the same order as sorting the filled view,
    // without a resort of the view.
    sortByCaption(items);
    l3->header()->setSortIndicator(0, Qt::AscendingOrder);
  }
  l3->addTopLevelItems(items);
  l3->setUpdatesEnabled(true);

  // ListBox1 keeps the listing order even when l3 is sorted.
  for (int i = 0; i < int(remote_rows_.size()); ++i) ListBox1->addItem(new RawLineItem(&remote_rows_, i));
  ListBox1->setUpdatesEnabled(true);
}

void TForm1::listRemoteDirectory(const std::string& dir, std::optional<std::string>* reached) {
  // The order is CWD, TYPE A and then PWD. reached is set as soon as PWD answers, so the caller
  // knows where the server stands even when LIST then throws.
  FTP->ChangeDirectory(dir);
  FTP->SelectTransferType(ftASCII);
  const std::string pwd = FTP->QueryCurrentDirectory();
  *reached = pwd;
  current_remote_dir_ = pwd;
  CurrentDirEdit->setText(orb::showServerBytes(pwd));
  std::vector<std::string> received;
  FTP->ListDirectory(received, std::string(), true);
  // When the program is ending, the received lines are dropped without showing anything.
  if (plat::terminated()) return;
  std::vector<std::string> lines = orb::splitListingLines(std::move(received));
  // Emptying the buffers once they are consumed frees them before the rows and items are built.
  received = {};
  std::vector<orb::ListingRow> rows;
  rows.reserve(lines.size());
  for (std::string& line : lines) rows.push_back(orb::makeListingRow(std::move(line)));
  lines = {};
  showListing(std::move(rows));
}

void TForm1::ChageDir(const QString& dir) {
  // The directory PWD reported comes back as the bytes it was sent in.
  if (!current_remote_dir_.empty() && dir == orb::showServerBytes(current_remote_dir_)) {
    ChageDirBytes(current_remote_dir_);
    return;
  }
  const QByteArray utf8 = dir.toUtf8();
  ChageDirBytes(std::string(utf8.constData(), size_t(utf8.size())));
}

void TForm1::ChageDirBytes(const std::string& dir) {
  std::string target = dir;
  bool steppingUp = false;
  std::optional<std::string> lastReached;
  for (;;) {
    std::optional<std::string> reached;  // what PWD answered in this attempt
    try {
      // Success returns at once, and every other outcome is decided by the last reply code.
      listRemoteDirectory(target, &reached);
      return;
    } catch (const EIdFTPBusy&) {
      return;  // another command of this session runs: nothing changes
    } catch (const EIdInvalidLine&) {
      return;  // a name no command can carry; nothing was sent
    } catch (...) {
      // Any other exception falls through to the reply code, unless the program is ending.
      if (plat::terminated()) return;
    }
    const bool pl = polish();
    const QString code = LastReplyCode();
    // These three codes make the loop step up a level and list again; 500 lets waiting events run
    // first.
    if (code == QLatin1String("501") || code == QLatin1String("550") || code == QLatin1String("500")) {
      if (code == QLatin1String("500")) processMessages();
      // Up one level and list again, until the directory stops changing.
      if (steppingUp && (!reached || reached == lastReached)) {
        const QSignalBlocker block(l3);
        ListBox1->clear();  // first: its rows would copy their lines as l3 lets the listing go
        l3->clear();
        return;
      }
      if (reached) lastReached = reached;
      steppingUp = true;
      target = "..";
      continue;
    }
    const auto disconnectIfConnected = [this] {
      if (FTP->Connected()) FTP->Disconnect();
    };
    // 225 and 421 disconnect before their box, while 553 and 451 disconnect after it and only if
    // the program is not ending meanwhile.
    if (code == QLatin1String("225")) {
      disconnectIfConnected();
      plat::dialogs().messageBox(this,
                                 pl ? QStringLiteral("Połączenie z serwerem FTP zostało przerwane na życzenie użytkownika")
                                    : QStringLiteral("The connect from FTP server break by User"),
                                 kTitle, plat::MB_OK | plat::MB_ICONSTOP);
    } else if (code == QLatin1String("421")) {
      disconnectIfConnected();
      plat::dialogs().messageBox(
          this,
          pl ? QStringLiteral("Połączenie z serwerem FTP zostało przerwane (Upłynął maksymalny limit czasu: 30 sekund)")
             : QStringLiteral("The connect from FTP server break (TimeOut: 30 seconds)"),
          kTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
    } else if (code == QLatin1String("530")) {
      plat::dialogs().messageBox(
          this,
          pl ? QStringLiteral("Serwer nie przyznał ci prawa wejścia. Prawdopodobnie serwer nie jest udostępniony lub "
                              "administrator zablokował dostęp")
             : QStringLiteral("You have not rights enter. Server not shared or The Admin lock server now"),
          kTitle, plat::MB_OK | plat::MB_ICONSTOP);
    } else if (code == QLatin1String("553")) {
      plat::dialogs().messageBox(this,
                                 pl ? QStringLiteral("Nie masz wystarczających praw otwarcia..., wejścia...")
                                    : QStringLiteral("You have not rights open..., enter... Permission denied"),
                                 kTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
      if (plat::terminated()) return;
      disconnectIfConnected();
    } else if (code == QLatin1String("451")) {
      plat::dialogs().messageBox(
          this,
          pl ? QStringLiteral("Prawdopodobnie przerwano ściąganie plików, więc zostałeś rozłączony przez serwer FTP "
                              "(Komenda: ABORT)")
             : QStringLiteral("I thing, you break dowland files, then you was disconnect from FTP server (Commend: "
                              "ABORT)"),
          kTitle, plat::MB_OK | plat::MB_ICONEXCLAMATION);
      if (plat::terminated()) return;
      disconnectIfConnected();
    } else {
      plat::dialogs().messageBox(this,
                                 pl ? QStringLiteral("Nieznany błąd ze strony serwera FTP. Zostaniesz rozłączony ")
                                    : QStringLiteral("Unknow error form FTP server. You will be disconnect"),
                                 kTitle, plat::MB_OK | plat::MB_ICONSTOP);
    }
    // Every failure that does not step up ends in deferredReset, unless the box let the program
    // end.
    if (plat::terminated()) return;
    deferredReset();
    return;
  }
}

// ---- Navigation

void TForm1::focusFirstRemoteRow() {
  if (l3->topLevelItemCount() == 0) return;
  l3->setFocus();
  QTreeWidgetItem* first = l3->topLevelItem(0);
  // The first row becomes both current and the only selection.
  l3->setCurrentItem(first, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void TForm1::l3DblClick() {
  QTreeWidgetItem* item = l3->currentItem();
  // The current item counts only while it is selected; otherwise the first selected item is used.
  if (!item || !item->isSelected()) {
    const QList<QTreeWidgetItem*> sel = l3->selectedItems();
    item = sel.isEmpty() ? nullptr : sel.first();
  }
  if (!item) return;
  // A double click while a command or a batch runs would be refused: it changes nothing.
  if (FTP->Busy() || batch_active_) return;
  // It is cleared again after processMessages, since events run in between.
  drag_allowed = false;
  if (FTP->Connected()) {
    plat::WaitCursor wait;
    if (const orb::ListingRow* row = remoteRow(item)) {
      bool isDirectory = false;
      std::string name;
      GetNameFromDirLine(row->raw, isDirectory, name);
      // Only a row that parses as a directory with a non-empty name changes directory.
      if (isDirectory && !name.empty()) ChageDirBytes(name);
      if (plat::terminated()) return;
    }
    Statusy();
  }
  processMessages();
  drag_allowed = false;
  focusFirstRemoteRow();
}

void TForm1::CofnijClick() {
  if (!FTP->Connected() || FTP->Busy() || batch_active_) return;
  plat::WaitCursor wait;
  // ".." is sent as bytes, with no comparison against the shown path.
  ChageDirBytes("..");
  if (plat::terminated()) return;
  focusFirstRemoteRow();
}

void TForm1::Odwie1Click() {
  if (!FTP->Connected() || FTP->Busy() || batch_active_) return;
  {
    plat::WaitCursor wait;
    // The directory shown in the edit is listed again; ChageDir maps it back to PWD's bytes when
    // it matches.
    ChageDir(CurrentDirEdit->text());
    if (plat::terminated()) return;
    Statusy();
  }
  processMessages();
}

void TForm1::l3Change() { Statusy(); }

void TForm1::l3ColumnClick(int) {
  // From now on every rebuild comes sorted by caption.
  remote_sorted_ = true;
  l3->sortItems(0, Qt::AscendingOrder);
}

// ---- Filter

void TForm1::filtr2Click() {
  const bool pl = polish();
  if (!FTP->Connected()) {
    plat::dialogs().messageDlg(this,
                               pl ? QStringLiteral("Nie jesteś połączony z żadnym serwerem FTP")
                                  : QStringLiteral("You are not connect from anymore FTP server"),
                               plat::DlgType::Information, plat::mbOK);
    return;
  }
  // Built in place so the early return can end it with reset() before Statusy.
  OptionalWait wait(std::in_place);
  // Each use starts from an empty match list and no filter rows.
  filter_matches = std::make_unique<QStringList>();
  filter_match_count = 0;
  filter_rows_.clear();
  const QString mask = plat::dialogs().inputBox(
      this, pl ? QStringLiteral("Filtruj pliki...") : QStringLiteral("Filter files..."),
      pl ? QStringLiteral("Wpisz maskę filtracji np.(htm)") : QStringLiteral("Write The filter mask np.(htm)"), QString());
  if (plat::terminated()) return;
  if (mask.isEmpty()) {
    filter_matches.reset();
    wait.reset();
    Statusy();
    return;
  }
  const int n = l3->topLevelItemCount();
  for (int i = 0; i < n; ++i) {
    QTreeWidgetItem* item = l3->topLevelItem(i);
    const QString caption = item->text(0);
    // The match is the caption's last three characters equal to the mask: "htm" matches
    // "index.htm" but not "index.html". A four-character mask never matches, and a mask of one
    // character matches only a caption that is exactly that character.
    if (caption.right(3) != mask) continue;
    if (item->type() != RemoteItem::Type) continue;
    filter_matches->append(caption);
    // The row index is stored, not the item, because uaktualnienie's clear deletes the items.
    filter_rows_.push_back(static_cast<RemoteItem*>(item)->row);
    ++filter_match_count;
  }
  uaktualnienie();
  Statusy();
}

void TForm1::uaktualnienie() {
  {
    const QSignalBlocker block(l3);
    keep_remote_rows_ = true;
    // The flag makes both reset handlers keep the listing, the filter rows and ListBox1's links to
    // the rows.
    l3->clear();
    keep_remote_rows_ = false;
    QList<QTreeWidgetItem*> items;
    // With no match list, n is 0 and l3 stays empty.
    const int n = filter_matches ? int(filter_matches->size()) : 0;
    const QIcon folder = style()->standardIcon(QStyle::SP_DirIcon), file = style()->standardIcon(QStyle::SP_FileIcon);
    for (int k = 0; k < n && k < int(filter_rows_.size()); ++k) {
      // The items are built without attributes, so column 1 stays empty in the filtered view.
      QTreeWidgetItem* item = newRemoteItem(filter_rows_[size_t(k)], false, folder, file);
      // The match is the row's own caption: it is set only where it differs.
      if (item->text(0) != filter_matches->at(k)) item->setText(0, filter_matches->at(k));
      items << item;
    }
    l3->addTopLevelItems(items);
    // Unlike showListing, this sorts after insertion.
    if (remote_sorted_) l3->sortItems(0, Qt::AscendingOrder);
  }
  // The match list is released once used, and filter_rows_ keeps the row indices.
  filter_matches.reset();
  // Paints at once instead of waiting for the event loop.
  l3->repaint();
}
