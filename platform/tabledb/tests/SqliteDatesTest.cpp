// Dates in SQLite files: ISO texts in the files this program creates, day numbers in files written
// by earlier versions; reading both, date literals and sorting on both.
#include "platform/runtime/DateValue.h"
#include "platform/tabledb/DateCodec.h"
#include "TestSupport.h"

#include <sqlite3.h>

#include <cmath>

namespace kyd::platform::tabledb {
namespace {

using test::allRows;
using test::errorNumber;
using test::TempFolder;
using Rows = std::vector<std::vector<std::string>>;

// A date written and read back: its row id, its calendar parts and its ISO text.
struct DateCase {
    // The id is the date's rank in time, 1 (1850) to 5 (9999). Rows are added in another order, so
    // the sorting tests cannot pass by row order alone.
    int id;
    dates::CivilTime civil;
    const char* iso;
};

// In row order; ids in time order. The first is a whole day, which SQLite keeps as an integer in
// a file of numbers.
const std::vector<DateCase> cases = {
    {3, {2001, 1, 31, 0, 0, 0, 0}, "2001-01-31 00:00:00.000"},
    {4, {2020, 2, 29, 23, 59, 59, 999}, "2020-02-29 23:59:59.999"},
    {1, {1850, 1, 1, 6, 0, 0, 250}, "1850-01-01 06:00:00.250"},
    {5, {9999, 12, 31, 23, 59, 59, 0}, "9999-12-31 23:59:59.000"},
    {2, {1899, 12, 29, 18, 0, 0, 0}, "1899-12-29 18:00:00.000"},
};

// The storage number, as old files hold it. storageFromCivil gives an optional, which is
// dereferenced here.
double storageOf(const dates::CivilTime& t) { return *dates::storageFromCivil(t); }
// The program's date value, which the engine reads back. Before 1899-12-30 it differs from the
// storage number.
double dateValueOf(const dates::CivilTime& t) { return dates::fromStorage(storageOf(t)); }
// Milliseconds on the straight time line: equal when two dates are the same millisecond.
std::int64_t msOf(double dateValue) { return dates::linearToMilliseconds(runtime::toLinearDays(dateValue)); }

// A raw SQLite connection, to look at a file as other programs see it.
class RawFile {
public:
    // sqlite3_open creates a missing file, which numberFile relies on; the return code is not
    // checked.
    explicit RawFile(const std::filesystem::path& file) { sqlite3_open(file.string().c_str(), &db_); }
    ~RawFile() { sqlite3_close(db_); }
    // The ASSERT inside this void member ends only exec, not the test, when SQLite reports an
    // error; the failure is still recorded.
    void exec(const std::string& sql) { ASSERT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }
    // Every row of a query, each column as text.
    Rows rows(const std::string& sql) {
        Rows out;
        sqlite3_stmt* stmt = nullptr;
        // EXPECT rather than ASSERT: if prepare fails, stmt stays null, the loop is skipped and an
        // empty result is returned. sqlite3_finalize accepts a null statement.
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            std::vector<std::string> row;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
                // SQL NULL is shown as "<Null>", like allRows does.
                row.emplace_back(p ? p : "<Null>");
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(stmt);
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// The same fields are used for the "Added" tables in FilesKeepTheFormTheyHave.
const TableDef resultsDef{"Results", {{"Id", FieldType::Long, 0}, {"Date", FieldType::Date, 0}}, {}};

void addRows(Database& db, const std::string& table, const std::vector<DateCase>& rows) {
    // Each row is committed by its update, and the recordset is closed before the caller closes
    // the database.
    auto rs = db.openRecordset(table, RecordsetType::Dynaset);
    for (const auto& c : rows) {
        rs->addNew();
        rs->setValue("Id", Value::fromNumber(c.id));
        rs->setValue("Date", Value::fromDate(dateValueOf(c.civil)));
        rs->update();
    }
    rs->close();
}

// A new file written through the engine.
std::filesystem::path textFile(const TempFolder& folder) {
    const auto file = folder / "new.mdb";
    // A file created through the engine stores dates as ISO texts.
    auto db = defaultEngine().createDatabase(file, ";LANGID=0x0409;CP=1252;COUNTRY=0;");
    db->appendTableDef(resultsDef);
    addRows(*db, "Results", cases);
    db->close();
    return file;
}

// A file as earlier versions wrote it: storage numbers in a DATETIME column.
std::filesystem::path numberFile(const TempFolder& folder) {
    const auto file = folder / "old.mdb";
    RawFile raw(file);
    // The DATETIME column is declared and filled directly with SQLite, bypassing the engine.
    raw.exec("CREATE TABLE \"Results\" (\"Id\" INTEGER, \"Date\" DATETIME)");
    for (const auto& c : cases) {
        char value[64];
        // %.17g prints enough digits for the double to read back as the same value. A whole day
        // such as 2001-01-31 prints with no fraction, so SQLite stores it as an integer.
        std::snprintf(value, sizeof value, "%.17g", storageOf(c.civil));
        raw.exec("INSERT INTO \"Results\" VALUES (" + std::to_string(c.id) + ", " + value + ")");
    }
    return file;
}

TEST(SqliteDates, NewFileKeepsIsoTextsThatOtherProgramsReadAsDates) {
    TempFolder folder;
    const auto file = textFile(folder);
    RawFile raw(file);
    // Reads each date's storage class, its raw text, and SQLite's datetime() reading of it.
    const Rows stored = raw.rows("SELECT typeof(\"Date\"), \"Date\", datetime(\"Date\") FROM \"Results\"");
    ASSERT_EQ(stored.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].iso);
        EXPECT_EQ(stored[i][0], "text");
        EXPECT_EQ(stored[i][1], cases[i].iso);
        // datetime() drops the milliseconds, so only the first 19 characters are compared.
        EXPECT_EQ(stored[i][2], std::string(cases[i].iso).substr(0, 19));  // sqlite3's own date function
    }
}

// The same reading, statements and sorting on a new (text) and an old (number) file.
class SqliteDateForms : public ::testing::TestWithParam<bool> {
protected:
    // true builds the text file and false the number file, fresh in each test's own folder.
    std::filesystem::path file() { return GetParam() ? textFile(folder) : numberFile(folder); }
    TempFolder folder;
};

TEST_P(SqliteDateForms, ReadsDatesBackToTheMillisecond) {
    auto db = defaultEngine().openDatabase(file(), false, true, ";");
    auto rs = db->openRecordset("Results");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.iso);
        ASSERT_FALSE(rs->eof());
        const Value v = rs->value("Date");
        EXPECT_EQ(v.kind, Value::Kind::Date);
        // Compared to the millisecond, because the two forms need not give the same double.
        EXPECT_EQ(msOf(v.number), msOf(dateValueOf(c.civil)));
        rs->moveNext();
    }
    EXPECT_TRUE(rs->eof());
}

TEST_P(SqliteDateForms, DateLiteralsAndOrderFollowTime) {
    auto db = defaultEngine().openDatabase(file(), false, true, ";");
    auto ids = [&](const std::string& condition) {
        return allRows(*db->openRecordset("SELECT [Id] FROM [Results] " + condition));
    };
    // Both forms sort by time, although their stored values differ in kind and, before 1899-12-30,
    // in meaning.
    EXPECT_EQ(ids("ORDER BY [Date]"), (Rows{{"1"}, {"2"}, {"3"}, {"4"}, {"5"}}));
    EXPECT_EQ(ids("ORDER BY [Date] DESC"), (Rows{{"5"}, {"4"}, {"3"}, {"2"}, {"1"}}));
    // A literal with minutes only matches 18:00:00.000 exactly. #01/31/2001# is read as
    // month/day/year.
    EXPECT_EQ(ids("WHERE [Date] = #1899/12/29 18:00#"), (Rows{{"2"}}));
    EXPECT_EQ(ids("WHERE [Date] = #01/31/2001#"), (Rows{{"3"}}));
    // The IN list matches Id 5 at 23:59:59.000 and Id 3 at midnight; Id 4 at 2020/02/29
    // 23:59:59.999 is not listed.
    EXPECT_EQ(ids("WHERE [Date] IN (#9999/12/31 23:59:59#, #2001/01/31#) ORDER BY [Id]"), (Rows{{"3"}, {"5"}}));
    // Finds both dates before 1899-12-30 in either form: 1850 (Id 1) and 1899-12-29 18:00 (Id 2).
    EXPECT_EQ(ids("WHERE [Date] < #1899/12/30# ORDER BY [Id]"), (Rows{{"1"}, {"2"}}));
    // Id 4 at .999 lies after 23:59:59.000, so it is found along with Id 5.
    EXPECT_EQ(ids("WHERE [Date] >= #2020/02/29 23:59:59# ORDER BY [Id]"), (Rows{{"4"}, {"5"}}));
    // Id 1 at 06:00:00.250 lies before the 06:00:01 lower bound. Id 4 at 23:59:59.999 lies after
    // the midnight upper bound. That leaves Ids 2 and 3.
    EXPECT_EQ(ids("WHERE [Date] BETWEEN #1850/01/01 06:00:01# AND #2020/02/29# ORDER BY [Id]"),
              (Rows{{"2"}, {"3"}}));
    // A whole-day date is shown without a time, whichever form the file has.
    EXPECT_EQ(allRows(*db->openRecordset("SELECT DISTINCT [Date] FROM [Results] WHERE [Id] = 3")),
              (Rows{{"2001/01/31"}}));
}

INSTANTIATE_TEST_SUITE_P(TextAndNumberFiles, SqliteDateForms, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "IsoText" : "Number"; });

TEST(SqliteDates, FilesKeepTheFormTheyHave) {
    TempFolder folder;
    // A table added to an old file keeps numbers; reading alone leaves the file as it was.
    const auto old = numberFile(folder);
    // The file's bytes before a read-only open and query, compared afterwards.
    const std::string before = test::readFile(old);
    {
        auto db = defaultEngine().openDatabase(old, false, true, ";");
        allRows(*db->openRecordset("SELECT * FROM [Results] WHERE [Date] > #2000/01/01#"));
    }
    EXPECT_EQ(test::readFile(old), before);
    {
        auto db = defaultEngine().openDatabase(old, false, false, ";");
        // A table added to the number file gets numbers too.
        db->appendTableDef({"Added", resultsDef.fields, {}});
        addRows(*db, "Added", {cases[1], cases[2]});
    }
    EXPECT_EQ(RawFile(old).rows("SELECT typeof([Date]) FROM [Added]"), (Rows{{"real"}, {"real"}}));

    // A new file, and an empty one, reopened: texts.
    const auto made = textFile(folder);
    const auto empty = folder / "empty.mdb";
    // A database created with no tables counts as a text file when reopened.
    defaultEngine().createDatabase(empty, ";")->close();
    for (const auto& file : {made, empty}) {
        SCOPED_TRACE(file.string());
        auto db = defaultEngine().openDatabase(file, false, false, ";");
        db->appendTableDef({"Added", resultsDef.fields, {}});
        // cases[4] is 1899-12-29 18:00, a date before 1899-12-30; in the new table it is stored as
        // its ISO text.
        addRows(*db, "Added", {cases[4]});
        db->close();
        EXPECT_EQ(RawFile(file).rows("SELECT typeof([Date]), [Date] FROM [Added]"),
                  (Rows{{"text", "1899-12-29 18:00:00.000"}}));
    }
}

TEST(SqliteDates, RefusesDatesOutsideTheYears100To9999) {
    TempFolder folder;
    auto db = defaultEngine().createDatabase(folder / "x.mdb", ";");
    db->appendTableDef(resultsDef);
    auto rs = db->openRecordset("Results", RecordsetType::Dynaset);
    rs->addNew();
    // The year 99, one day after the last millisecond of 9999, and 1e300 are each refused with
    // 3349 (overflow). NaN is refused with 3421.
    const std::vector<std::pair<double, int>> refused = {
        {dateValueOf({99, 12, 31, 0, 0, 0, 0}), 3349},
        {dateValueOf({9999, 12, 31, 23, 59, 59, 999}) + 1.0, 3349},
        {1e300, 3349},
        {std::nan(""), 3421},
    };
    for (const auto& [value, number] : refused) {
        SCOPED_TRACE(value);
        EXPECT_EQ(errorNumber([&] { rs->setValue("Date", Value::fromDate(value)); }), number);
    }
    try {
        // Repeats the year-99 case to check the full message text.
        rs->setValue("Date", Value::fromDate(refused[0].first));
        ADD_FAILURE() << "a date of the year 99 was taken";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), "Numeric field overflow: the date lies outside the years 100 to 9999 (field 'Date').");
    }
}

TEST(SqliteDates, ReadsIsoTextsOfOtherPrograms) {
    TempFolder folder;
    const auto file = folder / "other.db";
    // Each pair is a stored text and its expected ISO reading; an empty expectation means the
    // value stays Text, unchanged. Fractions round to milliseconds, half up: .1235 becomes .124,
    // and .9999 at the end of 2020 carries into 2021-01-01. In 9999 the carry would reach the year
    // 10000, so the text stays as it is. Slashes are accepted, but a day that does not exist, hour
    // 24, a trailing dot, a "Z" or trailing characters are not.
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"2020-02-29T23:59:59.999", "2020-02-29 23:59:59.999"},
        {"2020-02-29 23:59:59", "2020-02-29 23:59:59.000"},
        {"2020-02-29 23:59", "2020-02-29 23:59:00.000"},
        {"2020-02-29", "2020-02-29 00:00:00.000"},
        {"1850-01-01 06:00:00.123456", "1850-01-01 06:00:00.123"},
        {"1850-01-01 06:00:00.1235", "1850-01-01 06:00:00.124"},
        {"2020-12-31 23:59:59.9999", "2021-01-01 00:00:00.000"},
        {"9999-12-31 23:59:59.9994", "9999-12-31 23:59:59.999"},
        {"9999-12-31 23:59:59.9995", ""},  // would round into the year 10000: stays a text
        {"2020/02/29 12:00:00", "2020-02-29 12:00:00.000"},  // the texts of statements too
        {"2021-02-29 00:00", ""},                            // no such day: stays a text
        {"2020-02-29 24:00", ""},
        {"2020-02-29 12:00:00.", ""},
        {"2020-02-29 12:00:00Z", ""},
        {"2020-02-29x", ""},
    };
    {
        RawFile raw(file);
        // A TIMESTAMP column filled with quoted texts; n keeps the order of the list.
        raw.exec("CREATE TABLE t (n INTEGER, d TIMESTAMP)");
        for (std::size_t i = 0; i < texts.size(); ++i)
            raw.exec("INSERT INTO t VALUES (" + std::to_string(i) + ", '" + texts[i].first + "')");
    }
    auto db = defaultEngine().openDatabase(file, false, true, ";");
    auto rs = db->openRecordset("SELECT n, d FROM t ORDER BY n");
    for (const auto& [text, expected] : texts) {
        SCOPED_TRACE(text);
        ASSERT_FALSE(rs->eof());
        const Value v = rs->value("d");
        if (expected.empty()) {
            EXPECT_EQ(v.kind, Value::Kind::Text);
            EXPECT_EQ(v.text, text);
        } else {
            EXPECT_EQ(v.kind, Value::Kind::Date);
            // The value is turned back into ISO text to compare. value_or("") makes a failed
            // conversion fail the comparison.
            EXPECT_EQ(dates::isoTextFromStorage(runtime::toLinearDays(v.number)).value_or(""), expected);
        }
        rs->moveNext();
    }
}

}  // namespace
}  // namespace kyd::platform::tabledb
