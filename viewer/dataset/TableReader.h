// Reading database tables through the table database: the distinct values of
// a field, the distinct record times, and the three value readers of the table
// layouts (one value per row; one column per parameter; one column per
// location). Failures of the table database are thrown as they come
// (platform::tabledb::DbError); the callers turn them into error codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"
#include "viewer/dataset/KydErrorCodes.h"

namespace kyd::platform::tabledb {
class Engine;
}

namespace kyd::dataset {

// Where a table lies: the database (file or folder), the table and the connect text.
struct TableSource {
    std::string database;
    std::string table;
    std::string connect;
};

// The selection the value readers read: names, the selected times as Julian
// days, and whether every row of a dimension is selected (no condition then).
// parColumn / locColumn, when not empty, tell per selected parameter (or
// location) whether it is a value column of the table: the readers whose
// columns are parameters (locations) leave the others out.
struct ValueSelection {
    std::vector<std::string> par;
    std::vector<std::string> loc;
    std::vector<double> julians;
    bool allPar = true;
    bool allLoc = true;
    bool allTim = true;
    std::vector<bool> parColumn;
    std::vector<bool> locColumn;
};

class TableReader {
  public:
    // missing: the value of elements no row supplies; timDif: the tolerance (days)
    // of matching a row's time to a selected time.
    TableReader(float missing, double timDif);
    TableReader(float missing, double timDif, platform::tabledb::Engine& engine);

    // The values of one field as texts, in the table database's order (0 or 21 when no row).
    KydError funGetDistinctMDB(std::vector<std::string>& names, const TableSource& source,
                               const std::string& field);
    // The same, ordered by the field.
    KydError funGetDistinctSortedMDB(std::vector<std::string>& names, const TableSource& source,
                                     const std::string& field);
    // The distinct record times as date values (0 or 21 when no row). timeField may be empty.
    KydError funGetTimMDB(std::vector<double>& times, const TableSource& source,
                          const std::string& dateField, const std::string& timeField);

    // The value readers: values [location, parameter, time] of the selection,
    // the missing value where no row gives one; 0, or 24 when no value was found.
    KydError funGetValMDB(const ValueSelection& selection, ValueArray& values,
                          const TableSource& source, const std::string& parField,
                          const std::string& locField, const std::string& dateField,
                          const std::string& timeField, const std::string& valField);
    KydError funGetValMDB_Par(const ValueSelection& selection, ValueArray& values,
                              const TableSource& source, const std::string& locField,
                              const std::string& dateField, const std::string& timeField);
    KydError funGetValMDB_Loc(const ValueSelection& selection, ValueArray& values,
                              const TableSource& source, const std::string& parField,
                              const std::string& dateField, const std::string& timeField);

  private:
    KydError distinct(std::vector<std::string>& names, const TableSource& source,
                      const std::string& field, bool sorted);

    float missing_;
    double timDif_;
    platform::tabledb::Engine& engine_;
};

}  // namespace kyd::dataset
