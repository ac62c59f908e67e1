// Damaged, foreign and hostile input: the library answers with an error number, never with a
// crash, a hang or an allocation the file's size does not justify.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ZevozuvTestSupport.h"

using namespace zvztest;

namespace {

// The largest int32_t, used as a parameter or location count that no file of this size can back.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// Two parameters, two locations, and record t stamped t. The header is 168 + 2*20 + 2*24 = 256
// bytes, and each record is 4 + 2*2*4 = 20 bytes.
std::string validHistory(int records = 2) {
    PltContent c;
    c.lines = {"run", "", "", "T0: 2020.01.01 00:00:00  (scu=       1s)"};
    c.pars = {"A", "B"};
    c.locs = {{1, "X"}, {2, "Y"}};
    for (int t = 0; t < records; ++t) c.records.emplace_back(t, sampleRecord(2, 2, t));
    return pltBytes(c);
}

// A header whose counts are replaced.
std::string withCounts(std::string bytes, int32_t nPars, int32_t nLocs) {
    // The counts sit at offsets 160 and 164, right after the four 40-character header lines. They
    // are copied in host byte order, as pltBytes writes them.
    std::memcpy(bytes.data() + 160, &nPars, 4);
    std::memcpy(bytes.data() + 164, &nLocs, 4);
    return bytes;
}

// Comma-separated text that is not in this format. The 3-line and 20000-line sizes show that
// refusal does not rest on the file being small.
std::string textFile(int lines) {
    std::string text = "Date,Time,Location,Parameter,Value\n";
    for (int i = 0; i < lines; ++i) text += "2026-06-01,00:00,RIVER_0,Oxygen (mg/l),8.1\n";
    return text;
}

class HostileInputTest : public TempDirTest {};

// Every refused case must give error 3 and a message naming the file. Cases that open must report
// the expected number of whole records. "Last record cut short" keeps 1 of 2 records. A map header
// with one parameter is 168 + 20 = 188 bytes. With 20 segments a record is 4 + 80 = 84 bytes, and
// the 256 + 40 - 188 = 108 bytes after that header hold one of them.
TEST_F(HostileInputTest, DamagedAndForeignFiles) {
    const std::string valid = validHistory();
    // 168 + 40 + 48 = 256 bytes, the header of validHistory().
    const size_t header = 168 + 2 * 20 + 2 * 24;
    struct Case {
        const char* name;
        std::string bytes;
        const char* fileName;
        int32_t error;   // expected error of opening; 0 = opens
        int32_t nTimes;  // when it opens
    } cases[] = {
        {"empty file", "", "a.his", 3, 0},
        {"shorter than the counts", valid.substr(0, 163), "a.his", 3, 0},
        {"small text file", textFile(3), "a.his", 3, 0},
        {"large text file", textFile(20000), "a.his", 3, 0},
        {"text file as map", textFile(20000), "a.map", 3, 0},
        {"no parameters", withCounts(valid, 0, 2), "a.his", 3, 0},
        {"negative locations", withCounts(valid, 2, -5), "a.his", 3, 0},
        {"largest counts", withCounts(valid, kMax, kMax), "a.his", 3, 0},
        {"largest counts of a map", withCounts(valid, kMax, kMax), "a.map", 3, 0},
        {"header one byte short", valid.substr(0, header - 1), "a.his", 3, 0},
        {"header only", valid.substr(0, header), "a.his", 0, 0},
        {"last record cut short", valid.substr(0, valid.size() - 3), "a.his", 0, 1},
        // A map file's segment count is backed by a complete time step, or else it is
        // believed up to a million: every reader makes a name per segment.
        {"huge record, none present", withCounts(valid, 1, kMax), "a.map", 3, 0},
        {"188 bytes claiming 2^27 segments", withCounts(valid.substr(0, 188), 1, 1 << 27),
         "a.map", 3, 0},
        {"a million segments, none present", withCounts(valid, 1, 1'000'000), "a.map", 0, 0},
        {"a segment more, none present", withCounts(valid, 1, 1'000'001), "a.map", 3, 0},
        {"many segments behind a time step", withCounts(valid, 1, 20), "a.map", 0, 1},
    };
    for (const Case& c : cases) {
        const std::string file = path(c.fileName);
        writeBytes(file, c.bytes);
        int32_t h = openFile(file);
        if (c.error != 0) {
            EXPECT_EQ(h, 0) << c.name;
            EXPECT_EQ(TVOFGETLASTERROR(), c.error) << c.name;
            EXPECT_NE(lastErrorMessage().find(c.fileName), std::string::npos) << c.name;
            continue;
        }
        ASSERT_GT(h, 0) << c.name << ": " << lastErrorMessage();
        EXPECT_EQ(TVOFPLTGETNTIMES(&h), c.nTimes) << c.name;
        EXPECT_EQ(TVOFGETLASTERROR(), 0) << c.name;
        // Reading past the records fails cleanly.
        int32_t np = TVOFPLTGETNPARS(&h), nl = TVOFPLTGETNLOCS(&h), t = c.nTimes + 1, one = 1;
        float value = 0;
        EXPECT_EQ(TVOFPLTGETSELECTIONFLOATS(&h, &one, &one, &one, &one, &one, &t, &value), 0);
        EXPECT_EQ(TVOFGETLASTERROR(), 22) << c.name;
        // The check of an empty file's next record runs only when the value buffer stays under 100
        // floats. That rules out the million-segment case.
        if (c.nTimes == 0 && np * static_cast<int64_t>(nl) < 100) {
            std::vector<float> values(static_cast<size_t>(np * nl));
            double julian;
            EXPECT_EQ(TVOFPLTGETNEXTFLOATS(&h, &np, &nl, &julian, values.data()), 0);
            EXPECT_EQ(TVOFGETLASTERROR(), 21) << c.name;
        }
        TVOFPLTCLOSE(&h);
    }
}

// A missing file gives 10. A directory and a FIFO both give 3, and the FIFO must be refused
// without blocking, or the test would hang.
TEST_F(HostileInputTest, ThingsThatAreNoFiles) {
    const std::string missing = path("missing.his");
    EXPECT_EQ(openFile(missing), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 10);
    EXPECT_NE(lastErrorMessage().find("missing.his"), std::string::npos);

    EXPECT_EQ(openFile(dir_.string()), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 3);

    // A FIFO must not make opening wait for a writer.
    const std::string fifo = path("pipe.his");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(openFile(fifo), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 3);

    // The name ends at its length, or at a NUL within it.
    const std::string file = path("ok.his");
    writeBytes(file, validHistory());
    const std::string longer = file + "GARBAGE";
    // The length argument ends the name, so the trailing GARBAGE is not part of the name that is
    // opened.
    int32_t h = TVOFPLTGETDATASET(longer.c_str(), static_cast<int32_t>(file.size()));
    EXPECT_GT(h, 0) << lastErrorMessage();
    TVOFPLTCLOSE(&h);
    const std::string withNul = file + std::string(1, '\0') + "junk";
    // The full length includes a NUL and "junk". The name still ends at the NUL.
    h = TVOFPLTGETDATASET(withNul.data(), static_cast<int32_t>(withNul.size()));
    EXPECT_GT(h, 0) << lastErrorMessage();
    TVOFPLTCLOSE(&h);

    // A null name and a negative length are argument errors (22). An empty name is reported like a
    // missing file (10).
    EXPECT_EQ(TVOFPLTGETDATASET(nullptr, 5), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
    EXPECT_EQ(TVOFPLTGETDATASET("x.his", -1), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 22);
    EXPECT_EQ(TVOFPLTGETDATASET("", 0), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 10);

    // Root bypasses permission bits, so the mode-0 check runs only for other users. There opening
    // gives 14.
    if (geteuid() != 0) {  // permissions do not stop root
        const std::string locked = path("locked.his");
        writeBytes(locked, validHistory());
        chmod(locked.c_str(), 0);
        EXPECT_EQ(openFile(locked), 0);
        EXPECT_EQ(TVOFGETLASTERROR(), 14);
    }
}

TEST_F(HostileInputTest, BadArgumentsOnAnOpenFile) {
    const std::string file = path("ok.his");
    writeBytes(file, validHistory());
    int32_t h = openFile(file);
    ASSERT_GT(h, 0);
    // closed is h + 7, used as a handle value the library never returned.
    int32_t zero = 0, two = 2, three = 3, five = 5, closed = h + 7, minus = -1;
    char names[100];
    int32_t ids[4];
    double times[4];
    float values[8];
    double julian;
    // Each call fails only because of its arguments. Examples are three names asked from two
    // parameters, header lines outside 1..4, a 2x3 record asked from a 2x2 file, and description
    // kind 0.
    const std::pair<const char*, std::function<int32_t()>> calls[] = {
        {"count of no handle", [&] { return TVOFPLTGETNPARS(nullptr); }},
        {"count of handle 0", [&] { return TVOFPLTGETNLOCS(&zero); }},
        {"count of a handle never given", [&] { return TVOFPLTGETNTIMES(&closed); }},
        {"names, n = 0", [&] { return TVOFPLTGETPARS(&h, &zero, names, 20); }},
        {"names, n past the count", [&] { return TVOFPLTGETPARS(&h, &three, names, 20); }},
        {"names, no block", [&] { return TVOFPLTGETPARS(&h, &two, nullptr, 20); }},
        {"names, width 0", [&] { return TVOFPLTGETLOCS(&h, &two, names, 0); }},
        {"names, negative width", [&] { return TVOFPLTGETLOCS(&h, &two, names, -20); }},
        {"names, no count", [&] { return TVOFPLTGETLOCS(&h, nullptr, names, 20); }},
        {"ids, no array", [&] { return TVOFPLTGETINTIDS(&h, &two, nullptr); }},
        {"ids, negative n", [&] { return TVOFPLTGETINTIDS(&h, &minus, ids); }},
        {"times, n = 0", [&] { return TVOFPLTGETTIMES(&h, &zero, times); }},
        {"times, no array", [&] { return TVOFPLTGETTIMES(&h, &two, nullptr); }},
        {"header line 0", [&] { return TVOFPLTGETHEADERLINE(&h, &zero, names); }},
        {"header line 5", [&] { return TVOFPLTGETHEADERLINE(&h, &five, names); }},
        {"header line, no buffer", [&] { return TVOFPLTGETHEADERLINE(&h, &two, nullptr); }},
        {"next, wrong dimensions",
         [&] { return TVOFPLTGETNEXTFLOATS(&h, &two, &three, &julian, values); }},
        {"next, no values", [&] { return TVOFPLTGETNEXTFLOATS(&h, &two, &two, &julian, nullptr); }},
        {"next, no time", [&] { return TVOFPLTGETNEXTFLOATS(&h, &two, &two, nullptr, values); }},
        {"descriptions, kind 0",
         [&] { return TVOFPLTGETDESCRIPTIONS(&h, &zero, &two, names, 20); }},
        {"add descriptions, no block",
         [&] { return TVOFPLTADDDESCRIPTIONS(&h, &two, &two, nullptr, 20); }},
        {"add descriptions, n past the count",
         [&] { return TVOFPLTADDDESCRIPTIONS(&h, &two, &three, names, 20); }},
        {"close no handle", [&] { return TVOFPLTCLOSE(nullptr); }},
        {"close a handle never given", [&] { return TVOFPLTCLOSE(&closed); }},
    };
    // Each bad call must return 0, set error 22 and leave a message.
    for (const auto& [name, call] : calls) {
        EXPECT_EQ(call(), 0) << name;
        EXPECT_EQ(TVOFGETLASTERROR(), 22) << name;
        EXPECT_FALSE(lastErrorMessage().empty()) << name;
    }
    // The failed calls leave the handle usable, and a good call resets the error to 0.
    EXPECT_EQ(TVOFPLTGETNPARS(&h), 2);
    EXPECT_EQ(TVOFGETLASTERROR(), 0);
    TVOFPLTCLOSE(&h);
}

// Each define below has one bad argument. It must fail with the given error and must not create
// the file.
TEST_F(HostileInputTest, BadDefinitions) {
    const std::string file = path("new.his");
    const int32_t len = static_cast<int32_t>(file.size());
    std::string runIds = block({"a", "b", "c"}, 40), pars = block({"P"}, 20),
                locs = block({"L"}, 20);
    int32_t type = 2, one = 1, zero = 0, otherType = 1, id = 1;
    // tooEarly is Julian day 0, which lies before the year 1 (the case that uses it says so). NaN
    // is refused with error 40, like that date.
    double start = julianOf(2026, 6, 1), end = start + 1, nan = std::nan(""), tooEarly = 0;
    const std::string noFolder = path("none/new.his");
    struct Case {
        const char* name;
        std::function<int32_t()> call;
        int32_t error;
    } cases[] = {
        {"type other than 2",
         [&] {
             return TVOFPLTDEFINE_2A(file.c_str(), len, &otherType, &one, pars.data(), 20, &one,
                                     locs.data(), 20, &start, &end);
         },
         22},
        {"no parameters",
         [&] {
             return TVOFPLTDEFINE_2A(file.c_str(), len, &type, &zero, pars.data(), 20, &one,
                                     locs.data(), 20, &start, &end);
         },
         22},
        {"parameter width 0",
         [&] {
             return TVOFPLTDEFINE_2A(file.c_str(), len, &type, &one, pars.data(), 0, &one,
                                     locs.data(), 20, &start, &end);
         },
         22},
        {"no location block",
         [&] {
             // The location block is null while the location count is 1.
             return TVOFPLTDEFINE_2A(file.c_str(), len, &type, &one, pars.data(), 20, &one, nullptr,
                                     20, &start, &end);
         },
         22},
        {"no identifiers",
         [&] {
             // _5A gets a null identifier array.
             return TVOFPLTDEFINE_5A(file.c_str(), len, runIds.data(), 40, &type, &one, pars.data(),
                                     20, &one, nullptr, locs.data(), 20, &start, &end);
         },
         22},
        {"run-id width 0",
         [&] {
             return TVOFPLTDEFINE_5A(file.c_str(), len, runIds.data(), 0, &type, &one, pars.data(),
                                     20, &one, &id, locs.data(), 20, &start, &end);
         },
         22},
        {"no segments",
         [&] {
             // _12A takes a segment count and no locations, so a count of 0 is refused.
             return TVOFPLTDEFINE_12A(file.c_str(), len, &type, &one, pars.data(), 20, &zero,
                                      &start, &end);
         },
         22},
        {"no start",
         [&] {
             // _14A gets a null start time.
             return TVOFPLTDEFINE_14A(file.c_str(), len, runIds.data(), 40, &type, &one,
                                      pars.data(), 20, &one, nullptr, &end);
         },
         22},
        {"start not a number",
         [&] {
             return TVOFPLTDEFINE_12A(file.c_str(), len, &type, &one, pars.data(), 20, &one, &nan,
                                      &end);
         },
         40},
        {"start before the year 1",
         [&] {
             return TVOFPLTDEFINE_12A(file.c_str(), len, &type, &one, pars.data(), 20, &one,
                                      &tooEarly, &end);
         },
         40},
        {"missing folder",
         [&] {
             // The folder does not exist, so creating the file fails with 10 rather than an
             // argument error.
             return TVOFPLTDEFINE_12A(noFolder.c_str(), static_cast<int32_t>(noFolder.size()),
                                      &type, &one, pars.data(), 20, &one, &start, &end);
         },
         10},
    };
    // The file must not exist after any case, so each case starts from the same state.
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.name;
        EXPECT_EQ(TVOFGETLASTERROR(), c.error) << c.name << ": " << lastErrorMessage();
        EXPECT_FALSE(std::filesystem::exists(file)) << c.name;
    }
    // A put far outside what the file's unit can hold.
    int32_t h =
        TVOFPLTDEFINE_12A(file.c_str(), len, &type, &one, pars.data(), 20, &one, &start, &end);
    ASSERT_GT(h, 0) << lastErrorMessage();
    // 1e5 days is 8.64e9 s. A record's time is a 4-byte integer, and with a one-day span the unit
    // is 1 s, so this offset cannot be stored.
    double farAway = start + 1e5;  // 8.6e9 s
    float value = 1;
    EXPECT_EQ(TVOFPLTPUTFLOATS(&h, &farAway, &one, &one, &value), 0);
    EXPECT_EQ(TVOFGETLASTERROR(), 40);
    // 188 = 168 + 20, the header of a file with one parameter and no location entries. The refused
    // put added nothing.
    EXPECT_EQ(readBytes(file).size(), 188u);
    TVOFPLTCLOSE(&h);
}

}  // namespace
