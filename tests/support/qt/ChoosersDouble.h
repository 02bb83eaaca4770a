#pragma once
// Test double of the colour chooser: scripted answers, recorded calls. A chooser opened with
// nothing scripted fails the test, as do answers left unused.
#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <optional>

#include "Choosers.h"

namespace testsupport {

class ColourChooserDouble : public plat::IColourChooser {
 public:
  ColourChooserDouble() { plat::setColourChooser(this); }
  ~ColourChooserDouble() override;

  std::deque<std::optional<QColor>> answers;  // nullopt: cancelled
  QList<QColor> offered;                      // the current colour each chooser opened with

  std::optional<QColor> chooseColour(QWidget*, const QColor& current) override;
};

}  // namespace testsupport
