// dBase IV folders as databases: every .dbf file of the folder is a table named after the file
// without its extension (ASCII case ignored); the name with the extension (".dbf" or "#dbf")
// names the same table. A table is loaded into an in-memory SQLite store
// the first time a statement of the open database names it; rows added through a dynaset go
// straight into the .dbf file and drop the loaded copy when the recordset closes.
#pragma once

#include "platform/tabledb/StoreDatabase.h"

#include <filesystem>
#include <functional>

namespace kyd::platform::tabledb {

class DbaseDatabase : public StoreDatabase {
public:
    // 3044 when the folder does not exist.
    static std::unique_ptr<Database> open(const std::filesystem::path& folder, bool readOnly);
    // Makes the folder when it is missing.
    static std::unique_ptr<Database> create(const std::filesystem::path& folder);

    void deleteTableDef(const std::string& name) override;
    void appendTableDef(const TableDef& def) override;

protected:
    std::vector<TableDef> listTables() override;
    std::vector<std::string> tableNames() override;
    void loadTables(const std::vector<std::string>& names) override;
    std::unique_ptr<RowSink> openRowSink(const TableDef& table) override;
    std::optional<std::string> findTable(std::string_view name) override;

private:
    DbaseDatabase(std::shared_ptr<StoreConnection> connection, std::filesystem::path folder, bool readOnly);

    struct TableFile {
        std::string name;
        std::filesystem::path file;
    };
    std::vector<TableFile> tableFiles() const;
    std::optional<TableFile> findFile(std::string_view name) const;

    std::filesystem::path folder_;
};

}  // namespace kyd::platform::tabledb
