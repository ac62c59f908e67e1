// The companion description file "<data file>.dsc": an ini-style file with the sections
// [Parameters] and [Locations], keys the 1-based positions, values the descriptions.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace zevozuv {

struct Descriptions {
    std::map<int32_t, std::string> parameters;
    std::map<int32_t, std::string> locations;
};

// The path of the companion file of a data file.
std::string descriptionPathOf(const std::string& dataPath);

// Reads the descriptions of positions 1..maxPars and 1..maxLocs; a missing or unreadable file
// gives none. Section names match without regard to case; the first key of a number wins;
// a value wholly enclosed in quotes loses them. Lines longer than a few KiB are skipped.
Descriptions readDescriptions(const std::string& path, int32_t maxPars, int32_t maxLocs);

// Writes the whole file anew (to a new file renamed into place).
void writeDescriptions(const std::string& path, const Descriptions& descriptions);

}  // namespace zevozuv
