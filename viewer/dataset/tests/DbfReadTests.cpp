// Reading dBase tables with the fields SUBST, STAT, DATE, TIME and VALUE:
// distinct names, record times, values of a selection, names holding quotes,
// commas and brackets, and tables that lack fields or are no tables at all.
#include <gtest/gtest.h>

#include <algorithm>

#include "DatasetTestSupport.h"
#include "TableTestSupport.h"

namespace kyd::dataset::test {
namespace {

// 12:30 as a fraction of a day: 12.5 / 24 ≈ 0.5208.
constexpr double kHalfPastTwelve = 12.5 / 24.0;

// TIME is an integer read as hhmm: 1230 stands for 12:30, 0 for midnight, and an empty TIME counts
// as the date alone.
std::vector<db::FieldDef> dbfFields() {
    return {{"SUBST", db::FieldType::Text, 30},
            {"STAT", db::FieldType::Text, 30},
            {"DATE", db::FieldType::Date, 0},
            {"TIME", db::FieldType::Integer, 0},
            {"VALUE", db::FieldType::Double, 0}};
}

std::vector<std::string> sorted(std::vector<std::string> items) {
    std::sort(items.begin(), items.end());
    return items;
}

class DbfReadTest : public DatasetFixture {
  protected:
    // Five rows. BOD at Loc A appears on kJan1 twice, at 12:30 and at midnight, and COD at Loc A
    // has a row on the next day with an empty TIME.
    std::string sample() {
        makeDbf(folder_, "river", dbfFields(),
                {{txt("BOD"), txt("Loc B"), date(kJan1), num(0), num(1.5)},
                 {txt("BOD"), txt("Loc A"), date(kJan1), num(1230), num(2.5)},
                 {txt("COD"), txt("Loc A"), date(kJan1), num(0), num(3.5)},
                 {txt("COD"), txt("Loc A"), date(kJan1 + 1), null(), num(4.5)},
                 {txt("BOD"), txt("Loc A"), date(kJan1), num(0), num(5.5)}});
        return path("river.dbf");
    }

    // Dates are turned into Julian days by adding 2415018.5, each date gets the text "-", and
    // every name and date is picked by index 1 ... n. The same flag fills the three last
    // arguments, choosing between everything selected and selection by conditions.
    KydError readValues(const std::string& file, const std::vector<std::string>& par,
                        const std::vector<std::string>& loc, const std::vector<double>& dates,
                        bool all, ValueArray& values) {
        std::vector<double> julians;
        for (double d : dates) julians.push_back(d + 2415018.5);
        std::vector<std::string> texts(dates.size(), "-");
        return kyd_.funGetVal(file, names(par), allIndices(static_cast<int>(par.size())),
                              names(loc), allIndices(static_cast<int>(loc.size())), names(texts),
                              doubles(julians), allIndices(static_cast<int>(dates.size())), values,
                              0, 0, all, all, all);
    }
};

TEST_F(DbfReadTest, DistinctNamesAndRecordTimes) {
    const std::string file = sample();
    StringList list;
    IntList codes;
    // Codes are 1 ... n. Parameters are compared sorted because their order is not checked, while
    // locations must come back in ascending order even though Loc B is stored first.
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(list.items), (std::vector<std::string>{"BOD", "COD"}));
    EXPECT_EQ(codes, ints({1, 2}));
    ASSERT_EQ(kyd_.funGetLoc(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(list, names({"Loc A", "Loc B"}));

    DoubleList times;
    bool equidistant = false;
    // Five rows give three distinct date-times. The result is sorted before checking, since its
    // order is not pinned.
    ASSERT_EQ(kyd_.funGetTim(file, times, equidistant, true), 0) << kyd_.strLastError();
    std::vector<double> got = times.items;
    std::sort(got.begin(), got.end());
    ASSERT_EQ(got.size(), 3u);
    EXPECT_NEAR(got[0], kJan1, 1e-9);
    EXPECT_NEAR(got[1], kJan1 + kHalfPastTwelve, 1e-9);
    EXPECT_NEAR(got[2], kJan1 + 1, 1e-9);  // an empty TIME counts the date alone
}

TEST_F(DbfReadTest, ValuesOfTheSelectionWithAndWithoutConditions) {
    const std::string file = sample();
    for (bool all : {true, false}) {
        SCOPED_TRACE(all ? "everything selected" : "with conditions");
        ValueArray values;
        ASSERT_EQ(readValues(file, {"BOD", "COD"}, {"Loc A", "Loc B"},
                             {kJan1, kJan1 + kHalfPastTwelve, kJan1 + 1}, all, values),
                  0)
            << kyd_.strLastError();
        // at(location, parameter, time), each starting at 1: at(2, 1, 1) is Loc B, BOD, midnight,
        // the first row's 1.5.
        EXPECT_FLOAT_EQ(values.at(2, 1, 1), 1.5f);
        EXPECT_FLOAT_EQ(values.at(1, 1, 2), 2.5f);  // 12:30 matches the step at 12:30 only
        EXPECT_FLOAT_EQ(values.at(1, 2, 1), 3.5f);
        EXPECT_FLOAT_EQ(values.at(1, 2, 3), 4.5f);  // empty TIME: matched by its date
        EXPECT_FLOAT_EQ(values.at(1, 1, 1), 5.5f);
        // Combinations with no row keep the missing value -999.99, the default of dblMisVal.
        EXPECT_FLOAT_EQ(values.at(2, 2, 1), -999.99f);
        EXPECT_FLOAT_EQ(values.at(2, 1, 2), -999.99f);
    }
    // Only the step at midnight: the 12:30 row does not match it.
    ValueArray values;
    // With conditions and a single midnight step, only the midnight BOD/Loc A row fills the cell;
    // the 12:30 row with the same date does not.
    ASSERT_EQ(readValues(file, {"BOD"}, {"Loc A"}, {kJan1}, false, values), 0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 5.5f);
}

// Row i pairs odd[i] as parameter with odd[n-1-i] as location and holds value i+1. For example,
// row 0 is "BOD \"x\"" at "\"\"" with 1.
TEST_F(DbfReadTest, NamesHoldingQuotesCommasAndBracketsMatchTheirOwnRows) {
    const std::vector<std::string> odd = {"BOD \"x\"", "a, b", "[c]", "d]) OR (1=1", "e'f", "\"\""};
    std::vector<std::vector<db::Value>> rows;
    for (std::size_t i = 0; i < odd.size(); ++i)
        rows.push_back({txt(odd[i]), txt(odd[odd.size() - 1 - i]), date(kJan1), num(0),
                        num(static_cast<double>(i + 1))});
    makeDbf(folder_, "odd", dbfFields(), rows);
    const std::string file = path("odd.dbf");

    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(file, list, codes, false), 0) << kyd_.strLastError();
    EXPECT_EQ(sorted(list.items), sorted(odd));

    for (std::size_t i = 0; i < odd.size(); ++i) {
        SCOPED_TRACE(odd[i]);
        ValueArray values;
        ASSERT_EQ(readValues(file, {odd[i]}, {odd[odd.size() - 1 - i]}, {kJan1}, false, values), 0)
            << kyd_.strLastError();
        EXPECT_FLOAT_EQ(values.at(1, 1, 1), static_cast<float>(i + 1));
        // The name with the location of another row: no row.
        const std::string otherLoc = odd[odd.size() - 1 - (i + 1) % odd.size()];
        EXPECT_EQ(readValues(file, {odd[i]}, {otherLoc}, {kJan1}, false, values), 24);
    }
    // None of the odd names raises a message box.
    EXPECT_TRUE(shown().empty());
}

TEST_F(DbfReadTest, EmptyTablesTablesWithoutFieldsAndBrokenFiles) {
    StringList list;
    IntList codes;
    DoubleList times;
    bool equidistant = false;
    ValueArray values;

    // An empty table fails names and times with 21, while values give 24 and the cell keeps the
    // missing value.
    makeDbf(folder_, "empty", dbfFields(), {});
    const std::string empty = path("empty.dbf");
    EXPECT_EQ(kyd_.funGetPar(empty, list, codes, false), 21);
    EXPECT_EQ(kyd_.funGetTim(empty, times, equidistant, true), 21);
    EXPECT_EQ(readValues(empty, {"BOD"}, {"A"}, {kJan1}, false, values), 24);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), -999.99f);

    // No TIME field: the names still come, times and values fail with a text.
    makeDbf(folder_, "notime",
            {{"SUBST", db::FieldType::Text, 10},
             {"STAT", db::FieldType::Text, 10},
             {"DATE", db::FieldType::Date, 0},
             {"VALUE", db::FieldType::Double, 0}},
            {{txt("BOD"), txt("A"), date(kJan1), num(1)}});
    const std::string noTime = path("notime.dbf");
    EXPECT_EQ(kyd_.funGetPar(noTime, list, codes, false), 0);
    // Cleared before each checked call, because only the first failure's text is kept and an older
    // text would hide whether this call set one.
    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.funGetTim(noTime, times, equidistant, true), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());
    kyd_.ClearLastError();
    EXPECT_EQ(readValues(noTime, {"BOD"}, {"A"}, {kJan1}, true, values), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());

    // Files that are no dBase tables.
    for (const std::string& content :
         {std::string("garbage"), std::string(), std::string(40, '\xFF'),
          std::string("\x03\x65\x01\x01\xFF\xFF\xFF\x7F\x21\x00\x41\x00", 12)}) {
        const std::string broken = write("broken.dbf", content);
        kyd_.ClearLastError();
        EXPECT_EQ(kyd_.funGetPar(broken, list, codes, false), 21);
        EXPECT_FALSE(kyd_.strLastError().empty());
        EXPECT_EQ(kyd_.funGetLoc(broken, list, codes, false), 21);
        EXPECT_EQ(kyd_.funGetTim(broken, times, equidistant, true), 21);
        EXPECT_EQ(readValues(broken, {"BOD"}, {"A"}, {kJan1}, false, values), 21);
    }
    // A .dbf that does not exist gives 10, not the 21 of an unreadable table.
    EXPECT_EQ(kyd_.funGetPar(path("none.dbf"), list, codes, false), 10);
}

}  // namespace
}  // namespace kyd::dataset::test
