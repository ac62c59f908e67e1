// The Excel workbook export: the cells of the separated text export (three
// lines of information, two header lines, one line per item of the dimension
// that is not on the x-axis) on one sheet named "Export", but typed: values as
// numbers, time steps as date-time cells, names as text, missing values as
// empty cells, with the header rows and the name column frozen. The values are
// read and written block by block in the library's constant-memory mode, so
// the export of a file of any size runs in bounded memory; the file replaces
// the target only when it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/dataset/ExportData.h"

namespace kyd::dataset {

class ExportProgress;
class ValueBlocks;

// The size of a worksheet.
inline constexpr std::uint64_t kXlsxMaxRows = 1048576;
inline constexpr std::uint64_t kXlsxMaxColumns = 16384;

// Writes the workbook; xAxis as the separated text export's: 1 parameters,
// 2 locations, 3 time steps. The values come from the array of data, or from
// the source bound to it (StreamedValues). Throws std::runtime_error with a
// readable text naming file on failure (an unknown x-axis and a selection that
// does not fit a sheet included, before anything is written), and
// ExportCancelled when progress asks to stop. An existing file is replaced
// only by a complete workbook.
void writeXlsxFile(const std::string& file, const std::string& strInfo,
                   const std::string& strSource, const ExportSelection& data, int xAxis);

// The same with the values from source, whose counts must match the names.
void writeXlsxFile(const std::string& file, const std::string& strInfo,
                   const std::string& strSource, const ExportSelection& data, int xAxis,
                   ValueBlocks& source, ExportProgress* progress);

// Why the selection in that layout does not fit a worksheet (the rows or
// columns it needs, header rows and the name column included, and what to
// choose instead); empty when it fits or xAxis is unknown.
std::string xlsxLimitProblem(const ExportSelection& data, int xAxis);

// The number a date-time cell holds for a date value (from 1900-03-01 on):
// the date's whole millisecond, as the nearest number whose text in the
// workbook (16 significant digits) is not below that instant, so that
// spreadsheets that cut the seconds rather than round them show 01:00:00 for
// one o'clock, not 00:59:59.
double xlsxDateNumber(double dateValue);

}  // namespace kyd::dataset
