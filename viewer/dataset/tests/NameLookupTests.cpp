// The fast searches find the same entry as the plain searches they replace:
// the last name, the bisection-then-scan for locations, the last time within
// a tolerance; on lists with repeats, unsorted lists and boundary distances.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "platform/runtime/NumberFormat.h"
#include "viewer/dataset/NameLookup.h"

namespace kyd::dataset {
namespace {

// Reference for TimeMatcher: it scans from the end, so the last time within the inclusive
// tolerance wins. NaN entries never compare within the tolerance, and -1 means no match.
std::int32_t plainLastTime(const std::vector<double>& times, double key, double tolerance) {
    for (std::size_t i = times.size(); i-- > 0;)
        if (std::fabs(times[i] - key) <= tolerance) return static_cast<std::int32_t>(i);
    return -1;
}

// The bisection as written out for sorted lists, then a scan from the start.
std::int32_t plainLocation(const std::vector<std::string>& names, const std::string& key) {
    // Runs on any list, sorted or not: a miss by the bisection on an unsorted list falls through
    // to the scan below.
    if (!names.empty()) {
        long low = 0;
        long high = static_cast<long>(names.size()) - 1;
        const long top = high;
        long found = -1;
        while (high > low) {
            const long mid = (low + high) / 2;
            if (key > names[mid]) {
                // low and high are clamped to the list, so names[mid] and the check after the loop
                // stay in range.
                low = std::min(mid + 1, top);
            } else if (key < names[mid]) {
                high = std::max(mid - 1, 0L);
            } else {
                found = mid;
                break;
            }
        }
        // When the loop ends without a match, the middle of low and high is compared once more.
        // For {"a","b"} and key "b": mid is 0, low becomes 1, the loop stops, and names[1]
        // matches, giving 1.
        if (found < 0 && names[(low + high) / 2] == key) found = (low + high) / 2;
        if (found >= 0) return static_cast<std::int32_t>(found);
    }
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == key) return static_cast<std::int32_t>(i);
    return -1;
}

TEST(NameLookupTest, LastNameWins) {
    // BOD sits at 0 and 2, so the search gives 2. "bod" is a separate name, so case counts, and
    // the empty name is an ordinary key.
    const std::vector<std::string> list{"BOD", "COD", "BOD", "bod", ""};
    const LastNameIndex index(list);
    EXPECT_EQ(index.find("BOD"), 2);
    EXPECT_EQ(index.find("COD"), 1);
    EXPECT_EQ(index.find("bod"), 3);
    EXPECT_EQ(index.find(""), 4);
    EXPECT_EQ(index.find("N"), -1);
}

TEST(NameLookupTest, TimeMatchingAgreesWithTheBackwardSearch) {
    // Fixed seeds make any failing round repeat.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> step(0, 40);
    for (int round = 0; round < 200; ++round) {
        // Times on a coarse grid, with repeats and in any order.
        std::vector<double> times;
        const int n = 1 + round % 60;
        // There are 41 possible points 0.0003 apart, so any list longer than 41 must repeat one.
        for (int i = 0; i < n; ++i) times.push_back(36892.0 + step(random) * 0.0003);
        // The tolerance is two grid steps, zero for exact matches only, or 0.01, which is over 33
        // steps.
        const double tolerance = round % 3 == 0 ? 0.0006 : (round % 3 == 1 ? 0.0 : 0.01);
        const TimeMatcher matcher(times, tolerance);
        // Keys run from two steps below the grid to four steps above it.
        for (int k = -2; k < 45; ++k) {
            const double key = 36892.0 + k * 0.0003;
            ASSERT_EQ(matcher.find(key), plainLastTime(times, key, tolerance))
                << "round " << round << " key " << k;
        }
    }
    EXPECT_EQ(TimeMatcher({}, 1.0).find(0.0), -1);
    // The NaN entry is skipped, and the last 1.0, at index 2, lies within 0.5 of 1.2. A NaN key
    // matches nothing.
    EXPECT_EQ(TimeMatcher({1.0, NAN, 1.0}, 0.5).find(1.2), 2);
    EXPECT_EQ(TimeMatcher({1.0}, 0.5).find(NAN), -1);
}

TEST(NameLookupTest, LocationSearchAgreesWithBisectionThenScan) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> letter(0, 6);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> list;
        // Lengths 0 to 24 over the letters a to g, so the key h is never present; odd rounds stay
        // unsorted.
        const int n = round % 25;
        for (int i = 0; i < n; ++i)
            list.push_back(std::string(1, static_cast<char>('a' + letter(random))));
        if (round % 2 == 0) std::sort(list.begin(), list.end());
        const LocationFinder finder(list, false);
        for (char c = 'a'; c <= 'h'; ++c) {
            const std::string key(1, c);
            ASSERT_EQ(finder.findText(key), plainLocation(list, key)) << "round " << round;
        }
    }
}

TEST(NameLookupTest, NumericLocationsCompareAsNumbers) {
    const std::vector<std::string> list{"7", "12", "101", "0012"};
    const LocationFinder finder(list, true);
    // As numbers the list is 7, 12, 101, 12. For 101: mid 1 holds 12, low moves to 2, and mid 2
    // matches. For 8: mid 1 is greater, high drops to 0, 7 differs, and the scan finds nothing,
    // giving -1.
    EXPECT_EQ(finder.findNumber(101), 2);
    EXPECT_EQ(finder.findNumber(12), 1);  // the bisection meets "12" before "0012"
    EXPECT_EQ(finder.findNumber(7), 0);
    EXPECT_EQ(finder.findNumber(8), -1);
}

}  // namespace
}  // namespace kyd::dataset
