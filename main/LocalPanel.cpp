#include "LocalPanel.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {
constexpr int kPathRole = Qt::UserRole + 1;
}

TDirectoryListBox::TDirectoryListBox(QWidget* parent) : QListWidget(parent) {
  connect(this, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    setDirectory(item->data(kPathRole).toString());
  });
}

bool TDirectoryListBox::setDirectory(const QString& path) {
  if (path.isEmpty()) return false;
  const QFileInfo info(path);
  if (!info.exists() || !info.isDir() || !info.isReadable() || !info.isExecutable()) return false;
  directory_ = QDir::cleanPath(info.absoluteFilePath());
  fill();
  if (files_) files_->setDirectory(directory_);
  emit directoryChanged(directory_);
  return true;
}

void TDirectoryListBox::reread() {
  if (directory_.isEmpty()) return;
  fill();
  if (files_) files_->reread();
  emit directoryChanged(directory_);
}

QString TDirectoryListBox::entryPath(int row) const {
  const QListWidgetItem* it = item(row);
  return it ? it->data(kPathRole).toString() : QString();
}

void TDirectoryListBox::fill() {
  clear();
  // The path from the root down to the shown folder, each level indented one step further.
  QStringList parts = directory_.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  QString path = QStringLiteral("/");
  auto add = [this](const QString& text, const QString& full, int depth) {
    auto* it = new QListWidgetItem(QString(depth * 2, QLatin1Char(' ')) + text, this);
    it->setData(kPathRole, full);
  };
  add(QStringLiteral("/"), path, 0);
  int depth = 1;
  for (const QString& part : parts) {
    path = path == QLatin1String("/") ? path + part : path + QLatin1Char('/') + part;
    add(part, path, depth++);
  }
  setCurrentRow(count() - 1);
  const QStringList subs = QDir(directory_).entryList(
      QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
  for (const QString& sub : subs)
    add(sub, directory_ == QLatin1String("/") ? directory_ + sub : directory_ + QLatin1Char('/') + sub,
        depth);
}

TFileListBox::TFileListBox(QWidget* parent) : QListWidget(parent) {
  setSelectionMode(QAbstractItemView::ExtendedSelection);
}

void TFileListBox::setDirectory(const QString& path) {
  directory_ = path;
  reread();
}

void TFileListBox::reread() {
  clear();
  if (directory_.isEmpty()) return;
  addItems(QDir(directory_).entryList(QDir::Files, QDir::Name | QDir::IgnoreCase));
}

TDriveComboBox::TDriveComboBox(QWidget* parent) : QComboBox(parent) {
  QStringList roots;
  for (const QStorageInfo& v : QStorageInfo::mountedVolumes())
    if (v.isValid() && v.isReady()) roots << v.rootPath();
  if (!roots.contains(QStringLiteral("/"))) roots << QStringLiteral("/");
  roots.removeDuplicates();
  std::sort(roots.begin(), roots.end());
  addItems(roots);
  connect(this, &QComboBox::currentTextChanged, this, [this](const QString& root) {
    if (!following_ && dirs_) dirs_->setDirectory(root);
  });
}

void TDriveComboBox::setDirList(TDirectoryListBox* dirs) {
  dirs_ = dirs;
  connect(dirs_, &TDirectoryListBox::directoryChanged, this, &TDriveComboBox::followDirectory);
}

void TDriveComboBox::followDirectory(const QString& path) {
  // The longest volume root that holds the path.
  int best = -1;
  int bestLength = -1;
  for (int i = 0; i < count(); ++i) {
    const QString root = itemText(i);
    const bool holds = root == QLatin1String("/") || path == root ||
                       path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'));
    if (holds && root.size() > bestLength) {
      best = i;
      bestLength = int(root.size());
    }
  }
  following_ = true;
  if (best >= 0) setCurrentIndex(best);
  following_ = false;
}
