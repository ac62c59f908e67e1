// Files of the desktop database program, read through the fixture database.
#include "TestSupport.h"

namespace kyd::platform::tabledb {
namespace {

using test::allRows;
using test::errorNumber;
using test::TempFolder;
using Rows = std::vector<std::vector<std::string>>;

class MdbDatabaseTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the fixture, opened with the third argument true. Opening the
    // same file with false fails with 3051, as IsReadOnly checks.
    void SetUp() override {
        file = test::copyFixture(folder);
        db = defaultEngine().openDatabase(file, false, true, ";");
    }

    TempFolder folder;
    std::filesystem::path file;
    std::unique_ptr<Database> db;
};

TEST_F(MdbDatabaseTest, ListsTablesWithFieldsTypeCodesAndProperties) {
    const auto defs = db->tableDefs();
    std::vector<std::string> names;
    for (const auto& d : defs) names.push_back(d.name);
    // User tables and the MSys tables, in the file's order; hidden storage tables are left out.
    EXPECT_NE(std::find(names.begin(), names.end(), "MSysObjects"), names.end());
    // Exactly one name does not begin with MSys, and DateTest, found below, is that one.
    EXPECT_EQ(std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.rfind("MSys", 0) != 0; }),
              1);
    const auto it = std::find_if(defs.begin(), defs.end(), [](const TableDef& d) { return d.name == "DateTest"; });
    ASSERT_NE(it, defs.end());
    // The table has a connect property holding an empty text. A property it lacks, such as
    // Description, gives nullopt.
    EXPECT_EQ(it->property("connect"), std::optional<std::string>(""));
    EXPECT_EQ(it->property("Description"), std::nullopt);
    // Memo is listed with size 0, and Text with 255.
    const std::vector<std::tuple<std::string, FieldType, int>> expected = {
        {"IDCol", FieldType::Long, 4},        {"DateTimeCol", FieldType::Date, 8}, {"DateCol", FieldType::Date, 8},
        {"TimeCol", FieldType::Date, 8},      {"LongTextCol", FieldType::Memo, 0},
        {"ShortTextCol", FieldType::Text, 255}};
    ASSERT_EQ(it->fields.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(it->fields[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(it->fields[i].type, std::get<1>(expected[i]));
        EXPECT_EQ(it->fields[i].size, std::get<2>(expected[i]));
    }
}

TEST_F(MdbDatabaseTest, ReadsRowsWithDatesBefore1900AndIn9999) {
    auto rs = db->openRecordset("DateTest", RecordsetType::Snapshot, dbForwardOnly);
    EXPECT_EQ(rs->fieldType("LongTextCol"), FieldType::Memo);
    EXPECT_EQ(rs->fieldType("ShortTextCol"), FieldType::Text);
    const Rows rows = allRows(*rs);
    ASSERT_EQ(rows.size(), 6u);
    // Dates with no time print only as year/month/day, zero-padded.
    EXPECT_EQ(rows[0], (std::vector<std::string>{"1", "2021/12/02", "2021/12/02", "2021/12/02", "Hello", "Hello"}));
    EXPECT_EQ(rows[1][0], "2");
    EXPECT_EQ(rows[1][1], "9999/01/01");
    EXPECT_EQ(rows[1][4], "Year 9999");
    EXPECT_EQ((std::vector<std::string>(rows[2].begin() + 1, rows[2].begin() + 4)),
              (std::vector<std::string>{"1898/01/01", "1899/01/01", "1900/01/01"}));
    EXPECT_EQ(rows[2][4], "Pre-1900 years");
    // The year 632 prints with four digits, as 0632.
    EXPECT_EQ(rows[3][1], "0632/01/01");
    // A CR LF inside a field comes back unchanged.
    EXPECT_EQ(rows[5][4], "New line\r\nin field");
}

TEST_F(MdbDatabaseTest, AnswersStatementsOnItsTables) {
    auto rows = [&](const std::string& sql) { return allRows(*db->openRecordset(sql, RecordsetType::Snapshot, 256)); };
    // The two rows dated before 1900 come back in descending id order.
    EXPECT_EQ(rows("SELECT [IDCol] FROM [DateTest] WHERE [DateCol] < #1900/01/01# ORDER BY [IDCol] DESC;"),
              (Rows{{"4"}, {"3"}}));
    // A table name in lower case still finds DateTest.
    EXPECT_EQ(rows("SELECT [IDCol], [DateTimeCol] FROM [datetest] WHERE [DateTimeCol] IN (#9999/01/01#);"),
              (Rows{{"2", "9999/01/01"}}));
    // The text comparison ignores case, so "HELLO" matches, and the text comes back as stored.
    EXPECT_EQ(rows("SELECT DISTINCT [ShortTextCol] FROM [DateTest] WHERE [ShortTextCol] IN (\"HELLO\", "
                   "\"Pre-1900 years\") ORDER BY [ShortTextCol];"),
              (Rows{{"Hello"}, {"Pre-1900 years"}}));
    auto rs = db->openRecordset("SELECT * FROM DateTest;");
    EXPECT_EQ(rs->fieldType("IDCol"), FieldType::Long);
    // A date field's value keeps the Date kind rather than becoming a number or a text.
    EXPECT_EQ(rs->value("DateCol").kind, Value::Kind::Date);
}

TEST_F(MdbDatabaseTest, IsReadOnly) {
    // Every write path fails with 3027 on this database.
    EXPECT_EQ(errorNumber([&] { db->deleteTableDef("DateTest"); }), 3027);
    EXPECT_EQ(errorNumber([&] { db->appendTableDef({"New", {{"a", FieldType::Long, 0}}, {}}); }), 3027);
    EXPECT_EQ(errorNumber([&] { db->openRecordset("DateTest", RecordsetType::Dynaset)->addNew(); }), 3027);
    // Asking for a writable opening of the file fails with 3051.
    EXPECT_EQ(errorNumber([&] { defaultEngine().openDatabase(file, false, false, ";"); }), 3051);
}

}  // namespace
}  // namespace kyd::platform::tabledb
