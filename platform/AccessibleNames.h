#pragma once
// Accessible names of the controls whose caption alone does not tell a screen reader what they
// are: a table per window, Polish and English side by side, looked up by objectName.
#include <cstddef>

class QWidget;

namespace plat {

struct AccessibleText {
  const char* name;  // objectName of the control, or of the window itself
  const char* polish;
  const char* english;
};

// Names `root` and its children after the table, in one language.
void setAccessibleNames(QWidget* root, const AccessibleText* table, std::size_t count, bool english);

template <std::size_t N>
void setAccessibleNames(QWidget* root, const AccessibleText (&table)[N], bool english) {
  setAccessibleNames(root, table, N, english);
}

}  // namespace plat
