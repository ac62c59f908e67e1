// Reading database tables through interface files: the three value layouts
// with and without a time field, text and numeric location fields, odd names,
// rows that match nothing, and databases that are missing or no databases.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "DatasetTestSupport.h"
#include "TableTestSupport.h"

namespace kyd::dataset::test {
namespace {

// One hour as a fraction of a day; 12.5 * kHour is the 12:30 step that the integer time field
// below writes as 1230.
constexpr double kHour = 1.0 / 24.0;
// Added to every test date in readValues before the dates reach funGetVal.
constexpr double kJulianDateZero = 2415018.5;

// Each test builds its own database and interface files in the fixture's folder. kyd_ is the
// reader under test; the tests expect 0 on success, 21 when a database, table, field or value
// cannot be read, and 24 when no row matches.
class InterfaceReadTest : public DatasetFixture {
  protected:
    // The one database name most tests use; the failure test overwrites it with files that are not
    // databases.
    std::string database() const { return path("river.db"); }

    std::string writeKyd(const std::map<std::string, std::string>& keys,
                         const std::string& name = "table.kyd") {
        // The file starts with a [General] section naming the database by its full path, with CRLF
        // line ends. Other tests write LF files by hand, so both line endings are exercised.
        std::string content = "[General]\r\nDatabase=" + database() + "\r\nSource=;\r\n";
        // std::map iterates in key order, so the keys follow in alphabetical order, not in the
        // order given at the call.
        for (const auto& [key, value] : keys) content += key + "=" + value + "\r\n";
        return write(name, content);
    }

    // Values of the selection; indices 1..n unless given.
    KydError readValues(const std::string& file, const std::vector<std::string>& par,
                        const std::vector<std::string>& loc, const std::vector<double>& dates,
                        bool allPar, bool allLoc, bool allTim, ValueArray& values,
                        IntList parIdx = {}, IntList locIdx = {}) {
        std::vector<double> julians;
        for (double d : dates) julians.push_back(d + kJulianDateZero);
        // Indices are filled only when the caller passes none; the MatrixPar test passes its own
        // to map selected parameters to column codes, with -1 for none.
        if (parIdx.empty()) parIdx = allIndices(static_cast<int>(par.size()));
        if (locIdx.empty()) locIdx = allIndices(static_cast<int>(loc.size()));
        // Each date also gets the text "-" and a 1-based step index, beside the shifted numbers.
        return kyd_.funGetVal(file, names(par), parIdx, names(loc), locIdx,
                              names(std::vector<std::string>(dates.size(), "-")), doubles(julians),
                              allIndices(static_cast<int>(dates.size())), values, 0, 0, allPar,
                              allLoc, allTim);
    }

    // Sorted copy, for comparing lists whose order the reader does not promise, such as parameters
    // gathered from rows.
    static std::vector<std::string> sorted(std::vector<std::string> items) {
        std::sort(items.begin(), items.end());
        return items;
    }
};

TEST_F(InterfaceReadTest, TabularWithATimeField) {
    // Five rows over two parameters, two locations and the times of day 0 and 1230. BOD/A appears
    // at both times, and the COD/A row at 12:30 holds Null.
    makeDatabase(database(), "Results",
                 {{"P", db::FieldType::Text, 20},
                  {"L", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"Tm", db::FieldType::Integer, 0},
                  {"V", db::FieldType::Double, 0}},
                 {{txt("BOD"), txt("B"), date(kJan1), num(0), num(1)},
                  {txt("BOD"), txt("A"), date(kJan1), num(1230), num(2)},
                  {txt("COD"), txt("A"), date(kJan1), num(0), num(3)},
                  {txt("COD"), txt("A"), date(kJan1), num(1230), null()},
                  {txt("BOD"), txt("A"), date(kJan1), num(0), num(5)}});
    // The type text is padded and in lower case, and is still read as tabular.
    const std::string file = writeKyd({{"Type", " tabular "},
                                       {"Table", "Results"},
                                       {"ParField", "P"},
                                       {"LocField", "L"},
                                       {"DateField", "D"},
                                       {"TimField", "Tm"},
                                       {"ValField", "V"}});
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(list.items), (std::vector<std::string>{"BOD", "COD"}));
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0);
    EXPECT_EQ(list, names({"A", "B"}));
    DoubleList times;
    bool equidistant = false;
    // The distinct steps come back in no promised order, so they are sorted. Five rows give two
    // steps: kJan1 and kJan1 + 12:30.
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, true), 0);
    std::vector<double> got = times.items;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NEAR(got[1], kJan1 + 12.5 * kHour, 1e-9);

    // One parameter, every location, the step at 12:30 only: the 1230 row and no other.
    ValueArray values;
    // Results are indexed as at(location, parameter, step), 1-based in selection order.
    ASSERT_EQ(
        readValues(file, {"BOD"}, {"A", "B"}, {kJan1 + 12.5 * kHour}, false, true, false, values),
        0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 2.0f);
    // Location B has a row only at 00:00, so its 12:30 slot stays at the missing value -999.99.
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), -999.99f);

    // Everything: the Null value is skipped.
    ASSERT_EQ(readValues(file, {"BOD", "COD"}, {"A", "B"}, {kJan1, kJan1 + 12.5 * kHour}, true,
                         true, true, values),
              0);
    // With every flag set, BOD/A at 00:00 is 5, BOD/B is 1 and COD/A at 00:00 is 3. The Null of
    // COD/A at 12:30 leaves -999.99.
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 5.0f);
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), 3.0f);
    EXPECT_FLOAT_EQ(values.at(1, 2, 2), -999.99f);

    // A selection no row matches: 24, the values stay missing.
    ASSERT_EQ(readValues(file, {"BOD"}, {"A"}, {kJan1 + 2}, false, false, false, values), 24);
    // The slot is set to the missing value even though the call reports no match.
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), -999.99f);
}

TEST_F(InterfaceReadTest, NumericLocationFieldsAndValuesThatAreNoNumbers) {
    // Location is a Long column and the value a Text column: locations come back as their decimal
    // texts, and numeric value texts are converted.
    makeDatabase(database(), "Stations",
                 {{"P", db::FieldType::Text, 20},
                  {"L", db::FieldType::Long, 0},
                  {"D", db::FieldType::Date, 0},
                  {"V", db::FieldType::Text, 20}},
                 {{txt("BOD"), num(102), date(kJan1), txt("2.5")},
                  {txt("BOD"), num(101), date(kJan1), txt("1.5")},
                  {txt("BOD"), num(103), date(kJan1), txt("n/a")},
                  {txt("BOD"), num(101), date(kJan1 + kHour), txt("7")}});
    const std::string file = writeKyd({{"Type", "TABULAR"},
                                       {"Table", "Stations"},
                                       {"ParField", "P"},
                                       {"LocField", "L"},
                                       {"DateField", "D"},
                                       {"ValField", "V"}});
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0) << kyd_.strLastError();
    // Three distinct stations from four rows, in ascending order.
    EXPECT_EQ(list, names({"101", "102", "103"}));

    ValueArray values;
    // allPar is set while locations are limited to 101 and 103 and the step to kJan1, so 102 and
    // the 01:00 row of 101 are not read.
    ASSERT_EQ(readValues(file, {"BOD"}, {"101", "103"}, {kJan1}, true, false, false, values), 0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 1.5f);
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), -999.99f);  // "n/a" is skipped
    // A value text that is no number is dropped without any message box.
    EXPECT_TRUE(shown().empty());
}

TEST_F(InterfaceReadTest, LocationsOutsideTheSelectionAreReportedPerRow) {
    // Both B rows lie outside the one-location selection below, even though that read sets allPar,
    // allLoc and allTim.
    makeDatabase(database(), "T",
                 {{"P", db::FieldType::Text, 20},
                  {"L", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"V", db::FieldType::Double, 0}},
                 {{txt("BOD"), txt("A"), date(kJan1), num(1)},
                  {txt("BOD"), txt("B"), date(kJan1), num(2)},
                  {txt("COD"), txt("B"), date(kJan1), num(3)}});
    const std::string file = writeKyd({{"Type", "TABULAR"},
                                       {"Table", "T"},
                                       {"ParField", "P"},
                                       {"LocField", "L"},
                                       {"DateField", "D"},
                                       {"ValField", "V"}});
    ValueArray values;
    ASSERT_EQ(readValues(file, {"BOD", "COD"}, {"A"}, {kJan1}, true, true, true, values), 0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 1.0f);
    // There is one message per row whose location is not selected, so the two B rows give two,
    // each with an OK button. The read still returns 0.
    ASSERT_EQ(shown().size(), 2u);
    EXPECT_EQ(shown()[0].text, "Internal error: location index not found in funGetValMDB");
    EXPECT_EQ(shown()[0].buttons, platform::MsgButtons::OK);
}

TEST_F(InterfaceReadTest, MatrixParReadsOneColumnPerParameter) {
    // MATRIXPAR layout: each parameter is its own value column, here a Double and a Single column,
    // and there is no parameter field.
    makeDatabase(database(), "Columns",
                 {{"L", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"BOD", db::FieldType::Double, 0},
                  {"COD", db::FieldType::Single, 0}},
                 {{txt("B"), date(kJan1), num(5), num(6)},
                  {txt("A"), date(kJan1), num(1), num(2)},
                  {txt("A"), date(kJan1 + kHour), num(3), null()}});
    // ValField lists the columns separated by a comma and a space; the parameters and their codes
    // 1 and 2 follow that order.
    const std::string file = writeKyd({{"Type", "MATRIXPAR"},
                                       {"Table", "Columns"},
                                       {"LocField", "L"},
                                       {"DateField", "D"},
                                       {"ValField", "BOD, COD"}});
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0);
    EXPECT_EQ(list, names({"BOD", "COD"}));
    EXPECT_EQ(codes, ints({1, 2}));
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(list, names({"A", "B"}));
    DoubleList times;
    bool equidistant = false;
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, true), 0);
    EXPECT_EQ(times.count(), 2);

    // A selected parameter that is no column of this table (another file's) is left out.
    ValueArray values;
    // The selection order differs from the column order: COD is at position 1 with code 2, NH4 has
    // code -1, and BOD is at position 3 with code 1. Results land by selection position, so
    // at(1,1,1) is A's COD value 2 and at(1,3,1) is A's BOD value 1.
    ASSERT_EQ(readValues(file, {"COD", "NH4", "BOD"}, {"A", "B"}, {kJan1, kJan1 + kHour}, false,
                         false, false, values, ints({2, -1, 1})),
              0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(values.at(1, 3, 1), 1.0f);
    EXPECT_FLOAT_EQ(values.at(1, 3, 2), 3.0f);
    EXPECT_FLOAT_EQ(values.at(1, 1, 2), -999.99f);  // Null
    // Location B is row 2 of the array, holding COD 6 and BOD 5.
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), 6.0f);
    EXPECT_FLOAT_EQ(values.at(2, 3, 1), 5.0f);
    // Position 2, NH4, matches no column and stays missing.
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), -999.99f);

    // Quoted items: the parameters listed are the columns read.
    const std::string quoted = writeKyd({{"Type", "MATRIXPAR"},
                                         {"Table", "Columns"},
                                         {"LocField", "L"},
                                         {"DateField", "D"},
                                         {"ValField", "\"BOD\",\"COD\""}},
                                        "quoted.kyd");
    // The quotes around each column name are stripped from the listed parameter names.
    ASSERT_EQ(kyd_.funGetPar(quoted, list, codes, false), 0);
    EXPECT_EQ(list, names({"BOD", "COD"}));
    // The names just read are passed back as the selection, with allPar set, to read location A at
    // kJan1.
    ASSERT_EQ(readValues(quoted, list.items, {"A"}, {kJan1}, true, false, false, values), 0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), 2.0f);
}

TEST_F(InterfaceReadTest, MatrixLocReadsOneColumnPerLocation) {
    // MATRIXLOC layout: the locations are the value columns, one of them with a comma in its name,
    // and the table name holds a space.
    makeDatabase(database(), "Matrix loc",
                 {{"P", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"Tm", db::FieldType::Long, 0},
                  {"North", db::FieldType::Double, 0},
                  {"South, side", db::FieldType::Double, 0}},
                 {{txt("BOD"), date(kJan1), num(0), num(1), num(2)},
                  {txt("COD"), date(kJan1), num(0), num(3), num(4)},
                  {txt("BOD"), date(kJan1), num(100), num(5), null()}});
    // The column name holding a comma is quoted in ValField; the unquoted North stands beside it.
    const std::string file = writeKyd({{"Type", "MATRIXLOC"},
                                       {"Table", "Matrix loc"},
                                       {"ParField", "P"},
                                       {"DateField", "D"},
                                       {"TimField", "Tm"},
                                       {"ValField", "North, \"South, side\""}});
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0);
    // The location list keeps the ValField order, with the quotes removed.
    EXPECT_EQ(list, names({"North", "South, side"}));
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(list.items), (std::vector<std::string>{"BOD", "COD"}));

    ValueArray values;
    // Locations are selected in reverse column order. The Tm value 100 puts the third row at kJan1
    // + 1 hour, the step that holds North 5 and a Null for South.
    ASSERT_EQ(readValues(file, {"BOD"}, {"South, side", "North"}, {kJan1, kJan1 + kHour}, false,
                         true, false, values),
              0)
        << kyd_.strLastError();
    // Row 1 is "South, side", with 2 at 00:00; row 2 is North, with 1 and then 5.
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 2.0f);
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(values.at(2, 1, 2), 5.0f);
    EXPECT_FLOAT_EQ(values.at(1, 1, 2), -999.99f);

    // A non-numeric text in a value column ends the read.
    makeDatabase(path("text.db"), "M",
                 {{"P", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"X", db::FieldType::Text, 20}},
                 {{txt("BOD"), date(kJan1), txt("high")}});
    // LF line ends, and Type written after [General]. The selected location X is the name of the
    // only value column, which holds a non-numeric text.
    const std::string textFile =
        write("text.kyd", "[General]\nType=MATRIXLOC\nDatabase=" + path("text.db") +
                              "\nSource=;\nTable=M\nParField=P\nDateField=D\nValField=X\n");
    // Cleared first, so the check below can only see an error from this read.
    kyd_.ClearLastError();
    EXPECT_EQ(readValues(textFile, {"BOD"}, {"X"}, {kJan1}, true, true, true, values), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());
}

TEST_F(InterfaceReadTest, DateTimeTimeFieldsAddTheirTimeOfDay) {
    // The time field is a Date column. Its value is a time of day added to D: 12:30 for the first
    // row and midnight for the second.
    makeDatabase(database(), "T",
                 {{"P", db::FieldType::Text, 20},
                  {"L", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"Tm", db::FieldType::Date, 0},
                  {"V", db::FieldType::Double, 0}},
                 {{txt("BOD"), txt("A"), date(kJan1), date(12.5 * kHour), num(1)},
                  {txt("BOD"), txt("A"), date(kJan1 + 1), date(0), num(2)}});
    const std::string file = writeKyd({{"Type", "TABULAR"},
                                       {"Table", "T"},
                                       {"ParField", "P"},
                                       {"LocField", "L"},
                                       {"DateField", "D"},
                                       {"TimField", "Tm"},
                                       {"ValField", "V"}});
    DoubleList times;
    bool equidistant = false;
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, true), 0) << kyd_.strLastError();
    std::vector<double> got = times.items;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), 2u);
    // The sorted steps are kJan1 + 12:30, then kJan1 + 1 day, where the zero time adds nothing.
    EXPECT_NEAR(got[0], kJan1 + 12.5 * kHour, 1e-6);
    EXPECT_NEAR(got[1], kJan1 + 1, 1e-6);

    ValueArray values;
    ASSERT_EQ(readValues(file, {"BOD"}, {"A"}, {kJan1 + 12.5 * kHour}, true, true, false, values),
              0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 1.0f);
}

TEST_F(InterfaceReadTest, NamesHoldingBracketsQuotesAndCommas) {
    // Brackets, quotes and commas appear in the table, field and value texts. The interface file
    // gives these names unquoted, and the reads below still find them.
    makeDatabase(database(), "Odd]table",
                 {{"Para]meter", db::FieldType::Text, 20},
                  {"Loc \"x\"", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"V, value", db::FieldType::Double, 0}},
                 {{txt("BOD \"5\""), txt("[A], b"), date(kJan1), num(1)},
                  {txt("BOD"), txt("[A]"), date(kJan1), num(2)},
                  {txt("BOD \"5\""), txt("[A]"), date(kJan1), num(3)}});
    const std::string file = writeKyd({{"Type", "TABULAR"},
                                       {"Table", "Odd]table"},
                                       {"ParField", "Para]meter"},
                                       {"LocField", "Loc \"x\""},
                                       {"DateField", "D"},
                                       {"ValField", "V, value"}});
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0) << kyd_.strLastError();
    // "[A]" sorts before "[A], b"; each is its own location despite the shared start.
    EXPECT_EQ(list, names({"[A]", "[A], b"}));

    ValueArray values;
    ASSERT_EQ(readValues(file, {"BOD \"5\""}, {"[A], b"}, {kJan1}, false, false, false, values), 0)
        << kyd_.strLastError();
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 1.0f);
    // The plain BOD at "[A]" holds 2, not the 3 of BOD "5" at "[A]", so parameter names are
    // matched whole.
    ASSERT_EQ(readValues(file, {"BOD"}, {"[A]"}, {kJan1}, false, false, false, values), 0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 2.0f);
}

TEST_F(InterfaceReadTest, MissingDatabasesAndFilesThatAreNoDatabase) {
    // Keys for a tabular file whose database, river.db, does not exist yet.
    const std::map<std::string, std::string> keys = {{"Type", "TABULAR"}, {"Table", "T"},
                                                     {"ParField", "P"},   {"LocField", "L"},
                                                     {"DateField", "D"},  {"ValField", "V"}};
    const std::string file = writeKyd(keys);
    StringList list;
    IntList codes;
    ValueArray values;

    kyd_.ClearLastError();
    // A database file that is not there gives 21, with a message saying the file was not found.
    EXPECT_EQ(kyd_.funGetPar(file, list, codes, false), 21);
    EXPECT_NE(kyd_.strLastError().find("Could not find file"), std::string::npos);

    // Three files that exist but hold no readable database: plain text, 4096 zero bytes, and the
    // SQLite header followed by garbage. The length 23 keeps the text past the embedded NUL.
    for (const std::string& content : {std::string("plain text"), std::string(4096, '\0'),
                                       std::string("SQLite format 3\0garbage", 23)}) {
        // Overwrites river.db each round, so the same interface file points at each bad file in
        // turn.
        write("river.db", content);
        kyd_.ClearLastError();
        EXPECT_EQ(kyd_.funGetPar(file, list, codes, false), 21);
        EXPECT_FALSE(kyd_.strLastError().empty());
        // Value reads fail with the same code as the parameter list.
        EXPECT_EQ(readValues(file, {"BOD"}, {"A"}, {kJan1}, false, false, false, values), 21);
    }

    // A table or field that does not exist.
    makeDatabase(path("other.db"), "T", {{"P", db::FieldType::Text, 20}}, {{txt("BOD")}});
    // ParField names Q, a field that the table in other.db lacks.
    const std::string wrongField = write(
        "wrong.kyd", "[General]\nType=TABULAR\nDatabase=" + path("other.db") +
                         "\nSource=;\nTable=T\nParField=Q\nLocField=L\nDateField=D\nValField=V\n");
    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.funGetPar(wrongField, list, codes, false), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());
}

TEST_F(InterfaceReadTest, RelativeDatabaseIsFoundBesideTheInterfaceFile) {
    makeDatabase(database(), "Results",
                 {{"P", db::FieldType::Text, 20},
                  {"L", db::FieldType::Text, 20},
                  {"D", db::FieldType::Date, 0},
                  {"V", db::FieldType::Double, 0}},
                 {{txt("BOD"), txt("A"), date(kJan1), num(1)}});
    // Database holds only a file name, and the fixture writes river.db into the same folder as
    // relative.kyd.
    const std::string file = write("relative.kyd",
                                   "[General]\nType=TABULAR\nDatabase=river.db\nTable=Results\n"
                                   "Source=;\nParField=P\nLocField=L\nDateField=D\nValField=V\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // With the working directory at the root, only a path taken from the interface file's folder
    // can find the database.
    std::filesystem::current_path("/");  // nothing called river.db here
    StringList list;
    IntList codes;
    KydError code = kyd_.funGetPar(file, list, codes, false);
    // Restored before the assertions, since a failing ASSERT leaves the test at once and the
    // following tests would run from the root.
    std::filesystem::current_path(before);
    ASSERT_EQ(code, 0) << kyd_.strLastError();
    EXPECT_EQ(list, names({"BOD"}));
}

}  // namespace
}  // namespace kyd::dataset::test
