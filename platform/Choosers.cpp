/*
 * Hands out the installed colour chooser, or, when none is installed, a single process-wide one
 * that runs Qt's colour dialog.
 */
#include "Choosers.h"

#include <QColorDialog>

namespace plat {

namespace {

class RealColourChooser : public IColourChooser {
 public:
  std::optional<QColor> chooseColour(QWidget* owner, const QColor& current) override {
    const QColor chosen = QColorDialog::getColor(current, owner);
    // getColor returns an invalid colour on cancel, which becomes nothing.
    if (!chosen.isValid()) return std::nullopt;
    return chosen;
  }
};

IColourChooser*& installedColour() {
  static IColourChooser* c = nullptr;
  return c;
}

}  // namespace

IColourChooser& colourChooser() {
  static RealColourChooser real;
  return installedColour() ? *installedColour() : real;
}

void setColourChooser(IColourChooser* c) { installedColour() = c; }

}  // namespace plat
