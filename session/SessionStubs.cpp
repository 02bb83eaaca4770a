// Calls into the local panel, search bar and download queue, in the form the
// connection code needs now; each grows with its own window code.
#include <QLineEdit>
#include <QListWidget>

#include "Form1.h"


// Closes the server search bar (search).
void TForm1::zamknij_szukanie() {}
