// Gathering a selection: the selected names of the three lists and the values
// of every open file in one array [location, parameter, time].
#pragma once

#include <string>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"
#include "viewer/dataset/SlabReader.h"

namespace kyd::shell {

// One list's selection: texts and row numbers (from 1) of the selected
// entries in list order, and whether every entry is selected.
struct ListSelection {
    std::vector<std::string> texts;
    std::vector<std::int32_t> rows;
    bool all = false;
};

struct GatheredData {
    kyd::dataset::StringList parNames, locNames, timLabels;
    kyd::dataset::DoubleList timValues;  // Julian days (or numbers)
    std::vector<double> timDates;        // date values (or numbers) of the time steps
    kyd::dataset::IntList locIndices;    // in the first file
    kyd::dataset::ValueArray values;     // [location, parameter, time]
    std::string fileInfo;
    std::int32_t parCount() const { return parNames.count(); }
    std::int32_t locCount() const { return locNames.count(); }
    std::int32_t timCount() const { return timLabels.count(); }
};

// Reads the selection from every open file, last opened first. False when no
// value array could be made; the reason has been shown.
bool funGatherData(const ListSelection& parameters, const ListSelection& locations,
                   const ListSelection& times, GatheredData& data);

// True when every open file is a history or map file, whose values an export
// can read block by block (funGatherSelection) instead of gathering them.
bool allFilesStreamable();
// True when every data file is a map file (segments rather than stations).
bool allFilesAreMaps();

// Gathers the selection as funGatherData does, but without its values: data
// gets the names, times, location indices and information text, files one
// entry per open file (in file order) with its index of every selected row.
// For history and map files only (allFilesStreamable). False when nothing is
// to be exported; the reason has been shown.
bool funGatherSelection(const ListSelection& parameters, const ListSelection& locations,
                        const ListSelection& times, GatheredData& data,
                        std::vector<kyd::dataset::SourceFile>& files);

// The x-axis dimension: the menu choice when it is 1 (parameters), 2
// (locations) or 3 (time steps); otherwise time when more than one time step
// is selected, else parameters when fewer than two locations, else locations.
int xAxisDimension(int choice, const GatheredData& data);

// Writes a table of gathered values to the debug log.
void subDebugPrintData(int fileNumber, const std::string& title, const GatheredData& data);

}  // namespace kyd::shell
