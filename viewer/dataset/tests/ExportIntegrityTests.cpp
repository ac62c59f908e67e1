// Exports that keep the data whole: times taken from the source rather than
// from their texts, numbers that read back exactly whatever the locale, NaN
// and infinities, read-only targets, leftovers of killed exports, names that
// history files cannot hold, and dates before 1899-12-30.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cmath>
#include <filesystem>
#include <limits>
#include <set>

#include "WriteTestSupport.h"
#include "platform/tabledb/TableDatabase.h"

namespace kyd::dataset::test {
namespace {

namespace fs = std::filesystem;
namespace db = platform::tabledb;

class ExportIntegrityTest : public WriteFixture {
  protected:
    // Passes "info" as the run text and "river.his" as the source name, and hands over &s.dates so
    // the writer takes the selection's own date values instead of parsing the texts in s.tim.
    KydError exportWithDates(const std::string& file, const Selection& s, int xAxis = 3) {
        return kyd_.funWriteFile(file, "info", "river.his", s.par, s.loc, s.ids, s.tim, s.values,
                                 xAxis, "", &s.dates);
    }

    // Names the database columns SUBST, STAT, DATE, TIME and VALUE; the tests call this before any
    // .dbf or .mdb export that they later open or read back.
    void useDbaseReaderFields() {
        kyd_.strDBFieldPar("SUBST");
        kyd_.strDBFieldLoc("STAT");
        kyd_.strDBFieldDat("DATE");
        kyd_.strDBFieldTim("TIME");
        kyd_.strDBFieldVal("VALUE");
    }

    // Stops at the first shown box whose text holds the given text; gives false when no box was
    // shown.
    bool anyShownContains(const std::string& text) const {
        for (const auto& box : shown())
            if (box.text.find(text) != std::string::npos) return true;
        return false;
    }
};

// Hourly steps whose texts are those of a format without the time of day.
Selection hourlyStepsWithTexts(std::vector<std::string> texts) {
    Selection s;
    s.tim = names(std::move(texts));
    // The steps are 1/24 day apart, one to three hours after kJan1, so the dates differ even when
    // the texts are equal.
    s.dates = {kJan1 + 1.0 / 24, kJan1 + 2.0 / 24, kJan1 + 3.0 / 24};
    s.fill(0.5f);
    return s;
}

TEST_F(ExportIntegrityTest, TimesComeFromTheSourceNotFromTheirTexts) {
    // Texts that do not even read as dates: every writer takes the given times.
    const Selection s = hourlyStepsWithTexts({"step one", "step two", "step three"});
    useDbaseReaderFields();
    for (const char* name : {"out.his", "out.dbf", "out.mdb"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(exportWithDates(path(name), s), 0) << kyd_.strLastError();
        if (std::string(name) != "out.mdb") expectRoundTrip(path(name), s);
    }
    const Contents c = readBack(path("out.his"));
    ASSERT_EQ(c.dates.size(), 3u);
    for (std::size_t t = 0; t < 3; ++t) EXPECT_NEAR(c.dates[t], s.dates[t], 1e-9);
}

// The three texts are equal although the dates lie an hour apart. Every format must refuse with
// kydBadDateTime and leave the pre-written target untouched, so the check has to run before
// anything is written.
TEST_F(ExportIntegrityTest, StepsWhoseTextsAreEqualStopTheExportBeforeAnythingIsReplaced) {
    const Selection s = hourlyStepsWithTexts({"01/01/2001", "01/01/2001", "01/01/2001"});
    for (const char* name : {"out.csv", "out.his", "out.dbf", "out.mdb"}) {
        SCOPED_TRACE(name);
        write(name, "good old file");
        // Clears the error so that the message checked comes from this export and not from the
        // file before it in the loop.
        kyd_.ClearLastError();
        EXPECT_EQ(exportWithDates(path(name), s), kydBadDateTime);
        EXPECT_NE(kyd_.strLastError().find("cannot be told apart"), std::string::npos)
            << kyd_.strLastError();
        EXPECT_EQ(content(path(name)), "good old file");
    }
}

TEST_F(ExportIntegrityTest, DbaseNumbersUseAPointAndReadBackAsTheSameFloat) {
    // The Dutch locale formats numbers with a decimal comma; when it is installed, the writer must
    // still emit a point.
    const char* locale = std::setlocale(LC_ALL, "nl_NL.UTF-8");
    if (locale == nullptr) GTEST_SKIP() << "locale nl_NL.UTF-8 is not installed";
    // The destructor puts back the C locale on every way out, including a failed ASSERT, so later
    // tests do not run under the Dutch locale.
    struct RestoreLocale {
        ~RestoreLocale() { std::setlocale(LC_ALL, "C"); }
    } restore;
    useDbaseReaderFields();
    Selection s;
    s.par = names({"BOD"});
    s.loc = names({"A"});
    s.ids = ints({1});
    // These floats have long or awkward decimal forms: a subnormal near the bottom of the range,
    // the lowest finite float, and 0.1 and 1/3, which no decimal holds exactly.
    const std::vector<float> hard = {0.0123456f, 15.582384f, 1e-10f, -3.4028235e38f, 0.1f,
                                     1.0f / 3.0f, 123456.79f, 7.0e-45f};
    std::vector<std::string> texts;
    s.dates.clear();
    for (std::size_t t = 0; t < hard.size(); ++t) {
        texts.push_back("t" + std::to_string(t));
        // Each value gets its own day, so c.at can find it by date.
        s.dates.push_back(kJan1 + static_cast<double>(t));
    }
    s.tim = names(texts);
    s.values = makeValueArray(1, 1, static_cast<int>(hard.size()), 0.0f);
    // The array is 1-based, so step t goes to time index t + 1.
    for (std::size_t t = 0; t < hard.size(); ++t) s.values.at(1, 1, static_cast<int>(t) + 1) = hard[t];

    ASSERT_EQ(exportWithDates(path("exact.dbf"), s), 0) << kyd_.strLastError();
    const Contents c = readBack(path("exact.dbf"));
    ASSERT_EQ(c.code, 0) << kyd_.strLastError();
    for (std::size_t t = 0; t < hard.size(); ++t)
        EXPECT_EQ(c.at("A", "BOD", s.dates[t]), hard[t]) << t;  // bit for bit
    // The records hold no decimal comma.
    const std::string raw = content(path("exact.dbf"));
    // Checking the raw bytes catches a writer and a reader that would both use the comma and still
    // agree.
    EXPECT_EQ(raw.find("15,58"), std::string::npos);
    EXPECT_NE(raw.find("15.582384"), std::string::npos);
}

// There is one NaN and two infinities. Each layout and both database kinds must export, report all
// three in one message, and store no non-finite number in any field.
TEST_F(ExportIntegrityTest, NotANumberAndInfinitiesAreWrittenAsMissingAndCounted) {
    Selection s;
    s.values.at(1, 1, 1) = std::numeric_limits<float>::quiet_NaN();
    s.values.at(1, 2, 1) = std::numeric_limits<float>::infinity();
    s.values.at(2, 2, 3) = -std::numeric_limits<float>::infinity();
    useDbaseReaderFields();
    for (const char* layout : {"TABULAR", "MATRIXPAR", "MATRIXLOC"}) {
        for (const char* name : {"nan.dbf", "nan.mdb"}) {
            SCOPED_TRACE(std::string(layout) + " " + name);
            // Emptied so that the message looked for comes from this export alone.
            messages_->clear();
            kyd_.strDBType(layout);
            ASSERT_EQ(exportWithDates(path(name), s), 0) << kyd_.strLastError();
            EXPECT_TRUE(anyShownContains("3 values that are not numbers"));
            // dBase opens the folder as the database, with the file stem "nan" as its table.
            // Access opens the file itself, with table Kyd_Export.
            const std::string connect = std::string(name) == "nan.dbf" ? "dBase IV;" : ";";
            const std::string database =
                std::string(name) == "nan.dbf" ? folder_.string() : path(name);
            const std::string table = std::string(name) == "nan.dbf" ? "nan" : "Kyd_Export";
            auto d = db::defaultEngine().openDatabase(database, false, true, connect);
            auto rs = d->openRecordset(table);
            int rows = 0;
            for (; !rs->eof(); rs->moveNext()) {
                ++rows;
                for (std::size_t i = 0; i < rs->fields().size(); ++i) {
                    if (rs->value(i).kind == db::Value::Kind::Number)
                        EXPECT_TRUE(std::isfinite(rs->value(i).number));
                }
            }
            // The row count is checked for the tabular layout only: 8 rows.
            if (std::string(layout) == "TABULAR") EXPECT_EQ(rows, 12 - 1 - 3);
        }
    }
}

// Each target is set to mode 0444 first. The export must return kydAccessDenied, name the file as
// read-only, and keep its content.
TEST_F(ExportIntegrityTest, ReadOnlyTargetsAreKept) {
    const Selection s;
    useDbaseReaderFields();
    for (const char* name : {"ro.csv", "ro.his", "ro.map", "ro.dbf", "ro.mdb"}) {
        SCOPED_TRACE(name);
        write(name, "keep me");
        ASSERT_EQ(::chmod(path(name).c_str(), 0444), 0);
        kyd_.ClearLastError();
        EXPECT_EQ(exportWithDates(path(name), s), kydAccessDenied);
        EXPECT_NE(kyd_.strLastError().find("read-only"), std::string::npos) << kyd_.strLastError();
        EXPECT_EQ(content(path(name)), "keep me");
    }
}

TEST_F(ExportIntegrityTest, LeftoversOfExportsThatWereKilledAreRemoved) {
    // A process that has ended: its number is free.
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    const std::string dead = std::to_string(child);
    // The parent of the test process outlives the test, so files carrying its number belong to an
    // export still at work.
    const std::string alive = std::to_string(::getppid());
    // The leftovers of the dead process are a .tmp file, a -journal file, and a .kyd-export folder
    // that holds a scratch file. The export must remove all of them, the folder included.
    write(".out.csv.kyd-" + dead + "-0.tmp", "half a file");
    write(".x.mdb.kyd-" + dead + "-3.tmp-journal", "journal");
    fs::create_directory(folder_ / (".kyd-export-" + dead + "-1"));
    write(".kyd-export-" + dead + "-1/~t.kydtmp.dbf", "scratch");
    write(".busy.csv.kyd-" + alive + "-0.tmp", "another export at work");
    write("notes.kyd-" + dead + "-0.tmp", "not ours: no leading dot");

    const Selection s;
    ASSERT_EQ(exportWithDates(path("out.csv"), s), 0) << kyd_.strLastError();
    // The live process's file, the file without a leading dot, and the new export are the only
    // entries that remain.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{".busy.csv.kyd-" + alive + "-0.tmp",
                                                       "notes.kyd-" + dead + "-0.tmp", "out.csv"}));
}

TEST_F(ExportIntegrityTest, HistoryFilesGetNamesAndRunLinesThatFitAndSayWhich) {
    Selection s;
    s.par = names({"Dissolved oxygen concentration", "Dissolved oxygen concentratio2", "BOD"});
    s.loc = names({"Łódź station", "Loc B"});
    s.fill(0.5f);
    // The first run line is 60 characters long, followed by a CRLF and a second line.
    const std::string info = std::string(60, 'x') + "\r\nsecond line";
    ASSERT_EQ(kyd_.funWriteFile(path("fit.his"), info, "src", s.par, s.loc, s.ids, s.tim, s.values,
                                3, "", &s.dates),
              0)
        << kyd_.strLastError();
    const Contents c = readBack(path("fit.his"));
    ASSERT_EQ(c.code, 0) << kyd_.strLastError();
    // Both long names cut to the same 20 characters: made distinct.
    EXPECT_EQ(c.par, (std::vector<std::string>{"Dissolved oxygen con", "Dissolved oxygen c~2",
                                               "BOD"}));
    // Characters the code page lacks are replaced.
    EXPECT_EQ(c.loc, (std::vector<std::string>{"?ód? station", "Loc B"}));
    ASSERT_FALSE(shown().empty());
    const std::string& warning = shown().back().text;
    // Three names were changed: both long parameters and the location with replaced characters.
    // BOD fits and is not listed.
    EXPECT_NE(warning.find("3 names"), std::string::npos) << warning;
    EXPECT_NE(warning.find("'Dissolved oxygen concentratio2' as 'Dissolved oxygen c~2'"),
              std::string::npos)
        << warning;
    EXPECT_EQ(warning.find("'BOD'"), std::string::npos);

    std::string runInfo;
    // The written file is opened as the dataset before its run text is asked for.
    kyd_.Dataset(plt::OpenDataSet(path("fit.his"), 1));
    ASSERT_EQ(kyd_.funGetInfo(path("fit.his"), runInfo), 0);
    // Finding 40 x's but not 41 shows that the first run line is cut to 40 characters, and the
    // second line is still kept.
    EXPECT_NE(runInfo.find(std::string(40, 'x')), std::string::npos);
    EXPECT_EQ(runInfo.find(std::string(41, 'x')), std::string::npos);
    EXPECT_NE(runInfo.find("second line"), std::string::npos);
}

// "P" and "p" differ only in case, and "Date" matches the date column. Each later clash gets "_2"
// appended, while the Location and Date columns keep their names.
TEST_F(ExportIntegrityTest, DuplicateNamesBecomeDistinctDatabaseColumns) {
    Selection s;
    s.par = names({"P", "p", "Date"});
    s.fill(0.5f);
    kyd_.strDBType("MATRIXPAR");
    ASSERT_EQ(exportWithDates(path("dup.mdb"), s), 0) << kyd_.strLastError();
    auto d = db::defaultEngine().openDatabase(path("dup.mdb"), false, true, ";");
    std::set<std::string> fields;
    for (const db::TableDef& def : d->tableDefs())
        if (def.name == "Kyd_Export")
            for (const auto& field : def.fields) fields.insert(field.name);
    EXPECT_EQ(fields, (std::set<std::string>{"Location", "Date", "P", "p_2", "Date_2"}));
}

TEST_F(ExportIntegrityTest, DatesBefore1899KeepTheirTimeOfDay) {
    Selection s;
    // 1850-01-01 06:00, 07:00 and 1899-12-29 18:00 as date values.
    s.dates = {-18260.25, -18260 - 7.0 / 24, -1.75};
    s.tim = names({"1850-01-01 06:00:00", "1850-01-01 07:00:00", "1899-12-29 18:00:00"});
    useDbaseReaderFields();
    for (const char* name : {"old.his", "old.dbf"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(exportWithDates(path(name), s), 0) << kyd_.strLastError();
        expectRoundTrip(path(name), s);
    }
    // Without the source's times, the texts read back give the same.
    ASSERT_EQ(exportTo(path("texts.his"), s, 3), 0) << kyd_.strLastError();
    // These dates come from parsing the texts, so they must match the values given above.
    expectRoundTrip(path("texts.his"), s);
}

}  // namespace
}  // namespace kyd::dataset::test
