// History and map files as data files: their dimensions and values read
// through the opened data set (arrays from its Base, normally 1).
#pragma once

#include <string>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"
#include "viewer/plt/TVOPLTDataSet.h"

namespace kyd::dataset {

struct NamesAndDescriptions {
    std::vector<std::string> names;
    std::vector<std::string> descriptions;
};

NamesAndDescriptions readPltParameters(const plt::TVOPLTDataSet& dataset);
// Map files name their segments "segment 1", "segment 2", ...
NamesAndDescriptions readPltLocations(const plt::TVOPLTDataSet& dataset, bool isMap);
// Julian days, or date values with useDate.
std::vector<double> readPltTimes(plt::TVOPLTDataSet& dataset, bool useDate);

// Reads the selected values into work [location, parameter, time]. Only the
// selected rows that the file holds (index >= 0) are asked of the library;
// false when there is none in some dimension, so nothing was read.
bool readPltValues(plt::TVOPLTDataSet& dataset, const IntList& parIndices,
                   const IntList& locIndices, const IntList& timeIndices, ValueArray& work);

}  // namespace kyd::dataset
