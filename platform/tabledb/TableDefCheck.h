// Checks of a table definition before it is created, common to every writable database kind.
#pragma once

#include "platform/tabledb/TableDatabase.h"

namespace kyd::platform::tabledb {

// Throws DbError 3001 for an empty table name, no fields, an empty or repeated field name (ASCII
// case ignored), an unknown type code, or a Text or Char size outside 1..255. Returns the fields
// with the sizes their types take.
std::vector<FieldDef> checkedFields(const TableDef& def);

}  // namespace kyd::platform::tabledb
