// The rows of an export table added to an SQLite database file that the
// export builds under a temporary name and renames onto the target once it is
// complete: one transaction per slab, and neither a journal nor waiting for
// the disk, since a failure or a crash part-way leaves only the temporary
// file, which goes. Rows go in by prepared statements that add many at once;
// where the rows of a statement share their parameter and location (as runs
// of a table's rows do), those are bound once for all of them. Values are
// stored as the table database stores them (its conversions, its date form);
// the key values are made once per parameter, location and time step.
#pragma once

#include <exception>
#include <filesystem>
#include <vector>

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/SqliteSupport.h"
#include "viewer/dataset/TablePlan.h"

namespace kyd::dataset {

// How the database file keeps dates, as the table database decides it when
// it opens the file: as numbers when the first stored date of any Date field
// of the tables (as listed, before any change) is a number, else as texts.
platform::tabledb::DateForm dateFormOf(const std::filesystem::path& file,
                                       const std::vector<platform::tabledb::TableDef>& tables);

class SqliteRows {
  public:
    // Opens file, which holds the table plan.def (made by the table database,
    // no rows yet); newFile when the table database has just created the file
    // for it. Throws DbError when it cannot.
    SqliteRows(const std::filesystem::path& file, const TablePlan& plan, const TableKeys& keys,
               const ExportSelection& data, platform::tabledb::DateForm dates, bool newFile);
    ~SqliteRows();
    SqliteRows(const SqliteRows&) = delete;
    SqliteRows& operator=(const SqliteRows&) = delete;

    // Adds the row (in a transaction begun when none is open): its values
    // must stay valid until the next commit. Throws the table database's
    // DbError for a key it could not store.
    void add(const TableRow& row) {
        pending_.push_back(row);
        if (pending_.size() == batchRows_) insertPending();
    }
    // Ends the transaction of the rows added since the last commit.
    void commit();
    // Commits and closes the file.
    void close();

  private:
    // The stored values of one key field, one per parameter, location or time
    // step; a key the field cannot hold fails when a row uses it.
    struct KeyValues {
        std::vector<platform::tabledb::StoredValue> values;
        std::vector<std::exception_ptr> faults;
        const platform::tabledb::StoredValue& at(std::int32_t i) const {
            if (faults[static_cast<std::size_t>(i)])
                std::rethrow_exception(faults[static_cast<std::size_t>(i)]);
            return values[static_cast<std::size_t>(i)];
        }
    };
    struct Slot {
        FieldRole role;
        std::int32_t column;
    };

    // Adds a batch of pending rows, with their keys bound once when they share them.
    void insertPending();
    // Adds rows with the statement, which takes that many (their keys once
    // when shared).
    void insert(platform::tabledb::sqlite::Statement& statement, const TableRow* rows,
                std::size_t count, bool shared);

    const ExportSelection& data_;
    sqlite3* db_ = nullptr;
    std::size_t batchRows_ = 1;
    // A batch of rows each with its own keys, one that shares them, one row.
    platform::tabledb::sqlite::Statement batch_, sharedBatch_, single_;
    std::vector<TableRow> pending_;
    std::vector<Slot> slots_;
    KeyValues par_, loc_, date_, time_;
    bool inTransaction_ = false;
};

}  // namespace kyd::dataset
