// Files of the desktop database program as read-only databases. The catalog is read once when the
// database opens; a table's rows are loaded into an in-memory SQLite store the first time a
// statement names it. A linked table is read from the database it links to.
#pragma once

#include "platform/tabledb/MdbFile.h"
#include "platform/tabledb/StoreDatabase.h"

#include <filesystem>

namespace kyd::platform::tabledb {

class MdbDatabase : public StoreDatabase {
public:
    static std::unique_ptr<Database> open(const std::filesystem::path& file);

    void deleteTableDef(const std::string& name) override;
    void appendTableDef(const TableDef& def) override;

protected:
    std::vector<TableDef> listTables() override;
    std::vector<std::string> tableNames() override;
    void loadTables(const std::vector<std::string>& names) override;
    std::unique_ptr<RowSink> openRowSink(const TableDef& table) override;

private:
    MdbDatabase(std::shared_ptr<StoreConnection> connection, std::filesystem::path file,
                std::vector<MdbTable> tables);
    void loadLinked(const MdbTable& table);

    std::filesystem::path file_;
    std::vector<MdbTable> tables_;
};

}  // namespace kyd::platform::tabledb
