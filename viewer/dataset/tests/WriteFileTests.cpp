// Exporting to separated text, history and map files: the text layouts cell by
// cell, history and map files read back through the readers, the T0 text, and
// failures that leave an existing target as it was.
#include <gtest/gtest.h>

#include "WriteTestSupport.h"
#include "viewer/dataset/CsvWriter.h"
#include "viewer/plt/AnsiText.h"

namespace kyd::dataset::test {
namespace {

class WriteFileTest : public WriteFixture {};

TEST_F(WriteFileTest, TypesThatAreNotWrittenGiveCode1WithAText) {
    const Selection s;
    for (const char* name : {"table.xls", "values.fix", "noextension"}) {
        SCOPED_TRACE(name);
        kyd_.ClearLastError();
        EXPECT_EQ(exportTo(path(name), s), 1);
        EXPECT_NE(kyd_.strLastError().find("are not written"), std::string::npos);
    }
    // The older workbooks point to the newer kind.
    kyd_.ClearLastError();
    exportTo(path("table.xls"), s);
    EXPECT_NE(kyd_.strLastError().find("(.xlsx)"), std::string::npos) << kyd_.strLastError();
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(WriteFileTest, TextFileOfOneParameterByParameter) {
    Selection s;
    s.par = names({"BOD"});
    s.loc = names({"A", "B"});
    s.tim = names({"t1", "t2", "t3"});
    s.fill(0.5f);
    s.values.at(2, 1, 2) = 212.5f;
    s.values.at(2, 1, 3) = kMissing;
    // The target is given in quotes with blanks around it.
    ASSERT_EQ(exportTo("  \"" + path("out.csv") + "\" ", s, 1, "Run one\r\nsecond line"), 0)
        << kyd_.strLastError();
    EXPECT_EQ(content(path("out.csv")),
              ",Run one second line\r\n"
              ",\r\n"
              "Source,river.his\r\n"
              "Location:,A,A,A,B,B,B\r\n"
              "Timestep:,t1,t2,t3,t1,t2,t3\r\n"
              "BOD,111.5,211.5,311.5,112.5,212.5,-999.99\r\n");
    EXPECT_TRUE(shown().empty());
}

TEST_F(WriteFileTest, TextLayoutsByXAxis) {
    Selection s;
    s.par = names({"P1", "P2"});
    s.loc = names({"A", "B"});
    s.tim = names({"t1", "t2"});
    s.fill(0.0f);
    s.values.at(2, 1, 2) = 212.0f;
    kyd_.strCSVSeparator(";");
    const struct {
        int xAxis;
        std::string table;
    } cases[] = {
        {1,
         "Location:;A;A;B;B\r\nTimestep:;t1;t2;t1;t2\r\n"
         "P1;111;211;112;212\r\nP2;121;221;122;222\r\n"},
        {2,
         "Timestep:;t1;t1;t2;t2\r\nParameter:;P1;P2;P1;P2\r\n"
         "A;111;121;211;221\r\nB;112;122;212;222\r\n"},
        {3,
         "Parameter:;P1;P1;P2;P2\r\nLocation:;A;B;A;B\r\n"
         "t1;111;112;121;122\r\nt2;211;212;221;222\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xAxis);
        ASSERT_EQ(exportTo(path("out.csv"), s, c.xAxis, "info"), 0) << kyd_.strLastError();
        EXPECT_EQ(content(path("out.csv")), ";info\r\n;\r\nSource;river.his\r\n" + c.table);
    }
}

TEST_F(WriteFileTest, CellsHoldingTheSeparatorOrQuotesAreQuoted) {
    Selection s;
    s.par = names({"N, total", "say \"hi\""});
    s.loc = names({"A"});
    s.ids = ints({1});
    s.tim = names({"t1"});
    s.fill(0.5f);
    ASSERT_EQ(exportTo(path("out.csv"), s, 1, "a, b"), 0) << kyd_.strLastError();
    EXPECT_EQ(content(path("out.csv")),
              ",\"a, b\"\r\n,\r\nSource,river.his\r\nLocation:,A\r\nTimestep:,t1\r\n"
              "\"N, total\",111.5\r\n\"say \"\"hi\"\"\",121.5\r\n");

    // The decimal separator as separator: the warning, and the file is still written.
    kyd_.strCSVSeparator(".");
    ASSERT_EQ(exportTo(path("dot.csv"), s, 1, "info"), 0);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].icon, platform::MsgIcon::Exclamation);
    EXPECT_TRUE(shown()[0].helpButton);
    EXPECT_EQ(shown()[0].helpContext, 9730);
    EXPECT_NE(content(path("dot.csv")).find("N, total.\"111.5\"\r\n"), std::string::npos);
}

TEST_F(WriteFileTest, NumbersAreTheShortestTextOfTheFloat) {
    const struct {
        float value;
        const char* decimal;
        const char* text;
    } cases[] = {{1.5f, ".", "1.5"}, {0.1f, ".", "0.1"},    {-999.99f, ".", "-999.99"},
                 {3.0f, ".", "3"},   {1e20f, ".", "1E+20"}, {1234567.0f, ".", "1234567"},
                 {1.5f, ",", "1,5"}, {-0.25f, ",", "-0,25"}};
    for (const auto& c : cases) EXPECT_EQ(csvNumber(c.value, c.decimal), c.text) << c.text;
}

TEST_F(WriteFileTest, FailedTextExportsLeaveTheTargetAlone) {
    const std::string target = write("out.csv", "good old content");
    Selection s;

    // An unknown x-axis: reported as an internal error, nothing is written.
    EXPECT_EQ(exportTo(target, s, 4), 18);
    ASSERT_EQ(shown().size(), 1u);
    EXPECT_EQ(shown()[0].icon, platform::MsgIcon::Critical);
    EXPECT_NE(shown()[0].title.find("intXAxisType / funWriteCSV"), std::string::npos);

    // Values that do not fit the names.
    s.values = makeValueArray(1, 1, 1, 0.0f);
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(target, s), 18);
    EXPECT_NE(kyd_.strLastError().find("value array"), std::string::npos);
    EXPECT_EQ(content(target), "good old content");

    // A folder that does not exist.
    kyd_.ClearLastError();
    const std::string missing = path("no/such/folder/out.csv");
    EXPECT_EQ(exportTo(missing, Selection()), 18);
    EXPECT_NE(kyd_.strLastError().find("no/such/folder"), std::string::npos);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"out.csv"}));
}

TEST_F(WriteFileTest, HistoryFileReadsBackWithItsRunIdentification) {
    const Selection s;
    ASSERT_EQ(exportTo(path("out.his"), s, 1, "line 1\r\n  line 2 \r\nline 3\r\nline 4"), 0)
        << kyd_.strLastError();
    expectRoundTrip(path("out.his"), s);
    const Contents c = readBack(path("out.his"));
    EXPECT_EQ(c.loc, (std::vector<std::string>{"Loc A", "Loc B"}));
    plt::TVOPLTDataSet& ds = *kyd_.Dataset();
    EXPECT_EQ(ds.LocIntIds(), ints({101, 202}));
    EXPECT_EQ(plt::trimBlanks(ds.RunID1()), "line 1");
    EXPECT_EQ(plt::trimBlanks(ds.RunID2()), "line 2");
    EXPECT_EQ(plt::trimBlanks(ds.RunID3()), "line 3");
    // The missing value is written like any other number.
    EXPECT_FLOAT_EQ(c.at("Loc B", "BOD", s.dates[1]), kMissing);
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"out.his"}));
}

TEST_F(WriteFileTest, MapFileHoldsOneSegmentPerLocation) {
    const Selection s;
    ASSERT_EQ(exportTo(path("out.map"), s), 0) << kyd_.strLastError();
    expectRoundTrip(path("out.map"), s, {"segment 1", "segment 2"});
}

TEST_F(WriteFileTest, T0TextBeforeTheFirstStepBecomesTheTimeReference) {
    const Selection s;
    const struct {
        std::string t0;
        std::string line4;
    } cases[] = {
        {"T0: 2000-12-31 06:00:00  (scu=       1s)", "T0: 2000.12.31 06:00:00  (scu=       1s)"},
        {"", "T0: 2001.01.01 00:00:00  (scu=       1s)"},
        {"T0: 2001-06-01 00:00:00  (scu=       1s)", "T0: 2001.01.01 00:00:00  (scu=       1s)"},
        {"T0: no date", "T0: 2001.01.01 00:00:00  (scu=       1s)"},
        // So early that seconds no longer fit: the unit would grow, T0 is not taken.
        {"T0: 1900-01-01 00:00:00  (scu=       1s)", "T0: 2001.01.01 00:00:00  (scu=       1s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t0);
        ASSERT_EQ(exportTo(path("out.his"), s, 1, "", c.t0), 0) << kyd_.strLastError();
        expectRoundTrip(path("out.his"), s);
        EXPECT_EQ(kyd_.Dataset()->RunID4(), c.line4);
        kyd_.Dataset(nullptr);
    }
}

TEST_F(WriteFileTest, FailedHistoryExportsLeaveTheTargetAlone) {
    const std::string target = write("out.his", "good old content");
    Selection s;

    // Lower bounds that differ.
    Selection shifted;
    shifted.loc.lower = 0;
    EXPECT_EQ(exportTo(target, shifted), 45);

    // A time step that is no date.
    Selection badTime;
    badTime.tim.items[1] = "noon";
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(target, badTime), 18);
    EXPECT_NE(kyd_.strLastError().find("noon"), std::string::npos);

    // The library fails half way: a step far beyond the period the file was
    // defined for no longer fits its clock. Its error number is the result.
    Selection late;
    late.tim.items[1] = "2100-01-01 00:00:00";
    kyd_.ClearLastError();
    EXPECT_EQ(exportTo(target, late), 40);
    EXPECT_FALSE(kyd_.strLastError().empty());
    EXPECT_EQ(exportTo(path("out.map"), late), 40);

    EXPECT_EQ(content(target), "good old content");
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"out.his"}));
}

TEST_F(WriteFileTest, NewHistoryFileDropsTheDescriptionsOfTheOldOne) {
    const Selection s;
    write("out.his.dsc", "[Parameters]\r\n1=Old description\r\n");
    ASSERT_EQ(exportTo(path("out.his"), s), 0) << kyd_.strLastError();
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"out.his"}));
}

}  // namespace
}  // namespace kyd::dataset::test
