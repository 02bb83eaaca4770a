#pragma once
// A frameless window dragged with the left mouse button from any point that no control of its
// own takes: the window system's move where it offers one, else the window follows the pointer.
class QWidget;

namespace plat {

void dragFromAnywhere(QWidget* window);

}  // namespace plat
