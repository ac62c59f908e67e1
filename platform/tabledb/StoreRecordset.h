// A recordset over one SQLite statement, read forward; for a table opened as a dynaset it also
// adds rows through a row sink.
#pragma once

#include "platform/tabledb/SqliteSupport.h"
#include "platform/tabledb/StoreDatabase.h"

#include <optional>

namespace kyd::platform::tabledb {

class StoreRecordset : public Recordset {
public:
    // Takes a prepared, bound statement that has not been stepped. `table` and `sink` are given
    // for a dynaset of a table (the sink may be null for a read-only database).
    StoreRecordset(std::shared_ptr<StoreConnection> connection, sqlite::Statement statement,
                   std::optional<TableDef> table, std::unique_ptr<RowSink> sink);
    ~StoreRecordset() override;

    bool eof() const override;
    void moveNext() override;
    const std::vector<FieldDef>& fields() const override;
    Value value(std::string_view name) const override;
    Value value(std::size_t index) const override;
    void addNew() override;
    void setValue(std::string_view name, const Value& value) override;
    void update() override;
    void close() override;

private:
    void checkOpen() const;
    std::size_t indexOf(std::string_view name) const;

    std::shared_ptr<StoreConnection> connection_;
    sqlite::Statement statement_;
    std::vector<FieldDef> fields_;
    bool eof_ = true;
    bool closed_ = false;
    std::optional<TableDef> table_;
    std::unique_ptr<RowSink> sink_;
    std::optional<std::vector<StoredValue>> pending_;
};

}  // namespace kyd::platform::tabledb
