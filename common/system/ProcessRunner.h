// Runs an external program with an argument list (no shell, so no quoting
// problems) and waits for it to end. Used where the toolkit-free library
// needs a helper program (zip, unzip, the desktop's editor).
#pragma once

#include <string>
#include <vector>

namespace kyd::vitrum {

// The program is looked up on PATH when it has no folder. Returns its exit
// status, or -1 when it could not be started or did not end normally.
// `hidden` sends its standard output and error to /dev/null.
int runAndWait(const std::vector<std::string>& argv, bool hidden);

}  // namespace kyd::vitrum
