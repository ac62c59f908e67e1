// Ending the program: the orderly end (settings saved) and the immediate end.
#pragma once

#include <functional>

namespace kyd::base {

// Saves the settings, releases the chart server and ends the program.
void subEndProgram();

// Ends the program at once, without saving anything.
void endProgramNow();

// The work the orderly end does before the process ends (writing settings,
// releasing the chart server). Installed by the main window.
void setEndProgramWork(std::function<void()> work);

// How the process finally ends; tests replace it (e.g. by throwing) so that
// they survive. Receives the exit status.
void setProgramTerminator(std::function<void(int)> terminator);

// Exit status of an ending run: 0 in an interactive session; in an unattended
// run 0 only when a direct action ran and succeeded and no problem was shown.
int exitStatus();

// True once an end was requested (for code that must not go on afterwards).
bool endRequested();
// Forgets an end request (for tests, whose terminator lets the process go on).
void clearEndRequest();

}  // namespace kyd::base
