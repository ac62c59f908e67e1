// The Excel workbook export, read back with openpyxl: the cells of the
// separated text export in every layout, typed; time steps and names as
// cells; selections beyond a sheet refused before anything is written; a
// failure half-way that keeps the earlier target; streamed equals whole.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <sstream>

#include "WriteTestSupport.h"
#include "viewer/dataset/CsvWriter.h"
#include "viewer/dataset/ValueBlocks.h"
#include "viewer/dataset/XlsxWriter.h"

namespace kyd::dataset::test {
namespace {

namespace fs = std::filesystem;

// Reads workbooks back. "dump FILE..." prints each file's sheet and cells
// ("row column type:value", a date with " @" and its format), files ended by
// "==". "compare CSV XLSX MISSING" prints "same" when the workbook holds the
// cells of the separated text: numbers equal to the number texts in the value
// area, date-time cells for date texts, text for the rest, and empty cells for
// missing values and NaN/Inf; the header rows and the name column frozen.
constexpr const char* kReadBack = R"(
import csv, datetime, math, sys, openpyxl

FORMAT = 'yyyy-mm-dd hh:mm:ss'

def typed(cell):
    v = cell.value
    if isinstance(v, bool): return 'b:' + str(v)
    if isinstance(v, (int, float)): return 'n:' + repr(float(v))
    if isinstance(v, datetime.datetime): return 'd:' + v.isoformat() + ' @' + cell.number_format
    return 's:' + str(v)

def number(t):
    try: return float(t)
    except ValueError: return None

def date(t):
    try: return datetime.datetime.strptime(t, '%Y-%m-%d %H:%M:%S')
    except ValueError: return None

def matches(r, c, t, cell, missing):
    v = cell.value
    values = r >= 6 and c >= 2
    x = number(t)
    lost = x is not None and (math.isnan(x) or math.isinf(x) or abs(x - missing) <= 1e-4)
    if v is None: return t == '' or (values and lost)
    if isinstance(v, bool): return False
    if isinstance(v, (int, float)): return x is not None and x == v and not lost
    if isinstance(v, datetime.datetime):
        return not values and date(t) == v and cell.number_format == FORMAT
    return not values and v == t and date(t) is None and x is None

if sys.argv[1] == 'dump':
    for name in sys.argv[2:]:
        ws = openpyxl.load_workbook(name).worksheets[0]
        print('sheet', ws.title, 'frozen', ws.freeze_panes)
        for row in ws.iter_rows():
            for cell in row:
                if cell.value is not None: print(cell.row, cell.column, typed(cell))
        print('==')
else:
    rows = list(csv.reader(open(sys.argv[2], newline='', encoding='utf-8')))
    ws = openpyxl.load_workbook(sys.argv[3]).worksheets[0]
    missing = float(sys.argv[4])
    problems = [] if ws.freeze_panes == 'B6' else ['frozen ' + str(ws.freeze_panes)]
    height = max(len(rows), ws.max_row)
    width = max(max(len(r) for r in rows), ws.max_column)
    for r in range(1, height + 1):
        for c in range(1, width + 1):
            t = rows[r - 1][c - 1] if r <= len(rows) and c <= len(rows[r - 1]) else ''
            cell = ws.cell(row=r, column=c)
            if not matches(r, c, t, cell, missing):
                problems.append('%d %d %r %r' % (r, c, t, cell.value))
    print('\n'.join(problems[:20]) if problems else 'same')
)";

// The interpreter that has openpyxl (the system's, when another comes first
// on the path), empty when none has.
const std::string& pythonWithOpenpyxl() {
    // Computed on the first call and kept for the rest of the process. std::system returns 0 only
    // when the import exits with success. Output of both streams is discarded, so a missing module
    // prints nothing during the tests.
    static const std::string found = [] {
        for (const char* candidate : {"python3", "/usr/bin/python3"}) {
            const std::string probe =
                std::string(candidate) + " -c 'import openpyxl' >/dev/null 2>&1";
            if (std::system(probe.c_str()) == 0) return std::string(candidate);
        }
        return std::string();
    }();
    return found;
}

// Wraps a path in single quotes so the shell passes it as one word even when it holds blanks.
std::string shellWord(const std::string& text) { return "'" + text + "'"; }

// Open files of this process.
std::size_t openFiles() {
    // Each entry in /proc/self/fd is one open descriptor. The failure test compares counts before
    // and after each failed export, so a writer that leaves a file open shows up as a larger
    // count.
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// The array's values, failing after a number of reads when told.
class TestBlocks : public ValueBlocks {
  public:
    // A failAfter of -1 never fails. With n of 0 or more, the first n reads succeed and every
    // later one throws.
    explicit TestBlocks(const ValueArray& values, int failAfter = -1)
        : array_(values), failAfter_(failAfter) {}
    std::int32_t nPar() const override { return array_.nPar(); }
    std::int32_t nLoc() const override { return array_.nLoc(); }
    std::int32_t nTim() const override { return array_.nTim(); }
    void read(Range par, Range loc, Range tim, float* out) override {
        // The check runs before the count is raised, so a failing read is not counted: with
        // failAfter 1, reads ends at 1.
        if (failAfter_ >= 0 && reads >= failAfter_)
            throw std::runtime_error("Cannot read 'river.his': Input/output error");
        ++reads;
        array_.read(par, loc, tim, out);
    }
    int reads = 0;

  private:
    ArrayBlocks array_;
    int failAfter_;
};

// Counts only: for selections too large to hold values.
class CountedBlocks : public ValueBlocks {
  public:
    CountedBlocks(std::int32_t p, std::int32_t l, std::int32_t t) : p_(p), l_(l), t_(t) {}
    std::int32_t nPar() const override { return p_; }
    std::int32_t nLoc() const override { return l_; }
    std::int32_t nTim() const override { return t_; }
    // Leaves out untouched; the refusal test only checks that reads stays 0.
    void read(Range, Range, Range, float*) override { ++reads; }
    int reads = 0;

  private:
    std::int32_t p_, l_, t_;
};

class StopAtOnce : public ExportProgress {
  public:
    // Returns false at the first report. After one read, the half-way test expects the export to
    // end with "The export was cancelled".
    bool update(std::uint64_t, std::uint64_t, std::uint64_t) override { return false; }
};

class XlsxWriterTest : public WriteFixture {
  protected:
    void SetUp() override {
        WriteFixture::SetUp();
        // Skipping in SetUp skips the test body as well. The script is written into the fixture's
        // folder, which is why readback.py appears in every folderNames() expectation.
        if (pythonWithOpenpyxl().empty()) GTEST_SKIP() << "python3 with openpyxl is not installed";
        script_ = write("readback.py", kReadBack);
    }
    void TearDown() override {
        // Resets the export block size even when a test ended early, so a size set by one test
        // does not carry into the next.
        setExportBlockValues(0);
        WriteFixture::TearDown();
    }

    std::string python(const std::string& arguments) {
        const std::string command =
            pythonWithOpenpyxl() + " " + shellWord(script_) + " " + arguments + " 2>&1";
        std::string out;
        if (std::FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[4096];
            for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
                out.append(buffer, n);
            ::pclose(pipe);
        }
        return out;
    }

    // The dumps of the files, one per file.
    std::vector<std::string> dumps(const std::vector<std::string>& files) {
        std::string arguments = "dump";
        for (const auto& file : files) arguments += " " + shellWord(file);
        std::vector<std::string> result;
        std::istringstream lines(python(arguments));
        std::string text;
        for (std::string line; std::getline(lines, line);) {
            // Lines up to a "==" belong to one file; the marker closes that file's text and starts
            // the next.
            if (line != "==") {
                text += line + "\n";
                continue;
            }
            result.push_back(text);
            text.clear();
        }
        if (!text.empty()) result.push_back(text);  // an error of the script
        return result;
    }

    // The typed cells of one file by "row column".
    std::map<std::string, std::string> cells(const std::string& file) {
        const auto all = dumps({file});
        std::map<std::string, std::string> found;
        // No output at all gives an empty map, so a later at() throws instead of indexing past the
        // vector.
        if (all.empty()) return found;
        std::istringstream lines(all[0]);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream fields(line);
            std::string row, column, value;
            // The first token is taken as the row, the second as the column, and the rest after
            // the blanks as the typed value. The dump's "sheet ... frozen ..." line also lands in
            // the map, keyed by "sheet" and the sheet's title.
            fields >> row >> column;
            std::getline(fields >> std::ws, value);
            found[row + " " + column] = value;
        }
        return found;
    }

    static ExportSelection selectionOf(const Selection& s, const ValueArray& values,
                                       const std::vector<double>* dates) {
        // Values are passed apart from the selection, so a test can give an empty placeholder
        // array in place of s.values. A null dates pointer leaves the time steps to be read from
        // their text.
        return ExportSelection{s.par, s.loc, s.ids, s.tim, values, kMissing, dates};
    }

    // The awkward selection, with blanks around a name and values at the
    // missing value's tolerance and at the float's largest.
    static Selection wideSelection() {
        Selection s = awkwardSelection(0.1f);
        s.loc = names({"Loc A", "Loc B", "Loc;C", " Loc D "});
        s.values.at(1, 2, 2) = kMissing + 0.00005f;  // within the missing value's tolerance
        // The largest finite float, which must still come back as a number cell and not as an
        // empty one.
        s.values.at(1, 3, 5) = 3.4028235e38f;
        return s;
    }

    std::string script_;
};

TEST_F(XlsxWriterTest, EveryLayoutHoldsTheCellsOfTheSeparatedTextTyped) {
    const Selection s = wideSelection();
    const ExportSelection data = selectionOf(s, s.values, &s.dates);
    // Each x-axis layout writes the separated text and the workbook over the same two files and
    // compares them cell by cell. -999.99 is passed to the script as the missing value it
    // tolerates within 1e-4.
    for (int xAxis = 1; xAxis <= 3; ++xAxis) {
        // The info text holds a CR LF pair; in the workbook, cell 1 2 must read it as "Run one
        // second line".
        writeCsvFile(path("out.csv"), "Run one\r\nsecond line", "src.his", data,
                     CsvLayout{",", ".", xAxis});
        writeXlsxFile(path("out.xlsx"), "Run one\r\nsecond line", "src.his", data, xAxis);
        EXPECT_EQ(python("compare " + shellWord(path("out.csv")) + " " +
                         shellWord(path("out.xlsx")) + " -999.99"),
                  "same\n")
            << "x-axis " << xAxis;
    }
    // 0.1f reads back as 0.1, not as its binary value widened.
    const auto typed = cells(path("out.xlsx"));
    // These cells come from the last file written, the x-axis 3 layout.
    EXPECT_EQ(typed.at("6 3"), "n:112.1");
    EXPECT_EQ(typed.at("1 2"), "s:Run one second line");
    // Writing the same two targets three times leaves only the final files, with no temporary ones
    // beside them.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{"out.csv", "out.xlsx", "readback.py"}));
}

TEST_F(XlsxWriterTest, TimeStepsAndNamesBecomeCellsOfTheirKind) {
    struct Case {
        std::string text;
        std::optional<double> date;  // given by the source, else read from the text
        std::string cell;
    };
    // Each text is the single time step of its own workbook, written with x-axis 3. The case's
    // expected typed cell is looked for at row 6, column 1.
    const Case cases[] = {
        {"2001-01-01 12:30:00", {}, "d:2001-01-01T12:30:00 @yyyy-mm-dd hh:mm:ss"},
        {"1900-03-01 00:00:00", {}, "d:1900-03-01T00:00:00 @yyyy-mm-dd hh:mm:ss"},
        {"9999-12-31 23:59:59", {}, "d:9999-12-31T23:59:59 @yyyy-mm-dd hh:mm:ss"},
        // No sheet date before March 1900: the date as text.
        {"1900-02-28 06:00:00", {}, "s:1900-02-28 06:00:00"},
        {"1850-06-01 12:00:00", {}, "s:1850-06-01 12:00:00"},
        {"12.5", {}, "n:12.5"},
        {"step one", {}, "s:step one"},
        // The source's date rather than a text rounded by the date format.
        {"2001-01-01", kJan1 + kHalfPastTwelve, "d:2001-01-01T12:30:00 @yyyy-mm-dd hh:mm:ss"},
        {"step two", kJan1 + 1, "d:2001-01-02T00:00:00 @yyyy-mm-dd hh:mm:ss"},
        {"3", 3.0, "n:3.0"},
    };
    std::vector<std::string> files;
    for (const Case& c : cases) {
        Selection s;
        s.tim = names({c.text});
        s.par = names({"Zn \xB5g/l", "\xC2\xB5S/cm"});  // code page and UTF-8
        s.fill(0.5f);
        // The dates vector is handed to the writer only when the case has a date, so its 0.0
        // filler is never used.
        const std::vector<double> dates{c.date.value_or(0.0)};
        files.push_back(path("times" + std::to_string(files.size()) + ".xlsx"));
        writeXlsxFile(files.back(), "", "", selectionOf(s, s.values, c.date ? &dates : nullptr), 3);
    }
    const auto all = dumps(files);
    // A count that differs means the script stopped early. Its last piece, the error text, is
    // printed.
    ASSERT_EQ(all.size(), files.size()) << (all.empty() ? "" : all.back());
    for (std::size_t f = 0; f < files.size(); ++f) {
        const std::string& dump = all[f];
        EXPECT_NE(dump.find("\n6 1 " + cases[f].cell + "\n"), std::string::npos)
            << cases[f].text << ":\n"
            << dump;
        // The code-page name and the UTF-8 name must both come back as the same UTF-8 text in row
        // 4, the first name filling two columns.
        EXPECT_NE(dump.find("\n4 2 s:Zn \xC2\xB5g/l\n4 3 s:Zn \xC2\xB5g/l\n4 4 s:\xC2\xB5S/cm\n"),
                  std::string::npos)
            << dump;
    }
}

TEST_F(XlsxWriterTest, SelectionsBeyondASheetAreRefusedBeforeAnythingIsWritten) {
    struct Case {
        int xAxis;
        std::int32_t nPar, nLoc, nTim;
        std::string problem;  // empty: it fits
    };
    const std::string choose = " or export to separated text (.csv)";
    // Worked numbers from the messages. With x-axis 2, each location is a row below five header
    // rows: 1048571 locations need 1048576 rows and 1048572 need 1048577. With x-axis 1, one name
    // column plus locations times time steps gives 127×129+1 = 16384, which fits, and 128×128+1 =
    // 16385, which does not. With x-axis 3, the columns are 2000×2000+1 = 4000001.
    const Case cases[] = {
        {2, 1, 1048571, 1, ""},
        {2, 1, 1048572, 1,
         "The selection needs 1048577 rows, more than the 1048576 rows of a worksheet: choose "
         "another x-axis layout" +
             choose},
        {1, 1, 127, 129, ""},
        {1, 1, 128, 128,
         "The selection needs 16385 columns, more than the 16384 columns of a worksheet: choose "
         "another x-axis layout (Locations or Time steps fits)" +
             choose},
        {3, 2000, 2000, 1048572,
         "The selection needs 1048577 rows and 4000001 columns, more than the 1048576 rows and "
         "16384 columns of a worksheet: choose another x-axis layout" +
             choose},
    };
    // An earlier target whose text each refused write must leave unchanged.
    write("old.xlsx", "earlier workbook");
    for (const Case& c : cases) {
        const StringList par = names(std::vector<std::string>(c.nPar, "P"));
        const StringList loc = names(std::vector<std::string>(c.nLoc, "L"));
        const StringList tim = names(std::vector<std::string>(c.nTim, "2001-01-01 00:00:00"));
        const IntList ids;
        const ValueArray none;
        const ExportSelection data{par, loc, ids, tim, none, kMissing, nullptr};
        // The check alone, without any source, must give the same message the writer throws.
        EXPECT_EQ(xlsxLimitProblem(data, c.xAxis), c.problem);
        if (c.problem.empty()) continue;
        // A counting source is used because selections this large cannot be held as values. Reads
        // must stay 0 to show that the limit is tested before any value is read.
        CountedBlocks source(c.nPar, c.nLoc, c.nTim);
        try {
            writeXlsxFile(path("old.xlsx"), "", "", data, c.xAxis, source, nullptr);
            ADD_FAILURE() << "written: " << c.problem;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(e.what(), c.problem);
        }
        EXPECT_EQ(source.reads, 0);
        EXPECT_EQ(content(path("old.xlsx")), "earlier workbook");
        EXPECT_EQ(folderNames(), (std::vector<std::string>{"old.xlsx", "readback.py"}));
    }

    // The widest sheet there is.
    Selection s;
    // 127 locations times 129 time steps on x-axis 1 fill every column up to 16384, with the last
    // value in cell "6 16384".
    s.loc = names(std::vector<std::string>(127, "L"));
    s.tim = names(std::vector<std::string>(129, "5"));
    s.values = makeValueArray(127, 1, 129, 1.5f);
    s.par = names({"P"});
    writeXlsxFile(path("wide.xlsx"), "", "", selectionOf(s, s.values, nullptr), 1);
    EXPECT_EQ(cells(path("wide.xlsx")).at("6 16384"), "n:1.5");
}

TEST_F(XlsxWriterTest, AFailureHalfWayKeepsTheEarlierTargetAndLeavesNothingBehind) {
    const Selection s = wideSelection();
    const ExportSelection data = selectionOf(s, s.values, &s.dates);
    // Blocks of 7 values make the writer read the selection in several pieces, so the failing
    // second read and the cancel both come part way through.
    setExportBlockValues(7);
    write("old.xlsx", "earlier workbook");
    // Counted after old.xlsx is written, so every later count must come back to this one.
    const std::size_t filesBefore = openFiles();
    struct Case {
        const char* what;
        int failAfter;
        bool cancel;
        std::string error;
    };
    const Case cases[] = {{"a read that fails", 1, false, "Cannot read 'river.his'"},
                          {"a cancel", -1, true, "The export was cancelled"}};
    for (const Case& c : cases) {
        // failAfter 1 lets the first read through and throws on the second. The cancel case reads
        // once and is then stopped by the progress report.
        TestBlocks source(s.values, c.failAfter);
        StopAtOnce stop;
        try {
            writeXlsxFile(path("old.xlsx"), "info", "src.his", data, 1, source,
                          c.cancel ? &stop : nullptr);
            ADD_FAILURE() << c.what << " reported success";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
        // Exactly one read shows the failure came after values were already taken, not before any
        // work began.
        EXPECT_EQ(source.reads, 1) << c.what;
        EXPECT_EQ(content(path("old.xlsx")), "earlier workbook") << c.what;
        EXPECT_EQ(folderNames(), (std::vector<std::string>{"old.xlsx", "readback.py"})) << c.what;
        EXPECT_EQ(openFiles(), filesBefore) << c.what;
    }

    // A folder that takes no file is named with the target, before any value is read.
    TestBlocks source(s.values);
    // The folder "gone" is never created, so opening the target fails.
    const std::string target = path("gone/out.xlsx");
    try {
        writeXlsxFile(target, "", "", data, 1, source, nullptr);
        ADD_FAILURE() << "written into a missing folder";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Cannot create '" + target + "': No such file or directory");
    }
    EXPECT_EQ(source.reads, 0);
    EXPECT_EQ(openFiles(), filesBefore);

    // A folder that goes while the values are written: the packing fails.
    class RemovingBlocks : public TestBlocks {
      public:
        RemovingBlocks(const ValueArray& values, fs::path folder)
            : TestBlocks(values), folder_(std::move(folder)) {}
        // The folder is removed after the first block is read. Creating the target has already
        // succeeded by then, so the failure only appears when the workbook is written out.
        void read(Range par, Range loc, Range tim, float* out) override {
            TestBlocks::read(par, loc, tim, out);
            fs::remove_all(folder_);
        }

      private:
        fs::path folder_;
    };
    fs::create_directory(path("sub"));
    RemovingBlocks removing(s.values, path("sub"));
    try {
        writeXlsxFile(path("sub/out.xlsx"), "", "", data, 1, removing, nullptr);
        ADD_FAILURE() << "written into a removed folder";
    } catch (const std::runtime_error& e) {
        // rfind at position 0 checks that the message starts with this prefix.
        EXPECT_EQ(std::string(e.what()).rfind("Cannot write '" + path("sub/out.xlsx") + "': ", 0),
                  0u)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos)
            << e.what();
    }
    EXPECT_EQ(openFiles(), filesBefore);
}

TEST_F(XlsxWriterTest, StreamedBlocksOfAnySizeWriteTheCellsOfTheWholeArray) {
    const Selection s = wideSelection();
    std::vector<std::string> files;
    for (int xAxis = 1; xAxis <= 3; ++xAxis) {
        files.push_back(path("whole" + std::to_string(xAxis) + ".xlsx"));
        writeXlsxFile(files.back(), "info", "src.his", selectionOf(s, s.values, &s.dates), xAxis);
        // Block sizes of 1, 2, 7 and 20 values split the array in different places. Each streamed
        // file must dump exactly like the whole-array file of its layout.
        for (std::size_t block : {1, 2, 7, 20}) {
            setExportBlockValues(block);
            TestBlocks source(s.values);
            const ValueArray placeholder;
            // The selection carries only the empty placeholder, while the values come from source
            // through this binding. Equal dumps show that streaming and the whole array give the
            // same cells.
            const StreamedValues binding(placeholder, source);
            files.push_back(
                path("streamed" + std::to_string(xAxis) + "_" + std::to_string(block) + ".xlsx"));
            writeXlsxFile(files.back(), "info", "src.his", selectionOf(s, placeholder, &s.dates),
                          xAxis);
            // Reset before the next x-axis's whole-array write, which must not use blocks.
            setExportBlockValues(0);
        }
    }
    const auto all = dumps(files);
    ASSERT_EQ(all.size(), files.size()) << (all.empty() ? "" : all.back());
    // There are five files per layout, the whole one first, so f / 5 * 5 picks the whole file of
    // f's group. For example, f = 7 gives 5, the x-axis 2 whole file.
    for (std::size_t f = 0; f < files.size(); ++f) EXPECT_EQ(all[f], all[f / 5 * 5]) << files[f];
}

TEST_F(XlsxWriterTest, NumbersAreWrittenWithAPointWhateverTheLocale) {
    const Selection s = wideSelection();
    const ExportSelection data = selectionOf(s, s.values, &s.dates);
    writeXlsxFile(path("c.xlsx"), "info", "src.his", data, 2);
    // Copied into a string because a later setlocale call may overwrite the text the returned
    // pointer shows.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // The test is skipped where this locale is missing. nl_NL uses a decimal comma, so it
    // exercises number formatting that depends on the locale.
    if (std::setlocale(LC_ALL, "nl_NL.UTF-8") == nullptr)
        GTEST_SKIP() << "locale nl_NL.UTF-8 is not installed";
    try {
        writeXlsxFile(path("nl.xlsx"), "info", "src.his", data, 2);
    } catch (...) {
        // The locale is put back before the error passes on, so later tests run in the original
        // locale.
        std::setlocale(LC_ALL, before.c_str());
        throw;
    }
    std::setlocale(LC_ALL, before.c_str());
    const auto all = dumps({path("c.xlsx"), path("nl.xlsx")});
    ASSERT_EQ(all.size(), 2u) << (all.empty() ? "" : all.back());
    // Identical dumps show the cells do not depend on the locale.
    EXPECT_EQ(all[0], all[1]);
}

// A date-time cell's number, as the workbook's text of 16 digits, is never
// below its instant (a spreadsheet that cuts the seconds shows 00:59:59 for a
// number a hair below one o'clock) and less than a millisecond above it.
TEST(XlsxDateNumber, TheWrittenTextIsTheInstantOrJustAfterIt) {
    constexpr std::int64_t kMsPerDay = 86400000;
    std::vector<std::int64_t> instants;
    // Six day numbers, each with 168 instants 514286 ms apart (3600000 / 7 + 1), so the times land
    // on uneven milliseconds through the day.
    for (std::int64_t day : {61LL, 36526LL, 46174LL, 100000LL, 600000LL, 2958465LL})
        for (std::int64_t ms = 0; ms < kMsPerDay; ms += 3600000 / 7 + 1) instants.push_back(day * kMsPerDay + ms);
    // 9600 whole hours, 400 days of one-hour steps from one day on, the case the 00:59:59 remark
    // above is about.
    for (std::int64_t h = 0; h < 24 * 400; ++h) instants.push_back(46174 * kMsPerDay + h * 3600000);
    for (const std::int64_t ms : instants) {
        char text[64];
        // %.16G gives the 16 significant digits the check treats as the workbook's text of the
        // number.
        std::snprintf(text, sizeof text, "%.16G", xlsxDateNumber(static_cast<double>(ms) / kMsPerDay));
        const std::string t = text;
        const std::size_t point = t.find('.');
        // The text with the point removed, read as an integer over 10 to the power of the
        // decimals. For example, "1.5" gives mantissa 15 and scale 10.
        const std::string digits = point == std::string::npos ? t : t.substr(0, point) + t.substr(point + 1);
        const int decimals = point == std::string::npos ? 0 : static_cast<int>(t.size() - point - 1);
        // 128-bit because a 16-digit mantissa times 86400000 exceeds the 64-bit range.
        __int128 mantissa = 0, scale = 1;
        for (char c : digits) mantissa = mantissa * 10 + (c - '0');
        for (int i = 0; i < decimals; ++i) scale *= 10;
        // Equals (text value × kMsPerDay − ms) × scale, the excess in milliseconds scaled up. For
        // ms 129600000 and text "1.5": 15×86400000 − 129600000×10 = 0.
        const __int128 above = mantissa * kMsPerDay - static_cast<__int128>(ms) * scale;
        // A negative excess would mean the written number lies below the instant.
        ASSERT_GE(above, 0) << t << " for ms " << ms;
        ASSERT_LT(above, scale) << t << " for ms " << ms;  // less than a millisecond
    }
}

}  // namespace
}  // namespace kyd::dataset::test
