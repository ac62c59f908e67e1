// "--list": prints the type, information, parameters, locations and time steps
// of data files, for users of the batch converter. Needs no display.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace kyd::shell {

// One item a line, tab-separated: "file", "type", "info", "parameter",
// "location", "time" and "equidistant" lines per file; a backslash, tab or
// line break inside a name is written as \\, \t, \n or \r. Read failures go to
// `err`; the result is 0 when every file was listed, 1 otherwise.
int listFiles(const std::vector<std::string>& files, std::ostream& out, std::ostream& err);

}  // namespace kyd::shell
