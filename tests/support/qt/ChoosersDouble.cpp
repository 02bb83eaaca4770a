/*
 * Scripted colour chooser that records each offered colour before taking the next answer; an
 * unscripted call fails the test and cancels, and answers left at destruction fail it too.
 */
#include "ChoosersDouble.h"

#include <gtest/gtest.h>

namespace testsupport {

ColourChooserDouble::~ColourChooserDouble() {
  plat::setColourChooser(nullptr);
  EXPECT_TRUE(answers.empty()) << answers.size() << " colour answer(s) left unused";
}

// The current colour is recorded even when nothing is scripted, so offered counts every opening.
std::optional<QColor> ColourChooserDouble::chooseColour(QWidget*, const QColor& current) {
  offered << current;
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected colour chooser";
    return std::nullopt;
  }
  auto a = answers.front();
  answers.pop_front();
  return a;
}

}  // namespace testsupport
