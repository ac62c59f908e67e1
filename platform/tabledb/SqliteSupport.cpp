// SQLite helpers and failure mapping.
#include "platform/tabledb/SqliteSupport.h"

#include "platform/tabledb/DbErrors.h"

#include <sqlite3.h>

namespace kyd::platform::tabledb::sqlite {

namespace {

// Returns what follows the prefix, or empty: after("no such table: t", "no such table: ") gives
// "t". A message that is only the prefix counts as no match.
std::string after(const std::string& message, const std::string& prefix) {
    return message.compare(0, prefix.size(), prefix) == 0 ? message.substr(prefix.size()) : std::string();
}

}  // namespace

void fail(sqlite3* db, int rc, const std::string& givenContext) {
    // With a connection the message describes its last failure; without one only the generic text
    // for the code is available.
    const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    // Without a context the failure is one of the database's own file.
    std::string context = givenContext;
    // A missing context defaults to the path of the connection's main database.
    if (context.empty() && db != nullptr) {
        const char* file = sqlite3_db_filename(db, "main");
        if (file != nullptr) context = file;
    }
    // Extended codes are turned on by open, so the low byte gives the primary code:
    // SQLITE_IOERR_READ, 266, gives 10, SQLITE_IOERR.
    const int primary = rc & 0xFF;
    // These messages come with SQLITE_ERROR and are checked before the switch, which would
    // otherwise report them as syntax errors.
    if (auto table = after(message, "no such table: "); !table.empty()) {
        // "main.orders" gives "orders"; other schema prefixes are kept.
        if (auto dot = table.find('.'); dot != std::string::npos && table.compare(0, 4, "main") == 0)
            table = table.substr(dot + 1);
        errors::tableNotFoundError(table);
    }
    // An unknown column is reported as 3061 (too few parameters), naming the field.
    if (auto column = after(message, "no such column: "); !column.empty())
        errors::raise(errors::tooFewParameters,
                      "Too few parameters. Expected 1. The field '" + column + "' does not exist.");
    // Any object whose name is taken, table or otherwise, gives tableExists.
    if (message.find("already exists") != std::string::npos)
        errors::raise(errors::tableExists, "Table already exists: " + message + ".");
    switch (primary) {
        case SQLITE_READONLY:
            errors::readOnlyError();
        case SQLITE_NOTADB: case SQLITE_CORRUPT:
            errors::unrecognizedFormatError(context, "(" + message + ")");
        case SQLITE_CANTOPEN: case SQLITE_PERM: case SQLITE_AUTH:
            errors::raise(errors::cannotOpen, "The database engine cannot open the file '" + context +
                                                  "' (" + message + ").");
        case SQLITE_BUSY: case SQLITE_LOCKED:
            errors::raise(errors::cannotOpen, "The database '" + context + "' is locked (" + message + ").");
        case SQLITE_FULL:
            errors::raise(errors::cannotOpen, "The disk is full: '" + context + "' cannot be written (" + message + ").");
        case SQLITE_IOERR:
            errors::raise(errors::cannotOpen, "Disk or input/output error on '" + context + "' (" + message + ").");
        case SQLITE_ERROR:
            errors::raise(errors::syntaxError, "Syntax error in the statement: " + message +
                                                   (context.empty() ? "" : " in '" + context + "'") + ".");
        case SQLITE_CONSTRAINT: case SQLITE_MISMATCH: case SQLITE_RANGE:
            errors::raise(errors::conversionError, "Data type conversion error (" + message + ").");
        default:
            errors::raise(errors::cannotOpen, "Database failure (" + message + ")" +
                                                  (context.empty() ? "" : " on '" + context + "'") + ".");
    }
}

// On failure sqlite3_open_v2 may still return a handle; the message is read from it and it is
// closed before throwing.
sqlite3* open(const std::string& path, int flags) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close_v2(db);
        // A file that is not a database gives 3343 without SQLite's text.
        if ((rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT)
            errors::unrecognizedFormatError(path);
        errors::raise(errors::cannotOpen,
                      "The database engine cannot open the file '" + path + "' (" + message + ").");
    }
    // Needed by fail, which masks the extended code to find the primary one.
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 5000);  // another program writing the file: wait a little
    // A double-quoted name that names no column must fail, not turn into a text.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return db;
}

void close(sqlite3* db) { sqlite3_close_v2(db); }

void exec(sqlite3* db, const std::string& sql) {
    char* error = nullptr;
    // sqlite3_exec runs every statement in the text; its error string is freed at once because
    // fail reads the message from the connection.
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    sqlite3_free(error);
    if (rc != SQLITE_OK) fail(db, rc);
}

Statement::Statement(sqlite3* db, const std::string& sql) : db_(db) {
    const char* tail = nullptr;
    // The length includes the terminating zero, which lets SQLite use the buffer without copying
    // it.
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size() + 1), &stmt_, &tail);
    if (rc != SQLITE_OK) fail(db, rc);
    // Text that is only blanks or comments prepares successfully but yields no statement.
    if (!stmt_) errors::raise(errors::syntaxError, "The statement is empty.");
    // Only blanks and ";" may follow the first statement: "SELECT 1; SELECT 2" is refused. The
    // statement is finalized first because a destructor does not run when the constructor throws.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\r' && *tail != '\n' && *tail != ';') {
            finalize();
            errors::raise(errors::syntaxError, "Characters found after end of SQL statement.");
        }
}

Statement::Statement(Statement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
    // The moved-from object keeps no statement, so its destructor finalizes nothing.
    other.stmt_ = nullptr;
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        // The statement held so far is finalized before this object takes over the other's.
        finalize();
        db_ = other.db_;
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

Statement::~Statement() { finalize(); }

void Statement::finalize() {
    if (stmt_) sqlite3_finalize(stmt_);
    // Setting the pointer to null makes a second call, or the destructor after it, do nothing.
    stmt_ = nullptr;
}

void Statement::bind(int index, const StoredValue& value) {
    int rc = SQLITE_OK;
    if (std::holds_alternative<std::monostate>(value)) rc = sqlite3_bind_null(stmt_, index);
    else if (const auto* i = std::get_if<std::int64_t>(&value)) rc = sqlite3_bind_int64(stmt_, index, *i);
    else if (const auto* d = std::get_if<double>(&value)) rc = sqlite3_bind_double(stmt_, index, *d);
    else {
        const auto& s = std::get<std::string>(value);
        // SQLITE_TRANSIENT makes SQLite copy the text, so the string may be destroyed after
        // binding.
        rc = sqlite3_bind_text64(stmt_, index, s.data(), s.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    }
    if (rc != SQLITE_OK) fail(db_, rc);
}

void Statement::bind(int index, const BoundValue& value) {
    // Dates are bound as plain numbers here; converting them to the store's form is left to the
    // caller.
    if (const auto* d = std::get_if<double>(&value)) bind(index, StoredValue{*d});
    else bind(index, StoredValue{std::get<std::string>(value)});
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any code other than a row or completion throws.
    fail(db_, rc);
}

void Statement::reset() {
    // The result of reset repeats the failure of the last step, which step has already thrown;
    // clearing the bindings sets every parameter to NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void run(Statement& statement) {
    // Rows are stepped over and discarded until the statement completes or throws.
    while (statement.step()) {
    }
}

}  // namespace kyd::platform::tabledb::sqlite
