// Reading a database file through the table database.
#include "TableReading.h"

#include <algorithm>

#include "platform/tabledb/TableDatabase.h"

namespace kyd::fuzz {

namespace {

namespace db = platform::tabledb;

// Caps the rows read from each recordset, whatever the file claims to hold.
constexpr size_t kMaxRows = 256;

// Reads each field of up to kMaxRows rows as text and as number; values that cannot be numbers
// throw DbError, which is dropped.
void readRows(db::Recordset& rows) {
    const size_t nFields = rows.fields().size();
    for (size_t r = 0; r < kMaxRows && !rows.eof(); ++r) {
        for (size_t f = 0; f < nFields; ++f) {
            const db::Value v = rows.value(f);
            (void)v.toText();
            try {
                (void)v.toNumber();
            } catch (const db::DbError&) {
            }
        }
        // Reads the first field again by its name, so lookup by name is exercised as well as by
        // position.
        if (nFields > 0) (void)rows.value(rows.fields().front().name);
        rows.moveNext();
    }
    rows.close();
}

// A name in square brackets, a "]" inside doubled, as the readers write names.
std::string bracketed(const std::string& name) {
    // For example "a]b" becomes "[a]]b]".
    std::string out = "[";
    for (char c : name) out += c == ']' ? std::string("]]") : std::string(1, c);
    return out + "]";
}

// Only DbError is swallowed; any other exception leaves the harness.
template <class Work>
void tolerant(Work&& work) {
    try {
        work();
    } catch (const db::DbError&) {
    }
}

}  // namespace

void readDatabase(const std::string& file, size_t maxTables, bool withStatements) {
    tolerant([&] {
        auto database = db::defaultEngine().openDatabase(file, false, true, ";");
        // The tables of the data first, then the system tables of desktop database files.
        auto defs = database->tableDefs();
        // stable_partition moves names starting with "MSys" to the end and keeps the order inside
        // each group.
        std::stable_partition(defs.begin(), defs.end(), [](const db::TableDef& d) {
            return d.name.rfind("MSys", 0) != 0;
        });
        for (size_t t = 0; t < defs.size() && t < maxTables; ++t) {
            const db::TableDef& def = defs[t];
            (void)def.property("Description");
            // Each table gets its own tolerant call, so one failing table does not stop the
            // others.
            tolerant([&] { readRows(*database->openRecordset(def.name)); });
            if (!withStatements || def.fields.empty()) continue;
            const std::string field = bracketed(def.fields.front().name);
            tolerant([&] {
                // For table T and field a]b this runs SELECT DISTINCT [a]]b] FROM [T] ORDER BY
                // [a]]b].
                readRows(*database->openRecordset("SELECT DISTINCT " + field + " FROM " +
                                                  bracketed(def.name) + " ORDER BY " + field));
            });
        }
        // Reached only when nothing above threw; an earlier DbError skips the close.
        database->close();
    });
}

}  // namespace kyd::fuzz
