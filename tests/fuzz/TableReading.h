// Reading a database file through the table database as the table wizard and the readers of
// interface files do: its tables, and the rows of each.
#pragma once

#include <cstddef>
#include <string>

namespace kyd::fuzz {

// Opens `file` read-only (the engine tells the kind by the content), lists its tables and
// reads the rows of `maxTables` of them (the data's before the system tables of desktop
// database files), every value as text and as number. withStatements:
// also through a SELECT DISTINCT ... ORDER BY statement on the first field. Failures of the
// table database are answers, not faults, and are dropped.
void readDatabase(const std::string& file, size_t maxTables, bool withStatements);

}  // namespace kyd::fuzz
