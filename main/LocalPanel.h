#pragma once
// The local side of the main window: a box of mounted volumes, the folder list (the path from
// the root down to the shown folder, then its subfolders) and the file list of the shown folder.
// The folder list drives the file list; choosing a volume opens its root.
#include <QComboBox>
#include <QListWidget>
#include <QString>

class TFileListBox;

class TDirectoryListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TDirectoryListBox(QWidget* parent = nullptr);
  void setFileList(TFileListBox* files) { files_ = files; }
  QString directory() const { return directory_; }
  // Shows `path` (an existing, readable folder); false leaves the list as it was.
  bool setDirectory(const QString& path);
  // Reads the shown folder again.
  void reread();
  // Folder an entry stands for.
  QString entryPath(int row) const;

 signals:
  void directoryChanged(const QString& path);

 private:
  void fill();

  QString directory_;
  TFileListBox* files_ = nullptr;
};

class TFileListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit TFileListBox(QWidget* parent = nullptr);
  QString directory() const { return directory_; }
  void setDirectory(const QString& path);
  // Reads the folder again (names sorted, files only, hidden ones left out).
  void reread();

 private:
  QString directory_;
};

class TDriveComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TDriveComboBox(QWidget* parent = nullptr);
  void setDirList(TDirectoryListBox* dirs);
  // Selects the volume that holds `path`.
  void followDirectory(const QString& path);

 private:
  TDirectoryListBox* dirs_ = nullptr;
  bool following_ = false;
};
