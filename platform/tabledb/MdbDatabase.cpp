// Desktop database files: catalog, loading of tables (own and linked), no writing.
#include "platform/tabledb/MdbDatabase.h"

#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/DbErrors.h"
#include "platform/tabledb/MemoryStore.h"
#include "platform/tabledb/SqliteSupport.h"

#include <sqlite3.h>

namespace kyd::platform::tabledb {

namespace {
// Links that lead to further links end here.
thread_local int linkDepth = 0;
// linkDepth counts nested loadLinked calls on this thread. With a limit of 4, a fifth linked table
// reached through links raises instead of opening another database.
constexpr int maxLinkDepth = 4;
}  // namespace

MdbDatabase::MdbDatabase(std::shared_ptr<StoreConnection> connection, std::filesystem::path file,
                         std::vector<MdbTable> tables)
    : StoreDatabase(std::move(connection), true), file_(std::move(file)), tables_(std::move(tables)) {}

// The catalog is read first, so an unreadable file fails before the in-memory SQLite store is
// created. Rows are loaded later, by loadTables.
std::unique_ptr<Database> MdbDatabase::open(const std::filesystem::path& file) {
    auto tables = readMdbCatalog(file);
    auto connection = std::make_shared<StoreConnection>();
    connection->db = sqlite::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    return std::unique_ptr<Database>(new MdbDatabase(std::move(connection), file, std::move(tables)));
}

std::vector<TableDef> MdbDatabase::listTables() {
    std::vector<TableDef> defs;
    for (const auto& t : tables_) defs.push_back(t.def);
    return defs;
}

std::vector<std::string> MdbDatabase::tableNames() {
    std::vector<std::string> names;
    for (const auto& t : tables_) names.push_back(t.def.name);
    return names;
}

// A name already in the connection's loaded set, compared after foldName, is skipped. Otherwise
// the first catalog entry with exactly that name is loaded, and a name with no entry loads
// nothing.
void MdbDatabase::loadTables(const std::vector<std::string>& names) {
    for (const auto& name : names) {
        if (connection()->loadedTables.count(foldName(name))) continue;
        for (const auto& t : tables_) {
            if (t.def.name != name) continue;
            if (t.linked) {
                loadLinked(t);
            } else {
                // The table's own rows come from a child-process stream, which loadIntoStore pulls
                // one row at a time through the callback.
                MdbRowStream rows(file_, t.def.name);
                loadIntoStore(*connection(), t.def.name, rows.fields(),
                              [&](std::vector<StoredValue>& row) { return rows.next(row); });
            }
            break;
        }
    }
}

void MdbDatabase::loadLinked(const MdbTable& table) {
    if (linkDepth >= maxLinkDepth)
        errors::raise(errors::cannotOpen, "The linked table '" + table.def.name + "' links too deep.");
    // The guard below lowers the depth again when this call exits, including when opening or
    // reading the source throws.
    ++linkDepth;
    struct Leave {
        ~Leave() { --linkDepth; }
    } leave;
    std::string connect = table.linkConnect;
    // Uses the same trailing-semicolon rule as the Connect property built in readMdbCatalog.
    if (connect.empty() || connect.back() != ';') connect += ';';
    auto source = defaultEngine().openDatabase(table.linkDatabase, false, true, connect);
    // When a foreign name is present, it is the table's name in the source database.
    auto rs = source->openRecordset(table.linkForeignName.empty() ? table.def.name : table.linkForeignName,
                                    RecordsetType::Snapshot, dbForwardOnly);
    std::vector<FieldDef> fields = rs->fields();
    bool first = true;
    // loadIntoStore calls this once per row. The first call reads the current record without
    // moving; each later call advances first; end of file ends the load. Date values become
    // storage numbers, and other values keep their kind.
    loadIntoStore(*connection(), table.def.name, fields, [&](std::vector<StoredValue>& row) {
        if (!first) rs->moveNext();
        first = false;
        if (rs->eof()) return false;
        row.assign(fields.size(), std::monostate{});
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Value v = rs->value(i);
            switch (v.kind) {
                case Value::Kind::Null: break;
                case Value::Kind::Number: row[i] = v.number; break;
                case Value::Kind::Date: row[i] = dates::toStorage(v.number); break;
                case Value::Kind::Text: row[i] = v.text; break;
            }
        }
        return true;
    });
    rs->close();
    source->close();
}

// These write operations are refused: each raises the read-only error.
void MdbDatabase::deleteTableDef(const std::string&) { errors::readOnlyError(); }

void MdbDatabase::appendTableDef(const TableDef&) { errors::readOnlyError(); }

std::unique_ptr<RowSink> MdbDatabase::openRowSink(const TableDef&) { errors::readOnlyError(); }

}  // namespace kyd::platform::tabledb
