// The command-line grammar: options, per-file items and data files.
#pragma once

#include <string>
#include <vector>

namespace kyd::shell {

// Joins program arguments into one command-line text: an argument with a
// blank is quoted (an option's value after its colon), so that the parser
// sees the same text as from the file-name box.
std::string joinArguments(const std::vector<std::string>& arguments);

// Parses a command-line text into the program state. With optionsOnly only
// the options are taken and the data-file list is reset to one empty record.
// Returns whether data files were found (always true with optionsOnly).
bool subParseCommandline(const std::string& text, bool optionsOnly);

}  // namespace kyd::shell
