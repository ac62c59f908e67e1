// Translation of the desktop engine's statements into SQLite statements and bound values.
#include "platform/tabledb/DateCodec.h"
#include "platform/tabledb/FieldTypes.h"
#include "platform/tabledb/SqlTranslator.h"
#include "TestSupport.h"

#include <sqlite3.h>

#include <optional>
#include <tuple>

namespace kyd::platform::tabledb {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Storage number of a civil time, dereferenced because only valid times are passed.
double storageOf(int y, int m, int d, int hh = 0, int mm = 0, int ss = 0) {
    return *dates::storageFromCivil({y, m, d, hh, mm, ss, 0});
}

// A statement in the desktop dialect, the SQLite text it must become, and the values bound to its
// ? marks, in order.
struct Case {
    const char* jet;
    const char* sqlite;
    std::vector<BoundValue> values;
};

TEST(SqlTranslator, TranslatesStatementsOfTheTableReaders) {
    // Bracketed names become double-quoted, while bare names stay as they are. Texts and #dates#
    // become ?, with dates bound as storage numbers. Numbers stay in the text, and a trailing ;
    // with blanks after it is dropped. #12/31/9999# and #1-2-0632# put the year last, and a time
    // alone falls on 1899-12-30, so 1:05 PM gives 13:05 of that day.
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
    // The names are every bracketed or bare word, unquoted and in order. The text "data2" and the
    // = sign are not among them.
    const auto t = translateStatement("SELECT [a b] FROM data WHERE x = \"data2\"");
    EXPECT_EQ(t.names, (std::vector<std::string>{"SELECT", "a b", "FROM", "data", "WHERE", "x"}));
}

TEST(SqlTranslator, RefusesBrokenStatements) {
    // Unclosed names, texts and dates, dates that cannot be read (February 30, a word, hour 25,
    // #01/02/03#), and a second statement after ; give 3075. SQLite's own parameter forms ?, :x
    // and @x give 3061.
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

// What directly follows a text or date literal must not change which value is bound where: SQLite
// reads "?" followed by digits as a numbered parameter. Each statement runs through the database
// and, written with SQLite's own literals, straight through SQLite on the same file: both give the
// same rows, or both refuse the statement.
TEST(SqlTranslator, LiteralsKeepTheirPlaceWhateverFollowsThem) {
    // Each case holds a WHERE tail in the desktop dialect, the text the translator must give for
    // it, the same condition in SQLite literals, and the rows SQLite returns for it.
    struct LiteralCase {
        const char* jet;
        const char* translated;
        const char* equivalent;     // the statement in SQLite's own dialect
        std::optional<Rows> rows;   // nullopt: not a valid statement
    };
    const char* select = "SELECT [N] FROM [t] WHERE ";
    const char* selectSql = "SELECT \"N\" FROM \"t\" WHERE ";
    // In the first case, 'x'2 becomes "? 2": the blank stops "?2" from reading as parameter number
    // 2, and both SQLite and the engine refuse the statement. Only digits get a blank; letters,
    // operators and another ? follow directly.
    const std::vector<LiteralCase> cases = {
        // Digits.
        {"[S] = 'x'2", "\"S\" = ? 2", "\"S\" = 'x'2", std::nullopt},
        {"[D] = #2020/01/02#5", "\"D\" = ? 5", "\"D\" = '2020-01-02 00:00:00.000'5", std::nullopt},
        {"[S] = 'y' OR [S] = \"x\"10", "\"S\" = ? OR \"S\" = ? 10", "\"S\" = 'y' OR \"S\" = 'x'10", std::nullopt},
        {"[N] IN ('1'2.5E1)", "\"N\" IN (? 2.5E1)", "\"N\" IN ('1'2.5E1)", std::nullopt},
        // Letters.
        {"[S] = 'x'AND [D] = #2020/01/02#ORDER BY [N]", "\"S\" = ?AND \"D\" = ?ORDER BY \"N\"",
         "\"S\" = 'x'AND \"D\" = '2020-01-02 00:00:00.000'ORDER BY \"N\"", Rows{{"3"}}},
        // Operators.
        {"[N] = '1'+2 OR [S]='y'ORDER BY [N]", "\"N\" = ?+2 OR \"S\"=?ORDER BY \"N\"",
         "\"N\" = '1'+2 OR \"S\"='y'ORDER BY \"N\"", Rows{{"2"}, {"3"}}},
        {"[D]>=#2020/01/02#AND([S]||'z')=(\"x\"||'z')", "\"D\">=?AND(\"S\"||?)=(?||?)",
         "\"D\">='2020-01-02 00:00:00.000'AND(\"S\"||'z')=('x'||'z')", Rows{{"3"}}},
        // Another literal.
        {"[S] = \"x\"'y'", "\"S\" = ??", "\"S\" = 'x' 'y'", std::nullopt},
        {"[D] = #2020/01/01##2020/01/02#", "\"D\" = ??",
         "\"D\" = '2020-01-01 00:00:00.000' '2020-01-02 00:00:00.000'", std::nullopt},
        // The end of the text.
        {"[S] = 'y'", "\"S\" = ?", "\"S\" = 'y'", Rows{{"2"}}},
        {"[D] = #2020/01/01#", "\"D\" = ?", "\"D\" = '2020-01-01 00:00:00.000'", Rows{{"1"}}},
        {"[S] = 'y';", "\"S\" = ?", "\"S\" = 'y';", Rows{{"2"}}},
    };

    test::TempFolder folder;
    const auto file = folder / "literals.mdb";
    {
        // The test relies on the file made by createDatabase being one that SQLite can open and
        // query table t in.
        auto db = defaultEngine().createDatabase(file, ";");
        db->appendTableDef({"t", {{"N", FieldType::Long, 0}, {"S", FieldType::Text, 10}, {"D", FieldType::Date, 0}}, {}});
        auto rs = db->openRecordset("t", RecordsetType::Dynaset);
        // N 1 and 3 share S "x", and N 2 and 3 share the date 2020-01-02, so each condition picks
        // out its own set of rows.
        const std::vector<std::tuple<int, const char*, double>> rows = {
            {1, "x", storageOf(2020, 1, 1)}, {2, "y", storageOf(2020, 1, 2)}, {3, "x", storageOf(2020, 1, 2)}};
        for (const auto& [n, text, date] : rows) {
            rs->addNew();
            rs->setValue("N", Value::fromNumber(n));
            rs->setValue("S", Value::fromText(text));
            rs->setValue("D", Value::fromDate(dates::fromStorage(date)));
            rs->update();
        }
        // Closed before SQLite opens the file read-only.
        db->close();
    }
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.string().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // The rows of a statement run by SQLite itself; nullopt when SQLite refuses it.
    auto rawRows = [&](const std::string& sql) -> std::optional<Rows> {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(raw, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) return std::nullopt;
        Rows out;
        while (sqlite3_step(stmt) == SQLITE_ROW)
            out.push_back({reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))});
        sqlite3_finalize(stmt);
        return out;
    };
    auto db = defaultEngine().openDatabase(file, false, true, ";");
    for (const auto& c : cases) {
        const std::string jet = std::string(select) + c.jet;
        SCOPED_TRACE(jet);
        EXPECT_EQ(translateStatement(jet).sql, std::string(selectSql) + c.translated);
        // Checking SQLite's own reading of the equivalent ties each expectation to SQLite rather
        // than to the translator alone.
        EXPECT_EQ(rawRows(std::string(selectSql) + c.equivalent), c.rows);
        if (c.rows) {
            EXPECT_EQ(test::allRows(*db->openRecordset(jet)), *c.rows);
        } else {
            // Where SQLite refuses the equivalent, the engine must refuse the translated statement
            // with 3075.
            EXPECT_EQ(test::errorNumber([&] { db->openRecordset(jet); }), 3075);
        }
    }
    db->close();
    sqlite3_close(raw);
}

TEST(DateCodec, StorageIsAStraightTimeLineAndDateValuesKeepTheirForm) {
    // Before 1899-12-30 the date value counts days back while the fraction moves forward.
    EXPECT_DOUBLE_EQ(dates::toStorage(-1.25), -0.75);
    EXPECT_DOUBLE_EQ(dates::fromStorage(-0.75), -1.25);
    EXPECT_LT(dates::toStorage(-1.25), dates::toStorage(-1.75));  // 29 Dec 18:00 is after 06:00, ...
    EXPECT_LT(dates::toStorage(-2.0), dates::toStorage(-1.25));   // ... and both after 28 Dec
    // Round trips through storage and back must land within 1e-8 for values before and after 1899
    // and near the end of 9999.
    for (const double v : {0.0, 36922.5208333333, -1.5, -693593.0, 2958465.999988426, -657434.0}) {
        SCOPED_TRACE(v);
        EXPECT_NEAR(dates::fromStorage(dates::toStorage(v)), v, 1e-8);
    }
    // formatDateValue leaves the time off at midnight, and 45000 seconds shows as 12:30:00.
    EXPECT_EQ(dates::formatDateValue(36922.0), "2001/01/31");
    EXPECT_EQ(dates::formatDateValue(-1.25), "1899/12/29 06:00:00");
    EXPECT_EQ(dates::formatDateValue(2958465.0), "9999/12/31");
    EXPECT_EQ(dates::formatDateValue(36922.0 + 45000.0 / 86400.0), "2001/01/31 12:30:00");
}

// Rounding a fraction of a second up may carry a date over a year's end; a date read must stay
// one that can be written back.
TEST(DateCodec, RoundingStaysWithinTheYearsOfDates) {
    struct IsoCase {
        const char* text;
        const char* read;  // the ISO text of the date read; "" when the text is no date
        int writeError;    // storing the date read in a Date field
    };
    // 23:59:59.9995 on the last day of 9999 would round into the year 10000, so it is read as no
    // date, whereas 0099's rounds into 0100 and is kept. A date in year 1 reads, but a Date field
    // refuses it with 3349.
    const std::vector<IsoCase> cases = {
        {"9999-12-31 23:59:59.9994", "9999-12-31 23:59:59.999", 0},
        {"9999-12-31 23:59:59.9995", "", 0},
        {"9999-12-31 23:59:59.99999999", "", 0},
        {"0099-12-31 23:59:59.9995", "0100-01-01 00:00:00.000", 0},
        {"0001-01-01 00:00:00.0004", "0001-01-01 00:00:00.000", 3349},  // fields take years 100 on
        {"0000-12-31 23:59:59.9995", "", 0},                          // names the year 0
    };
    const FieldDef dateField{"D", FieldType::Date, 0};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto storage = dates::storageFromIsoText(c.text);
        // A storage value must exist exactly when the expected text is not empty.
        EXPECT_EQ(storage.has_value(), *c.read != '\0');
        if (!storage) continue;
        EXPECT_EQ(dates::isoTextFromStorage(*storage).value_or(""), c.read);
        // toStored converts the value for the Date field and gives 3349 for a year the field does
        // not take.
        EXPECT_EQ(test::errorNumber([&] { toStored(Value::fromDate(dates::fromStorage(*storage)), dateField); }),
                  c.writeError);
    }

    // Date texts round to the second, but not past the last second of 9999.
    const std::vector<std::pair<dates::CivilTime, const char*>> texts = {
        {{9999, 12, 31, 23, 59, 59, 499}, "9999/12/31 23:59:59"},
        {{9999, 12, 31, 23, 59, 59, 500}, "9999/12/31 23:59:59"},
        {{9999, 12, 31, 23, 59, 59, 999}, "9999/12/31 23:59:59"},
        {{9999, 12, 31, 23, 59, 58, 500}, "9999/12/31 23:59:59"},
        {{9998, 12, 31, 23, 59, 59, 500}, "9999/01/01"},
        {{99, 12, 31, 23, 59, 59, 500}, "0100/01/01"},
        {{100, 1, 1, 0, 0, 0, 499}, "0100/01/01"},
    };
    // formatDateValue rounds to the second, so 58.500 becomes 59, and the last second of 9998
    // carries into 9999/01/01, shown with no time. At the last second of 9999 the rounding is held
    // back, and every text must parse back.
    for (const auto& [civil, text] : texts) {
        SCOPED_TRACE(text);
        const std::string formatted = dates::formatDateValue(dates::fromStorage(*dates::storageFromCivil(civil)));
        EXPECT_EQ(formatted, text);
        EXPECT_TRUE(dates::parseDateText(formatted).has_value());
    }
}

}  // namespace
}  // namespace kyd::platform::tabledb
