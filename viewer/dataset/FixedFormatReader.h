// Reading fixed-format text files: two lines of free text, a column header,
// then one value per line in fixed columns (parameter 1-20, location 21-40,
// date and time 41-59, value from 60). Blank lines are skipped. Every read
// goes through the file once.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"

namespace kyd::dataset {

// The fields of one data line: names and date-time text trimmed, the value text as it stands.
struct FixedFormatLine {
    std::string parameter;
    std::string location;
    std::string dateTime;
    std::string value;
};

// The fields of a line by their columns (characters, not bytes; text that is
// not UTF-8 is read as Windows-1252). A short line gives short or empty fields.
FixedFormatLine splitFixedFormatLine(std::string_view line);

// The date value of a date-time text read by position: year 1-4, month 6-7,
// day 9-10, hour 12-13, minute 15-16, second 18-19, each the leading number of
// its characters (0 when there is none).
double fixedFormatDate(std::string_view text);

// The distinct parameter (or location) names in the order of first appearance.
// Throws std::runtime_error when the file cannot be read or has fewer than three lines.
std::vector<std::string> readFixedFormatParameters(const std::string& file);
std::vector<std::string> readFixedFormatLocations(const std::string& file);
// The distinct date-time texts in text order, as date values.
std::vector<double> readFixedFormatTimes(const std::string& file);

// Puts the value of every line whose parameter, location and time are
// selected into work [location, parameter, time]: names match exactly (the
// last equal entry), the time when the selected time text, read as a date,
// lies within 1.15e-6 day (the last such entry). A value that does not start
// with a number reads as 0.
void readFixedFormatValues(const std::string& file, const StringList& strPar,
                           const StringList& strLoc, const StringList& strTim, ValueArray& work);

}  // namespace kyd::dataset
