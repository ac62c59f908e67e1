// The netCDF export: a selection as a netCDF-4 file following the CF
// conventions (1.8), which xarray and the common netCDF viewers open without
// help. The values are read and written block by block, so the export of a
// file of any size runs in bounded memory; the file replaces the target only
// when it is complete.
//
// The file holds:
// - dimensions `station` (map data: `segment`) and `time`;
// - `station` (`segment`): the locations' names as strings, the coordinate
//   variable of its dimension, so that readers index the locations by name.
//   (CF 1.8 asks for numeric coordinate variables; names are what a user
//   selects by, and what xarray makes an index of.) When the source has
//   location identifiers, `station_id` beside it, -1 (its `_FillValue`) for
//   a location without one, such as a map file's segment among stations;
// - `time`: seconds since the first time step as doubles, rounded to whole
//   milliseconds, calendar "standard" ("proleptic_gregorian" when a step lies
//   before the Gregorian reform of 1582-10-15, so that those dates keep their
//   meaning). Time steps that are not dates are numbered 1, 2, ... instead,
//   without units, and their texts go to `time_label`;
// - one 32-bit float variable (station, time) per parameter, its name made
//   safe and unique, `long_name` the full name, `units` the text in the
//   name's last brackets as UDUNITS spells it (NetcdfUnits.h; none when it
//   does not translate, and then the text in `units_original`), `_FillValue`
//   and `missing_value` the missing value, `coordinates` naming `station_id`
//   and `time_label` where written; chunked and compressed (deflate level 4
//   with shuffle);
// - global attributes `Conventions`, `title` (the first line of the
//   information text), `source` (all its lines), `source_files` (the names of
//   the source files) and `history` (date and program). No `featureType`: a
//   collection of time series needs the stations' positions, which the
//   sources do not have.
// Texts are written as UTF-8.
#pragma once

#include <string>
#include <vector>

#include "viewer/dataset/ExportData.h"

namespace kyd::dataset {

class ExportProgress;
class ValueBlocks;

struct NetcdfLayout {
    bool mapData = false;  // segments (map files) instead of stations (history files)
    std::string history;   // program and version, e.g. "Kyd_View 1.4"; written with the date
};

// Writes the file. The values come from the array of data, or from the source
// bound to it (StreamedValues). Throws std::runtime_error with a readable text
// naming the target and the cause, and ExportCancelled when progress asks to
// stop; an existing target is then left as it was.
void writeNetcdfFile(const std::string& file, const std::string& strInfo,
                     const std::string& strSource, const ExportSelection& data,
                     const NetcdfLayout& layout);

// The same with the values from source, whose counts must match the names.
void writeNetcdfFile(const std::string& file, const std::string& strInfo,
                     const std::string& strSource, const ExportSelection& data,
                     const NetcdfLayout& layout, ValueBlocks& source, ExportProgress* progress);

// The variable names of the parameters: letters, digits and underscores, not
// starting with a digit, the part in the last brackets left out, distinct from
// each other and from the names of the coordinate variables.
std::vector<std::string> netcdfVariableNames(const std::vector<std::string>& parameters);

// The unit text in a parameter name: the text in its last round or square
// brackets ("Oxygen (mg/l)" gives "mg/l"); empty when it has none. As it
// stands, not yet in the spelling of the `units` attribute.
std::string netcdfUnits(const std::string& parameter);

}  // namespace kyd::dataset
