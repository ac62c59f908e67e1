// The separated text export: three lines of information, two header lines
// naming the cells and one data line per item of the dimension that is not on
// the x-axis. The values are read and written block by block, so the export
// of a file of any size runs in bounded memory; the file replaces the target
// only when it is complete.
#pragma once

#include <string>

#include "viewer/dataset/ExportData.h"

namespace kyd::dataset {

class ExportProgress;
class ValueBlocks;

struct CsvLayout {
    std::string separator;         // between cells, before every cell
    std::string decimalSeparator;  // in the numbers
    int xAxis = 1;                 // 1 parameters, 2 locations, 3 time steps
};

// Writes the file. The values come from the array of data, or from the source
// bound to it (StreamedValues). Throws std::runtime_error with a readable text
// on failure (an unknown x-axis included, before anything is written), and
// ExportCancelled when progress asks to stop.
void writeCsvFile(const std::string& file, const std::string& strInfo, const std::string& strSource,
                  const ExportSelection& data, const CsvLayout& layout);

// The same with the values from source, whose counts must match the names.
void writeCsvFile(const std::string& file, const std::string& strInfo, const std::string& strSource,
                  const ExportSelection& data, const CsvLayout& layout, ValueBlocks& source,
                  ExportProgress* progress);

// The text of a value: its shortest decimal digits that read back as the same
// 32-bit float, with the decimal separator given.
std::string csvNumber(float value, const std::string& decimalSeparator);

// A cell as written: the text itself, or in double quotes (inner ones doubled)
// when it holds the separator, a double quote or a line break.
std::string csvCell(const std::string& text, const std::string& separator);

}  // namespace kyd::dataset
