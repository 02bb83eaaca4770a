#pragma once
// Choosing a colour, behind a seam; tests install a double with scripted answers.
#include <QColor>
#include <QString>
#include <optional>

class QWidget;

namespace plat {

class IColourChooser {
 public:
  virtual ~IColourChooser() = default;
  // The chosen colour, or nothing when cancelled.
  virtual std::optional<QColor> chooseColour(QWidget* owner, const QColor& current) = 0;
};

IColourChooser& colourChooser();
void setColourChooser(IColourChooser* c);  // nullptr restores the real one

}  // namespace plat
