// Databases the program creates: table definitions, added rows, statements read back.
#include "platform/tabledb/DateCodec.h"
#include "TestSupport.h"

namespace kyd::platform::tabledb {
namespace {

using test::allRows;
using test::errorNumber;
using test::TempFolder;
using Rows = std::vector<std::vector<std::string>>;

// The locale part of the connect string; SetUp adds a closing ";" when it creates the database,
// while other tests in this file pass ";" alone.
constexpr const char* locale = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// Builds a date the way the engine returns it: civil parts go to a storage number, then back to
// the program's date value, so the tests compare like with like. Hours and minutes default to 0,
// so dateOf(2001, 1, 31) is midnight.
double dateOf(int y, int m, int d, int hh = 0, int mm = 0) {
    return dates::fromStorage(*dates::storageFromCivil({y, m, d, hh, mm, 0, 0}));
}

// Only the two Text fields are given a size (20 and 25). The other fields are given 0, and the
// engine reports their fixed sizes when the definition is read back (Date 8, Integer 2, Single 4,
// Long 4).
TableDef tabular() {
    return {"Results",
            {{"Par", FieldType::Text, 20},
             {"Loc", FieldType::Text, 25},
             {"Date", FieldType::Date, 0},
             {"Time", FieldType::Integer, 0},
             {"Value", FieldType::Single, 0},
             {"Id", FieldType::Long, 0}},
            {}};
}

// Fills every field of one new row and commits it. The lower-case "loc" checks that field lookup
// ignores case.
void addRow(Recordset& rs, const std::string& par, const std::string& loc, double date, int time, double value,
            int id) {
    rs.addNew();
    rs.setValue("Par", Value::fromText(par));
    rs.setValue("loc", Value::fromText(loc));  // names ignore case
    rs.setValue("Date", Value::fromDate(date));
    rs.setValue("Time", Value::fromNumber(time));
    rs.setValue("Value", Value::fromNumber(value));
    rs.setValue("Id", Value::fromNumber(id));
    // Without update the pending row is dropped by the next addNew or by close, as
    // PendingRowIsDroppedByAddNewAndByClose shows.
    rs.update();
}

// Each test gets a fresh temporary folder holding export.mdb, with the one Results table and the
// four rows added below.
class SqliteDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        file = folder / "export.mdb";
        // The database starts in the form the engine writes for new files; the read tests open it
        // again by path.
        auto db = defaultEngine().createDatabase(file, std::string(locale) + ";");
        db->appendTableDef(tabular());
        auto rs = db->openRecordset("Results", RecordsetType::Dynaset);
        // Rows 1 and 4 share date and time and differ in Par only by case, so DISTINCT [Par]
        // yields two rows. The Loc text holds quotes, a comma and brackets to test quoting. 1850
        // lies before 1899-12-30, and 9999-12-31 is the last day accepted.
        addRow(*rs, "BOD", "Loc \"A\", [1]", dateOf(2001, 1, 31), 1230, 1.1, 1);
        addRow(*rs, "BOD", "Loc \"A\", [1]", dateOf(1850, 6, 1, 6, 0), 600, 2.5, 2);
        addRow(*rs, "COD", "B", dateOf(9999, 12, 31), 0, -3.25, 3);
        addRow(*rs, "bod", "B", dateOf(2001, 1, 31), 1230, 4.0, 4);
        // The recordset is closed before its database, and both are closed before any test opens
        // the file again.
        rs->close();
        db->close();
    }

    // The tests that change the file open it with false as the third argument instead; a file
    // opened with true refuses changes with 3027.
    std::unique_ptr<Database> openForReading() { return defaultEngine().openDatabase(file, false, true, ";"); }

    // Removes the folder, and export.mdb with it, when the fixture is destroyed.
    TempFolder folder;
    std::filesystem::path file;
};

TEST_F(SqliteDatabaseTest, ListsTableDefinitionsWithFieldTypesAndSizes) {
    auto db = openForReading();
    // Expects exactly one table definition, with its fields in the order they were defined.
    const auto defs = db->tableDefs();
    ASSERT_EQ(defs.size(), 1u);
    EXPECT_EQ(defs[0].name, "Results");
    const auto& f = defs[0].fields;
    ASSERT_EQ(f.size(), 6u);
    const std::vector<std::tuple<std::string, FieldType, int>> expected = {
        {"Par", FieldType::Text, 20},   {"Loc", FieldType::Text, 25},  {"Date", FieldType::Date, 8},
        {"Time", FieldType::Integer, 2}, {"Value", FieldType::Single, 4}, {"Id", FieldType::Long, 4}};
    for (std::size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(f[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(f[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(f[i].size, std::get<2>(expected[i]));
    }
}

TEST_F(SqliteDatabaseTest, ReadsRowsBackByTableNameWithValuesAndTypeCodes) {
    auto db = openForReading();
    // The lower-case "results" finds the table, so table names ignore case as field names do.
    auto rs = db->openRecordset("results", RecordsetType::Snapshot, dbForwardOnly);
    EXPECT_EQ(rs->fieldNames(), (std::vector<std::string>{"Par", "Loc", "Date", "Time", "Value", "Id"}));
    EXPECT_EQ(rs->fieldType("Loc"), FieldType::Text);
    // The recordset starts on the first row added, Id 1.
    ASSERT_FALSE(rs->eof());
    const Value loc = rs->value("LOC");
    EXPECT_EQ(loc.kind, Value::Kind::Text);
    EXPECT_EQ(loc.text, "Loc \"A\", [1]");
    const Value date = rs->value("Date");
    EXPECT_EQ(date.kind, Value::Kind::Date);
    EXPECT_EQ(date.type, FieldType::Date);
    EXPECT_DOUBLE_EQ(date.number, dateOf(2001, 1, 31));
    const Value value = rs->value("Value");
    EXPECT_EQ(value.kind, Value::Kind::Number);
    // The Single 1.1 is shown as "1.1", not with the extra digits of its widened float.
    EXPECT_EQ(value.toText(), "1.1");
    EXPECT_EQ(rs->value("Time").toNumber(), 1230);
    rs->moveNext();
    // Before 1899-12-30 the date value keeps the program's form: whole day back, time forward.
    EXPECT_DOUBLE_EQ(rs->value("Date").number, dateOf(1850, 6, 1, 6, 0));
    // toText adds the time only when there is one: "2001/01/31" but "1850/06/01 06:00:00".
    EXPECT_EQ(rs->value("Date").toText(), "1850/06/01 06:00:00");
    rs->moveNext();
    EXPECT_EQ(rs->value("Date").toText(), "9999/12/31");
    // Skips row 4. After the fourth moveNext the recordset is at eof.
    rs->moveNext();
    rs->moveNext();
    EXPECT_TRUE(rs->eof());
    // Reading or moving at eof gives 3021. An unknown field name gives 3265, checked by name and
    // not by position.
    EXPECT_EQ(errorNumber([&] { rs->value("Par"); }), 3021);
    EXPECT_EQ(errorNumber([&] { rs->moveNext(); }), 3021);
    EXPECT_EQ(errorNumber([&] { rs->value("Nope"); }), 3265);
}

TEST_F(SqliteDatabaseTest, AnswersTheStatementsOfTheTableReaders) {
    auto db = openForReading();
    // Each statement's recordset is read to the end and then closed by allRows.
    auto rows = [&](const std::string& sql) { return allRows(*db->openRecordset(sql, RecordsetType::Snapshot, 256)); };
    // Texts compare without regard to case, as the desktop engine does.
    EXPECT_EQ(rows("SELECT DISTINCT [Par] FROM [Results] ORDER BY [Par];").size(), 2u);
    // "B" sorts before "Loc ...". The quotes and brackets come back unchanged.
    EXPECT_EQ(rows("SELECT DISTINCT [Loc] FROM [Results] ORDER BY [Loc];"), (Rows{{"B"}, {"Loc \"A\", [1]"}}));
    // Rows 1 and 4 have the same Date and Time, so three distinct pairs remain, in time order.
    EXPECT_EQ(rows("SELECT DISTINCT [Date],[Time] FROM [Results] ORDER BY [Date];"),
              (Rows{{"1850/06/01 06:00:00", "600"}, {"2001/01/31", "1230"}, {"9999/12/31", "0"}}));
    // Inside double-quoted text a quote is written twice. Dates are written between # signs. Only
    // row 3 (COD, B, 9999/12/31, 0) fits all four IN lists.
    EXPECT_EQ(rows("SELECT DISTINCT [Par], [Loc], [Date], [Time], [Value] FROM [Results] WHERE ([Par] IN (\"COD\")) "
                   "AND ([Loc] IN (\"B\",\"Loc \"\"A\"\", [1]\")) AND ([Date] IN (#9999/12/31#,#2001/01/31#)) AND "
                   "( [Time] IN (0)) ORDER BY [Loc];"),
              (Rows{{"COD", "B", "9999/12/31", "0", "-3.25"}}));
    // A date literal with a time of day matches the stored date and time.
    EXPECT_EQ(rows("SELECT [Id] FROM [Results] WHERE [Date] IN (#1850/06/01 06:00:00#)"), (Rows{{"2"}}));
    // "< 1900/01/01" finds only the 1850 row (Id 2). "> 9999/12/30" finds only 9999/12/31 at
    // midnight (Id 3).
    EXPECT_EQ(rows("SELECT [Id] FROM [Results] WHERE [Date] < #1900/01/01# OR [Date] > #9999/12/30#"),
              (Rows{{"2"}, {"3"}}));
    // Ids 1 and 4 come back in descending order.
    EXPECT_EQ(rows("SELECT [Id] FROM [Results] WHERE [Id] IN (1,4) ORDER BY [Id] DESC"), (Rows{{"4"}, {"1"}}));
    // Type codes of statement columns come from the table's fields.
    auto rs = db->openRecordset("SELECT DISTINCT [Loc], [Date] FROM [Results]", RecordsetType::Snapshot, 256);
    EXPECT_EQ(rs->fieldType("Loc"), FieldType::Text);
    EXPECT_EQ(rs->fieldType("Date"), FieldType::Date);
}

TEST_F(SqliteDatabaseTest, ReportsMissingTablesFieldsAndBadStatements) {
    auto db = openForReading();
    // 3078 means an unknown table, 3061 an unknown field and 3075 a bad statement. A DELETE is
    // refused with the same 3075.
    EXPECT_EQ(errorNumber([&] { db->openRecordset("SELECT * FROM [Nope];"); }), 3078);
    EXPECT_EQ(errorNumber([&] { db->openRecordset("SELECT [Nope] FROM [Results];"); }), 3061);
    EXPECT_EQ(errorNumber([&] { db->openRecordset("SELECT FROM WHERE"); }), 3075);
    EXPECT_EQ(errorNumber([&] { db->openRecordset("DELETE FROM [Results]"); }), 3075);
    // The database was opened with true, so dropping a table and adding a row both give 3027.
    // Opening the Dynaset still succeeds; the refusal comes only at addNew.
    EXPECT_EQ(errorNumber([&] { db->deleteTableDef("Results"); }), 3027);
    auto rs = db->openRecordset("Results", RecordsetType::Dynaset);
    EXPECT_EQ(errorNumber([&] { rs->addNew(); }), 3027);
}

TEST_F(SqliteDatabaseTest, PendingRowIsDroppedByAddNewAndByClose) {
    {
        // Opened with false as the third argument, so rows can be added.
        auto db = defaultEngine().openDatabase(file, false, false, ";");
        auto rs = db->openRecordset("Results", RecordsetType::Dynaset);
        rs->addNew();
        rs->setValue("Id", Value::fromNumber(100));
        // Calling addNew again before update discards the first pending row.
        rs->addNew();  // drops the row with Id 100
        rs->setValue("Id", Value::fromNumber(101));
        rs->update();
        rs->addNew();
        rs->setValue("Id", Value::fromNumber(102));
        // An unknown field gives 3265 and leaves row 102 pending.
        EXPECT_EQ(errorNumber([&] { rs->setValue("Nope", Value::fromNumber(1)); }), 3265);
        // Closing the database closes the recordset: the pending row 102 is dropped.
        db->close();
        // After the database is closed, every call on it or on its recordset gives 3420.
        EXPECT_EQ(errorNumber([&] { rs->eof(); }), 3420);
        EXPECT_EQ(errorNumber([&] { db->tableDefs(); }), 3420);
    }
    // Reopening shows that only row 101 was written. Its Par was never set, so it reads as Null.
    auto db = openForReading();
    EXPECT_EQ(allRows(*db->openRecordset("SELECT [Id], [Par] FROM [Results] WHERE [Id] >= 100")),
              (Rows{{"101", "<Null>"}}));
}

TEST_F(SqliteDatabaseTest, ConvertsAndChecksValuesForTheirFields) {
    auto db = defaultEngine().openDatabase(file, false, false, ";");
    auto rs = db->openRecordset("Results", RecordsetType::Dynaset);
    // Before addNew there is no current row to change: both setValue and update give 3020.
    EXPECT_EQ(errorNumber([&] { rs->setValue("Id", Value::fromNumber(1)); }), 3020);
    EXPECT_EQ(errorNumber([&] { rs->update(); }), 3020);
    rs->addNew();
    // All cases set values on the same pending row; 0 means the value was taken. update writes the
    // last value taken for each field: Par "ä"+19 x (20 characters, 21 bytes), Time 12 from " 12
    // ", the date with 12:30, Loc Null. Time accepts -32768 but not 32768 (3349). Text that cannot
    // be converted gives 3421. No Id or Value is taken: 3e9 is too large for Long and 1e39 too
    // large for Single.
    const std::vector<std::tuple<const char*, Value, int>> cases = {
        {"Par", Value::fromText(std::string(21, 'x')), 3163},
        {"Par", Value::fromText(std::string(20, 'x')), 0},
        {"Par", Value::fromText("\xC3\xA4" + std::string(19, 'x')), 0},  // characters, not bytes
        {"Time", Value::fromNumber(32768), 3349},
        {"Time", Value::fromNumber(-32768), 0},
        {"Time", Value::fromText(" 12 "), 0},
        {"Time", Value::fromText("twelve"), 3421},
        {"Id", Value::fromNumber(3e9), 3349},
        {"Value", Value::fromNumber(1e39), 3349},
        {"Date", Value::fromText("2001/01/31 12:30:00"), 0},
        {"Date", Value::fromText("not a date"), 3421},
        {"Loc", Value::null(), 0},
    };
    for (const auto& [field, value, number] : cases) {
        SCOPED_TRACE(field);
        // An error number of 0 means the call did not throw.
        EXPECT_EQ(errorNumber([&] { rs->setValue(field, value); }), number);
    }
    rs->update();
    rs->close();
    // Finds the new row by the date and time it was given, with Time 12 and Loc Null.
    auto check = db->openRecordset("SELECT [Time], [Date], [Loc] FROM [Results] WHERE [Date] = #2001/01/31 12:30:00#");
    EXPECT_EQ(allRows(*check), (Rows{{"12", "2001/01/31 12:30:00", "<Null>"}}));
}

TEST_F(SqliteDatabaseTest, ReplacesTablesAndTakesAnyNames) {
    auto db = defaultEngine().openDatabase(file, false, false, ";");
    // Adding a table that exists gives 3010; deleting an unknown one gives 3265. The table is then
    // deleted as "RESULTS", since table names ignore case.
    EXPECT_EQ(errorNumber([&] { db->appendTableDef(tabular()); }), 3010);
    EXPECT_EQ(errorNumber([&] { db->deleteTableDef("Nope"); }), 3265);
    db->deleteTableDef("RESULTS");
    EXPECT_TRUE(db->tableDefs().empty());
    // Table and field names holding "]", quotes and blanks.
    const TableDef odd{"Odd ] \"name\"", {{"a]b", FieldType::Text, 10}, {"say \"hi\"", FieldType::Long, 0}}, {}};
    // Names may hold "]", quotes and blanks.
    db->appendTableDef(odd);
    auto rs = db->openRecordset(odd.name, RecordsetType::Dynaset);
    rs->addNew();
    rs->setValue("a]b", Value::fromText("x'y\"z"));
    rs->setValue("say \"hi\"", Value::fromNumber(7));
    rs->update();
    rs->close();
    // Inside brackets a "]" is written twice, as in [a]]b]. Inside a double-quoted text a double
    // quote is written twice, and a single quote needs no doubling.
    EXPECT_EQ(allRows(*db->openRecordset("SELECT [a]]b], [say \"hi\"] FROM [Odd ]] \"name\"] WHERE [a]]b] = "
                                         "\"x'y\"\"z\"")),
              (Rows{{"x'y\"z", "7"}}));
    // tableDefs gives the name as defined, without the doubling used in statements.
    EXPECT_EQ(db->tableDefs().at(0).name, odd.name);

    // Each definition is refused with 3001: an empty name, no fields, two field names that differ
    // only by case, a Text field of size 0, and an unknown type code.
    const std::vector<TableDef> bad = {
        {"", {{"a", FieldType::Long, 0}}, {}},
        {"NoFields", {}, {}},
        {"Twice", {{"a", FieldType::Long, 0}, {"A", FieldType::Text, 5}}, {}},
        {"NoSize", {{"a", FieldType::Text, 0}}, {}},
        {"BadType", {{"a", static_cast<FieldType>(99), 0}}, {}},
    };
    for (const auto& def : bad) {
        SCOPED_TRACE(def.name);
        EXPECT_EQ(errorNumber([&] { db->appendTableDef(def); }), 3001);
    }
}

TEST(SqliteDatabaseFiles, OpenAndCreateFailures) {
    TempFolder folder;
    const auto missing = folder / "missing.mdb";
    // Starts at number 0, so an open that does not throw fails the checks below.
    DbError error(0, "");
    try {
        defaultEngine().openDatabase(missing, false, true, ";");
    } catch (const DbError& e) {
        error = e;
    }
    EXPECT_EQ(error.number(), 3024);
    // The message text names the full path of the missing file.
    EXPECT_EQ(error.text(), "Could not find file '" + missing.string() + "'.");
    // A folder gives 3051. An "Excel 8.0;" connect string gives 3170. A file in a missing folder
    // gives 3044. Creating over an existing file gives 3204.
    EXPECT_EQ(errorNumber([&] { defaultEngine().openDatabase(folder.path(), false, true, ";"); }), 3051);
    EXPECT_EQ(errorNumber([&] { defaultEngine().openDatabase(missing, false, true, "Excel 8.0;"); }), 3170);
    EXPECT_EQ(errorNumber([&] { defaultEngine().createDatabase(folder / "no" / "x.mdb", ";"); }), 3044);
    defaultEngine().createDatabase(folder / "x.mdb", std::string(locale) + ";")->close();
    EXPECT_EQ(errorNumber([&] { defaultEngine().createDatabase(folder / "x.mdb", ";"); }), 3204);
    // A new database is recognised by its content, whatever its name.
    std::filesystem::rename(folder / "x.mdb", folder / "x.dat");
    // Still opens with a ".dat" name and ";PWD=". The new database has no tables.
    auto db = defaultEngine().openDatabase(folder / "x.dat", false, false, ";PWD=");
    EXPECT_TRUE(db->tableDefs().empty());
}

}  // namespace
}  // namespace kyd::platform::tabledb
