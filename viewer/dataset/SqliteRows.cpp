// Adding the rows of an export table to an SQLite database file.
#include "viewer/dataset/SqliteRows.h"

#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kyd::dataset {

namespace db = platform::tabledb;
namespace sqlite = platform::tabledb::sqlite;

namespace {

// Rows a statement adds at once: fewer, larger steps of the database engine,
// within the engine's smallest limit of bound values a statement may have.
constexpr std::size_t kBatchRows = 64;
// The batch size is derived from this limit on bound values per statement.
constexpr std::size_t kMaxVariables = 999;

// Parameter and location are the keys that stay the same along one time series.
bool isKey(FieldRole role) { return role == FieldRole::Par || role == FieldRole::Loc; }

// "(?1, ?2, ?3), (?4, ?5, ?6), ..." for rows of the fields; with shared keys
// the parameter and location are the first values, taken by every row.
template <class Slots>
std::string valueLists(const Slots& slots, std::size_t rows, bool sharedKeys) {
    // Example: roles Par, Loc, Value over two rows give "(?1, ?2, ?3), (?1, ?2, ?4)" with shared
    // keys, and "(?1, ?2, ?3), (?4, ?5, ?6)" without them.
    int next = 1;
    std::vector<int> keys;
    if (sharedKeys)
        for (const auto& s : slots) keys.push_back(isKey(s.role) ? next++ : 0);
    std::string text;
    for (std::size_t r = 0; r < rows; ++r) {
        text += r ? ", (" : "(";
        for (std::size_t i = 0; i < slots.size(); ++i) {
            // The numbering must match the binding order in insert. Shared keys come first, then
            // each row's other fields in slot order.
            const int number = sharedKeys && keys[i] ? keys[i] : next++;
            text += (i ? ", ?" : "?") + std::to_string(number);
        }
        text += ")";
    }
    return text;
}

}  // namespace

db::DateForm dateFormOf(const std::filesystem::path& file,
                        const std::vector<db::TableDef>& tables) {
    // Closer closes the connection on every way out of the loops, including a return from inside
    // them.
    sqlite3* connection = sqlite::open(file.string(), SQLITE_OPEN_READONLY);
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite::close(db); }
    } closer{connection};
    for (const db::TableDef& table : tables)
        for (const db::FieldDef& field : table.fields) {
            if (field.type != db::FieldType::Date) continue;
            const std::string column = db::quoteName(field.name);
            try {
                sqlite::Statement probe(
                    connection, "SELECT 1 FROM (SELECT typeof(" + column + ") AS kind FROM " +
                                    db::quoteName(table.name) + " WHERE " + column +
                                    " IS NOT NULL LIMIT 1) WHERE kind IN ('real', 'integer')");
                // The first non-null date value stored as a number, in any Date field of any
                // table, decides the form. With no Date fields, or only null or text dates, the
                // form is ISO text.
                if (probe.step()) return db::DateForm::Number;
            } catch (const db::DbError&) {
                // A table that cannot be read is passed over, as on opening.
            }
        }
    return db::DateForm::IsoText;
}

SqliteRows::SqliteRows(const std::filesystem::path& file, const TablePlan& plan,
                       const TableKeys& keys, const ExportSelection& data, db::DateForm dates,
                       bool newFile)
    : data_(data) {
    // Each key value is converted once, here, not once per row. A failed conversion is recorded in
    // faults, beside an empty value, instead of ending the constructor.
    auto keyValues = [&](KeyValues& out, std::size_t count, auto storedOf) {
        for (std::size_t i = 0; i < count; ++i) {
            try {
                out.values.push_back(storedOf(i));
                out.faults.emplace_back();
            } catch (const db::DbError&) {
                out.values.emplace_back();
                out.faults.push_back(std::current_exception());
            }
        }
    };
    const std::vector<db::FieldDef>& fields = plan.def.fields;
    std::string columns;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const db::FieldDef& f = fields[i];
        columns += (i ? ", " : "") + db::quoteName(f.name);
        // slots_ keep the field order, which fixes both the placeholder order and the binding
        // order.
        slots_.push_back({plan.roles[i], plan.columns[i]});
        switch (plan.roles[i]) {
            case FieldRole::Par:
                keyValues(par_, static_cast<std::size_t>(data.nPar()), [&](std::size_t p) {
                    return db::toStored(db::Value::fromText(data.strPar.items[p]), f);
                });
                break;
            case FieldRole::Loc:
                keyValues(loc_, static_cast<std::size_t>(data.nLoc()), [&](std::size_t l) {
                    // Locations are stored as their numeric identifiers when keys give
                    // identifiers, and otherwise as their names.
                    return db::toStored(keys.locationIds.empty()
                                            ? db::Value::fromText(data.strLoc.items[l])
                                            : db::Value::fromNumber(keys.locationIds[l]),
                                        f);
                });
                break;
            case FieldRole::Date:
                keyValues(date_, keys.dates.size(), [&](std::size_t t) {
                    const db::StoredValue storage =
                        db::toStored(db::Value::fromDate(keys.dates[t]), f);
                    // Dates take the form found in the file (dateFormOf), so added rows match the
                    // rows already there.
                    return db::storedDate(std::get<double>(storage), dates, f.name);
                });
                break;
            case FieldRole::Time:
                keyValues(time_, keys.hhmm.size(), [&](std::size_t t) {
                    return db::toStored(db::Value::fromNumber(keys.hhmm[t]), f);
                });
                break;
            case FieldRole::Value:
            case FieldRole::Column:
                // Value and Column fields are taken from each row at insert time.
                break;
        }
    }

    // Used by this thread alone: no locking in the connection.
    db_ = sqlite::open(file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
    try {
        // A new file gets larger pages: fewer and larger writes for the same
        // rows. (Its one empty table makes that quick; an existing file keeps
        // its pages, since changing them would rewrite it.)
        if (newFile) sqlite::exec(db_, "PRAGMA page_size = 16384; VACUUM");
        // The file is the export's own until it is renamed onto the target.
        sqlite::exec(db_,
                     "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; "
                     "PRAGMA locking_mode = EXCLUSIVE; PRAGMA cache_size = -32768");
        const std::string insert =
            "INSERT INTO " + db::quoteName(plan.def.name) + " (" + columns + ") VALUES ";
        // Example: 20 fields give 999/20 = 49 rows per statement, while 10 fields give 99, which
        // is clamped to 64.
        batchRows_ = std::clamp<std::size_t>(
            kMaxVariables / std::max<std::size_t>(fields.size(), 1), 1, kBatchRows);
        // The three statements are prepared once and reused: a full batch with per-row keys, a
        // full batch with shared keys, and a single row for the leftovers.
        batch_ = sqlite::Statement(db_, insert + valueLists(slots_, batchRows_, false));
        sharedBatch_ = sqlite::Statement(db_, insert + valueLists(slots_, batchRows_, true));
        single_ = sqlite::Statement(db_, insert + valueLists(slots_, 1, false));
        pending_.reserve(batchRows_);
    } catch (...) {
        sqlite::close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteRows::~SqliteRows() {
    // Statements are finalized before the connection is closed, since SQLite keeps a connection
    // with open statements.
    batch_.finalize();
    sharedBatch_.finalize();
    single_.finalize();
    if (db_) sqlite::close(db_);
}

void SqliteRows::insertPending() {
    // pending_ must hold exactly batchRows_ rows, the number of value lists in both batch
    // statements.
    const TableRow& first = pending_.front();
    bool shared = true;
    for (const TableRow& row : pending_)
        shared = shared && row.par == first.par && row.loc == first.loc;
    // When every row shares its parameter and location, the keys are bound once, which leaves
    // fewer values to bind.
    insert(shared ? sharedBatch_ : batch_, pending_.data(), pending_.size(), shared);
    pending_.clear();
}

void SqliteRows::insert(sqlite::Statement& statement, const TableRow* rows, std::size_t count,
                        bool shared) {
    static const db::StoredValue null;
    // The transaction opens with the first insert, so every row up to the next commit goes into
    // one transaction.
    if (!inTransaction_) {
        sqlite::exec(db_, "BEGIN");
        inTransaction_ = true;
    }
    int index = 1;
    if (shared)
        for (const Slot& s : slots_) {
            // The shared keys take the first numbers, 1 and up, as valueLists laid them out.
            if (s.role == FieldRole::Par) statement.bind(index++, par_.at(rows[0].par));
            if (s.role == FieldRole::Loc) statement.bind(index++, loc_.at(rows[0].loc));
        }
    for (const TableRow* row = rows; row != rows + count; ++row)
        for (const Slot& s : slots_) {
            switch (s.role) {
                case FieldRole::Par:
                    if (!shared) statement.bind(index++, par_.at(row->par));
                    break;
                case FieldRole::Loc:
                    if (!shared) statement.bind(index++, loc_.at(row->loc));
                    break;
                case FieldRole::Date:
                    statement.bind(index++, date_.at(row->tim));
                    break;
                case FieldRole::Time:
                    statement.bind(index++, time_.at(row->tim));
                    break;
                case FieldRole::Value:
                    statement.bind(index++, db::StoredValue{static_cast<double>(row->values[0])});
                    break;
                case FieldRole::Column: {
                    // A Column value is read at s.column × stride in the row's values. The missing
                    // value is stored as SQL NULL.
                    const float v = row->values[static_cast<std::size_t>(s.column) * row->stride];
                    if (data_.isMissing(v))
                        statement.bind(index++, null);
                    else
                        statement.bind(index++, db::StoredValue{static_cast<double>(v)});
                    break;
                }
            }
        }
    sqlite::run(statement);
    // Reset lets the prepared statement be run again; every value is bound anew on the next call.
    statement.reset();
}

void SqliteRows::commit() {
    // The rows left over, one at a time: their values go with the slab.
    for (const TableRow& row : pending_) insert(single_, &row, 1, false);
    pending_.clear();
    // Without an insert since the last commit, no transaction is open.
    if (!inTransaction_) return;
    inTransaction_ = false;
    sqlite::exec(db_, "COMMIT");
}

void SqliteRows::close() {
    commit();
    batch_.finalize();
    sharedBatch_.finalize();
    single_.finalize();
    sqlite::close(db_);
    // Clearing db_ keeps the destructor from closing the connection a second time.
    db_ = nullptr;
}

}  // namespace kyd::dataset
