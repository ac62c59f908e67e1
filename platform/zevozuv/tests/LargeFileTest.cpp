// A history file of more than 4 GiB (sparse, so it costs no disk space): counted and read at
// its end with 64-bit offsets.
#include <fcntl.h>
#include <unistd.h>

#include "ZevozuvTestSupport.h"

using namespace zvztest;

namespace {

class LargeFileTest : public TempDirTest {};

TEST_F(LargeFileTest, ReadsTheLastRecordPastFourGiB) {
    // A record holds 4 + 4*10*10000 = 400004 bytes.
    const int nPars = 10, nLocs = 10000;
    PltContent c;
    c.lines = {"large", "", "", "T0: 2000.01.01 00:00:00  (scu=      60s)"};
    for (int p = 0; p < nPars; ++p) c.pars.push_back("P" + std::to_string(p));
    for (int l = 0; l < nLocs; ++l) c.locs.emplace_back(l + 1, "L" + std::to_string(l));
    const std::string header = pltBytes(c);
    const uint64_t recordSize = 4 + 4ull * nPars * nLocs;
    // 5 GiB / 400004 rounds down to 13421, so there are 13422 records. The last one starts at
    // header + 13421*400004, which is just over 5 GiB and beyond 4 GiB.
    const uint64_t nRecords = (5ull << 30) / recordSize + 1;  // past 5 GiB
    const uint64_t lastOffset = header.size() + (nRecords - 1) * recordSize;
    ASSERT_GT(lastOffset, 4ull << 30);

    const std::string file = path("large.his");
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    // Only the header and the last record are written. The bytes between them are a hole that
    // reads as zeros, so every middle record has time 0 and zero values.
    ASSERT_EQ(::pwrite(fd, header.data(), header.size(), 0), static_cast<ssize_t>(header.size()));
    std::string last;
    putInt(last, 123456);
    for (float v : sampleRecord(nPars, nLocs, 7)) putFloat(last, v);
    ASSERT_EQ(::pwrite(fd, last.data(), last.size(), static_cast<off_t>(lastOffset)),
              static_cast<ssize_t>(last.size()));
    // The file ends 100 bytes past the last record. That tail is no whole record and must not be
    // counted.
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(lastOffset + recordSize + 100)),
              0);  // partial tail
    ::close(fd);

    int32_t h = openFile(file);
    ASSERT_GT(h, 0) << lastErrorMessage();
    EXPECT_EQ(TVOFPLTGETNTIMES(&h), static_cast<int32_t>(nRecords));
    std::vector<double> times = julians(h, static_cast<int32_t>(nRecords));
    // The last record's stamp of 123456 units of 60 s is converted with 64-bit offsets.
    EXPECT_NEAR(times.back(), julianOf(2000, 1, 1) + 123456 * 60 / 86400.0, 1e-9);
    // The first record lies in the hole, so its stamp of 0 gives T0 exactly.
    EXPECT_EQ(times.front(), julianOf(2000, 1, 1));
    const int32_t lastIndex = static_cast<int32_t>(nRecords);
    // Reads the first and last parameter and location of the last record, in reverse and forward
    // order.
    EXPECT_EQ(selection(h, {10, 1}, {nLocs, 1}, {lastIndex}),
              (std::vector<float>{sampleValue(9, nLocs - 1, 7), sampleValue(0, nLocs - 1, 7),
                                  sampleValue(9, 0, 7), sampleValue(0, 0, 7)}));
    TVOFPLTCLOSE(&h);
}

}  // namespace
