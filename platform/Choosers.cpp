#include "Choosers.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>

namespace plat {

namespace {

class RealFolderChooser : public IFolderChooser {
 public:
  std::optional<QString> chooseFolder(QWidget* owner, const QString& caption, const QString& start) override {
    const QString chosen = QFileDialog::getExistingDirectory(owner, caption, start);
    if (chosen.isEmpty()) return std::nullopt;
    return QDir::fromNativeSeparators(chosen);
  }
};

class RealColourChooser : public IColourChooser {
 public:
  std::optional<QColor> chooseColour(QWidget* owner, const QColor& current) override {
    const QColor chosen = QColorDialog::getColor(current, owner);
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  }
};

IFolderChooser*& installedFolder() {
  static IFolderChooser* c = nullptr;
  return c;
}

IColourChooser*& installedColour() {
  static IColourChooser* c = nullptr;
  return c;
}

}  // namespace

IFolderChooser& folderChooser() {
  static RealFolderChooser real;
  return installedFolder() ? *installedFolder() : real;
}

void setFolderChooser(IFolderChooser* c) { installedFolder() = c; }

IColourChooser& colourChooser() {
  static RealColourChooser real;
  return installedColour() ? *installedColour() : real;
}

void setColourChooser(IColourChooser* c) { installedColour() = c; }

}  // namespace plat
