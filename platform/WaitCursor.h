#pragma once
// The wait cursor of the windows while a server operation runs.

namespace plat {

// Wait cursor for the duration of a server operation; nests.
class WaitCursor {
 public:
  WaitCursor();
  ~WaitCursor();
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
  static int depth();  // how many are active (tests read it)
};

// Takes every override cursor off: the default cursor, whoever set it.
void restoreDefaultCursor();

}  // namespace plat
