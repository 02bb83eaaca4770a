#pragma once
// A focus mark for controls whose style draws none while they hold the focus: flat push buttons
// and link labels, and read-only text boxes. The mark is the style's own focus rectangle, drawn over
// the control's face; a scroll area's frame takes the highlight colour instead.
class QWidget;

namespace plat {

// Draws the focus rectangle over `w` whenever it has the keyboard focus.
void showFocusFrame(QWidget* w);

}  // namespace plat
