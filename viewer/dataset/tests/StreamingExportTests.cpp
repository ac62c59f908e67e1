// Exports that read their values block by block: the same bytes as the
// export of the whole value array, merged over several files as the gathering
// merges them, in blocks of any size, with the number texts of the earlier
// number formatting; and a cancelled export that keeps the earlier file.
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "WriteTestSupport.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/dataset/CsvWriter.h"
#include "viewer/dataset/ExportProgressLine.h"
#include "viewer/dataset/FloatText.h"
#include "viewer/dataset/SlabReader.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset::test {
namespace {

// The number text as the export made it before: the float's shortest digits
// read as a double, in the general number format.
std::string earlierNumberText(float value) {
    // NaN and the infinities get fixed texts before to_chars runs.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Inf" : "Inf";
    char buffer[32];
    // For a float, to_chars writes the shortest digits that read back as the same float. Parsing
    // those digits as a double turns 0.1f into 0.1 rather than 0.100000001490116.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0.0;
    std::from_chars(buffer, written.ptr, shortest);
    // An empty format string asks formatNumber for its general number format.
    return platform::runtime::formatNumber(shortest, "");
}

std::string textOf(float value) {
    // The buffer holds at most kFloatTextMax characters, and the string takes exactly what
    // writeFloatText wrote.
    char buffer[kFloatTextMax];
    return std::string(buffer, writeFloatText(buffer, value));
}

TEST(FloatTextTest, WritesTheEarlierNumberTextOfEveryKindOfFloat) {
    // The list covers both zeros, the smallest subnormal (1e-45f), the smallest normal value,
    // 16777217 (which rounds to 16777216 as a float), large magnitudes near where the text may
    // switch to exponent form, and the -999.99 missing value.
    const float special[] = {0.0f,
                             -0.0f,
                             1.0f,
                             -1.5f,
                             0.1f,
                             0.0001f,
                             0.00012345f,
                             0.00001f,
                             123456792.0f,
                             16777217.0f,
                             1e14f,
                             1e15f,
                             1.2345678e15f,
                             3e38f,
                             -999.99f,
                             1e-45f,
                             1.17549435e-38f,
                             2.5e-5f,
                             100.25f,
                             1e7f,
                             std::numeric_limits<float>::quiet_NaN(),
                             std::numeric_limits<float>::infinity(),
                             -std::numeric_limits<float>::infinity()};
    for (float v : special) EXPECT_EQ(textOf(v), earlierNumberText(v)) << v;
    // Large magnitudes come out in exponent form, with a capital E and a sign.
    EXPECT_EQ(textOf(1e20f), "1E+20");
    EXPECT_EQ(textOf(0.0001f), "0.0001");
    EXPECT_EQ(textOf(-999.99f), "-999.99");

    // Random bit patterns cover every exponent.
    std::mt19937 random(7);
    for (int i = 0; i < 300000; ++i) {
        // mt19937 yields 32-bit words, so any pattern can occur, including NaN payloads,
        // subnormals and the infinities.
        const std::uint32_t bits = random();
        float v;
        std::memcpy(&v, &bits, sizeof v);
        ASSERT_EQ(textOf(v), earlierNumberText(v)) << std::hex << bits;
    }
}

// The separated text file as the export wrote it before, from the whole array.
std::string earlierCsv(const std::string& info, const std::string& source, const Selection& s,
                       const CsvLayout& layout) {
    const std::string& sep = layout.separator;
    // Every cell after the row label starts with the separator. csvCell escapes the text against
    // that separator.
    auto cell = [&](const std::string& text) { return sep + csvCell(text, sep); };
    auto number = [&](int l, int p, int t) {
        // The loops count from 0 while the value array is 1-based, hence the + 1 on each index.
        std::string text = earlierNumberText(s.values.at(l + 1, p + 1, t + 1));
        // Only the first point is replaced. With separator "," and decimal ",", the number then
        // contains the separator and csvCell has to escape it.
        if (const auto point = text.find('.'); point != std::string::npos)
            text.replace(point, 1, layout.decimalSeparator);
        return sep + csvCell(text, sep);
    };
    std::string oneLine;
    // Line breaks in the info text become spaces, so the info takes exactly one line of the file.
    for (char c : info) oneLine += c == '\n' ? ' ' : c;
    // The header is three lines: the info, a line holding only the separator, and the source.
    std::string out = cell(oneLine) + "\r\n" + sep + "\r\nSource" + cell(source) + "\r\n";
    const auto& par = s.par.items;
    const auto& loc = s.loc.items;
    const auto& tim = s.tim.items;
    const int nP = s.par.count(), nL = s.loc.count(), nT = s.tim.count();
    std::string first, second;
    // With x-axis 1 the columns are location by time, with time fastest, and each row is a
    // parameter. Two locations and three steps give six number columns per row.
    if (layout.xAxis == 1) {
        first = "Location:", second = "Timestep:";
        for (int l = 0; l < nL; ++l)
            for (int t = 0; t < nT; ++t) first += cell(loc[l]), second += cell(tim[t]);
        out += first + "\r\n" + second + "\r\n";
        for (int p = 0; p < nP; ++p) {
            out += csvCell(par[p], sep);
            for (int l = 0; l < nL; ++l)
                for (int t = 0; t < nT; ++t) out += number(l, p, t);
            out += "\r\n";
        }
    } else if (layout.xAxis == 2) {
        first = "Timestep:", second = "Parameter:";
        for (int t = 0; t < nT; ++t)
            for (int p = 0; p < nP; ++p) first += cell(tim[t]), second += cell(par[p]);
        out += first + "\r\n" + second + "\r\n";
        for (int l = 0; l < nL; ++l) {
            out += csvCell(loc[l], sep);
            for (int t = 0; t < nT; ++t)
                for (int p = 0; p < nP; ++p) out += number(l, p, t);
            out += "\r\n";
        }
    } else {
        // Any other x-axis gives columns of parameter by location, and each row is a time step.
        first = "Parameter:", second = "Location:";
        for (int p = 0; p < nP; ++p)
            for (int l = 0; l < nL; ++l) first += cell(par[p]), second += cell(loc[l]);
        out += first + "\r\n" + second + "\r\n";
        for (int t = 0; t < nT; ++t) {
            out += csvCell(tim[t], sep);
            for (int p = 0; p < nP; ++p)
                for (int l = 0; l < nL; ++l) out += number(l, p, t);
            out += "\r\n";
        }
    }
    return out;
}

std::string contentOf(const std::string& file) {
    // The file is read in binary, so the \r\n line ends are compared as written.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class StreamingExportTest : public WriteFixture {
  protected:
    void TearDown() override {
        // The block size goes back to 0 after each test, so a size set in one test does not carry
        // into the next.
        setExportBlockValues(0);
        WriteFixture::TearDown();
    }

    static Selection wideSelection() { return awkwardSelection(0.125f); }
};

TEST_F(StreamingExportTest, BlocksOfAnySizeWriteTheEarlierTextOfEveryLayout) {
    const Selection s = wideSelection();
    // The export gets views of the selection, with kMissing as its missing value and the dates as
    // real times.
    const ExportSelection data{s.par, s.loc, s.ids, s.tim, s.values, kMissing, &s.dates};
    const std::string info = "Run one\nsecond line";
    struct Case {
        std::string separator, decimal;
    };
    // These cases include a separator equal to the decimal sign (",", "," and ".", "."), which
    // forces numbers to be escaped, and a tab.
    const Case cases[] = {{",", "."}, {";", ","}, {",", ","}, {".", "."}, {"\t", "."}};
    // Besides 0 and 1, the block sizes do not divide the value count, so the last block is a
    // partial one.
    for (std::size_t block : {0, 1, 2, 7, 20, 61}) {
        setExportBlockValues(block);
        for (const Case& c : cases)
            for (int xAxis = 1; xAxis <= 3; ++xAxis) {
                const CsvLayout layout{c.separator, c.decimal, xAxis};
                writeCsvFile(path("out.csv"), info, "src.his", data, layout);
                ASSERT_EQ(contentOf(path("out.csv")), earlierCsv(info, "src.his", s, layout))
                    << "block " << block << " separator '" << c.separator << "' decimal '"
                    << c.decimal << "' x-axis " << xAxis;
            }
    }
}

// Two history files that overlap: the second has a parameter, a location and
// a time step of its own and shares the rest.
class MergeTest : public StreamingExportTest {
  protected:
    void SetUp() override {
        StreamingExportTest::SetUp();
        Selection a;
        a.fill(0.5f);
        ASSERT_EQ(exportTo(path("a.his"), a), 0) << kyd_.strLastError();
        Selection b;
        b.par = names({"COD", "NH4"});
        b.loc = names({"Loc B", "Loc C"});
        b.ids = ints({202, 303});
        b.tim = names({"2001-01-01 12:30:00", "2001-01-02 00:00:00", "2001-01-03 00:00:00"});
        b.dates = {kJan1 + kHalfPastTwelve, kJan1 + 1, kJan1 + 2};
        b.fill(0.75f);
        // This is b's Loc B, NH4, 2001-01-03 cell, which becomes merged cell (2, 3, 4).
        b.values.at(1, 2, 3) = std::numeric_limits<float>::quiet_NaN();
        ASSERT_EQ(exportTo(path("b.his"), b), 0) << kyd_.strLastError();

        merged_.par = names({"BOD", "COD", "NH4"});
        merged_.loc = names({"Loc A", "Loc B", "Loc C"});
        merged_.ids = ints({101, 202, 303});
        merged_.tim = names({"2001-01-01 00:00:00", "2001-01-01 12:30:00", "2001-01-02 00:00:00",
                             "2001-01-03 00:00:00"});
        merged_.dates = {kJan1, kJan1 + kHalfPastTwelve, kJan1 + 1, kJan1 + 2};
        // For each file, the lists give each merged parameter, location and time its position in
        // that file, or -1 where the file lacks it. a.his has no NH4, Loc C or third day; b.his
        // has no BOD, Loc A or first midnight.
        files_ = {{path("a.his"), nullptr, {1, 2, -1}, {1, 2, -1}, {1, 2, 3, -1}},
                  {path("b.his"), nullptr, {-1, 1, 2}, {-1, 1, 2}, {-1, 1, 2, 3}}};
    }

    // The values as the gathering reads them: every file, the last first.
    ValueArray gathered() {
        ValueArray values;
        // f-- > 0 counts an unsigned index down to 0 without wrapping. The first file is read
        // last, so its values overwrite b.his's in shared cells.
        for (std::size_t f = files_.size(); f-- > 0;) {
            kyd_.Dataset(plt::OpenDataSet(files_[f].path, 1));
            EXPECT_EQ(
                kyd_.funGetVal(files_[f].path, merged_.par, ints(files_[f].parIndex), merged_.loc,
                               ints(files_[f].locIndex), merged_.tim, doubles({0, 0, 0, 0}),
                               ints(files_[f].timIndex), values, static_cast<int>(f),
                               static_cast<int>(files_.size()) - 1, false, false, false),
                0)
                << kyd_.strLastError();
        }
        // The last file's dataset is released, so later exports open the files themselves.
        kyd_.Dataset(nullptr);
        return values;
    }

    KydError exportStreamed(const std::string& file, int xAxis,
                            ExportProgress* progress = nullptr) {
        // The reader is sized to the merged selection: three entries, three entries and four time
        // steps, with kMissing where no file has a cell.
        SlabReader reader(files_, 3, 3, 4, kMissing);
        const ValueArray placeholder;
        // The empty placeholder is what funWriteFile receives. While binding lives, to the end of
        // this method, the export's values come block by block from reader, and progress is
        // reported to progress.
        const StreamedValues binding(placeholder, reader, progress);
        return kyd_.funWriteFile(file, "info", "a.his b.his", merged_.par, merged_.loc, merged_.ids,
                                 merged_.tim, placeholder, xAxis, "", &merged_.dates);
    }

    Selection merged_;
    std::vector<SourceFile> files_;
};

TEST_F(MergeTest, StreamedExportsWriteTheBytesOfTheGatheredOnes) {
    const ValueArray values = gathered();
    // The merge holds the missing value where no file has the cell, the first
    // file's value where both have it.
    EXPECT_EQ(values.at(1, 3, 1), kMissing);
    // The value comes from a.his (.5), although b.his has this cell too.
    EXPECT_EQ(values.at(2, 2, 2), 100 * 2 + 10 * 2 + 2 + 0.5f);
    EXPECT_EQ(values.at(3, 3, 4), 100 * 3 + 10 * 2 + 2 + 0.75f);
    EXPECT_TRUE(std::isnan(values.at(2, 3, 4)));

    for (std::size_t block : {0, 1, 5, 13}) {
        setExportBlockValues(block);
        for (const char* name : {"csv", "his", "map"})
            for (int xAxis = 1; xAxis <= 3; ++xAxis) {
                const std::string streamed = path(std::string("streamed.") + name);
                const std::string whole = path(std::string("whole.") + name);
                ASSERT_EQ(exportStreamed(streamed, xAxis), 0) << kyd_.strLastError();
                ASSERT_EQ(
                    kyd_.funWriteFile(whole, "info", "a.his b.his", merged_.par, merged_.loc,
                                      merged_.ids, merged_.tim, values, xAxis, "", &merged_.dates),
                    0)
                    << kyd_.strLastError();
                // Each streamed output must match the whole-array output byte for byte, for the
                // text, history and map kinds alike.
                ASSERT_EQ(contentOf(streamed), contentOf(whole))
                    << name << " block " << block << " x-axis " << xAxis;
            }
    }
}

// Every row of a database file's export table, as text.
std::vector<std::string> exportRows(const std::string& database) {
    // Each row's fields are joined with "|", so two exports can be compared as lists of rows.
    auto d = platform::tabledb::defaultEngine().openDatabase(database, false, true, ";");
    auto rs = d->openRecordset("Kyd_Export");
    std::vector<std::string> rows;
    for (; !rs->eof(); rs->moveNext()) {
        rows.emplace_back();
        for (std::size_t i = 0; i < rs->fields().size(); ++i)
            rows.back() += rs->value(i).toText() + "|";
    }
    return rows;
}

TEST_F(MergeTest, StreamedTablesHoldTheRowsOfTheGatheredOnes) {
    const ValueArray values = gathered();
    setExportBlockValues(5);
    for (const char* layout : {"TABULAR", "MATRIXPAR", "MATRIXLOC"})
        for (const char* name : {"dbf", "mdb"}) {
            SCOPED_TRACE(std::string(layout) + " " + name);
            kyd_.strDBType(layout);
            const std::string streamed = path(std::string("streamed.") + name);
            const std::string whole = path(std::string("whole.") + name);
            // Outputs left by the previous layout are removed, so each export writes a file from
            // scratch.
            std::filesystem::remove(streamed);
            std::filesystem::remove(whole);
            ASSERT_EQ(exportStreamed(streamed, 1), 0) << kyd_.strLastError();
            ASSERT_EQ(kyd_.funWriteFile(whole, "info", "a.his b.his", merged_.par, merged_.loc,
                                        merged_.ids, merged_.tim, values, 1, "", &merged_.dates),
                      0)
                << kyd_.strLastError();
            // dbf files are compared byte for byte, and mdb files only through their Kyd_Export
            // rows.
            if (std::string(name) == "dbf")
                EXPECT_EQ(contentOf(streamed), contentOf(whole));
            else
                EXPECT_EQ(exportRows(streamed), exportRows(whole));
        }
}

// Asks to stop after the first block.
class StopAtOnce : public ExportProgress {
  public:
    bool update(std::uint64_t, std::uint64_t, std::uint64_t) override {
        ++calls;
        // Returning false asks the export to stop. calls records how many blocks got as far as a
        // report.
        return false;
    }
    int calls = 0;
};

TEST_F(MergeTest, ACancelledExportKeepsTheEarlierFileAndLeavesNothingBehind) {
    // Four values per block against 3 × 3 × 4 = 36 gives nine blocks, so a stop after the first
    // leaves most of the export unwritten.
    setExportBlockValues(4);
    for (const char* name : {"old.csv", "old.his"}) {
        // The target already exists, so the test can check that a cancelled export leaves it as it
        // was.
        write(name, "earlier content");
        StopAtOnce stop;
        EXPECT_NE(exportStreamed(path(name), 3, &stop), 0);
        EXPECT_EQ(stop.calls, 1);
        EXPECT_NE(kyd_.strLastError().find("cancelled"), std::string::npos);
        kyd_.ClearLastError();
        EXPECT_EQ(contentOf(path(name)), "earlier content");
    }
    std::size_t files = 0;
    // Only a.his, b.his and the two earlier files may remain, so nothing partial or temporary is
    // left in the folder.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_)) ++files;
    EXPECT_EQ(files, 4u);  // a.his, b.his and the two earlier files
}

TEST_F(MergeTest, AFileThatCannotBeReadStopsTheExportWithItsName) {
    files_[1].timIndex = {-1, 1, 2, 9};  // beyond the file's three steps
    // The read of b.his fails during the export. The error names that file, and no output file is
    // made.
    EXPECT_NE(exportStreamed(path("out.csv"), 3), 0);
    EXPECT_NE(kyd_.strLastError().find("b.his"), std::string::npos) << kyd_.strLastError();
    EXPECT_FALSE(std::filesystem::exists(path("out.csv")));
}

TEST(ExportProgressLineTest, SaysTheShareTheSpeedAndTheTimeLeft) {
    // 50,000,000 bytes in 10 s is 5.0 MB/s with MB as 10^6 bytes. 25 % in 10 s leaves 75 %, or 30
    // s. At 1 % after 40 s, the remaining 99 % takes 3960 s, shown as 1:06:00, and 0.025 MB/s
    // shows as 0.0. At 100 % the line gives only the share.
    EXPECT_EQ(progressLineText("out.csv", 25, 100, 50'000'000, 10.0),
              "Exporting 'out.csv':  25 %  5.0 MB/s  0:30 left");
    EXPECT_EQ(progressLineText("out.csv", 1, 100, 1'000'000, 40.0),
              "Exporting 'out.csv':   1 %  0.0 MB/s  1:06:00 left");
    EXPECT_EQ(progressLineText("out.csv", 100, 100, 0, 0.0), "Exporting 'out.csv': 100 %");
}

}  // namespace
}  // namespace kyd::dataset::test
