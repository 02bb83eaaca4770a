// The resume check when the main window is shown: a placeholder until the session code takes
// its place.
#include "Form1.h"

void TForm1::FormShow() {}
