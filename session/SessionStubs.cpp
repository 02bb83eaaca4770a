// Calls into the local panel, search bar and download queue, in the form the
// connection code needs now; each grows with its own window code.
#include <QLineEdit>
#include <QListWidget>

#include "Form1.h"


