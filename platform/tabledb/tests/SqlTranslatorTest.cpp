// Translation of the desktop engine's statements into SQLite statements and bound values.
#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/SqlTranslator.h"
#include "TestSupport.h"

namespace kyd::platform::tabledb {
namespace {

double storageOf(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return *dates::storageFromCivil({y, m, d, hh, mm, ss, 0});
}

struct Case {
    const char* jet;
    const char* sqlite;
    std::vector<BoundValue> values;
};

TEST(SqlTranslator, TranslatesStatementsOfTheTableReaders) {
    const std::vector<Case> cases = {
        {"SELECT DISTINCT [SUBST] FROM [data];", "SELECT DISTINCT \"SUBST\" FROM \"data\"", {}},
        {"SELECT DISTINCT [STAT] FROM [data] ORDER BY [STAT];",
         "SELECT DISTINCT \"STAT\" FROM \"data\" ORDER BY \"STAT\"", {}},
        {"SELECT DISTINCT [D],[T] FROM [Tab le];", "SELECT DISTINCT \"D\",\"T\" FROM \"Tab le\"", {}},
        {"SELECT * FROM DateTest;", "SELECT * FROM DateTest", {}},
        {"SELECT DISTINCT [P], [L], [D], [V] FROM [T] WHERE ([P] IN (\"BOD\",\"COD\")) AND ([L] IN (101,102)) "
         "ORDER BY [L];",
         "SELECT DISTINCT \"P\", \"L\", \"D\", \"V\" FROM \"T\" WHERE (\"P\" IN (?,?)) AND (\"L\" IN (101,102)) "
         "ORDER BY \"L\"",
         {std::string("BOD"), std::string("COD")}},
        {"WHERE ([D] IN (#2001/01/31#,#1899/12/29 06:00:00#))", "WHERE (\"D\" IN (?,?))",
         {storageOf(2001, 1, 31), storageOf(1899, 12, 29, 6)}},
        {"WHERE [D] = #12/31/9999 23:59:59# AND ( [T] IN (0,1230))", "WHERE \"D\" = ? AND ( \"T\" IN (0,1230))",
         {storageOf(9999, 12, 31, 23, 59, 59)}},
        {"WHERE [D] IN (#632/1/1#, #1-2-0632#)", "WHERE \"D\" IN (?, ?)", {storageOf(632, 1, 1), storageOf(632, 1, 2)}},
        {"WHERE [T] IN (#12:30:00#, #1:05 PM#)", "WHERE \"T\" IN (?, ?)",
         {storageOf(1899, 12, 30, 12, 30), storageOf(1899, 12, 30, 13, 5)}},
        // Names holding "]" (written "]]"), quotes and blanks.
        {"SELECT [a]]b], [say \"hi\"], [it's] FROM [x]];]", "SELECT \"a]b\", \"say \"\"hi\"\"\", \"it's\" FROM \"x];\"", {}},
        // Texts holding quotes, commas, brackets and "#".
        {"WHERE [P] IN (\"say \"\"hi\"\", [1], #2\", 'it''s; ok', \"\")", "WHERE \"P\" IN (?, ?, ?)",
         {std::string("say \"hi\", [1], #2"), std::string("it's; ok"), std::string()}},
        {"SELECT 1.5E+3, -2 FROM [t]", "SELECT 1.5E+3, -2 FROM \"t\"", {}},
        {"SELECT [x] FROM [t];  \r\n", "SELECT \"x\" FROM \"t\"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jet);
        const auto t = translateStatement(c.jet);
        EXPECT_EQ(t.sql, c.sqlite);
        EXPECT_EQ(t.values, c.values);
    }
}

TEST(SqlTranslator, CollectsNamesForFindingTables) {
    const auto t = translateStatement("SELECT [a b] FROM data WHERE x = \"data2\"");
    EXPECT_EQ(t.names, (std::vector<std::string>{"SELECT", "a b", "FROM", "data", "WHERE", "x"}));
}

TEST(SqlTranslator, RefusesBrokenStatements) {
    const std::vector<std::pair<const char*, int>> cases = {
        {"SELECT [a FROM t", 3075},
        {"SELECT `a FROM t", 3075},
        {"WHERE x = \"abc", 3075},
        {"WHERE x = 'abc", 3075},
        {"WHERE d = #2001/01/31", 3075},
        {"WHERE d = #2001/02/30#", 3075},
        {"WHERE d = #yesterday#", 3075},
        {"WHERE d = #01/02/03#", 3075},
        {"WHERE d = #2001/01/31 25:00:00#", 3075},
        {"SELECT 1; DROP TABLE t", 3075},
        {"SELECT * FROM t WHERE a = ?", 3061},
        {"SELECT * FROM t WHERE a = :x", 3061},
        {"SELECT * FROM t WHERE a = @x", 3061},
    };
    for (const auto& [jet, number] : cases) {
        SCOPED_TRACE(jet);
        EXPECT_EQ(test::errorNumber([&] { translateStatement(jet); }), number);
    }
}

TEST(DateCodec, StorageIsAStraightTimeLineAndDateValuesKeepTheirForm) {
    // Before 1899-12-30 the date value counts days back while the fraction moves forward.
    EXPECT_DOUBLE_EQ(dates::toStorage(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(dates::fromStorage(-0.75), -1.25);
    EXPECT_LT(dates::toStorage(-1.25), dates::toStorage(-1.75));  // 29 Dec 18:00 is after 06:00, ...
    EXPECT_LT(dates::toStorage(-2.0), dates::toStorage(-1.25));   // ... and both after 28 Dec
    for (const double v : {0.0, 36922.5208333333, -1.5, -693593.0, 2958465.999988426, -657434.0}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(dates::fromStorage(dates::toStorage(v)), v, 1e-8);
    }
    EXPECT_EQ(dates::formatDateValue(36922.0), "2001/01/31");
    EXPECT_EQ(dates::formatDateValue(-1.25), "1899/12/29 06:00:00");
    EXPECT_EQ(dates::formatDateValue(2958465.0), "9999/12/31");
    EXPECT_EQ(dates::formatDateValue(36922.0 + 45000.0 / 86400.0), "2001/01/31 12:30:00");
}

}  // namespace
}  // namespace kyd::platform::tabledb
