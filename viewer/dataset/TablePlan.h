// The definition of an export table and the key values of its rows: which
// field holds what (parameter, location, date, time of day, the value, or the
// matrix column of a parameter or location), and the date, time-of-day and
// location-number values the rows take from the selection.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/tabledb/TableDatabase.h"
#include "viewer/dataset/ExportData.h"
#include "viewer/dataset/TableRows.h"
#include "viewer/dataset/TableWriter.h"

namespace kyd::dataset {

enum class FieldRole { Par, Loc, Date, Time, Value, Column };

struct TablePlan {
    TableLayout layout;
    platform::tabledb::TableDef def;
    // One per field of def: what it holds; for a Column, its position among
    // the parameters (MATRIXPAR) or locations (MATRIXLOC) of the selection.
    std::vector<FieldRole> roles;
    std::vector<std::int32_t> columns;
};

// The table's definition as laid out by target.layout (std::runtime_error for
// an unknown one). dBase tables get text fields of at most 254 characters and
// column names made for dBase.
TablePlan planTable(const ExportTable& target, const ExportSelection& data, bool dBase);

// The key values of the rows, one per time step or location.
struct TableKeys {
    // With a time field the date is the day alone and the time field holds
    // hour x 100 + minute; without one the date keeps its time of day.
    std::vector<double> dates;
    std::vector<std::int32_t> hhmm;
    // With numeric location ids: the location names as 32-bit integers.
    std::vector<std::int32_t> locationIds;
};

// Throws std::runtime_error for a time step that is no date and, with numeric
// location ids, for a location name that is no number or too large.
TableKeys tableKeys(const ExportTable& target, const ExportSelection& data);

}  // namespace kyd::dataset
