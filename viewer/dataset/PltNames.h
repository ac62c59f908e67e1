// Names and run identification lines as history and map files can hold them:
// fixed widths of code-page characters. What does not fit is cut, characters
// the code page lacks are replaced, and names that become equal are made
// distinct again; every name so changed is reported.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kyd::dataset {

struct FittedNames {
    std::vector<std::string> names;    // UTF-8, each fits the width
    std::vector<std::string> changes;  // "'original' as 'written'", one per changed name
};

// Fits every name into width code-page characters. Names that are equal
// (ignoring case, as the files compare them) after fitting, but were not
// before, get a "~2", "~3", ... ending.
FittedNames fitNames(const std::vector<std::string>& names, std::size_t width);

// The first width code-page characters of a line (a run identification line).
std::string fitLine(const std::string& line, std::size_t width);

}  // namespace kyd::dataset
