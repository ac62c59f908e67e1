// dBase tables as data files.
#include "viewer/dataset/DbfTable.h"

#include "viewer/dataset/DatasetText.h"

namespace kyd::dataset {

TableSource dbfTableSource(const std::string& file) {
    std::string table = fileNameOf(file);
    if (table.size() > 4 && upperText(table.substr(table.size() - 4)) == ".DBF")
        table.resize(table.size() - 4);
    return {folderOf(file), table, kDbfConnect};
}

}  // namespace kyd::dataset
