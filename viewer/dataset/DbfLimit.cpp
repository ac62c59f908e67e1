// The size limit of dBase export tables.
#include "viewer/dataset/DbfLimit.h"

#include "platform/tabledb/DbfFile.h"

namespace kyd::dataset {

namespace db = platform::tabledb;

namespace {

// This is the table type as the user sees it in the export options, used in the refusal text.
const char* layoutName(TableLayout table) {
    switch (table) {
        case TableLayout::Tabular:
            return "Tabular";
        case TableLayout::MatrixPar:
            return "MatrixPar";
        case TableLayout::MatrixLoc:
            return "MatrixLoc";
    }
    // This is reached only for a value outside the three enumerators.
    return "";
}

// This is the key planTable reads from ExportTable::layout to choose the table type.
const char* layoutKey(TableLayout table) {
    switch (table) {
        case TableLayout::Tabular:
            return "TABULAR";
        case TableLayout::MatrixPar:
            return "MATRIXPAR";
        case TableLayout::MatrixLoc:
            return "MATRIXLOC";
    }
    return "";
}

std::uint64_t recordBytes(const std::vector<db::FieldDef>& fields) {
    // A record is its deletion mark plus the width of every field as dbfLayout lays them out; for
    // fields of 10, 12 and 8 bytes that is 31.
    std::uint64_t record = 1;  // the deletion mark
    for (const db::DbfField& f : db::dbfLayout(fields))
        record += static_cast<std::uint64_t>(f.width);
    return record;
}

// True when the table of the other layout fits even with every value present.
bool otherLayoutFits(const ExportTable& target, TableLayout table, const ExportSelection& data) {
    // Only the layout of the copy changes, so the other options of the target shape the other
    // table too.
    ExportTable other = target;
    other.layout = layoutKey(table);
    try {
        const TablePlan plan = planTable(other, data, true);
        // The record length must also fit the 16-bit length field of the dBase header, so 0xFFFF
        // is its ceiling.
        return dbfFileBytes(plan.def.fields, maxRowCount(table, data)) <= kDbfMaxFileBytes &&
               recordBytes(plan.def.fields) <= 0xFFFF;
    } catch (const std::exception&) {
        return false;  // fields that such a table cannot have
    }
}

}  // namespace

// For 3 fields with 31-byte records and 1000 records this gives 32 + 96 + 1 + 31000 + 1 = 31130
// bytes.
std::uint64_t dbfFileBytes(const std::vector<db::FieldDef>& fields, std::uint64_t records) {
    // The header (32 bytes, 32 per field, an end mark), the records, the end-of-file mark.
    return 32 + 32 * static_cast<std::uint64_t>(fields.size()) + 1 + records * recordBytes(fields) +
           1;
}

std::string dbfSizeProblem(const ExportTable& target, const TablePlan& plan,
                           const ExportSelection& data, std::uint64_t records) {
    const std::uint64_t bytes = dbfFileBytes(plan.def.fields, records);
    if (bytes <= kDbfMaxFileBytes) return {};
    std::string fitting;
    // Other table types are offered only when the target names a .dbf file.
    if (!target.dbfFile.empty())
        for (TableLayout other :
             {TableLayout::Tabular, TableLayout::MatrixPar, TableLayout::MatrixLoc})
            if (other != plan.layout && otherLayoutFits(target, other, data))
                fitting += std::string(fitting.empty() ? "" : " or ") + layoutName(other);
    // The size is rounded up to whole MB: 2,200,000,000 bytes give 2099 MB, since 2098 MB is
    // 87,552 bytes short.
    return "The dBase table needs " + std::to_string(records) + " records of " +
           std::to_string(recordBytes(plan.def.fields)) + " bytes (" +
           std::to_string((bytes + (1 << 20) - 1) >> 20) + " MB), more than the 2 GB (" +
           std::to_string(kDbfMaxFileBytes) + " bytes) a dBase file can hold: " +
           (fitting.empty()
                ? std::string()
                : "choose another table type in the export options (" + fitting + " fits) or ") +
           "export to a database (.mdb), separated text (.csv) or netCDF (.nc)";
}

}  // namespace kyd::dataset
