// Thin helpers over the SQLite C interface: a connection, prepared statements, binding, and the
// mapping of SQLite failures to the table database's numbers.
#pragma once

#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/SqlTranslator.h"

#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace kyd::platform::tabledb::sqlite {

// Throws the DbError that fits a failed SQLite call on `db` with result code `rc`.
[[noreturn]] void fail(sqlite3* db, int rc, const std::string& context = {});

// Opens a connection (SQLITE_OPEN_* flags); throws on failure. Extended result codes on.
sqlite3* open(const std::string& path, int flags);
void close(sqlite3* db);

// Runs statements without results; throws on failure.
void exec(sqlite3* db, const std::string& sql);

// A prepared statement; finalized by the destructor.
class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, const std::string& sql);
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement();

    sqlite3_stmt* get() const { return stmt_; }
    void bind(int index, const StoredValue& value);  // index from 1
    void bind(int index, const BoundValue& value);
    // Steps once: true for a row, false when done; throws on failure.
    bool step();
    void reset();
    void finalize();

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs a statement and throws unless it completes.
void run(Statement& statement);

}  // namespace kyd::platform::tabledb::sqlite
