#pragma once
// The dialogs of the program, created at start after the main window.
class QWidget;

// Creates the dialogs of the start, in their order, owned by `owner`: TForm4, TPowiekszenie (the
// log viewer, bound to the main window's log), TForm6, TUstawienia, TForm8 to TForm13 (the
// progress window), TForm15 to TForm17, TForm20, TForm21 and TFormy.
void createStartDialogs(QWidget* owner);
