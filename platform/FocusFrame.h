#pragma once
// A focus mark for controls whose style draws none while they hold the focus: flat push buttons
// and link labels. The mark is the style's own focus rectangle, drawn over the control's face.
class QWidget;

namespace plat {

// Draws the focus rectangle over `w` whenever it has the keyboard focus.
void showFocusFrame(QWidget* w);

}  // namespace plat
