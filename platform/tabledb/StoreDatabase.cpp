// The common part of the database kinds: listing, opening recordsets, closing.
#include "platform/tabledb/StoreDatabase.h"

#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/SqlTranslator.h"
#include "platform/tabledb/StoreRecordset.h"

#include <sqlite3.h>

#include <cctype>

namespace kyd::platform::tabledb {

StoreConnection::~StoreConnection() {
    // The handle is closed when the last owner of the connection goes; close() sets db to null, so
    // it is never closed twice.
    if (db) sqlite::close(db);
}

std::string foldName(std::string_view name) {
    std::string out(name);
    // Folds byte by byte with std::tolower, so under the C locale only ASCII letters change and
    // bytes of 0x80 and above stay as they are.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool sameName(std::string_view a, std::string_view b) {
    // The same comparison as comparing foldName results, without allocating.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

StoreDatabase::StoreDatabase(std::shared_ptr<StoreConnection> connection, bool readOnly)
    : connection_(std::move(connection)), readOnly_(readOnly) {}

StoreDatabase::~StoreDatabase() {
    // Exceptions are swallowed because a destructor must not throw; call close() directly to see
    // them.
    try {
        close();
    } catch (...) {
    }
}

void StoreDatabase::checkOpen() const {
    if (connection_->closed) errors::closedError();
}

void StoreDatabase::checkWritable() const {
    checkOpen();
    if (readOnly_) errors::readOnlyError();
}

std::vector<TableDef> StoreDatabase::tableDefs() {
    checkOpen();
    return listTables();
}

std::vector<std::string> StoreDatabase::tableNames() {
    std::vector<std::string> names;
    // A default built on listTables; kinds that can list names more cheaply override it.
    for (auto& t : listTables()) names.push_back(std::move(t.name));
    return names;
}

// By default nothing needs loading before a statement runs.
void StoreDatabase::loadTables(const std::vector<std::string>&) {}

std::optional<std::string> StoreDatabase::findTable(std::string_view name) {
    // Returns the stored spelling of the first case-insensitive match: "ORDERS" gives "Orders".
    for (auto& t : tableNames())
        if (sameName(t, name)) return t;
    return std::nullopt;
}

std::unique_ptr<Recordset> StoreDatabase::openRecordset(const std::string& source, RecordsetType type, int) {
    checkOpen();
    // A source that names a table opens the whole table; anything else is translated as a
    // statement.
    if (const auto table = findTable(source)) {
        loadTables({*table});
        sqlite::Statement statement(db(), "SELECT * FROM " + quoteName(*table));
        std::optional<TableDef> def;
        std::unique_ptr<RowSink> sink;
        // Only a dynaset on a writable database gets a definition and a row sink; every other
        // recordset is read-only.
        if (type == RecordsetType::Dynaset && !readOnly_) {
            for (auto& t : listTables())
                if (t.name == *table) def = std::move(t);
            if (!def) errors::tableNotFoundError(*table);
            sink = openRowSink(*def);
        }
        return std::make_unique<StoreRecordset>(connection_, std::move(statement), std::move(def),
                                                std::move(sink));
    }
    const TranslatedStatement translated = translateStatement(source);
    // The tables the statement names; a name that differs from the table's own (a dBase table
    // named with its file extension) reads the table through a view of that name.
    std::vector<std::string> tables;
    std::vector<std::pair<std::string, std::string>> aliases;
    std::set<std::string> seen;
    for (const auto& n : translated.names) {
        // Each name is looked up once; keywords among the names match only when a table has that
        // name.
        if (!seen.insert(n).second) continue;
        if (const auto t = findTable(n)) {
            tables.push_back(*t);
            // Only a name that differs beyond case gets a view: "orders.dbf" for the table
            // "orders" does, "ORDERS" does not.
            if (!sameName(n, *t)) aliases.emplace_back(n, *t);
        }
    }
    if (!tables.empty()) loadTables(tables);
    for (const auto& [alias, table] : aliases)
        sqlite::exec(db(), "CREATE TEMP VIEW IF NOT EXISTS " + quoteName(alias) + " AS SELECT * FROM " +
                               quoteName(table));
    sqlite::Statement statement(db(), translated.sql);
    // Date literals (the bound numbers) take the form in which the store keeps dates.
    for (std::size_t i = 0; i < translated.values.size(); ++i) {
        const BoundValue& value = translated.values[i];
        if (const auto* date = std::get_if<double>(&value))
            statement.bind(static_cast<int>(i + 1), storedDate(*date, connection_->dateForm));
        else
            statement.bind(static_cast<int>(i + 1), value);
    }
    // Checked after preparing and before any step, so a statement that would write is refused
    // without running.
    if (!sqlite3_stmt_readonly(statement.get()))
        errors::raise(errors::syntaxError, "Only SELECT statements can be opened as recordsets.");
    return std::make_unique<StoreRecordset>(connection_, std::move(statement), std::nullopt, nullptr);
}

void StoreDatabase::close() {
    // Closing a second time does nothing.
    if (connection_->closed) return;
    // Close the recordsets first: they store what their updates added.
    std::exception_ptr failure;
    // Loops until the list is empty, so each recordset's close must take it off the list.
    while (!connection_->openRecordsets.empty()) {
        try {
            connection_->openRecordsets.back()->close();
        } catch (...) {
            // Only the first failure is kept; the handle is closed regardless and that failure is
            // rethrown at the end.
            if (!failure) failure = std::current_exception();
        }
    }
    // Marked closed before the handle goes, so checkOpen refuses every later call.
    connection_->closed = true;
    if (connection_->db) sqlite::close(connection_->db);
    connection_->db = nullptr;
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kyd::platform::tabledb
