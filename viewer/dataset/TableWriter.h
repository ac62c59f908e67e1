// The database export: one table of a database file or dBase folder, laid out
// one value per row ("TABULAR"), one column per parameter ("MATRIXPAR") or one
// column per location ("MATRIXLOC"). The table database defines the table;
// its rows are read slab by slab and go straight into the file, in bounded
// memory whatever the selection's size. An existing table of that name is
// replaced, and only once the new one is complete: the work is done on a copy
// of the database file (a new table file for dBase) that then takes the old
// one's place by rename.
#pragma once

#include <cstdint>
#include <string>

#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/KydErrorCodes.h"

namespace kyd::platform::tabledb {
class Engine;
}

namespace kyd::dataset {

struct ExportTable {
    std::string layout;    // "TABULAR", "MATRIXPAR" or "MATRIXLOC"
    std::string database;  // the database file, or the dBase folder
    std::string table;
    std::string connect;  // dBase mode when it holds "DBASE" in any case
    std::string fieldPar;
    std::string fieldLoc;
    std::string fieldDat;
    std::string fieldTim;  // no time field when empty
    std::string fieldVal;
    // dBase: the file the table is to be, when the caller names one; else the
    // table's existing file, or <folder>/<table>.dbf.
    std::string dbfFile;
    // Locations are written as 32-bit integers (read from their names).
    bool numericLocationIds = false;
};

// Writes the table, the values read from the source bound to data's array
// (StreamedValues, which is told the progress and may cancel) or from the
// array. 0 on success; 18 on failure, with the failure's text in strLastError
// (a database that cannot be opened puts its text there in any case, a later
// failure only when strLastError is empty). A dBase table larger than a dBase
// file can be is refused before anything is written. On success leftOut, when
// given, receives what the table left out.
struct TableLeftOut {
    std::int64_t missing = 0;    // values without a row (tabular) or in an empty cell
    std::int64_t nonFinite = 0;  // of those, the values that are not numbers (NaN, infinite)
};
KydError writeExportTable(const ExportTable& target, const ExportSelection& data,
                          std::string& strLastError, platform::tabledb::Engine& engine,
                          TableLeftOut* leftOut = nullptr);

}  // namespace kyd::dataset
