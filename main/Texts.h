#pragma once
// Texts of the main window: every caption, column title, menu item and the one language-bound
// hint, in three sets: the design captions (before either language has been chosen), Polish and
// English. The window builds its popup menus from the same table.
#include <QString>
#include <vector>

class QWidget;

enum class TextSet { Design, Polish, English };

struct TextEntry {
  enum Target { Window, Caption, Hint, Column, MenuItem, Name };  // Name: the accessible name
  const char* name;    // objectName of the control or menu item
  Target target;
  const char* parent;  // menu items: the popup menu or submenu that holds the item
  int column;          // columns: index of the column
  bool separatorBefore;
  const char* design;  // nullptr: the design caption is the Polish text
  const char* polish;
  const char* english;

  QString text(TextSet set) const;
};

// Every entry, menus in their order and their items in menu order.
const std::vector<TextEntry>& mainWindowTexts();
// The popup menus, in order.
const std::vector<const char*>& mainWindowMenus();
// The entry of a name (the first one for a list with several columns); nullptr when none.
const TextEntry* findText(const char* name, int column = 0);

// Sets every text of the set in `window` and its children.
void applyTexts(QWidget* window, TextSet set);

// Date panel: "Data: [date]" / "Date: [date]" in the short date format of the system;
// the design text "Data:" for the design set.
QString datePanelText(TextSet set);

// The application's hint switch: with it off no tooltip shows anywhere.
void setShowHints(bool on);
bool showHints();

// The password that the anonymous boxes fill in for user "anonymous".
inline constexpr const char* kAnonymousPassword = "anonymous@example.com";
