// SQLite files as databases: tables, definitions and added rows.
#include "platform/tabledb/SqliteFileDatabase.h"

#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/SqliteSupport.h"
#include "platform/tabledb/SqlTranslator.h"
#include "platform/tabledb/TableDefCheck.h"

#include <sqlite3.h>

namespace kyd::platform::tabledb {

namespace {

// Adds rows with one prepared INSERT inside one transaction, committed by finish.
class SqliteInsertSink : public RowSink {
public:
    // Names every column explicitly, in field order: fields a and b of table t give INSERT INTO
    // "t" ("a", "b") VALUES (?, ?). A failure to prepare throws from the constructor.
    SqliteInsertSink(std::shared_ptr<StoreConnection> connection, const TableDef& table)
        : connection_(std::move(connection)), fields_(table.fields) {
        std::string sql = "INSERT INTO " + quoteName(table.name) + " (";
        std::string marks;
        for (std::size_t i = 0; i < table.fields.size(); ++i) {
            sql += (i ? ", " : "") + quoteName(table.fields[i].name);
            marks += i ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        insert_ = sqlite::Statement(connection_->db, sql);
    }

    ~SqliteInsertSink() override {
        // Rolls back only a transaction this sink began and finish did not commit, so rows of an
        // unfinished load are discarded; the direct call cannot throw out of the destructor.
        if (ownsTransaction_ && connection_->db) sqlite3_exec(connection_->db, "ROLLBACK", nullptr, nullptr, nullptr);
    }

    void insert(const std::vector<StoredValue>& row) override {
        if (connection_->closed) errors::closedError();
        // A transaction is begun only when the connection is in autocommit mode; inside a
        // transaction the caller already opened, rows join it and finish commits nothing.
        if (!ownsTransaction_ && sqlite3_get_autocommit(connection_->db)) {
            sqlite::exec(connection_->db, "BEGIN");
            ownsTransaction_ = true;
        }
        // Binds as many values as the row has; a row longer than the column list fails with
        // SQLITE_RANGE, which fail reports as a conversion error.
        for (std::size_t i = 0; i < row.size(); ++i) {
            const auto* date = std::get_if<double>(&row[i]);
            // Only a number in a Date field is converted to the file's date form; numbers in other
            // fields bind unchanged.
            if (date && i < fields_.size() && fields_[i].type == FieldType::Date)
                insert_.bind(static_cast<int>(i + 1), storedDate(*date, connection_->dateForm, fields_[i].name));
            else
                insert_.bind(static_cast<int>(i + 1), row[i]);
        }
        sqlite::run(insert_);
        // Clears the bindings as well, so a shorter next row leaves its remaining columns NULL.
        insert_.reset();
    }

    void finish() override {
        insert_.finalize();
        if (ownsTransaction_) {
            // Cleared before COMMIT, so when COMMIT throws the destructor does not issue a
            // ROLLBACK as well.
            ownsTransaction_ = false;
            sqlite::exec(connection_->db, "COMMIT");
        }
    }

private:
    std::shared_ptr<StoreConnection> connection_;
    std::vector<FieldDef> fields_;
    sqlite::Statement insert_;
    bool ownsTransaction_ = false;
};

// The date form of an existing file: numbers when a Date column of any table holds a number
// (written before dates were kept as texts: tables added to such a file keep numbers, so that the
// file stays consistent), otherwise texts. Looks at the first non-Null value of each Date column
// only, and changes nothing. A table that cannot be read is passed over: reading it reports why.
DateForm dateFormOf(sqlite3* db, const std::vector<TableDef>& tables) {
    for (const auto& table : tables)
        for (const auto& field : table.fields) {
            if (field.type != FieldType::Date) continue;
            std::string type;
            try {
                sqlite::Statement probe(db, "SELECT typeof(" + quoteName(field.name) + ") FROM " +
                                                quoteName(table.name) + " WHERE " + quoteName(field.name) +
                                                " IS NOT NULL LIMIT 1");
                // A column that is empty or all Null gives no evidence either way.
                if (!probe.step()) continue;
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(probe.get(), 0));
                type = t ? t : "";
            } catch (const DbError&) {
                // Only this column is skipped; the other columns are still probed.
                continue;
            }
            // A whole number in a DATETIME column is kept as an integer.
            if (type == "real" || type == "integer") return DateForm::Number;
        }
    // Also the result for a file with no tables or no Date values.
    return DateForm::IsoText;
}

}  // namespace

SqliteFileDatabase::SqliteFileDatabase(std::shared_ptr<StoreConnection> connection, bool readOnly)
    : StoreDatabase(std::move(connection), readOnly) {}

std::unique_ptr<Database> SqliteFileDatabase::open(const std::filesystem::path& path, bool readOnly) {
    auto connection = std::make_shared<StoreConnection>();
    // Without SQLITE_OPEN_CREATE a missing file fails here and is reported as cannotOpen.
    connection->db = sqlite::open(path.string(), readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    try {
        // Reading the schema tells a damaged file at once.
        sqlite::Statement check(connection->db, "SELECT count(*) FROM sqlite_master");
        // Opening alone need not read the file, so this query is what detects a file that is not a
        // database; the failure becomes 3343 with SQLite's message in parentheses.
        sqlite::run(check);
    } catch (const DbError& e) {
        errors::unrecognizedFormatError(path.string(), "(" + std::string(e.what()) + ")");
    }
    std::unique_ptr<SqliteFileDatabase> database(new SqliteFileDatabase(connection, readOnly));
    // Set before probing, so a failure while probing leaves dates as ISO text.
    connection->dateForm = DateForm::IsoText;
    try {
        connection->dateForm = dateFormOf(connection->db, database->listTables());
    } catch (const DbError&) {
        // A damaged schema: listing or reading the tables reports it.
    }
    return database;
}

std::unique_ptr<Database> SqliteFileDatabase::create(const std::filesystem::path& path) {
    std::error_code ec;
    // An error while checking counts as the file not existing; opening below then reports it.
    if (std::filesystem::exists(path, ec))
        errors::raise(errors::databaseExists, "Database '" + path.string() + "' already exists.");
    // A bare file name is created in the current folder.
    const auto folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    if (!std::filesystem::is_directory(folder, ec))
        errors::raise(errors::invalidPath, "'" + folder.string() + "' is not a valid path.");
    auto connection = std::make_shared<StoreConnection>();
    connection->db = sqlite::open(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // Writes the file's header, so that the new file is recognised by its content.
    sqlite::exec(connection->db, "PRAGMA application_id = " + std::to_string(sqliteApplicationId));
    connection->dateForm = DateForm::IsoText;
    return std::unique_ptr<Database>(new SqliteFileDatabase(std::move(connection), false));
}

std::vector<std::string> SqliteFileDatabase::tableNames() {
    std::vector<std::string> names;
    sqlite::Statement list(db(),
                           "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                           "'sqlite\\_%' ESCAPE '\\' ORDER BY rowid");
    while (list.step()) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0));
        names.emplace_back(p ? p : "");
    }
    return names;
}

std::vector<TableDef> SqliteFileDatabase::listTables() {
    std::vector<TableDef> tables;
    for (auto& name : tableNames()) {
        TableDef def;
        def.name = std::move(name);
        // The table name is bound as a parameter, so it needs no quoting.
        sqlite::Statement info(db(), "SELECT name, type FROM pragma_table_info(?) ORDER BY cid");
        info.bind(1, StoredValue{def.name});
        while (info.step()) {
            const auto* n = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 0));
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1));
            // A declared type that fieldFromDeclaration does not recognise yields a Memo field of
            // size 0.
            FieldDef field = fieldFromDeclaration(t ? t : "").value_or(FieldDef{{}, FieldType::Memo, 0});
            field.name = n ? n : "";
            def.fields.push_back(std::move(field));
        }
        tables.push_back(std::move(def));
    }
    return tables;
}

void SqliteFileDatabase::deleteTableDef(const std::string& name) {
    checkWritable();
    // findTable matches regardless of case and returns the stored spelling, which DROP then uses.
    const auto table = findTable(name);
    if (!table) errors::itemNotFoundError(name);
    sqlite::exec(db(), "DROP TABLE " + quoteName(*table));
}

void SqliteFileDatabase::appendTableDef(const TableDef& def) {
    checkWritable();
    // The fields are checked before the existence check, so errors in the definition are reported
    // first, and the table is created from the checked list.
    const auto fields = checkedFields(def);
    if (findTable(def.name))
        errors::raise(errors::tableExists, "Table '" + def.name + "' already exists.");
    std::string sql = "CREATE TABLE " + quoteName(def.name) + " (";
    for (std::size_t i = 0; i < fields.size(); ++i)
        sql += (i ? ", " : "") + quoteName(fields[i].name) + " " + columnDeclaration(fields[i]);
    sql += ")";
    sqlite::exec(db(), sql);
}

std::unique_ptr<RowSink> SqliteFileDatabase::openRowSink(const TableDef& table) {
    // The sink shares the connection, which therefore stays alive while the sink exists.
    return std::make_unique<SqliteInsertSink>(connection(), table);
}

}  // namespace kyd::platform::tabledb
