// Loading tables into in-memory stores.
#include "platform/tabledb/MemoryStore.h"

#include "platform/tabledb/SqliteSupport.h"
#include "platform/tabledb/SqlTranslator.h"

#include <sqlite3.h>

namespace kyd::platform::tabledb {

// Builds the CREATE TABLE and the INSERT in one pass over the fields, so the columns and the "?"
// marks match in count and order; two fields a and b give INSERT INTO "t" VALUES (?, ?).
void loadIntoStore(StoreConnection& store, const std::string& table, const std::vector<FieldDef>& fields,
                   const std::function<bool(std::vector<StoredValue>&)>& next) {
    std::string create = "CREATE TABLE " + quoteName(table) + " (";
    std::string insert = "INSERT INTO " + quoteName(table) + " VALUES (";
    for (std::size_t i = 0; i < fields.size(); ++i) {
        create += (i ? ", " : "") + quoteName(fields[i].name) + " " + columnDeclaration(fields[i]);
        insert += i ? ", ?" : "?";
    }
    create += ")";
    insert += ")";
    // CREATE runs inside the transaction, so a failed load rolls back the new table together with
    // its rows and leaves the name free for a later attempt.
    sqlite::exec(store.db, "BEGIN");
    try {
        sqlite::exec(store.db, create);
        sqlite::Statement statement(store.db, insert);
        std::vector<StoredValue> row;
        while (next(row)) {
            for (std::size_t i = 0; i < fields.size(); ++i)
                statement.bind(static_cast<int>(i + 1), i < row.size() ? row[i] : StoredValue{});
            sqlite::run(statement);
            // reset also clears the bindings, so no value of one row carries over to the next.
            statement.reset();
        }
        statement.finalize();
        sqlite::exec(store.db, "COMMIT");
    } catch (...) {
        // Called directly rather than through sqlite::exec, so a failing ROLLBACK cannot replace
        // the exception that is rethrown.
        sqlite3_exec(store.db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Recorded in folded form only after COMMIT, so unloadFromStore matches it whatever case the
    // caller uses.
    store.loadedTables.insert(foldName(table));
}

void unloadFromStore(StoreConnection& store, const std::string& table) {
    // Tables that were never loaded are left alone; when DROP fails the name stays recorded, so a
    // later call tries again.
    if (!store.db || !store.loadedTables.count(foldName(table))) return;
    const std::string sql = "DROP TABLE IF EXISTS " + quoteName(table);
    if (sqlite3_exec(store.db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK)
        store.loadedTables.erase(foldName(table));
}

}  // namespace kyd::platform::tabledb
