// The common part of every database kind: an SQLite connection (the file itself, or an in-memory
// store into which tables of other formats are loaded when a statement names them), recordsets
// over its statements, and the adding of rows through a kind-specific row sink.
#pragma once

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/TableDatabase.h"

#include <memory>
#include <set>
#include <string>
#include <vector>

struct sqlite3;

namespace kyd::platform::tabledb {

class StoreRecordset;

// State shared by a database and its recordsets.
struct StoreConnection {
    sqlite3* db = nullptr;
    bool closed = false;
    std::vector<StoreRecordset*> openRecordsets;
    std::set<std::string> loadedTables;  // in-memory stores: folded names of the loaded tables
    DateForm dateForm = DateForm::Number;  // how Date fields and date literals are stored and bound

    ~StoreConnection();
};

// Receives the rows a dynaset adds to one table.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void insert(const std::vector<StoredValue>& row) = 0;
    // Makes the added rows permanent; called once by the recordset's close.
    virtual void finish() = 0;
};

// ASCII case folding of names.
std::string foldName(std::string_view name);
bool sameName(std::string_view a, std::string_view b);

class StoreDatabase : public Database {
public:
    ~StoreDatabase() override;

    std::vector<TableDef> tableDefs() override;
    std::unique_ptr<Recordset> openRecordset(const std::string& source, RecordsetType type,
                                             int options) override;
    void close() override;

protected:
    StoreDatabase(std::shared_ptr<StoreConnection> connection, bool readOnly);

    // The tables in the engine's order, with fields and properties.
    virtual std::vector<TableDef> listTables() = 0;
    // The table names (by default those of listTables).
    virtual std::vector<std::string> tableNames();
    // Makes the named tables (exact names as listed) queryable in the connection.
    virtual void loadTables(const std::vector<std::string>& names);
    // A sink for adding rows to a table (exact name as listed).
    virtual std::unique_ptr<RowSink> openRowSink(const TableDef& table) = 0;

    void checkOpen() const;
    void checkWritable() const;
    sqlite3* db() const { return connection_->db; }
    const std::shared_ptr<StoreConnection>& connection() const { return connection_; }
    bool readOnly() const { return readOnly_; }

    // The listed name that `name` stands for (by default: equal without regard to ASCII case).
    virtual std::optional<std::string> findTable(std::string_view name);

private:
    std::shared_ptr<StoreConnection> connection_;
    bool readOnly_;
};

}  // namespace kyd::platform::tabledb
