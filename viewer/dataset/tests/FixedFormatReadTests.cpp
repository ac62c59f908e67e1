// Reading fixed-format text files through the four read operations: names in
// order of first appearance, distinct times, values by name and time, and
// files that are short, blank, garbled or not text at all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "DatasetTestSupport.h"
#include "viewer/dataset/FixedFormatReader.h"

namespace kyd::dataset::test {
namespace {

std::string pad(std::string text, std::size_t width) {
    text.resize(std::max(width, text.size()), ' ');
    return text;
}

std::string line(const std::string& par, const std::string& loc, const std::string& time,
                 const std::string& value) {
    return pad(par, 20) + pad(loc, 20) + pad(time, 19) + value + "\r\n";
}

const std::string kHeader =
    "River run\r\nScenario B\r\nParameter           Location            Date\r\n";

class FixedFormatTest : public DatasetFixture {
  protected:
    std::string sample() {
        return write("sample.fix", kHeader + line("  BOD", "Loc B", "2001-01-01 01:00:00", " 1.5") +
                                       line("COD", "Loc A", "2001-01-01 00:00:00", "2.25") +
                                       "\r\n   \r\n" +
                                       line("BOD", "Loc A", "2001-01-01 00:00:00", "3") +
                                       line("BOD", "Loc A", "2001-01-01 01:00:00", "4e1") +
                                       line("COD", "Loc B", "2001-01-01 02:00:00", "abc"));
    }
};

TEST_F(FixedFormatTest, NamesComeOnceInOrderOfFirstAppearanceWithTheirPositions) {
    const std::string file = sample();
    StringList par;
    IntList parCod;
    ASSERT_EQ(kyd_.funGetPar(file, par, parCod, true), 0);
    EXPECT_EQ(par.lower, 1);
    EXPECT_EQ(par.items, (std::vector<std::string>{"BOD", "COD"}));
    EXPECT_EQ(parCod, ints({1, 2}));

    StringList loc;
    IntList locCod;
    ASSERT_EQ(kyd_.funGetLoc(file, loc, locCod, false), 0);
    EXPECT_EQ(loc.items, (std::vector<std::string>{"Loc B", "Loc A"}));
    EXPECT_EQ(locCod, ints({1, 2}));
}

TEST_F(FixedFormatTest, TimesComeOnceAscendingWithTheEquidistanceFlag) {
    DoubleList times;
    bool equidistant = false;
    ASSERT_EQ(kyd_.funGetTim(sample(), times, equidistant, true), 0);
    ASSERT_EQ(times.count(), 3);
    EXPECT_EQ(times.lower, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(times.items[i], kJan1 + i / 24.0, 1e-9);
    EXPECT_TRUE(equidistant);

    // A last step one second longer is not equidistant (1 s > 1.15e-5 day).
    const std::string uneven =
        write("uneven.fix", kHeader + line("P", "L", "2001-01-01 00:00:00", "1") +
                                line("P", "L", "2001-01-01 01:00:00", "1") +
                                line("P", "L", "2001-01-01 02:00:01", "1"));
    ASSERT_EQ(kyd_.funGetTim(uneven, times, equidistant, true), 0);
    EXPECT_FALSE(equidistant);
}

TEST_F(FixedFormatTest, ValuesGoToTheSelectedLocationParameterAndTime) {
    const std::string file = sample();
    ValueArray values;
    // Locations Loc A, Loc B; parameters BOD, COD; times 00:00 and 01:00.
    ASSERT_EQ(kyd_.funGetVal(file, names({"BOD", "COD"}), ints({1, 2}), names({"Loc A", "Loc B"}),
                             ints({2, 1}), names({"2001-01-01 00:00:00", "2001-01-01 01:00:00"}),
                             doubles({kJulianJan1, kJulianJan1 + 1 / 24.0}), ints({1, 2}), values,
                             0, 0, true, true, false),
              0);
    ASSERT_EQ(values.count, (std::array<std::int32_t, 3>{2, 2, 2}));
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 3.0f);      // BOD, Loc A, 00:00
    EXPECT_FLOAT_EQ(values.at(1, 1, 2), 40.0f);     // BOD, Loc A, 01:00
    EXPECT_FLOAT_EQ(values.at(2, 1, 2), 1.5f);      // BOD, Loc B, 01:00
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), 2.25f);     // COD, Loc A, 00:00
    EXPECT_FLOAT_EQ(values.at(2, 2, 1), -999.99f);  // no line
    EXPECT_FLOAT_EQ(values.at(2, 2, 2), -999.99f);  // 02:00 is not selected
}

TEST_F(FixedFormatTest, ValueMatchingTakesTheLastEqualEntryAndReadsNonNumbersAsZero) {
    const std::string file = sample();
    ValueArray values;
    // "COD" twice in the selection: the last entry gets the value; "abc" reads as 0.
    ASSERT_EQ(kyd_.funGetVal(file, names({"COD", "COD"}), ints({2, 2}), names({"Loc B"}), ints({1}),
                             names({"2001-01-01 02:00:00"}), doubles({kJulianJan1 + 2 / 24.0}),
                             ints({3}), values, 0, 0, false, false, false),
              0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), -999.99f);
    EXPECT_FLOAT_EQ(values.at(1, 2, 1), 0.0f);
}

TEST_F(FixedFormatTest, OnlyTheFirstFileOfAGatheringResetsTheValues) {
    const std::string file = sample();
    ValueArray values = makeValueArray(2, 1, 1, 7.0f);
    const auto read = [&](std::int32_t intFile, IntList locIdx) {
        return kyd_.funGetVal(file, names({"BOD"}), ints({1}), names({"Loc A", "Elsewhere"}),
                              locIdx, names({"2001-01-01 00:00:00"}), doubles({kJulianJan1}),
                              ints({1}), values, intFile, 3, true, true, true);
    };
    // Not the last file: the row this file lacks (-1) keeps its value.
    ASSERT_EQ(read(1, ints({2, -1})), 0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 3.0f);
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), 7.0f);
    // The last file starts the gathering: everything is reset first.
    ASSERT_EQ(read(3, ints({2, -1})), 0);
    EXPECT_FLOAT_EQ(values.at(2, 1, 1), -999.99f);
}

TEST_F(FixedFormatTest, ColumnsCountCharactersOfTextWrittenOnWindowsOrAsUtf8) {
    const std::string ansi = "Caf\xE9";      // Windows-1252
    const std::string utf8 = "Caf\xC3\xA9";  // UTF-8
    const std::string file =
        write("names.fix", kHeader + line(ansi, "M\xFCnster", "2001-01-01 00:00:00", "1") +
                               // one two-byte character each: one more byte of padding
                               pad(utf8, 21) + pad("Z\xC3\xBCrich", 21) +
                               pad("2001-01-01 00:00:00", 19) + "2\n");
    StringList par;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(file, par, codes, false), 0);
    EXPECT_EQ(par.items, (std::vector<std::string>{utf8}));
    StringList loc;
    ASSERT_EQ(kyd_.funGetLoc(file, loc, codes, false), 0);
    EXPECT_EQ(loc.items, (std::vector<std::string>{"M\xC3\xBCnster", "Z\xC3\xBCrich"}));
}

TEST_F(FixedFormatTest, DateTimeFieldsAreReadByPosition) {
    EXPECT_NEAR(fixedFormatDate("2001-01-31 12:30:15"), kJan1 + 30 + 12.5 / 24 + 15 / 86400.0,
                1e-9);
    EXPECT_NEAR(fixedFormatDate("2001/01/31T12.30.15"), kJan1 + 30 + 12.5 / 24 + 15 / 86400.0,
                1e-9);
    EXPECT_NEAR(fixedFormatDate("2001-01-02"), kJan1 + 1, 1e-9);
    // Garbage reads as the parts it holds, without failing.
    EXPECT_TRUE(std::isfinite(fixedFormatDate("9e99-xx-")));
    EXPECT_TRUE(std::isfinite(fixedFormatDate("")));
}

TEST_F(FixedFormatTest, HostileFilesGiveTheirCodeAndATextNeverACrash) {
    StringList list;
    IntList codes;
    DoubleList times;
    bool equidistant = false;

    // Fewer than three lines: 21 with a text.
    for (const char* content : {"", "one\n", "one\ntwo\n"}) {
        SCOPED_TRACE(content);
        kyd_.ClearLastError();
        const std::string file = write("short.fix", content);
        EXPECT_EQ(kyd_.funGetPar(file, list, codes, false), 21);
        EXPECT_EQ(kyd_.funGetTim(file, times, equidistant, true), 21);
        EXPECT_FALSE(kyd_.strLastError().empty());
    }
    // Exactly three lines: no data, no names.
    ASSERT_EQ(kyd_.funGetPar(write("empty.fix", kHeader), list, codes, false), 0);
    EXPECT_TRUE(list.empty());

    // Short, garbled and binary lines, CR-only line ends and one huge line.
    const std::string messy =
        write("messy.fix", std::string("a\rb\rc\rP\r") + std::string("\x01\xFF\x00zz", 5) + "\r" +
                               std::string(3 << 20, 'x') + "\r" +
                               line("P", "L", "2001-01-01 00:00:00", "5"));
    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.funGetPar(messy, list, codes, false), 0);
    EXPECT_EQ(list.count(), 3);  // "P", the binary line and the huge line (cut short)
    for (const std::string& name : list.items) EXPECT_LE(name.size(), 80u);
    EXPECT_EQ(kyd_.funGetTim(messy, times, equidistant, true), 0);
    ValueArray values;
    EXPECT_EQ(kyd_.funGetVal(messy, names({"P"}), ints({1}), names({"L"}), ints({1}),
                             names({"2001-01-01 00:00:00"}), doubles({kJulianJan1}), ints({1}),
                             values, 0, 0, true, true, true),
              0);
    EXPECT_FLOAT_EQ(values.at(1, 1, 1), 5.0f);

    // A folder with the name of a data file.
    const std::string folder = path("folder.fix");
    std::filesystem::create_directory(folder);
    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.funGetPar(folder, list, codes, false), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());

    // A selected time text that is no date.
    kyd_.ClearLastError();
    EXPECT_EQ(kyd_.funGetVal(messy, names({"P"}), ints({1}), names({"L"}), ints({1}),
                             names({"not a time"}), doubles({kJulianJan1}), ints({1}), values, 0, 0,
                             true, true, true),
              21);
    EXPECT_FALSE(kyd_.strLastError().empty());
    // Name arrays that do not match the index arrays.
    EXPECT_EQ(kyd_.funGetVal(messy, names({"P", "Q"}), ints({1}), names({"L"}), ints({1}),
                             names({"2001-01-01 00:00:00"}), doubles({kJulianJan1}), ints({1}),
                             values, 0, 0, true, true, true),
              21);
}

TEST_F(FixedFormatTest, MissingFilesAndUnknownTypes) {
    StringList list;
    IntList codes;
    DoubleList times;
    bool equidistant = false;
    ValueArray values;
    EXPECT_EQ(kyd_.funGetPar(path("none.fix"), list, codes, false), 10);
    EXPECT_EQ(kyd_.funGetLoc(path("none.fix"), list, codes, false), 10);
    EXPECT_EQ(kyd_.funGetTim(path("none.fix"), times, equidistant, false), 10);
    EXPECT_EQ(kyd_.funGetVal(path("none.fix"), names({}), ints({}), names({}), ints({}), names({}),
                             doubles({}), ints({}), values, 0, 0, true, true, true),
              10);
    const std::string other = write("data.txt", kHeader);
    EXPECT_EQ(kyd_.funGetPar(other, list, codes, false), 1);
    EXPECT_EQ(kyd_.funGetLoc(other, list, codes, false), 1);
    EXPECT_EQ(kyd_.funGetTim(other, times, equidistant, false), 1);
    EXPECT_EQ(kyd_.funGetVal(other, names({}), ints({}), names({}), ints({}), names({}),
                             doubles({}), ints({}), values, 0, 0, true, true, true),
              1);
}

}  // namespace
}  // namespace kyd::dataset::test
