// Interface files: settings files (section "General") that describe a database
// table as a data file, its layout and the fields that hold parameters,
// locations, dates, times and values; and the four read operations through
// them. Every branch checks the keys its layout needs (23 when one is empty)
// and answers layouts it cannot read with 22 or 1.
#pragma once

#include <string>
#include <vector>

#include "viewer/dataset/DatasetTypes.h"
#include "viewer/dataset/KydErrorCodes.h"
#include "viewer/dataset/TableReader.h"

namespace kyd::dataset {

enum class TableLayout { Tabular, MatrixPar, MatrixLoc, MatrixTim, PlusTabular, Ram, ZR, Other };

struct InterfaceFile {
    std::string type;  // trimmed, upper case
    std::string database;
    std::string table;
    std::string source;
    std::string parField;
    std::string locField;
    std::string dateField;
    std::string timField;
    std::string valField;      // unquoted as a whole: the one value field of "TABULAR"
    std::string valFieldText;  // as written, quotes kept: the list of the other layouts

    // The keys of section "General", each trimmed (missing keys are empty).
    static InterfaceFile read(const std::string& file);

    TableLayout layout() const;
    TableSource tableSource() const { return {database, table, source}; }
    // "ValField" split at commas, then each item unquoted: double-quoted items
    // may hold commas, and "a","b" gives a and b.
    std::vector<std::string> valFieldList() const;
};

// The layout of a trimmed, upper-cased "Type".
TableLayout layoutOf(const std::string& type);

// The interface-file branches of the read operations.
KydError funGetParKyd(const std::string& file, std::vector<std::string>& names,
                      TableReader& reader);
KydError funGetLocKyd(const std::string& file, std::vector<std::string>& names,
                      TableReader& reader);
KydError funGetTimKyd(const std::string& file, std::vector<double>& times, TableReader& reader);
KydError funGetValKyd(const std::string& file, const ValueSelection& selection, ValueArray& values,
                      TableReader& reader);

}  // namespace kyd::dataset
