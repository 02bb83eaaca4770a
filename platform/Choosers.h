#pragma once
// Choosing a folder and choosing a colour, behind seams; tests install doubles with scripted
// answers.
#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace plat {

class IFolderChooser {
 public:
  virtual ~IFolderChooser() = default;
  // The chosen folder (absolute, "/" separators), or nothing when cancelled.
  virtual std::optional<QString> chooseFolder(QWidget* owner, const QString& caption, const QString& start) = 0;
};

IFolderChooser& folderChooser();
void setFolderChooser(IFolderChooser* c);  // nullptr restores the real one

class IColourChooser {
 public:
  virtual ~IColourChooser() = default;
  // The chosen colour, or nothing when cancelled.
  virtual std::optional<QColor> chooseColour(QWidget* owner, const QColor& current) = 0;
};

IColourChooser& colourChooser();
void setColourChooser(IColourChooser* c);  // nullptr restores the real one

}  // namespace plat
