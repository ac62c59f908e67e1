// Exporting to database tables: database files the program creates, dBase
// tables and the tables of interface files, in the three layouts, read back
// through the readers; field names of dBase columns; failures that leave the
// table that was there.
#include <gtest/gtest.h>

#include <map>

#include "TableTestSupport.h"
#include "WriteTestSupport.h"
#include "viewer/base/Utilities.h"
#include "viewer/dataset/ExportFieldNames.h"

namespace kyd::dataset::test {
namespace {

using Keys = std::map<std::string, std::string>;

// Reads every record of the table as text, one inner vector per record, with the cells in the
// recordset's field order. An empty table gives an empty result. The tests use it to count written
// rows and to compare single cells.
std::vector<std::vector<std::string>> tableRows(const std::string& database,
                                                const std::string& connect,
                                                const std::string& table) {
    auto d = db::defaultEngine().openDatabase(database, false, true, connect);
    auto rs = d->openRecordset(table);
    std::vector<std::vector<std::string>> rows;
    // The loop tests eof before each read and calls moveNext after it, so a table with no records
    // adds no rows.
    for (; !rs->eof(); rs->moveNext()) {
        rows.emplace_back();
        for (std::size_t i = 0; i < rs->fields().size(); ++i)
            rows.back().push_back(rs->value(i).toText());
    }
    return rows;
}

// Looks the table up by exact, case-sensitive name among the database's definitions. When no
// definition matches, it records a non-fatal test failure and returns a default definition without
// fields, so the test goes on and a following comparison of field names fails as well.
db::TableDef tableDef(const std::string& database, const std::string& connect,
                      const std::string& table) {
    auto d = db::defaultEngine().openDatabase(database, false, true, connect);
    for (const db::TableDef& def : d->tableDefs())
        if (def.name == table) return def;
    ADD_FAILURE() << "no table " << table;
    return {};
}

// Keeps the definition's order, so comparisons check both the names of the layout and the order of
// its columns.
std::vector<std::string> fieldNames(const db::TableDef& def) {
    std::vector<std::string> found;
    for (const auto& field : def.fields) found.push_back(field.name);
    return found;
}

// Adds helpers that write interface files into the scratch folder for the table exports.
class WriteTableTest : public WriteFixture {
  protected:
    // Writes a [General] section with one key=value line per entry, ending in CRLF. The keys come
    // out in the map's sorted order, not in the order given. Each call with the default name
    // overwrites the same table.kyd, so the folder holds only one of them however many are
    // written.
    std::string writeKyd(const Keys& keys, const std::string& name = "table.kyd") {
        std::string content = "[General]\r\n";
        for (const auto& [key, value] : keys) content += key + "=" + value + "\r\n";
        return write(name, content);
    }

    // An interface file on the exported table of river.mdb.
    std::string exportedTableKyd(const std::string& layout, const std::string& valField) {
        // Uses the connect string ";" that the export and tableRows also use, so the reader opens
        // the database the export created. For the matrix layouts valField is a comma-separated
        // list of columns.
        return writeKyd({{"Type", layout},
                         {"Database", path("river.mdb")},
                         {"Table", "Kyd_Export"},
                         {"Source", ";"},
                         {"ParField", "Parameter"},
                         {"LocField", "Location"},
                         {"DateField", "Date"},
                         {"ValField", valField}});
    }
};

TEST_F(WriteTableTest, DatabaseFileIsCreatedAndItsTableReplacedInEveryLayout) {
    // TABULAR has one row per value: 2 locations × 2 parameters × 3 steps = 12, less the missing
    // value of Loc B and BOD at the second step, gives 11. The matrix layouts have one row per
    // location and date or per parameter and date (2 × 3 = 6), and a missing cell does not drop
    // its row.
    const struct {
        const char* layout;
        const char* valField;
        std::vector<std::string> fields;
        std::size_t rows;
    } cases[] = {
        {"TABULAR", "Value", {"Parameter", "Location", "Date", "Value"}, 11},  // no missing row
        {"MATRIXPAR", "BOD, COD", {"Location", "Date", "BOD", "COD"}, 6},
        {"MATRIXLOC", "Loc A, Loc B", {"Parameter", "Date", "Loc A", "Loc B"}, 6},
    };
    const std::string database = path("river.mdb");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.layout);
        // Each layout starts with no file, so the first export has to create the database.
        std::filesystem::remove(database);
        kyd_.strDBType(c.layout);
        Selection s;
        ASSERT_EQ(exportTo(database, s), 0) << kyd_.strLastError();
        EXPECT_EQ(fieldNames(tableDef(database, ";", "Kyd_Export")), c.fields);
        EXPECT_EQ(tableRows(database, ";", "Kyd_Export").size(), c.rows);
        const std::string kyd = exportedTableKyd(c.layout, c.valField);
        expectRoundTrip(kyd, s);

        // A second export replaces the table; the database's other tables stay.
        {
            // Adds a table Other with one Long field and the single row 7. The second export has
            // to leave it in place.
            auto d = db::defaultEngine().openDatabase(database, false, false, ";");
            addTable(*d, "Other", {{"X", db::FieldType::Long, 0}}, {{num(7)}});
            d->close();
        }
        // Changes every value (the missing one is set again by fill), so the round trip shows that
        // the table was replaced and not kept.
        s.fill(0.75f);
        ASSERT_EQ(exportTo(database, s), 0) << kyd_.strLastError();
        expectRoundTrip(kyd, s);
        EXPECT_EQ(tableRows(database, ";", "Other"),
                  (std::vector<std::vector<std::string>>{{"7"}}));
    }
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"river.mdb", "table.kyd"}));
}

// The cases count characters, not bytes: the accented name has 21 characters in 23 bytes and gets
// 25, the same as 21 plain letters. Up to 20 characters the width stays at 20.
TEST_F(WriteTableTest, TextFieldsAreWideEnoughForTheNames) {
    const struct {
        std::string name;
        int width;
    } cases[] = {{"BOD", 20},
                 {std::string(20, 'x'), 20},
                 {std::string(21, 'x'), 25},
                 {"\xC3\xA9t\xC3\xA9" + std::string(18, 'x'), 25}};  // 21 characters, 23 bytes
    for (const auto& c : cases) EXPECT_EQ(funTextFieldWidth({"A", c.name}), c.width) << c.name;

    // A 26-character location gives a 30-wide location field, while the parameter field of the
    // short names stays at 20. Together with the cases above this matches rounding up to a
    // multiple of five, with 20 as the least width.
    Selection s;
    s.loc = names({"Loc A", std::string(26, 'L')});
    ASSERT_EQ(exportTo(path("river.mdb"), s), 0) << kyd_.strLastError();
    const db::TableDef def = tableDef(path("river.mdb"), ";", "Kyd_Export");
    EXPECT_EQ(def.fields[0].size, 20);
    EXPECT_EQ(def.fields[1].size, 30);
}

TEST_F(WriteTableTest, DbaseTableReadsBackThroughTheDbaseReader) {
    kyd_.strDBFieldPar("SUBST");
    kyd_.strDBFieldLoc("STAT");
    kyd_.strDBFieldDat("DATE");
    kyd_.strDBFieldTim("TIME");
    kyd_.strDBFieldVal("VALUE");
    Selection s;
    ASSERT_EQ(exportTo(path("River.DBF"), s), 0) << kyd_.strLastError();
    // The table is the .DBF file itself, and the export leaves no other file beside it.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"River.DBF"}));
    expectRoundTrip(path("River.DBF"), s);

    // Replaced in place; another file of the same table name goes.
    write("river.dbf", "an older copy of the table");
    s.fill(0.75f);
    ASSERT_EQ(exportTo(path("River.DBF"), s), 0) << kyd_.strLastError();
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"River.DBF"}));
    expectRoundTrip(path("River.DBF"), s);
}

// The cases show the rules. Names are upper-cased. Leading characters that are not letters are
// dropped, and blanks inside become underscores. Names are cut to ten characters. A name that
// clashes without regard to case gets a number, with the name shortened to stay at ten
// (PHOSPHORU1). A name without letters becomes FIELD plus its position. A clash with a fixed field
// adds 1.
TEST_F(WriteTableTest, DbaseColumnNames) {
    const struct {
        std::vector<std::string> names;
        std::vector<std::string> columns;
    } cases[] = {
        {{"1-Chlorophyll", "Chloride"}, {"CHLOROPHYL", "CHLORIDE"}},
        {{"Nitrate a", "Nitrate b"}, {"NITRATE_A", "NITRATE_B"}},
        {{"Oxygen", "Oxygen", "oxygen"}, {"OXYGEN", "OXYGEN1", "OXYGEN2"}},
        {{"Phosphorus total", "Phosphorus tot."}, {"PHOSPHORUS", "PHOSPHORU1"}},
        {{"BOD", "12.5", "%"}, {"BOD", "FIELD2", "FIELD3"}},
        {{"date", "Location"}, {"DATE1", "LOCATION1"}},  // apart from the fixed fields
    };
    // MATRIXPAR with a date field and no time field, so the columns are Location and Date, then
    // one per parameter.
    kyd_.strDBType("MATRIXPAR");
    kyd_.strDBFieldDat("Date");
    kyd_.strDBFieldTim("");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns.front());
        Selection s;
        s.par = names(c.names);
        // The values must fit the names: 2 locations and 3 steps as in the default selection, with
        // as many parameters as the case has.
        s.values = makeValueArray(2, s.par.count(), 3, 1.0f);
        ASSERT_EQ(exportTo(path("cols.dbf"), s), 0) << kyd_.strLastError();
        std::vector<std::string> expected = {"Location", "Date"};
        expected.insert(expected.end(), c.columns.begin(), c.columns.end());
        const std::vector<std::string> got =
            fieldNames(tableDef(folder_.string(), "dBase IV;", "cols"));
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
            EXPECT_TRUE(base::iequals(got[i], expected[i])) << got[i];
    }
    // Outside dBase the names stay; without a count no number is added.
    EXPECT_EQ(funFieldName(false, "1-Chlorophyll", {}, 0), "1-Chlorophyll");
    // The arguments are the dBase flag, the name, the names already taken and a count. With
    // std::nullopt no number is added, so "12" becomes FIELD and Oxygen stays OXYGEN even though
    // OXYGEN is taken.
    EXPECT_EQ(funFieldName(true, "12", {}, std::nullopt), "FIELD");
    EXPECT_EQ(funFieldName(true, "Oxygen", {"OXYGEN"}, std::nullopt), "OXYGEN");
    // The leading blank and é are dropped. The é inside becomes a single underscore although it is
    // two bytes, and the result is cut to ten characters.
    EXPECT_EQ(funFieldName(true, " \xC3\xA9tat du r\xC3\xA9seau", {}, 0), "TAT_DU_R_S");
}

TEST_F(WriteTableTest, NumericLocationIdsAreWrittenAsNumbers) {
    // Makes the location field Long, as the definition check below requires.
    kyd_.blnNumericLocationIds(true);
    Selection s;
    s.loc = names({"101", "202"});
    ASSERT_EQ(exportTo(path("river.mdb"), s), 0) << kyd_.strLastError();
    EXPECT_EQ(tableDef(path("river.mdb"), ";", "Kyd_Export").fields[1].type, db::FieldType::Long);
    expectRoundTrip(exportedTableKyd("TABULAR", "Value"), s);

    // A location that is no number: the export fails, the table written before stays.
    const std::string before = content(path("river.mdb"));
    Selection bad;
    bad.loc = names({"101", "Loc B"});
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(path("river.mdb"), bad), 18);
    EXPECT_NE(kyd_.strLastError().find("Loc B"), std::string::npos);
    EXPECT_EQ(content(path("river.mdb")), before);

    // The same for a dBase table.
    ASSERT_EQ(exportTo(path("river.dbf"), s), 0) << kyd_.strLastError();
    const std::string dbf = content(path("river.dbf"));
    EXPECT_EQ(exportTo(path("river.dbf"), bad), 18);
    EXPECT_EQ(content(path("river.dbf")), dbf);
    // table.kyd comes from exportedTableKyd. No other files remain after the failed exports.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"river.dbf", "river.mdb", "table.kyd"}));
}

// An unreadable database keeps its bytes and the error names it. Targets in a folder that does not
// exist fail with 18, and no folder is created.
TEST_F(WriteTableTest, DatabasesThatCannotBeWritten) {
    const std::string garbage = write("broken.mdb", "not a database at all");
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(garbage, Selection()), 18);
    EXPECT_NE(kyd_.strLastError().find("broken.mdb"), std::string::npos);
    EXPECT_EQ(content(garbage), "not a database at all");

    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(path("no/such/folder/river.dbf"), Selection()), 18);
    EXPECT_FALSE(kyd_.strLastError().empty());
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(path("no/such/folder/river.mdb"), Selection()), 18);
    EXPECT_FALSE(kyd_.strLastError().empty());
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"broken.mdb"}));
}

// A table name with brackets and a semicolon, and parameters with quotes and SQL text. The Keep
// table keeps its one row. The export table is found under the literal name with 11 rows, and the
// second parameter (index 2, counted from 1) appears unchanged in the Parameter field.
TEST_F(WriteTableTest, NamesReachTheDatabaseAsNamesAndValues) {
    makeDatabase(path("river.mdb"), "Keep", {{"X", db::FieldType::Long, 0}}, {{num(1)}});
    kyd_.strDBTable("T]; DROP TABLE [Keep");
    Selection s;
    s.par = names({"BOD \"x\"", "a'); DROP TABLE Keep; --"});
    ASSERT_EQ(exportTo(path("river.mdb"), s), 0) << kyd_.strLastError();
    EXPECT_EQ(tableRows(path("river.mdb"), ";", "Keep").size(), 1u);
    const auto rows = tableRows(path("river.mdb"), ";", "T]; DROP TABLE [Keep");
    ASSERT_EQ(rows.size(), 11u);
    EXPECT_TRUE(
        std::any_of(rows.begin(), rows.end(), [&](const auto& row) { return row[0] == s.par[2]; }));
}

// A missing interface file shows a message with help context 7000 and gives 18.
TEST_F(WriteTableTest, InterfaceFileTargets) {
    // Missing file: the message, code 18.
    EXPECT_EQ(exportTo(path("none.kyd"), Selection()), 18);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_NE(shown()[0].text.find("none.kyd"), std::string::npos);
    EXPECT_EQ(shown()[0].helpContext, 7000);

    const Keys full = {{"Type", "TABULAR"}, {"Database", "river.db"}, {"Table", "T"},
                       {"Source", ";"},     {"ParField", "P"},        {"LocField", "L"},
                       {"DateField", "D"},  {"ValField", "V"}};
    // MATRIXTIM and RAM1 give 1, like file types that are not written. An empty required key gives
    // 23. Which keys are required depends on the layout: MATRIXPAR needs LocField and MATRIXLOC
    // needs ParField.
    const struct {
        const char* type;
        const char* empty;
        KydError code;
    } cases[] = {{"MATRIXTIM", "", 1},          {"RAM1", "", 1},
                 {"TABULAR", "ParField", 23},   {"TABULAR", "LocField", 23},
                 {"MATRIXPAR", "LocField", 23}, {"MATRIXLOC", "ParField", 23},
                 {"TABULAR", "DateField", 23},  {"TABULAR", "ValField", 23},
                 {"TABULAR", "Database", 23},   {"TABULAR", "Table", 23},
                 {"TABULAR", "Source", 23}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.empty);
        Keys keys = full;
        keys["Type"] = c.type;
        // An empty entry in a case keeps all keys of the full set.
        if (*c.empty) keys[c.empty] = "";
        EXPECT_EQ(exportTo(writeKyd(keys), Selection()), c.code);
    }
    // river.db is never created, because every case fails before a database is opened.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"table.kyd"}));
}

// The layout name is accepted in lower case. The relative Database is resolved beside the
// interface file, in the scratch folder.
TEST_F(WriteTableTest, InterfaceFileTableWithATimeFieldKeepsTheTimeOfDay) {
    // A relative database that is nowhere yet is made beside the interface file.
    const std::string kyd = writeKyd({{"Type", "tabular"},
                                      {"Database", "results.db"},
                                      {"Table", "Results"},
                                      {"Source", ";"},
                                      {"ParField", "P"},
                                      {"LocField", "L"},
                                      {"DateField", "D"},
                                      {"TimField", "Tm"},
                                      {"ValField", "V"}});
    Selection s;
    ASSERT_EQ(exportTo(kyd, s), 0) << kyd_.strLastError();
    EXPECT_EQ(fieldNames(tableDef(path("results.db"), ";", "Results")),
              (std::vector<std::string>{"P", "L", "D", "Tm", "V"}));
    expectRoundTrip(kyd, s);
    // The date field holds the day, the time field the time of day.
    for (const auto& row : tableRows(path("results.db"), ";", "Results")) {
        // Ten characters is a day without a time. The steps fall at midnight and at 12:30, so the
        // time field reads "0" or "1230".
        EXPECT_EQ(row[2].size(), 10u) << row[2];
        EXPECT_TRUE(row[3] == "0" || row[3] == "1230") << row[3];
    }
}

// The Database key names a folder. The given field names become dBase names (Station to STATION,
// "Time of day" to TIME_OF_DA). MATRIXPAR needs no ParField.
TEST_F(WriteTableTest, InterfaceFileOnADbaseFolder) {
    std::filesystem::create_directory(folder_ / "dbase");
    const std::string kyd = writeKyd({{"Type", "MATRIXPAR"},
                                      {"Database", path("dbase")},
                                      {"Table", "river"},
                                      {"Source", "dBase IV;"},
                                      {"LocField", "Station"},
                                      {"DateField", "Date"},
                                      {"TimField", "Time of day"},
                                      {"ValField", "bod, cod"}});
    Selection s;
    ASSERT_EQ(exportTo(kyd, s), 0) << kyd_.strLastError();
    EXPECT_EQ(fieldNames(tableDef(path("dbase"), "dBase IV;", "river")),
              (std::vector<std::string>{"STATION", "DATE", "TIME_OF_DA", "BOD", "COD"}));
    // Read back with the field names as the table has them.
    const std::string reader = writeKyd({{"Type", "MATRIXPAR"},
                                         {"Database", path("dbase")},
                                         {"Table", "river"},
                                         {"Source", "dBase IV;"},
                                         {"LocField", "STATION"},
                                         {"DateField", "DATE"},
                                         {"TimField", "TIME_OF_DA"},
                                         {"ValField", "BOD, COD"}},
                                        "reader.kyd");
    // The reader is written under another name, so table.kyd, which the export used, stays as it
    // was.
    expectRoundTrip(reader, s);
}

}  // namespace
}  // namespace kyd::dataset::test
