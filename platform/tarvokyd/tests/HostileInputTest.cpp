// The reader library against damaged files and careless callers: an error code, the
// dimension list zeroed and the values missing, never a crash.
#include <sys/stat.h>

#include <cmath>
#include <functional>

#include "ReaderTestSupport.h"

namespace tarvotest {
namespace {

// Offsets used below follow the layout that mapBytes builds: a 160-byte header, then the parameter
// count at 160 and the location count at 164.
class HostileInputTest : public zvztest::TempDirTest {};

// Overwrites four bytes at offset with value in the machine's byte order, the same order mapBytes
// uses for its counts; a valid offset leaves the length unchanged.
void putInt32(std::string& bytes, size_t offset, int32_t value) {
    bytes.replace(offset, 4, reinterpret_cast<const char*>(&value), 4);
}

TEST_F(HostileInputTest, DamagedHeadersAreErrorsOfEveryFunction) {
    // The undamaged file has two locations and three hourly records; each case damages its own
    // copy.
    const std::string good = zvztest::pltBytes(historyContent({1, 2}, 3));
    struct Case {
        const char* what;
        std::function<std::string(std::string)> damage;
        int32_t code;
    };
    // Each case turns the good bytes into damaged ones and names the code every function must
    // report; cutting at 163 ends the file three bytes into the location count.
    const std::vector<Case> cases = {
        {"empty file", [](std::string) { return std::string(); }, 3},
        {"cut inside the counts", [](std::string b) { return b.substr(0, 163); }, 3},
        {"no parameters",
         [](std::string b) {
             // Zero parameters leave a header with nothing to read, and code 3 must come back
             // although bytes follow.
             putInt32(b, 160, 0);
             return b;
         },
         3},
        {"negative locations",
         [](std::string b) {
             // A negative location count must be rejected before anything is sized from it.
             putInt32(b, 164, -5);
             return b;
         },
         3},
        {"names beyond the end",
         [](std::string b) {
             // A million locations put the name table far past the end of this small file.
             putInt32(b, 164, 1000000);
             return b;
         },
         3},
        {"counts beyond any size",
         [](std::string b) {
             // With both counts at INT32_MAX, any size derived from them overflows 32 bits; code 3
             // is still required.
             putInt32(b, 160, INT32_MAX);
             putInt32(b, 164, INT32_MAX);
             return b;
         },
         3},
    };
    // A fresh Reader per case writes the same name anew, so each case is read from the bytes now
    // on disk.
    for (const Case& c : cases) {
        Reader r{path("damaged.his")};
        zvztest::writeBytes(r.file, c.damage(good));
        // Reader::dims starts from nines, so the all-zero result shows the failing call clears the
        // list itself.
        EXPECT_EQ(r.dims("tim"), (std::array<int32_t, 5>{})) << c.what;
        // The error is checked after every call so each function must find the damage itself, not
        // inherit the previous call's code.
        EXPECT_EQ(r.error, c.code) << c.what;
        // Empty means a count of zero or less, since the helpers shrink their results to the
        // reported count.
        EXPECT_TRUE(r.times(10).empty()) << c.what;
        EXPECT_EQ(r.error, c.code) << c.what;
        EXPECT_TRUE(r.locations(10).empty()) << c.what;
        EXPECT_EQ(r.error, c.code) << c.what;
        EXPECT_TRUE(r.parameters(10).empty()) << c.what;
        EXPECT_EQ(r.error, c.code) << c.what;
        // Locations 1 to 2 at one time ask for two values; Reader::values prefills 12345, so two
        // missing values show the whole request was overwritten.
        EXPECT_EQ(r.values(1, {1, 2, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 2),
                  std::vector<float>(2, kMissing))
            << c.what;
        EXPECT_EQ(r.error, c.code) << c.what;
    }
}

// A map file of one parameter, `segments` segments and `records` time steps of zeros.
std::string mapBytes(int32_t segments, int records) {
    // The last 40 of the 160 header bytes hold the T0 line, with a time unit of one second.
    std::string bytes(160, ' ');
    bytes.replace(120, 40, "T0: 2020.01.01 00:00:00  (scu=       1s)");
    // Parameter count 1, then the segment count; a map header carries no location names.
    const int32_t counts[2] = {1, segments};
    bytes.append(reinterpret_cast<const char*>(counts), sizeof counts);
    bytes.append("Level               ");
    // Each record is an int32 time followed by one zero float per segment; with no records the
    // file is 160 + 8 + 20 = 188 bytes.
    for (int t = 0; t < records; ++t) {
        const int32_t time = t;
        bytes.append(reinterpret_cast<const char*>(&time), 4);
        // Widened to size_t before multiplying, so large segment counts cannot overflow int.
        bytes.append(static_cast<size_t>(segments) * 4, '\0');
    }
    return bytes;
}

TEST_F(HostileInputTest, MapSegmentNamesGoNoFurtherThanTheFileAndTheRoom) {
    // 188 bytes claiming 2^27 segments and no time step: refused at once.
    Reader claim{path("claim.map")};
    // 2^27 segments would need 512 MiB per record alone; 188 bytes cannot back the claim, so code
    // 3 comes back.
    zvztest::writeBytes(claim.file, mapBytes(1 << 27, 0));
    EXPECT_TRUE(claim.locations(10).empty());
    EXPECT_EQ(claim.error, 3);

    // Two million segments behind a time step: the names asked for, made one by one.
    Reader big{path("big.map")};
    zvztest::writeBytes(big.file, mapBytes(2'000'000, 1));
    // The capacity of 3 admits only the first three names, numbered from 1 with the segment number
    // as identifier.
    const auto first = big.locations(3);
    EXPECT_EQ(big.error, 0);
    EXPECT_EQ(first, (std::vector<std::pair<std::string, int32_t>>{
                         {field("segment 1"), 1}, {field("segment 2"), 2}, {field("segment 3"), 3}}));
    // A pattern matching one name deep in the list gives that single entry though there is room
    // for five.
    EXPECT_EQ(big.locations(5, "segment 1999999"),
              (std::vector<std::pair<std::string, int32_t>>{{field("segment 1999999"), 1999999}}));
}

TEST_F(HostileInputTest, MissingFilesFoldersAndNamesWithoutEnd) {
    // A path naming nothing gives 10, as does an empty path; a folder gives 3, like a damaged
    // file.
    Reader missing{path("nothing.his")};
    missing.dims("par");
    EXPECT_EQ(missing.error, 10);
    Reader blank{""};
    blank.dims("par");
    EXPECT_EQ(blank.error, 10);
    Reader folder{dir_.string()};
    folder.dims("par");
    EXPECT_EQ(folder.error, 3);

    std::string endless(20000, 'x');  // no NUL within the limit
    // The NUL at 20000 still ends the C string, only later than the reader looks.
    endless.push_back('\0');
    int32_t zero = 0, error = -1;
    std::array<int32_t, 5> dims{};
    // Called directly, without the Reader's padding and with a null work area.
    GETDIM(endless.c_str(), &zero, "par", &zero, &zero, &zero, dims.data(), &error, nullptr);
    EXPECT_EQ(error, 22);
}

TEST_F(HostileInputTest, TruncatedLastRecordIsNotCounted) {
    const std::string bytes = zvztest::pltBytes(historyContent({1, 2}, 3));
    Reader r{path("cut.his")};
    // Cutting five bytes leaves the third record incomplete.
    zvztest::writeBytes(r.file, bytes.substr(0, bytes.size() - 5));
    // Only whole records count: two of three.
    EXPECT_EQ(r.dims("tim")[1], 2);
    // Asking for three times still succeeds; the lost record reads as missing, not as an error.
    EXPECT_EQ(
        r.values(1, {1, 1, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0 + 2 * kHour, kHour}, 3),
        (std::vector<float>{fixtureValue(0, 0, 0), fixtureValue(0, 0, 1), kMissing}));
    EXPECT_EQ(r.error, 0);
}

TEST_F(HostileInputTest, CarelessCallsAreInterfaceErrors) {
    Reader r{path("good.his")};
    zvztest::writeBytes(r.file, zvztest::pltBytes(historyContent({1, 2}, 3)));
    // Padded with 256 blanks, as the Reader passes paths.
    const std::string name = r.padded();
    int32_t zero = 0, one = 1, error = -1, count = -1, two = 2, minus = -1;
    float missing = kMissing;
    std::array<int32_t, 9> loc{1, 2, 1, 0, 0, 1, 0, 0, 1};
    std::array<double, 3> time{kJulianT0, kJulianT0, 0};
    std::vector<float> values(2, 1.0f);

    // A null dimension list is refused with 22 though "tim" is a valid name.
    GETDIM(name.c_str(), nullptr, "tim", nullptr, nullptr, nullptr, nullptr, &error, nullptr);
    EXPECT_EQ(error, 22) << "no dimension list";
    std::array<int32_t, 5> dims{};
    GETDIM(name.c_str(), nullptr, "xyz", nullptr, nullptr, nullptr, dims.data(), &error, nullptr);
    EXPECT_EQ(error, 22) << "unknown dimension";
    // With no dimension name and no error pointer nothing can be reported; the call must only
    // return.
    GETDIM(name.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, dims.data(), nullptr,
           nullptr);  // no error code

    // Without a time definition the count is still set, to zero, beside the error.
    GETTME(name.c_str(), &zero, nullptr, &one, &zero, &zero, &two, nullptr, nullptr, &count, &error,
           nullptr);
    EXPECT_EQ(error, 22) << "no time definition";
    EXPECT_EQ(count, 0);
    double definition[2] = {-1e30, 1e30};
    // The definition spans every time, but the time array is null with capacity 2.
    GETTME(name.c_str(), &zero, definition, &one, &zero, &zero, &two, nullptr, nullptr, &count,
           &error, nullptr);
    EXPECT_EQ(error, 22) << "no time array";
    GETTME(name.c_str(), &zero, definition, &one, &zero, &zero, &minus, nullptr, nullptr, &count,
           &error, nullptr);
    EXPECT_EQ(error, 22) << "negative capacity";

    // The unpadded path and null names, types and ids with capacity 2: no error, and the count
    // still reports both locations.
    GETLOC(r.file.c_str(), &zero, "*", &one, &zero, &zero, &two, nullptr, nullptr, nullptr, &count,
           &error, nullptr);
    EXPECT_EQ(error, 0) << "nothing asked for is nothing written";
    EXPECT_EQ(count, 2);
    // A null pattern is refused, whereas an empty pattern matches every name.
    GETPAR(name.c_str(), &zero, nullptr, &one, &zero, &zero, &two, &zero, nullptr, nullptr, nullptr,
           nullptr, &count, &error, nullptr);
    EXPECT_EQ(error, 22) << "no pattern";

    // Each call starts from values of 1.0 and error -1, so every check sees only what that call
    // wrote.
    const auto mat = [&](int32_t* par, const int32_t* locSel, const double* timeSel, float* miss,
                         int32_t* n, float* out) {
        std::fill(values.begin(), values.end(), 1.0f);
        error = -1;
        GETMAT(name.c_str(), &zero, par, locSel, timeSel, miss, &one, n, out, &error, nullptr);
        return error;
    };
    int32_t parameter = 1, unknown = 4;
    EXPECT_EQ(mat(&parameter, loc.data(), time.data(), &missing, &two, nullptr), 22)
        << "no value array";
    // Without a missing value there is nothing to fill with, so the array keeps its 1.0s.
    EXPECT_EQ(mat(&parameter, loc.data(), time.data(), nullptr, &two, values.data()), 22)
        << "no missing value";
    EXPECT_EQ(values, std::vector<float>(2, 1.0f)) << "without a missing value nothing is written";
    // Once the missing value is known, errors fill the whole request with it.
    EXPECT_EQ(mat(nullptr, loc.data(), time.data(), &missing, &two, values.data()), 22)
        << "no parameter";
    EXPECT_EQ(values, std::vector<float>(2, kMissing));
    // Identifier 4 names no parameter of this three-parameter file.
    EXPECT_EQ(mat(&unknown, loc.data(), time.data(), &missing, &two, values.data()), 22)
        << "unknown parameter";
    EXPECT_EQ(values, std::vector<float>(2, kMissing));
    EXPECT_EQ(mat(&parameter, nullptr, time.data(), &missing, &two, values.data()), 22)
        << "no location selector";
    EXPECT_EQ(mat(&parameter, loc.data(), nullptr, &missing, &two, values.data()), 22)
        << "no time selector";
    EXPECT_EQ(mat(&parameter, loc.data(), time.data(), &missing, &minus, values.data()), 22)
        << "negative count";

    // Selections whose counts overflow: refused before anything is allocated.
    std::array<int32_t, 9> huge{INT32_MIN, INT32_MAX, 1, INT32_MIN, INT32_MAX, 1, 0, 0, 1};
    // INT32_MIN to INT32_MAX in steps of 1 is about 2^32 locations per dimension, beyond any int32
    // count.
    EXPECT_EQ(mat(&parameter, huge.data(), time.data(), &missing, &two, values.data()), 22);
    std::array<int32_t, 9> wide{1, 60000, 1, 1, 60000, 1, 0, 0, 1};
    // 60000 by 60000 is 3.6e9 locations, above INT32_MAX though each factor fits.
    EXPECT_EQ(mat(&parameter, wide.data(), time.data(), &missing, &two, values.data()), 22);
    std::array<double, 3> endless{0, 1e300, 1e-300};
    // A span of 1e300 in steps of 1e-300 has no finite count; taken as 1, times two locations, it
    // matches the two values asked for.
    EXPECT_EQ(mat(&parameter, loc.data(), endless.data(), &missing, &two, values.data()), 0)
        << "a count beyond an int32 counts 1, as the selectors count it";
    std::array<double, 3> nan{kJulianT0, std::nan(""), kHour};
    // A NaN last time likewise counts one step, so only the record at T0 is read.
    EXPECT_EQ(mat(&parameter, loc.data(), nan.data(), &missing, &two, values.data()), 0);
    // Parameter 1 at locations 1 and 2 is fixture indices (0,0,0) and (0,1,0).
    EXPECT_EQ(values, (std::vector<float>{fixtureValue(0, 0, 0), fixtureValue(0, 1, 0)}));
}

}  // namespace
}  // namespace tarvotest
