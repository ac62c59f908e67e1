// dBase tables as data files.
#include "viewer/dataset/DbfTable.h"

#include "viewer/shell/Utilities.h"

namespace kyd::dataset {

TableSource dbfTableSource(const std::string& file) {
    std::string table = shell::funFileNameOf(file);
    if (table.size() > 4 && shell::toUpper(table.substr(table.size() - 4)) == ".DBF")
        table.resize(table.size() - 4);
    return {shell::funPathOf(file), table, kDbfConnect};
}

}  // namespace kyd::dataset
