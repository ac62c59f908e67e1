// dBase tables as data files: the table is the file itself, in the dBase
// database made of its folder, with the fixed fields SUBST (parameter), STAT
// (location), DATE, TIME (hhmm, may be empty) and VALUE.
#pragma once

#include <string>

#include "viewer/dataset/TableReader.h"

namespace kyd::dataset {

inline constexpr const char* kDbfParField = "SUBST";
inline constexpr const char* kDbfLocField = "STAT";
inline constexpr const char* kDbfDateField = "DATE";
inline constexpr const char* kDbfTimeField = "TIME";
inline constexpr const char* kDbfValField = "VALUE";
inline constexpr const char* kDbfConnect = "dbase IV;";

// The folder as database, the file name (without ".dbf") as table.
TableSource dbfTableSource(const std::string& file);

}  // namespace kyd::dataset
