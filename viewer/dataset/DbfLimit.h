// The size a dBase table file may have, and the refusal of an export table
// beyond it: dBase readers take the file's size and its record count as
// signed 32-bit numbers, so a larger file is refused before anything is
// written, with the targets that would take the selection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tabledb/TableDatabase.h"
#include "viewer/dataset/TablePlan.h"

namespace kyd::dataset {

inline constexpr std::uint64_t kDbfMaxFileBytes = 0x7FFFFFFF;

// The size of a dBase file of the fields holding that many records. Throws
// the table database's DbError for fields a dBase table cannot have.
std::uint64_t dbfFileBytes(const std::vector<platform::tabledb::FieldDef>& fields,
                           std::uint64_t records);

// Empty when a dBase file of plan with that many records fits; else the text
// that says why the table is refused and what the user may do instead (the
// other table types that fit, when target is a .dbf file the user chose the
// type for, and the other kinds of target).
std::string dbfSizeProblem(const ExportTable& target, const TablePlan& plan,
                           const ExportSelection& data, std::uint64_t records);

}  // namespace kyd::dataset
