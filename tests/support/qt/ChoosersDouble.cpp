#include "ChoosersDouble.h"

#include <gtest/gtest.h>

namespace testsupport {

FolderChooserDouble::~FolderChooserDouble() {
  plat::setFolderChooser(nullptr);
  EXPECT_TRUE(answers.empty()) << answers.size() << " folder answer(s) left unused";
}

std::optional<QString> FolderChooserDouble::chooseFolder(QWidget*, const QString&, const QString& start) {
  starts << start;
  if (answers.empty()) {
    ADD_FAILURE() << "unexpected folder chooser";
    return std::nullopt;
  }
  auto a = answers.front();
  answers.pop_front();
  return a;
}

ColourChooserDouble::~ColourChooserDouble() {
  plat::setColourChooser(nullptr);
  EXPECT_TRUE(answers.empty()) << answers.size() << " colour answer(s) left unused";
}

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
