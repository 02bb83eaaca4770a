#pragma once
// The local side of the main window: a box of mounted volumes (the drives), the folder list (the
// path from the root "/" down to the shown folder, then its subfolders) and the file list of
// the shown folder. The folder list drives the file list; choosing a volume opens the folder last
// shown on it. Every list is read synchronously.
#include <QComboBox>
#include <QHash>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace local {

// File attributes in their Linux meaning.
enum Attribute : unsigned {
  faNormal = 0x00,
  faReadOnly = 0x01,  // owner-write bit clear
  faHidden = 0x02,    // name starts with a dot
  faSystem = 0x04,    // not a regular file
  faArchive = 0x20,   // every regular file
};
// The set of the attribute filter: attributes plus whether normal files are wanted.
struct AttributeSet {
  bool normal = true;
  unsigned attributes = 0;
  bool operator==(const AttributeSet&) const = default;
};
AttributeSet normalSet();
AttributeSet allFilesSet();

// Attributes of a directory entry (links followed; a dangling link is a system file).
unsigned attributesOf(const QString& folder, const QString& name);
// Whether a file with these attributes is listed under the set.
bool listed(unsigned attributes, const AttributeSet& set);

// File mask: wildcards "*" and "?", letters compared without case, several masks joined by ";".
// A mask ending in ".*" also matches a name without a dot ("*.*" matches every name).
bool matchesMask(const QString& name, const QString& mask);

// Names of every entry of an open folder but "." and ".." (the descriptor stays open).
QList<QByteArray> entryNames(int dirFd);

// `name` in `folder`: an absolute `name` stands for itself; no doubled separator after a root.
QString joinPath(const QString& folder, const QString& name);

// Entries of the find commands: the first `text.size()` characters equal `text`, letters a to z
// compared without case, every other character exactly.
bool startsWithName(const QString& entry, const QString& text);

struct TreeDeleteResult {
  bool ok = true;          // everything is gone
  QString failedPath;      // the first entry that stayed, when not
};
// Deletes a folder and everything below it. A link is removed itself and never followed; a folder
// on another mounted file system is neither entered nor removed. A link given as `path` is removed.
TreeDeleteResult deleteTree(const QString& path);

enum class RenameResult { Ok, TargetExists, Failed };
// Renames `from` to `to`; an existing folder, file or link named `to` is never replaced.
RenameResult renameNoReplace(const QString& from, const QString& to);

}  // namespace local

class TFileListBox;

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);
  void setFileList(TFileListBox* files) { files_ = files; }
  QString directory() const { return directory_; }
  // Shows `path` (an existing, readable folder); false leaves the list as it was.
  bool setDirectory(const QString& path);
  // Reads the shown folder again; the file list follows only when the shown folder changes
  // (it is gone: its nearest existing ancestor is shown).
  void reread();
  // Folder an entry stands for, and its bare name ("/" for the first entry).
  QString entryPath(int row) const;
  QString entryName(int row) const;
  // Rows 0 .. firstSubfolderRow()-1 are the path from the root to the shown folder; the
  // rest are the shown folder's subfolders.
  int firstSubfolderRow() const { return subfolderRow_; }
  bool isSubfolderEntry(int row) const { return row >= subfolderRow_ && row < count(); }
  // The entry with the selection bar: its row (-1 when none) and folder.
  int highlightedRow() const { return currentRow(); }
  QString highlightedPath() const { return entryPath(currentRow()); }
  // Makes the highlighted entry the shown folder, as a double click does.
  bool openHighlighted();

 signals:
  void directoryChanged(const QString& path);

 private:
  void fill();

  QString directory_;
  int subfolderRow_ = 0;
  TFileListBox* files_ = nullptr;
};

class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  // A listed file, as batches take it.
  struct Entry {
    QString name;
    QString path;
    std::int64_t size = 0;
    unsigned attributes = 0;
  };

  explicit TFileListBox(QWidget* parent = nullptr);
  QString directory() const { return directory_; }
  void setDirectory(const QString& path);
  // Reads the folder again: names that pass the mask and the attribute set, sorted by name.
  void reread();

  QString mask() const { return mask_; }
  void setMask(const QString& mask);
  local::AttributeSet attributeSet() const { return set_; }
  void setAttributeSet(const local::AttributeSet& set);

  QString fileName(int row) const;
  QString filePath(int row) const;
  std::int64_t fileSize(int row) const;
  unsigned fileAttributes(int row) const;
  Entry entry(int row) const;
  // Rows of the selected entries, in list order, and those entries.
  std::vector<int> selectedRows() const;
  std::vector<Entry> selectedEntries() const;
  std::int64_t selectedCount() const;
  // The entry with the focus rectangle, -1 when none.
  int focusedRow() const { return currentRow(); }

 private:
  QString directory_;
  QString mask_ = QStringLiteral("*.*");
  local::AttributeSet set_ = local::normalSet();
};

class TDriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);
  void setDirList(TDirectoryListBox* dirs);
  // Reads the mounted volumes again.
  void reread();
  // Selects the volume that holds `path` and keeps `path` as that volume's current folder.
  void followDirectory(const QString& path);
  QString drive() const { return currentText(); }

 signals:
  // The user chose another volume and its folder is shown.
  void driveChanged(const QString& root);

 private:
  void choose(const QString& root);

  TDirectoryListBox* dirs_ = nullptr;
  QHash<QString, QString> current_;  // volume root -> folder last shown on it
  bool following_ = false;
};
