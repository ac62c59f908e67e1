// The reader keeps a file open between calls only while it is the same file: a file replaced
// under its name, removed, or made a folder is seen as it is now, and more files than are
// kept open are still each read right.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>

#include "ReaderTestSupport.h"

namespace tarvotest {
namespace {

class OpenFilesTest : public zvztest::TempDirTest {};

TEST_F(OpenFilesTest, AFileReplacedOrRemovedIsSeenAsItIsNow) {
    Reader r{path("run.his")};
    zvztest::writeBytes(r.file, zvztest::pltBytes(historyContent({1, 2}, 3)));
    EXPECT_EQ(r.dims("loc")[1], 2);
    EXPECT_EQ(r.values(1, {2, 2, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 1)[0],
              fixtureValue(0, 1, 0));

    // Another file renamed over it, as a model writing its results anew does.
    const std::string fresh = path("fresh.his");
    zvztest::writeBytes(fresh, zvztest::pltBytes(historyContent({5, 6, 7}, 4)));
    ASSERT_EQ(std::rename(fresh.c_str(), r.file.c_str()), 0);
    EXPECT_EQ(r.dims("loc")[1], 3);
    EXPECT_EQ(r.dims("tim")[1], 4);
    EXPECT_EQ(r.values(1, {7, 7, 1, 0, 0, 1, 0, 0, 1}, {kJulianT0, kJulianT0, 0}, 1)[0],
              fixtureValue(0, 2, 0));
    EXPECT_EQ(r.error, 0);

    ASSERT_EQ(std::remove(r.file.c_str()), 0);
    r.dims("par");
    EXPECT_EQ(r.error, 10);

    std::filesystem::create_directory(r.file);
    r.dims("par");
    EXPECT_EQ(r.error, 3);
}

TEST_F(OpenFilesTest, MoreFilesThanAreKeptOpenAreEachReadRight) {
    std::vector<Reader> readers;
    for (int k = 1; k <= 9; ++k) {
        readers.push_back(Reader{path("run" + std::to_string(k) + ".his")});
        std::vector<int32_t> ids(static_cast<size_t>(k));
        for (int i = 0; i < k; ++i) ids[static_cast<size_t>(i)] = i + 1;
        zvztest::writeBytes(readers.back().file, zvztest::pltBytes(historyContent(ids, k)));
    }
    for (int round = 0; round < 2; ++round) {
        for (int k = 1; k <= 9; ++k) {
            Reader& r = readers[static_cast<size_t>(k - 1)];
            EXPECT_EQ(r.dims("loc")[1], k);
            EXPECT_EQ(r.dims("tim")[1], k);
            const double last = kJulianT0 + (k - 1) * kHour;
            EXPECT_EQ(r.values(2, {k, k, 1, 0, 0, 1, 0, 0, 1}, {last, last, 0}, 1)[0],
                      fixtureValue(1, k - 1, k - 1));
            EXPECT_EQ(r.error, 0);
        }
    }
}

}  // namespace
}  // namespace tarvotest
