// The database export: one table of a database file or dBase folder, laid out
// one value per row ("TABULAR"), one column per parameter ("MATRIXPAR") or one
// column per location ("MATRIXLOC"), written through the table database. An
// existing table of that name is replaced, and only once the new one is
// complete: the work is done on a copy of the database file (a new table file
// for dBase) that then takes the old one's place by rename.
#pragma once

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

// Writes the table. 0 on success; 18 on failure, with the failure's text in
// strLastError (a database that cannot be opened puts its text there in any
// case, a later failure only when strLastError is empty).
KydError writeExportTable(const ExportTable& target, const ExportSelection& data,
                          std::string& strLastError, platform::tabledb::Engine& engine);

}  // namespace kyd::dataset
