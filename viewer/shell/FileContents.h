// Loading the names of all open data files into merged list rows, with for
// every row the item's position in each file (the index tables).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "viewer/base/ProgramState.h"

namespace kyd::shell {

// Per file (from 0), per row (from 0 for row 1): the item's code in that file,
// or -1 when the file lacks it.
struct IndexTables {
    std::vector<std::vector<std::int32_t>> parameters;
    std::vector<std::vector<std::int32_t>> locations;
    std::vector<std::vector<std::int32_t>> times;
    // Per time row: the time value (date value or number) its text was made
    // from. Exports and graphs take times from here, never from the texts,
    // which a coarse date format may have rounded.
    std::vector<double> timeValues;
};

struct ContentsOptions {
    bool useParameterDescriptions = false;
    bool useLocationDescriptions = false;
    bool locationsSorted = false;  // Options item 7
};

// The merged rows of all files, in row order.
struct FileContents {
    std::vector<std::string> parameters;
    std::vector<std::string> locations;
    std::vector<std::string> timeTexts;
    std::vector<std::string> comboKeys;  // branches for the longitudinal selection
    IndexTables tables;
};

// Reads every file of the list (setting each one's Equidistant flag) and
// merges their parameters, locations and time steps. Problems are shown as
// messages; a dimension that cannot be read keeps -1 for that file.
// `afterDimension` runs after each dimension of each file (the window repaints).
FileContents readFileContents(std::vector<base::FileRec>& files, const ContentsOptions& options,
                              const std::function<void()>& afterDimension = {});

// The text of a time value in the list: the date format (or number format
// when time steps are numbers); before 1899-12-30 always ISO.
std::string timeStepText(double value);

// The index tables of the files currently loaded.
IndexTables& indexTables();

}  // namespace kyd::shell
