// Fuzzing the translation of the desktop engine's statements for SQLite: the translated
// statement is prepared on a database holding the tables the readers ask for and its values
// bound, without running it. Checked beyond memory safety: the translation never hands SQLite
// a parameter of its own making (a numbered or named mark, or more marks than bound values),
// which would bind values to the wrong places.
// Input: the statement.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "platform/tabledb/SqlTranslator.h"
#include "platform/tabledb/SqliteSupport.h"
#include "platform/tabledb/TableDatabase.h"

namespace {

namespace db = kyd::platform::tabledb;

sqlite3* database() {
    static sqlite3* connection = [] {
        sqlite3* c = db::sqlite::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        db::sqlite::exec(c,
                         "CREATE TABLE \"Results\" (\"Parameter\" TEXT, \"Location\" TEXT, "
                         "\"Date\" DATETIME, \"Time\" INTEGER, \"Value\" REAL);"
                         "CREATE TABLE \"Loc A\" (\"a]b\" TEXT, \"x\"\"y\" REAL);");
        return c;
    }();
    return connection;
}

[[noreturn]] void broken(const std::string& statement, const db::TranslatedStatement& t,
                         const char* what) {
    std::fprintf(stderr, "sql translation: %s\n  statement: %s\n  translated: %s (%zu values)\n",
                 what, statement.c_str(), t.sql.c_str(), t.values.size());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string statement(reinterpret_cast<const char*>(data), size);
    (void)db::quoteName(statement);
    db::TranslatedStatement translated;
    try {
        translated = db::translateStatement(statement);
    } catch (const db::DbError&) {
        return 0;
    }
    try {
        db::sqlite::Statement prepared(database(), translated.sql);
        sqlite3_stmt* stmt = prepared.get();
        if (stmt == nullptr) return 0;  // nothing but blanks or comments
        const int marks = sqlite3_bind_parameter_count(stmt);
        // Fewer marks than values happens when a text or date sits in a comment, which SQLite
        // skips; binding then fails with an error, as it should.
        if (marks > static_cast<int>(translated.values.size()))
            broken(statement, translated, "more parameter marks than values");
        for (int i = 1; i <= marks; ++i)
            if (sqlite3_bind_parameter_name(stmt, i) != nullptr)
                broken(statement, translated, "a named or numbered parameter mark");
        for (size_t i = 0; i < translated.values.size(); ++i)
            prepared.bind(static_cast<int>(i) + 1, translated.values[i]);
    } catch (const db::DbError&) {
    }
    return 0;
}
