#pragma once
// Moving a frameless window with the left mouse button: the window system's move where it offers
// one, else the window follows the pointer until the button is released.
class QPoint;
class QWidget;

namespace plat {

// Starts moving `window` from a left-button press at `globalPos`.
void startDrag(QWidget* window, const QPoint& globalPos);
// The window dragged from any point that no control of its own takes.
void dragFromAnywhere(QWidget* window);

}  // namespace plat
