#pragma once
// Process-wide state of a program: its folder, the terminate flag and the idle hook that keeps
// windows alive during blocking network calls.
#include <QString>

namespace plat {

// Folder of the running executable (tests inject their own temporary folder).
QString programFolder();
void setProgramFolder(const QString& folder);  // empty restores the executable's folder
// programFolder() + "/" + name.
QString programFile(const QString& name);

// Ending the program from anywhere: sets the flag and quits the event loop. From then on every
// event loop, a modal box's included, ends at once (a box answers as with Esc).
// Code after a modal dialog or a blocking call checks terminated().
void terminate();
bool terminated();
void resetTerminated();  // tests only: clears the flag and lets event loops run again

// Installs the network idle hook that pumps Qt events (netpack calls it every 50 ms while waiting),
// and stops the reply limits' clock while a modal window is shown.
void installIdleHook();

}  // namespace plat
