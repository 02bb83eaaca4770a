#pragma once
// The start routine of the program.
class QApplication;

enum class StartResult {
  Run,     // the windows are made and the main window is shown: run the main loop
  Ended,   // the program was ended during the start (a start prompt given up)
  Failed,  // a step failed; its error was shown
};

// Everything of the start but the main loop: splash, title, main window (whose creation runs
// the start prompts), the dialogs, splash released (also when a step fails), main window shown.
StartResult startOrbeline();
// Releases the windows of the start.
void endOrbeline();
// The whole program: start, main loop, end. Returns the exit code.
int runOrbeline(QApplication& app);
