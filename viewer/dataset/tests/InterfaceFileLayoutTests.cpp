// Interface files: reading the keys, the layouts each operation reads or
// refuses (22 or 1), the keys each layout needs (23) and the "ZR" message;
// none of these cases reaches the database.
#include <gtest/gtest.h>

#include <map>

#include "DatasetTestSupport.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/dataset/DatasetHooks.h"
#include "viewer/dataset/InterfaceFile.h"

namespace kyd::dataset::test {
namespace {

using Keys = std::map<std::string, std::string>;

// Every key filled; the database does not exist, so any read that gets past
// the checks fails with 21 instead of giving a checked code.
Keys allKeys() {
    return {{"Type", "TABULAR"},     {"Database", "/nonexistent/db.mdb"},
            {"Table", "T"},          {"Source", ";"},
            {"ParField", "P"},       {"LocField", "L"},
            {"DateField", "D"},      {"TimField", "Tm"},
            {"ValField", "BOD, COD"}};
}

// The four read operations, so that one table can pair layouts with operations.
enum class Op { Par, Loc, Tim, Val };

class InterfaceLayoutTest : public DatasetFixture {
  protected:
    // Writes the keys as a [General] section with CRLF line ends; std::map writes them in sorted
    // key order.
    std::string writeKyd(const Keys& keys, const std::string& name = "table.kyd") {
        std::string content = "[General]\r\n";
        for (const auto& [key, value] : keys) content += key + "=" + value + "\r\n";
        return write(name, content);
    }

    // Runs the read with throwaway outputs and keeps only its code. The value read asks for BOD at
    // location A on 2001-01-01.
    KydError run(Op op, const std::string& file) {
        StringList list;
        IntList codes;
        DoubleList times;
        bool equidistant = false;
        ValueArray values;
        switch (op) {
            case Op::Par:
                return kyd_.funGetPar(file, list, codes, false);
            case Op::Loc:
                return kyd_.funGetLoc(file, list, codes, false);
            case Op::Tim:
                return kyd_.funGetTim(file, times, equidistant, true);
            case Op::Val:
                return kyd_.funGetVal(file, names({"BOD"}), ints({1}), names({"A"}), ints({1}),
                                      names({"2001-01-01"}), doubles({kJulianJan1}), ints({1}),
                                      values, 0, 0, true, true, true);
        }
        // Reached only for an Op value outside the four cases.
        return -1;
    }
};

TEST_F(InterfaceLayoutTest, KeysAreTrimmedAndTheTypeUpperCased) {
    Keys keys = allKeys();
    // Only Type is upper-cased, and both keys are trimmed. "RAM5" maps to Ram but "RAM6" to Other.
    keys["Type"] = "  tabular ";
    keys["Table"] = "  My table  ";
    const InterfaceFile f = InterfaceFile::read(writeKyd(keys));
    EXPECT_EQ(f.type, "TABULAR");
    EXPECT_EQ(f.layout(), TableLayout::Tabular);
    EXPECT_EQ(f.table, "My table");
    EXPECT_EQ(f.valFieldList(), (std::vector<std::string>{"BOD", "COD"}));
    EXPECT_EQ(layoutOf("RAM5"), TableLayout::Ram);
    EXPECT_EQ(layoutOf("RAM6"), TableLayout::Other);
    EXPECT_EQ(layoutOf("MATRIXTIM"), TableLayout::MatrixTim);
}

TEST_F(InterfaceLayoutTest, LayoutsAnOperationDoesNotReadGiveTheirCodes) {
    struct Case {
        const char* type;
        Op op;
        KydError code;
    };
    // In these cases a parameter read gives 22 and every other read gives 1, before any key is
    // checked.
    const Case cases[] = {
        {"PLUS_TABULAR", Op::Par, 22},
        {"PLUS_TABULAR", Op::Tim, 1},
        {"PLUS_TABULAR", Op::Val, 1},
        {"RAM1", Op::Par, 22},
        {"RAM3", Op::Tim, 1},
        {"RAM5", Op::Val, 1},
        {"MATRIXTIM", Op::Val, 1},
        {"COLUMNS", Op::Par, 22},
        {"COLUMNS", Op::Loc, 1},
        {"COLUMNS", Op::Tim, 1},
        {"COLUMNS", Op::Val, 1},
        {"", Op::Par, 22},
        {"", Op::Loc, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " op " + std::to_string(static_cast<int>(c.op)));
        Keys keys = allKeys();
        keys["Type"] = c.type;
        EXPECT_EQ(run(c.op, writeKyd(keys)), c.code);
    }
    // None of these refusals shows a box, unlike the ZR type below.
    EXPECT_TRUE(shown().empty());
}

TEST_F(InterfaceLayoutTest, FilesThatAreNoSettingsFilesHaveNoLayout) {
    // These nine bytes hold a NUL and a broken section header. The file reads as having no type
    // and gives the same codes as the empty type above.
    const std::string garbage = write("garbage.kyd", std::string("\0\xFF[Gen\r\n=\x01", 9));
    EXPECT_EQ(run(Op::Par, garbage), 22);
    EXPECT_EQ(run(Op::Loc, garbage), 1);
    EXPECT_EQ(run(Op::Tim, garbage), 1);
    EXPECT_EQ(run(Op::Val, garbage), 1);
    // A file that does not exist gives 10 rather than a layout code.
    EXPECT_EQ(run(Op::Par, path("missing.kyd")), 10);
}

// For each layout and read, blanking any one required key gives 23. With all keys present the code
// must differ from 23, and a 21 must come with an error text.
TEST_F(InterfaceLayoutTest, EachReadNeedsItsKeys) {
    struct Case {
        const char* type;
        Op op;
        std::vector<const char*> required;
    };
    const std::vector<Case> cases = {
        {"TABULAR", Op::Par, {"ParField", "Database", "Table", "Source"}},
        {"MATRIXLOC", Op::Par, {"ParField", "Database", "Table", "Source"}},
        {"MATRIXTIM", Op::Par, {"ParField", "Database", "Table", "Source"}},
        {"MATRIXPAR", Op::Par, {"ValField", "Database", "Table", "Source"}},
        {"MATRIXLOC", Op::Loc, {"ValField", "Database", "Table", "Source"}},
        {"RAM2", Op::Loc, {"ValField", "Database", "Table", "Source"}},
        {"MATRIXTIM", Op::Tim, {"ValField", "Database", "Table", "Source"}},
        {"TABULAR", Op::Loc, {"LocField", "Database", "Table", "Source"}},
        {"MATRIXPAR", Op::Loc, {"LocField", "Database", "Table", "Source"}},
        {"MATRIXTIM", Op::Loc, {"LocField", "Database", "Table", "Source"}},
        {"PLUS_TABULAR", Op::Loc, {"LocField", "Database", "Table", "Source"}},
        {"TABULAR", Op::Tim, {"DateField", "Database", "Table", "Source"}},
        {"MATRIXPAR", Op::Tim, {"DateField", "Database", "Table", "Source"}},
        {"MATRIXLOC", Op::Tim, {"DateField", "Database", "Table", "Source"}},
        {"TABULAR",
         Op::Val,
         {"ParField", "LocField", "DateField", "ValField", "Database", "Table", "Source"}},
        {"MATRIXLOC",
         Op::Val,
         {"ParField", "DateField", "ValField", "Database", "Table", "Source"}},
        {"MATRIXPAR",
         Op::Val,
         {"LocField", "DateField", "ValField", "Database", "Table", "Source"}},
    };
    for (const Case& c : cases) {
        for (const char* key : c.required) {
            SCOPED_TRACE(std::string(c.type) + " op " + std::to_string(static_cast<int>(c.op)) +
                         " without " + key);
            Keys keys = allKeys();
            keys["Type"] = c.type;
            // Three spaces trim to empty, so the key counts as missing.
            keys[key] = "   ";
            EXPECT_EQ(run(c.op, writeKyd(keys)), 23);
        }
        // All keys there: past the checks (the database is missing: 21), or,
        // for the lists an interface file holds itself, read.
        SCOPED_TRACE(std::string(c.type) + " complete");
        Keys keys = allKeys();
        keys["Type"] = c.type;
        // MATRIXTIM reads its times from ValField, which must therefore hold dates for the
        // complete case to get past the checks.
        if (std::string(c.type) == "MATRIXTIM") keys["ValField"] = "2001-01-01, 2001-01-02";
        kyd_.ClearLastError();
        const KydError code = run(c.op, writeKyd(keys));
        EXPECT_NE(code, 23);
        // 21 means the missing database was reached. A 0 comes from layouts whose list is held in
        // the file itself.
        if (code == 21) {
            EXPECT_FALSE(kyd_.strLastError().empty());
        }
    }
    // The time field is optional.
    Keys keys = allKeys();
    // Without TimField the tabular time read still reaches the database and fails with 21, not 23.
    keys.erase("TimField");
    EXPECT_EQ(run(Op::Tim, writeKyd(keys)), 21);
}

// These MATRIXPAR parameters, RAM4 locations and MATRIXTIM times come from ValField without
// opening the database. Type is matched without regard to case.
TEST_F(InterfaceLayoutTest, ListsTheInterfaceFileHoldsItself) {
    Keys keys = allKeys();
    keys["Type"] = "MatrixPar";
    keys["ValField"] = "BOD, COD";
    StringList list;
    IntList codes;
    ASSERT_EQ(kyd_.funGetPar(writeKyd(keys), list, codes, false), 0);
    EXPECT_EQ(list, names({"BOD", "COD"}));
    EXPECT_EQ(codes, ints({1, 2}));

    keys["Type"] = "RAM4";
    // The quoted item keeps its comma and loses its quotes.
    keys["ValField"] = "\"Pier 7, east\", West";
    ASSERT_EQ(kyd_.funGetLoc(writeKyd(keys), list, codes, false), 0);
    EXPECT_EQ(list, names({"Pier 7, east", "West"}));

    keys["Type"] = "MATRIXTIM";
    keys["ValField"] = "2001-01-01, 2001-01-02 12:00";
    DoubleList times;
    bool equidistant = false;
    ASSERT_EQ(kyd_.funGetTim(writeKyd(keys), times, equidistant, true), 0);
    // 2001-01-02 12:00 lies one and a half days after kJan1.
    EXPECT_EQ(times, doubles({kJan1, kJan1 + 1.5}));
    // With only two times there is a single gap, so the times are equidistant.
    EXPECT_TRUE(equidistant);

    keys["ValField"] = "2001-01-01, someday";
    kyd_.ClearLastError();
    // One ValField item that is no date fails the whole read with 21 and a text.
    EXPECT_EQ(kyd_.funGetTim(writeKyd(keys), times, equidistant, true), 21);
    EXPECT_FALSE(kyd_.strLastError().empty());
}

TEST_F(InterfaceLayoutTest, ListsAreSplitBeforeTheirItemsAreUnquoted) {
    struct Case {
        const char* valField;
        std::vector<std::string> items;
    };
    const Case cases[] = {
        {"BOD, COD", {"BOD", "COD"}},
        {"\"BOD\",\"COD\"", {"BOD", "COD"}},  // once read as the one item BOD","COD
        {" \"BOD\" , 'COD' ", {"BOD", "COD"}},
        {"'BOD','COD'", {"BOD", "COD"}},
        {"\"Pier 7, east\"", {"Pier 7, east"}},  // once split at its comma
        {"'BOD'", {"BOD"}},
    };
    // Each ValField is written over the same MATRIXPAR keys, so only the list splitting changes
    // between cases.
    Keys keys = allKeys();
    keys["Type"] = "MATRIXPAR";
    for (const Case& c : cases) {
        keys["ValField"] = c.valField;
        StringList list;
        IntList codes;
        ASSERT_EQ(kyd_.funGetPar(writeKyd(keys), list, codes, false), 0) << c.valField;
        EXPECT_EQ(list, names(c.items)) << c.valField;
    }
}

TEST_F(InterfaceLayoutTest, TheZRLayoutIsAnnouncedOnEveryRead) {
    // Sets the help file that the box reports; it is cleared after the reads so that other tests
    // see no hook.
    datasetHooks().helpFile = [] { return std::string("/opt/kyd/Kyd_View.hlp"); };
    Keys keys;
    keys["Type"] = " zr ";
    const std::string file = writeKyd(keys);
    // " zr " still matches after trimming and upper-casing, and every read gives 22 with one box
    // each.
    for (Op op : {Op::Par, Op::Loc, Op::Tim, Op::Val}) EXPECT_EQ(run(op, file), 22);
    datasetHooks().helpFile = nullptr;
    ASSERT_EQ(shown().size(), 4u);
    for (const auto& box : shown()) {
        EXPECT_EQ(box.text, "The 'ZR' type is no longer supported.");
        EXPECT_EQ(box.title, platform::programFileName());
        EXPECT_EQ(box.icon, platform::MsgIcon::Information);
        EXPECT_TRUE(box.helpButton);
        EXPECT_EQ(box.helpFile, "/opt/kyd/Kyd_View.hlp");
        // Each box offers help at context 9901 of the hooked file.
        EXPECT_EQ(box.helpContext, 9901);
    }
}

}  // namespace
}  // namespace kyd::dataset::test
