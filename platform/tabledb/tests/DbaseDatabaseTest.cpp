// dBase IV folders: tables written through the interface and read back by statements.
#include "platform/tabledb/DateCodec.h"
#include "TestSupport.h"

#include <chrono>

namespace kyd::platform::tabledb {
namespace {

using test::allRows;
using test::errorNumber;
using test::TempFolder;
using Rows = std::vector<std::vector<std::string>>;

// Builds a date value from a civil time by way of the storage form: storageFromCivil gives an
// optional storage number, which is dereferenced because every time passed here is a valid one.
// fromStorage then turns it into the value that Value::fromDate takes.
double dateOf(int y, int m, int d, int hh = 0, int mm = 0) {
    return dates::fromStorage(*dates::storageFromCivil({y, m, d, hh, mm, 0, 0}));
}

// Gives the six-field layout that the fixture and the large-table test share; only the table name
// changes between uses. Text fields carry their sizes of 20 and 25, and the other fields pass 0.
// When the folder is listed, they read back as Date 8, Integer 2, Long 4, and the Single field as
// Double 8.
TableDef layout(const std::string& name) {
    return {name,
            {{"SUBST", FieldType::Text, 20},
             {"STAT", FieldType::Text, 25},
             {"DATE", FieldType::Date, 0},
             {"TIME", FieldType::Integer, 0},
             {"VALUE", FieldType::Single, 0},
             {"ID", FieldType::Long, 0}},
            {}};
}

// Appends one row through addNew, setValue and update, with update as the step that stores the
// row. Date, time and id are wrapped here, while text and value come in as Values so a caller can
// pass Value::null().
void addRow(Recordset& rs, const Value& subst, const Value& stat, double date, int time, const Value& value, int id) {
    rs.addNew();
    rs.setValue("SUBST", subst);
    rs.setValue("STAT", stat);
    rs.setValue("DATE", Value::fromDate(date));
    rs.setValue("TIME", Value::fromNumber(time));
    rs.setValue("VALUE", value);
    rs.setValue("ID", Value::fromNumber(id));
    rs.update();
}

class DbaseDatabaseTest : public ::testing::Test {
protected:
    // Every test starts from a new folder holding export.dbf with four rows. Two BOD rows share a
    // STAT text with quotes, brackets, a comma and a UTF-8 letter. One COD row falls on the last
    // day of 9999, and one COD row has null STAT and VALUE.
    void SetUp() override {
        auto db = defaultEngine().openDatabase(folder.path(), false, false, "dBase IV;");
        // The folder is new, so deleting the table first must fail with 3265, the number for a
        // table that is not there.
        EXPECT_EQ(errorNumber([&] { db->deleteTableDef("export"); }), 3265);
        db->appendTableDef(layout("export"));
        auto rs = db->openRecordset("export", RecordsetType::Dynaset);
        const Value bod = Value::fromText("BOD"), quoted = Value::fromText("Loc \"A\", [1] \xC3\xA9");
        addRow(*rs, bod, quoted, dateOf(2001, 1, 31, 12, 30), 1230, Value::fromNumber(1.5), 1);
        // A date before 1900 and a value of 0.000012345, which is checked later to keep its small
        // digits.
        addRow(*rs, bod, quoted, dateOf(1850, 6, 1), 0, Value::fromNumber(0.000012345), 2);
        addRow(*rs, Value::fromText("COD"), Value::fromText("B"), dateOf(9999, 12, 31), 2359,
               Value::fromNumber(-1234567.0), 3);
        // Nulls go in for a Text field and the VALUE field, and are read back as null at the end
        // of the next test.
        addRow(*rs, Value::fromText("COD"), Value::null(), dateOf(2001, 1, 31), 1230, Value::null(), 4);
        rs->close();
        db->close();
    }

    TempFolder folder;
};

TEST_F(DbaseDatabaseTest, WritesADbfFileThatReadsBackThroughStatements) {
    EXPECT_TRUE(std::filesystem::exists(folder / "export.dbf"));
    // Opened again with the third argument true, the same setting that makes deletes fail with
    // 3027 in a later test; the kind name is written in lower case here.
    auto db = defaultEngine().openDatabase(folder.path(), false, true, "dbase IV;");
    // Snapshot recordsets opened with option 256 and turned into texts by allRows, where a null
    // shows as <Null>.
    auto rows = [&](const std::string& sql) { return allRows(*db->openRecordset(sql, RecordsetType::Snapshot, 256)); };
    // Table names match regardless of case: EXPORT finds export.dbf.
    EXPECT_EQ(rows("SELECT DISTINCT [SUBST] FROM [EXPORT];"), (Rows{{"BOD"}, {"COD"}}));
    // The table named by its file name, as the dBase readers name it.
    EXPECT_EQ(rows("SELECT DISTINCT [SUBST] FROM [export.DBF] ORDER BY [SUBST];"), (Rows{{"BOD"}, {"COD"}}));
    // A bare table name with its file ending, in any case, opens the whole table, so all four rows
    // come back.
    EXPECT_EQ(allRows(*db->openRecordset("Export.dbf")).size(), 4u);
    EXPECT_EQ(rows("SELECT DISTINCT [STAT] FROM [Export] ORDER BY [STAT];"),
              (Rows{{"<Null>"}, {"B"}, {"Loc \"A\", [1] \xC3\xA9"}}));
    // dBase dates hold no time of day: the time field carries it.
    EXPECT_EQ(rows("SELECT DISTINCT [DATE],[TIME] FROM [export] ORDER BY [DATE], [TIME];"),
              (Rows{{"1850/06/01", "0"}, {"2001/01/31", "1230"}, {"9999/12/31", "2359"}}));
    // Every kind of literal appears in IN lists: a doubled quote inside a text, dates between #
    // signs, and numbers. Only the two BOD rows match, because both COD rows fail the SUBST test,
    // and their VALUEs differ, so DISTINCT keeps both.
    EXPECT_EQ(rows("SELECT DISTINCT [SUBST], [STAT], [DATE], [TIME], [VALUE] FROM [export] WHERE ([SUBST] IN "
                   "(\"BOD\")) AND ([STAT] IN (\"Loc \"\"A\"\", [1] \xC3\xA9\")) AND ([DATE] IN "
                   "(#2001/01/31#,#1850/06/01#)) AND ( [TIME] IN (1230,0)) ORDER BY [STAT];")
                  .size(),
              2u);
    // Ordered by ID, so the rows come back in the order they were written.
    auto rs = db->openRecordset("SELECT [VALUE], [ID], [STAT], [DATE] FROM [export] ORDER BY [ID]");
    EXPECT_EQ(rs->fieldType("ID"), FieldType::Long);
    EXPECT_EQ(rs->fieldType("STAT"), FieldType::Text);
    EXPECT_EQ(rs->fieldType("DATE"), FieldType::Date);
    // VALUE was declared Single, yet 1.5 and, two rows later, -1234567.0 come back exactly.
    EXPECT_EQ(rs->value("VALUE").toNumber(), 1.5);
    rs->moveNext();
    EXPECT_NEAR(rs->value("VALUE").toNumber(), 0.000012345, 1e-11);  // small values keep their digits
    rs->moveNext();
    EXPECT_EQ(rs->value("VALUE").toNumber(), -1234567.0);
    rs->moveNext();
    // The fourth row's nulls read back as null, not as zero or empty text.
    EXPECT_TRUE(rs->value("VALUE").isNull());
    EXPECT_TRUE(rs->value("STAT").isNull());
}

TEST_F(DbaseDatabaseTest, ListsTheFolderAndReplacesTables) {
    // A copy under another name with an upper-case ending gives the folder two tables, while
    // notes.txt must not be listed.
    std::filesystem::copy_file(folder / "export.dbf", folder / "Second.DBF");
    test::writeFile(folder / "notes.txt", "not a table");
    auto db = defaultEngine().openDatabase(folder.path(), false, false, "DBASE IV;");
    const auto defs = db->tableDefs();
    // Only the two .dbf files are listed, in this order, named without their ending and in the
    // case of their file names.
    ASSERT_EQ(defs.size(), 2u);
    EXPECT_EQ(defs[0].name, "export");
    EXPECT_EQ(defs[1].name, "Second");
    const std::vector<std::tuple<std::string, FieldType, int>> expected = {
        {"SUBST", FieldType::Text, 20},   {"STAT", FieldType::Text, 25},     {"DATE", FieldType::Date, 8},
        {"TIME", FieldType::Integer, 2}, {"VALUE", FieldType::Double, 8}, {"ID", FieldType::Long, 4}};
    ASSERT_EQ(defs[1].fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(defs[1].fields[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(defs[1].fields[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(defs[1].fields[i].size, std::get<2>(expected[i]));
    }
    // Read, then replace in the same open database: the next statement sees the new rows.
    EXPECT_EQ(allRows(*db->openRecordset("SELECT COUNT(*) FROM [second]")), (Rows{{"4"}}));
    // Second.DBF already exists, so appending SECOND fails with 3010 even though the case differs.
    EXPECT_EQ(errorNumber([&] { db->appendTableDef(layout("SECOND")); }), 3010);
    // Deleting by a name that includes its ending removes the file itself.
    db->deleteTableDef("SECOND.dbf");
    EXPECT_FALSE(std::filesystem::exists(folder / "Second.DBF"));
    // After the delete, the bare name finds nothing, giving 3265.
    EXPECT_EQ(errorNumber([&] { db->deleteTableDef("Second"); }), 3265);
    // Appending with the ending in the name creates Second.dbf, its ending in the case it was
    // given.
    db->appendTableDef(layout("Second.dbf"));
    EXPECT_TRUE(std::filesystem::exists(folder / "Second.dbf"));
    auto rs = db->openRecordset("second", RecordsetType::Dynaset);
    addRow(*rs, Value::fromText("X"), Value::fromText("Y"), 0.0, 0, Value::fromNumber(1), 9);
    rs->close();
    // Both names, with and without the ending, read the new one-row table and not the four rows
    // counted earlier through this same database.
    EXPECT_EQ(allRows(*db->openRecordset("SELECT [ID] FROM [second]")), (Rows{{"9"}}));
    EXPECT_EQ(allRows(*db->openRecordset("SELECT [ID] FROM [second.dbf]")), (Rows{{"9"}}));
}

TEST_F(DbaseDatabaseTest, ChecksDefinitionsAndValuesForDbase) {
    auto db = defaultEngine().openDatabase(folder.path(), false, false, "dBase IV;");
    // A field name of eleven characters is refused with 3001.
    EXPECT_EQ(errorNumber([&] { db->appendTableDef({"t", {{"ELEVENCHARS", FieldType::Long, 0}}, {}}); }), 3001);
    // A LongBinary field is refused with the same number.
    EXPECT_EQ(errorNumber([&] { db->appendTableDef({"t", {{"B", FieldType::LongBinary, 0}}, {}}); }), 3001);
    // A table name holding a slash is refused as well.
    EXPECT_EQ(errorNumber([&] { db->appendTableDef({"a/b", {{"A", FieldType::Long, 0}}, {}}); }), 3001);
    auto rs = db->openRecordset("export", RecordsetType::Dynaset);
    rs->addNew();
    // SUBST is Text 20, so 21 characters fail with 3163 already at setValue, before update.
    EXPECT_EQ(errorNumber([&] { rs->setValue("SUBST", Value::fromText(std::string(21, 'x'))); }), 3163);
    // TIME is an Integer of 2 bytes, and 40000 lies outside the two-byte range, so it fails with
    // 3349.
    EXPECT_EQ(errorNumber([&] { rs->setValue("TIME", Value::fromNumber(40000)); }), 3349);
    // A second opening of the folder with the third argument true, next to the writer that is
    // still open; deleting through it fails with 3027.
    auto reader = defaultEngine().openDatabase(folder.path(), false, true, "dBase IV;");
    EXPECT_EQ(errorNumber([&] { reader->deleteTableDef("export"); }), 3027);
    // A folder that does not exist gives 3044.
    EXPECT_EQ(errorNumber([&] { defaultEngine().openDatabase(folder / "missing", false, true, "dBase IV;"); }),
              3044);
    // The connect text has settings before the kind name and no separator just before it. The
    // folder is created and starts with no tables.
    auto created = defaultEngine().createDatabase(folder / "new", ";LANGID=0x0409;CP=1252;COUNTRY=0dBase IV;");
    EXPECT_TRUE(std::filesystem::is_directory(folder / "new"));
    EXPECT_TRUE(created->tableDefs().empty());
}

// The distinct lists and value reads of a large table, as the table readers send them.
TEST(DbaseLargeTable, DistinctListsAndValueReadsOfAMillionRowsTakeSeconds) {
    TempFolder folder;
    constexpr int rowCount = 1'000'000;
    {
        // Writing happens in its own block, so the recordset and database are gone before timing
        // starts.
        auto db = defaultEngine().openDatabase(folder.path(), false, false, "dBase IV;");
        db->appendTableDef(layout("big"));
        auto rs = db->openRecordset("big", RecordsetType::Dynaset);
        // SUBST cycles through three texts with i % 3 and STAT through 100 texts with i % 100.
        const Value pars[] = {Value::fromText("BOD"), Value::fromText("COD"), Value::fromText("N")};
        for (int i = 0; i < rowCount; ++i) {
            rs->addNew();
            rs->setValue("SUBST", pars[i % 3]);
            rs->setValue("STAT", Value::fromText("L" + std::to_string(i % 100)));
            // The day advances every 300 rows. Since i / 300 reaches only 3333, days 0 to 3333 are
            // used, 3334 in all, and the wrap at 3650 never happens.
            rs->setValue("DATE", Value::fromDate(36526.0 + (i / 300) % 3650));
            // TIME takes the 24 values 0, 100, and so on up to 2300.
            rs->setValue("TIME", Value::fromNumber((i % 24) * 100));
            rs->setValue("VALUE", Value::fromNumber(i * 0.5));
            rs->setValue("ID", Value::fromNumber(i));
            rs->update();
        }
        rs->close();
    }
    // Only the four reads are timed, each through a fresh database opened with the third argument
    // true.
    const auto start = std::chrono::steady_clock::now();
    auto count = [&](const std::string& sql) {
        auto db = defaultEngine().openDatabase(folder.path(), false, true, "dbase IV;");
        auto rs = db->openRecordset(sql, RecordsetType::Snapshot, dbForwardOnly);
        std::size_t n = 0;
        for (; !rs->eof(); rs->moveNext()) ++n;
        return n;
    };
    EXPECT_EQ(count("SELECT DISTINCT [SUBST] FROM [big];"), 3u);
    EXPECT_EQ(count("SELECT DISTINCT [STAT] FROM [big] ORDER BY [STAT];"), 100u);
    // Every day spans 300 consecutive rows, and the last day 100, so each day covers all 24 values
    // of i % 24.
    EXPECT_EQ(count("SELECT DISTINCT [DATE],[TIME] FROM [big];"), 3334u * 24u);  // 3334 days, 24 hours each
    // VALUE is i * 0.5 and differs in every row, so DISTINCT removes nothing and the count equals
    // the number of matching rows.
    EXPECT_EQ(count("SELECT DISTINCT [SUBST], [STAT], [DATE], [TIME], [VALUE] FROM [big] WHERE ([SUBST] IN "
                    "(\"BOD\")) AND ([STAT] IN (\"L3\",\"L6\")) ORDER BY [STAT];"),
              6668u);  // i divisible by 3 with i mod 100 in {3, 6}
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The reads must finish within 60 seconds, and the time is printed either way.
    EXPECT_LT(seconds, 60.0);
    std::cout << "four reads of a million rows: " << seconds << " s\n";
}

}  // namespace
}  // namespace kyd::platform::tabledb
