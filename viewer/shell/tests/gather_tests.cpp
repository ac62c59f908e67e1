// Tests of gathering the selected values of several files into one array.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ShellTestSupport.h"
#include "viewer/dataset/ValueBlocks.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/GatherData.h"
#include "viewer/shell/KydInstance.h"

using namespace kyd::shell;
using namespace kyd::base;

namespace {

// Builds one data row of a fixed-format file: the parameter is padded to 20 characters, the
// location to 20 and the time to 19, and the value follows unpadded. For example, "P1" becomes
// "P1" plus 18 spaces. The time texts used here are exactly 19 characters long, so they get no
// padding.
std::string fixLine(const char* par, const char* loc, const char* time, const char* value) {
    auto field = [](std::string s, size_t width) { return s.append(width - s.size(), ' '); };
    return field(par, 20) + field(loc, 20) + field(time, 19) + value + "\n";
}

struct GatherFixture : ::testing::Test {
    void SetUp() override {
        // The returned scripted message service is kept so that each test can check which boxes
        // were shown. The date format must match the time texts of the rows so that they are read
        // as times.
        boxes = test::resetShell();
        programState().dateFormat = "yyyy-mm-dd hh:mm:ss";
        // Clears any error left by an earlier test, so it cannot leak into this one.
        kydInstance().ClearLastError();
    }
    void addFile(const std::string& name, const std::string& lines) {
        FileRec rec;
        // Each file starts with a "run <name>" line, a blank line and a header line, then its
        // rows. The first test expects the file info to hold only the first file's run line,
        // ending in "\r\n".
        rec.FileName = dir.write(name, "run " + name + "\n\nheader\n" + lines);
        programState().files.push_back(rec);
    }
    void load() {
        // Reads every registered file with default options. It copies out the name lists that the
        // selections are built from, and moves the index tables into indexTables() for the
        // gathering calls.
        FileContents c = readFileContents(programState().files, ContentsOptions{});
        parameters = c.parameters;
        locations = c.locations;
        times = c.timeTexts;
        indexTables() = std::move(c.tables);
    }
    // All rows of a dimension selected.
    static ListSelection all(const std::vector<std::string>& names) {
        // Rows are 1-based. For example, {"P1","P2"} gives rows {1,2} with all set.
        ListSelection s;
        s.texts = names;
        for (size_t i = 0; i < names.size(); ++i) s.rows.push_back(static_cast<int>(i + 1));
        s.all = true;
        return s;
    }
    test::TempDir dir;
    std::shared_ptr<kyd::platform::ScriptedMessageService> boxes;
    std::vector<std::string> parameters, locations, times;
};

}  // namespace

TEST_F(GatherFixture, ValuesOfAllFilesWithTheMissingValueWhereNoneHasOne) {
    addFile("a.fix", fixLine("P1", "A", "2026-01-01 00:00:00", "1.5") +
                         fixLine("P1", "B", "2026-01-01 00:00:00", "2.5"));
    addFile("b.fix", fixLine("P2", "B", "2026-01-01 01:00:00", "7"));
    load();
    GatheredData data;
    ASSERT_TRUE(funGatherData(all(parameters), all(locations), all(times), data));
    // The two files give two locations (A, B), two parameters (P1, P2) and two times, so each
    // count is 2.
    ASSERT_EQ(data.values.count, (std::array<std::int32_t, 3>{2, 2, 2}));
    // at() takes location, parameter and time, each 1-based, as the comments on the next lines
    // show. No file has a value for A, P2 at 01:00, so that cell must hold this missing value.
    const float missing = static_cast<float>(kydInstance().dblMisVal());
    EXPECT_FLOAT_EQ(data.values.at(1, 1, 1), 1.5f);  // A, P1, 00:00
    EXPECT_FLOAT_EQ(data.values.at(2, 1, 1), 2.5f);  // B, P1, 00:00
    EXPECT_FLOAT_EQ(data.values.at(2, 2, 2), 7.0f);  // B, P2, 01:00 from the second file
    EXPECT_FLOAT_EQ(data.values.at(1, 2, 2), missing);
    EXPECT_EQ(data.fileInfo, "run a.fix\r\n");
    // Menu choice 0 asks for the automatic axis. With every dimension longer than one, time (3) is
    // chosen.
    EXPECT_EQ(xAxisDimension(0, data), 3);
    EXPECT_TRUE(boxes->shown().empty());
}

TEST_F(GatherFixture, NothingSelectedInAList) {
    addFile("a.fix", fixLine("P1", "A", "2026-01-01 00:00:00", "1"));
    load();
    GatheredData data;
    // An empty parameter selection makes gathering fail, with exactly one message box.
    EXPECT_FALSE(funGatherData({}, all(locations), all(times), data));
    ASSERT_EQ(boxes->shown().size(), 1u);
    EXPECT_EQ(boxes->shown()[0].text, "You have to select at least one item from each listbox!");
}

TEST(XAxis, ChoiceOrAutomatic) {
    GatheredData d;
    // Gives the three name lists the requested lengths and returns a copy. For example, (3,1,1) is
    // several parameters and one location and time, so axis 1 is chosen automatically. (2,2,3)
    // gives time. An explicit choice of 2 overrides the automatic one.
    auto sized = [&](int p, int l, int t) {
        d.parNames = kyd::dataset::StringList(1, std::vector<std::string>(p));
        d.locNames = kyd::dataset::StringList(1, std::vector<std::string>(l));
        d.timLabels = kyd::dataset::StringList(1, std::vector<std::string>(t));
        return d;
    };
    EXPECT_EQ(xAxisDimension(0, sized(3, 1, 1)), 1);
    EXPECT_EQ(xAxisDimension(0, sized(1, 2, 1)), 2);
    EXPECT_EQ(xAxisDimension(0, sized(2, 2, 3)), 3);
    EXPECT_EQ(xAxisDimension(2, sized(2, 2, 3)), 2);
}

namespace {

// Climbs from this file's directory up through tests, shell and viewer to the tree root, then down
// into samples/data.
const std::filesystem::path kSamples =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path() /
    "samples" / "data";

std::string contentOf(const std::string& file) {
    // The file is read in binary so that the byte comparison sees the exact contents. A file that
    // cannot be opened gives an empty string.
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every other row of a dimension (a selection with gaps).
ListSelection everyOther(const std::vector<std::string>& names) {
    // Takes rows 1, 3, 5 and so on; five names give rows {1,3,5}. Only a single name gives the
    // whole list, so only then is all set.
    ListSelection s;
    for (size_t i = 0; i < names.size(); i += 2) {
        s.texts.push_back(names[i]);
        s.rows.push_back(static_cast<int>(i + 1));
    }
    s.all = names.size() == 1;
    return s;
}

}  // namespace

// The sample history and map files side by side, whole and with gaps in every
// list: reading the values a block at a time while writing gives the bytes of
// the export of the gathered array. (Merges with missing values: the dataset
// layer's streaming tests.)
TEST_F(GatherFixture, StreamedExportsOfTheSamplesAreThoseOfTheGatheredValues) {
    // The library is needed to read the sample history and map files.
    ASSERT_TRUE(kyd::plt::InitLibrary(KYD_BIN_DIR, ""));
    for (const char* name : {"river.his", "river.map"}) {
        FileRec rec;
        rec.FileName = (kSamples / name).string();
        programState().files.push_back(rec);
    }
    load();
    ASSERT_TRUE(allFilesStreamable());
    kyd::dataset::clsKyd& kyd = kydInstance();
    // The first pass selects everything; the second leaves gaps in all three lists.
    const bool selections[] = {true, false};
    for (bool whole : selections) {
        const ListSelection par = whole ? all(parameters) : everyOther(parameters);
        const ListSelection loc = whole ? all(locations) : everyOther(locations);
        const ListSelection tim = whole ? all(times) : everyOther(times);
        GatheredData gathered;
        ASSERT_TRUE(funGatherData(par, loc, tim, gathered));
        GatheredData named;
        std::vector<kyd::dataset::SourceFile> files;
        // The test compares only the file info, location indices and dates of the two results. The
        // values for the streamed write come from the SlabReader over the returned source files.
        ASSERT_TRUE(funGatherSelection(par, loc, tim, named, files));
        EXPECT_EQ(named.fileInfo, gathered.fileInfo);
        EXPECT_EQ(named.locIndices.items, gathered.locIndices.items);
        EXPECT_EQ(named.timDates, gathered.timDates);
        // The reader is sized by the selection's parameter, location and time counts and is given
        // the same missing value as the gathered array.
        kyd::dataset::SlabReader reader(files, named.parCount(), named.locCount(), named.timCount(),
                                        static_cast<float>(kyd.dblMisVal()));
        for (const char* type : {"csv", "his"}) {
            const std::string old = dir.file(std::string("gathered.") + type);
            const std::string streamed = dir.file(std::string("streamed.") + type);
            // Writes the reference file from the fully gathered values. On failure, the last error
            // text is printed.
            ASSERT_EQ(kyd.funWriteFile(old, gathered.fileInfo, "river", gathered.parNames,
                                       gathered.locNames, gathered.locIndices, gathered.timLabels,
                                       gathered.values, 3, "", &gathered.timDates),
                      0)
                << kyd.strLastError();
            {
                // The binding lives only for the streamed write; its scope closes before the two
                // files are compared.
                const kyd::dataset::StreamedValues binding(named.values, reader);
                ASSERT_EQ(kyd.funWriteFile(streamed, named.fileInfo, "river", named.parNames,
                                           named.locNames, named.locIndices, named.timLabels,
                                           named.values, 3, "", &named.timDates),
                          0)
                    << kyd.strLastError();
            }
            // The output type and the pass are printed so a mismatch can be traced to its case.
            EXPECT_EQ(contentOf(streamed), contentOf(old)) << type << (whole ? " whole" : " part");
        }
    }
}
