/*
 * Keeps a local panel of three linked controls in step: a folder list, a file list and a volume
 * box. TDirectoryListBox holds the shown folder and lists the path from "/" down to it, followed
 * by its subfolders. On each change it passes the folder to its file list and then emits
 * directoryChanged. TFileListBox rereads that folder, keeps the files that pass the mask and the
 * attribute set, and sorts them by caption. TDriveComboBox follows directoryChanged to select the
 * folder's volume and remembers the last folder shown per volume.
 */
#include "LocalPanel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStyle>

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "NativeNames.h"
#include "Volumes.h"

namespace {

constexpr int kPathRole = Qt::UserRole + 1;
constexpr int kNameRole = Qt::UserRole + 2;
constexpr int kSizeRole = Qt::UserRole + 3;
constexpr int kAttrRole = Qt::UserRole + 4;

// Compares ignoring case first, then by case as a tie-break, so the order is total. For example,
// "A.txt" and "a.txt" tie ignoring case, then "A.txt" comes first because 'A' is 65 and 'a' is 97.
bool byName(const QString& a, const QString& b) {
  const int c = QString::compare(a, b, Qt::CaseInsensitive);
  return c != 0 ? c < 0 : a < b;
}

struct DirEntry {
  // Both the raw name and the caption are stored. Paths are built from the name, while sorting and
  // masks use the caption.
  QString name;     // keeps the name's bytes (plat::toNativePath gives them back)
  QString caption;  // as the name is shown
  bool folder = false;
  std::int64_t size = 0;
};

// Every entry of a folder but "." and "..", links followed (a dangling link is no folder).
std::vector<DirEntry> readFolder(const QString& path) {
  std::vector<DirEntry> out;
  // Opened as a directory descriptor so that fstatat below resolves each entry relative to it. A
  // failed open gives an empty list.
  const int fd = ::open(plat::toNativePath(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return out;
  for (const QByteArray& raw : local::entryNames(fd)) {
    DirEntry entry;
    entry.name = plat::fromNativePath(raw);
    entry.caption = plat::nameCaption(raw);
    struct stat st {};
    // A flags value of 0 follows links. If the stat fails, the entry stays a non-folder of size 0,
    // so a dangling link is listed as a file.
    if (::fstatat(fd, raw.constData(), &st, 0) == 0) {
      entry.folder = S_ISDIR(st.st_mode);
      entry.size = std::int64_t(st.st_size);
    }
    out.push_back(std::move(entry));
  }
  ::close(fd);
  return out;
}

// A folder is usable when it exists, is a directory after following links, and is readable and
// searchable by this process.
bool usableFolder(const QString& path) {
  const QByteArray native = plat::toNativePath(path);
  struct stat st {};
  return ::stat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && ::access(native.constData(), R_OK | X_OK) == 0;
}

}  // namespace

// ---- Folder list

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::SingleSelection);
  // A double-click opens the item's stored full path; an unusable folder leaves everything as it
  // was.
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    setDirectory(item->data(kPathRole).toString());
  });
}

bool TDirectoryListBox::setDirectory(const QString& path) {
  if (path.isEmpty() || !usableFolder(path)) return false;
  // Stored as a cleaned absolute path: for example, "/home/u/../x/" becomes "/home/x".
  directory_ = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  fill();
  // The order is rows first, then the file list, then the signal, so the volume box sees the
  // folder that is already shown.
  if (files_) files_->setDirectory(directory_);
  emit directoryChanged(directory_);
  return true;
}

void TDirectoryListBox::reread() {
  if (directory_.isEmpty()) return;
  if (!usableFolder(directory_)) {
    // The shown folder is gone: its nearest existing ancestor takes its place.
    QString up = directory_;
    while (up != QLatin1String("/")) {
      up = QFileInfo(up).absolutePath();
      if (setDirectory(up)) return;
    }
    setDirectory(QStringLiteral("/"));
    return;
  }
  fill();
  emit directoryChanged(directory_);
}

QString TDirectoryListBox::entryPath(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->data(kPathRole).toString() : QString();
}

QString TDirectoryListBox::entryName(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->data(kNameRole).toString() : QString();
}

bool TDirectoryListBox::openHighlighted() {
  const int row = currentRow();
  return row >= 0 && setDirectory(entryPath(row));
}

void TDirectoryListBox::fill() {
  clear();
  const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
  const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
  // Each depth level indents the caption by two spaces; the full path and the raw name are stored
  // in the item's roles.
  auto add = [this](const QIcon& icon, const QString& name, const QString& full, int depth) {
    auto* it = new QListWidgetItem(icon, QString(depth * 2, QLatin1Char(' ')) + plat::nameCaption(name), this);
    it->setData(kPathRole, full);
    it->setData(kNameRole, name);
  };
  // The path from the root down to the shown folder, each level indented one step further.
  const QString root = QStringLiteral("/");
  add(open, root, root, 0);
  QString path = root;
  int depth = 1;
  for (const QString& part : directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
    path = local::joinPath(path, part);
    add(open, part, path, depth++);
  }
  // The current row is the shown folder, which is the last path row. subfolderRow_ marks where the
  // subfolder rows begin.
  setCurrentRow(count() - 1);
  subfolderRow_ = count();
  std::vector<DirEntry> subs;
  for (DirEntry& e : readFolder(directory_))
    if (e.folder) subs.push_back(std::move(e));
  std::sort(subs.begin(), subs.end(), [](const DirEntry& a, const DirEntry& b) { return byName(a.caption, b.caption); });
  // Subfolders are indented one step deeper than the shown folder.
  for (const DirEntry& sub : subs) add(closed, sub.name, local::joinPath(directory_, sub.name), depth);
}

// ---- File list

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TFileListBox::setDirectory(const QString& path) {
  directory_ = path;
  reread();
}

void TFileListBox::setMask(const QString& mask) {
  mask_ = mask;
  reread();
}

void TFileListBox::setAttributeSet(const local::AttributeSet& set) {
  set_ = set;
  reread();
}

void TFileListBox::reread() {
  // Cleared first, so that without a folder, or when the folder cannot be opened, the list is
  // empty.
  clear();
  if (directory_.isEmpty()) return;
  struct Listed {
    DirEntry entry;
    unsigned attributes;
  };
  std::vector<Listed> files;
  for (DirEntry& e : readFolder(directory_)) {
    // The mask is tested against the caption, not the raw name; folders are never listed here.
    if (e.folder || !local::matchesMask(e.caption, mask_)) continue;
    const unsigned attributes = local::attributesOf(directory_, e.name);
    if (!local::listed(attributes, set_)) continue;
    files.push_back({std::move(e), attributes});
  }
  std::sort(files.begin(), files.end(),
            [](const Listed& a, const Listed& b) { return byName(a.entry.caption, b.entry.caption); });
  const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
  // Updates are off while items are added, so the list repaints once rather than once per file.
  setUpdatesEnabled(false);
  for (const Listed& f : files) {
    auto* it = new QListWidgetItem(icon, f.entry.caption, this);
    it->setData(kNameRole, f.entry.name);
    it->setData(kSizeRole, qint64(f.entry.size));
    it->setData(kAttrRole, f.attributes);
  }
  setUpdatesEnabled(true);
}

QString TFileListBox::fileName(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->data(kNameRole).toString() : QString();
}

QString TFileListBox::filePath(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? local::joinPath(directory_, it->data(kNameRole).toString()) : QString();
}

std::int64_t TFileListBox::fileSize(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? std::int64_t(it->data(kSizeRole).toLongLong()) : 0;
}

unsigned TFileListBox::fileAttributes(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->data(kAttrRole).toUInt() : 0u;
}

TFileListBox::Entry TFileListBox::entry(int row) const {
  return {fileName(row), filePath(row), fileSize(row), fileAttributes(row)};
}

std::vector<int> TFileListBox::selectedRows() const {
  std::vector<int> rows;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) rows.push_back(i);
  return rows;
}

std::vector<TFileListBox::Entry> TFileListBox::selectedEntries() const {
  std::vector<Entry> out;
  for (int row : selectedRows()) out.push_back(entry(row));
  return out;
}

std::int64_t TFileListBox::selectedCount() const {
  std::int64_t n = 0;
  for (int i = 0; i < count(); ++i)
    if (item(i)->isSelected()) ++n;
  return n;
}

// ---- Drive box

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  // Called before any folder list is set, this only fills the volume names.
  reread();
  connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
    // following_ ignores index changes that the box makes itself in reread and followDirectory, so
    // only a user's choice changes folders.
    if (!following_ && dirs_ && index >= 0) choose(itemText(index));
  });
}

void TDriveComboBox::reread() {
  following_ = true;
  clear();
  addItems(plat::mountedVolumes());
  following_ = false;
  if (dirs_) followDirectory(dirs_->directory());
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirs) {
  dirs_ = dirs;
  connect(dirs_, &TDirectoryListBox::directoryChanged, this, &TDriveComboBox::followDirectory);
}

void TDriveComboBox::choose(const QString& root) {
  // The last folder shown on that volume, or its root when none is remembered.
  const QString last = current_.value(root, root);
  // Falls back to the root when the remembered folder is no longer usable.
  if (dirs_->setDirectory(last) || dirs_->setDirectory(root)) {
    emit driveChanged(root);
    return;
  }
  // The volume cannot be opened: the box goes back to the shown folder's volume.
  followDirectory(dirs_->directory());
}

void TDriveComboBox::followDirectory(const QString& path) {
  if (path.isEmpty()) return;
  const QString root = plat::volumeRoot(path);
  // Remembers the folder per volume, so choosing this volume later returns to it.
  current_.insert(root, path);
  int index = findText(root);
  following_ = true;
  // A volume missing from the list, for example one mounted after the last reread, is appended.
  if (index < 0) {
    addItem(root);
    index = count() - 1;
  }
  setCurrentIndex(index);
  following_ = false;
}
