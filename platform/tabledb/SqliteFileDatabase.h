// The databases this program creates: SQLite files holding the tables directly.
#pragma once

#include "platform/tabledb/StoreDatabase.h"

#include <filesystem>

namespace kyd::platform::tabledb {

class SqliteFileDatabase : public StoreDatabase {
public:
    // Opens an existing SQLite file (throws 3343 when it is not a readable database).
    static std::unique_ptr<Database> open(const std::filesystem::path& path, bool readOnly);
    // Creates a new file (3204 when it exists, 3044 when its folder is missing).
    static std::unique_ptr<Database> create(const std::filesystem::path& path);

    void deleteTableDef(const std::string& name) override;
    void appendTableDef(const TableDef& def) override;

protected:
    std::vector<TableDef> listTables() override;
    std::vector<std::string> tableNames() override;
    std::unique_ptr<RowSink> openRowSink(const TableDef& table) override;

private:
    SqliteFileDatabase(std::shared_ptr<StoreConnection> connection, bool readOnly);
};

// The application id written into the files this program creates.
inline constexpr int sqliteApplicationId = 0x4B594454;

}  // namespace kyd::platform::tabledb
