// Ordering location names by branch and distance ("RIVER_900" before "RIVER_1200").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyd::shell {

// The sort key of a name: with a separator character, the text up to its last
// occurrence, the separator, and the number after it as
// "000000000000.000000000000"; with a separator column c, the first c - 1
// characters, "_" and the number from position c + 1; otherwise the name.
std::string funSortKey(const std::string& name, const std::string& separatorChar,
                       int separatorColumn);

// Sorts names ascending by their keys (binary comparison), moving the
// indices along.
void subSortNames(std::vector<std::string>& names, std::vector<std::int32_t>& indices,
                  const std::string& separatorChar, int separatorColumn);

}  // namespace kyd::shell
