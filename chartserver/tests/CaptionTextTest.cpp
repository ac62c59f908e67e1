// Text helpers: control names of series, numbers and positions read from
// location names, quantity/unit splitting, whole-word replacing.
#include <gtest/gtest.h>

#include "chartserver/model/CaptionText.h"

namespace kyd::chart {
namespace {

// Per the cases, every character other than a letter, digit or underscore becomes "_", a leading
// digit gets a "_" in front, and an empty name stays empty.
TEST(CaptionText, SeriesControlNames) {
    const struct {
        const char* name;
        const char* expected;
    } cases[] = {
        {"Oxygen RIVER_1", "Oxygen_RIVER_1"},
        {"1st station", "_1st_station"},
        {"NH4 (mg/l)", "NH4__mg_l_"},
        {"Zuurstof \xC3\xA9\xC3\xA9n", "Zuurstof___n"},  // one "_" per accented character
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(seriesControlName(c.name), c.expected) << c.name;
}

// Per the cases, spaces between digits are skipped, a sign and an exponent count, a name with no
// digits gives MissingPosition, and a sign without digits gives 0.
TEST(CaptionText, NumbersInNames) {
    const struct {
        const char* name;
        double expected;
    } cases[] = {
        {"RIVER_28200", 28200}, {"km 1 200.5", 1200.5},        {"St-3", -3},
        {"P+2e3x", 2000},       {"NoDigits", MissingPosition}, {"A-B", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(numberInName(c.name), c.expected) << c.name;
}

// Positions are taken only when every name holds a number and the numbers rise. Steps may differ
// (4000 then 4500) but not as far as 0.0001 against 999.9999.
TEST(CaptionText, PositionsFromNamesNeedAnEvenlyRisingSequence) {
    auto even = positionsFromNames({"RIVER_0", "RIVER_4000", "RIVER_8000", "RIVER_12500"});
    ASSERT_TRUE(even);
    EXPECT_EQ(*even, (std::vector<float>{0, 4000, 8000, 12500}));

    EXPECT_FALSE(positionsFromNames({}));
    EXPECT_FALSE(positionsFromNames({"Upstream", "Downstream"}));        // no numbers
    EXPECT_FALSE(positionsFromNames({"KM 5", "KM 5"}));                  // first = last
    EXPECT_FALSE(positionsFromNames({"KM 30", "KM 20", "KM 10"}));       // decreasing
    EXPECT_FALSE(positionsFromNames({"KM 1", "KM 2", "Weir", "KM 4"}));  // a name without number
    EXPECT_FALSE(
        positionsFromNames({"KM 0", "KM 0.0001", "KM 1000"}));  // a tiny step before a huge one
}

// The unit is the text in round or square brackets, trimmed. A name without brackets is all
// quantity and has an empty unit.
TEST(CaptionText, QuantityAndUnitFromNames) {
    EXPECT_EQ(splitQuantityUnit("Oxygen (mg/l)").quantity, "Oxygen");
    EXPECT_EQ(splitQuantityUnit("Oxygen (mg/l)").unit, "mg/l");
    EXPECT_EQ(splitQuantityUnit("Flow [ m3/s ]").unit, "m3/s");
    EXPECT_EQ(splitQuantityUnit("Salinity").quantity, "Salinity");
    EXPECT_EQ(splitQuantityUnit("Salinity").unit, "");
}

TEST(CaptionText, WholeWordReplacingLeavesLongerWords) {
    EXPECT_EQ(replaceText("Oxygen and Oxygenation", "Oxygen", "$Q$", true), "$Q$ and Oxygenation");
    EXPECT_EQ(replaceText("a-b-a", "a", "x"), "x-b-x");
    // The fifth argument 2 replaces only the first two matches, turning aaa into bba; an empty
    // search text changes nothing.
    EXPECT_EQ(replaceText("aaa", "a", "b", false, 2), "bba");
    EXPECT_EQ(replaceText("text", "", "x"), "text");
}

}  // namespace
}  // namespace kyd::chart
