// dBase tables as data files.
#include "viewer/dataset/DbfTable.h"

#include "viewer/base/Utilities.h"

namespace kyd::dataset {

TableSource dbfTableSource(const std::string& file) {
    std::string table = base::funFileNameOf(file);
    // The ".dbf" suffix is dropped in any case, so "Data.DBF" gives the table "Data"; a name that
    // is only ".dbf" is kept.
    if (table.size() > 4 && base::toUpper(table.substr(table.size() - 4)) == ".DBF")
        table.resize(table.size() - 4);
    return {base::funPathOf(file), table, kDbfConnect};
}

}  // namespace kyd::dataset
