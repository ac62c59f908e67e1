// The Graph command's choices: x axis, template and title by selection, and
// the location names of a longitudinal profile.
#include <gtest/gtest.h>

#include "viewer/shell/GraphChoice.h"

using namespace kyd::shell;

namespace {

GatheredData selection(int parameters, int locations, int times) {
    GatheredData data;
    // The names are numbered P1…, L1…, T1…, so the expected titles can quote the first one.
    for (int i = 1; i <= parameters; ++i) data.parNames.items.push_back("P" + std::to_string(i));
    for (int i = 1; i <= locations; ++i) data.locNames.items.push_back("L" + std::to_string(i));
    for (int i = 1; i <= times; ++i) data.timLabels.items.push_back("T" + std::to_string(i));
    return data;
}

TEST(GraphChoice, AxisTemplateAndTitleBySelection) {
    // Each row gives a selection shape, a menu choice and the profile flag, with the expected
    // axis, template and title. The rows show the title rules. A single time step gives "Graph for
    // timestep T1". One parameter on a time axis gives "Graph for parameter P1". One location
    // gives "Graph for location L1". Otherwise the title is "Complex graph". A location axis with
    // the profile on uses "LocXY".
    const struct {
        int parameters, locations, times;
        int menuChoice;
        bool profile;
        int xAxis;
        const char* templ;
        const char* title;
    } cases[] = {
        {1, 1, 1, 0, false, 1, "Default", "Graph for timestep T1"},
        {2, 1, 1, 0, false, 1, "Par", "Graph for timestep T1"},
        {1, 2, 1, 0, false, 2, "Loc", "Graph for timestep T1"},
        {1, 2, 1, 0, true, 2, "LocXY", "Graph for timestep T1"},
        {2, 2, 3, 0, false, 3, "Tim", "Complex graph"},
        {1, 2, 3, 0, false, 3, "Tim", "Graph for parameter P1"},
        {1, 1, 3, 0, false, 3, "Tim", "Graph for location L1"},
        {1, 2, 3, 1, false, 1, "Default", "Complex graph"},
        {1, 1, 3, 1, false, 1, "Default", "Graph for location L1"},
        {2, 2, 3, 2, false, 2, "Loc", "Complex graph"},
        {1, 2, 3, 2, false, 2, "Loc", "Graph for parameter P1"},
        {1, 1, 1, 3, false, 3, "Default", "Graph for location L1"},
    };
    for (const auto& c : cases) {
        // Labels any failure with the row's shape and menu choice.
        SCOPED_TRACE(std::to_string(c.parameters) + " " + std::to_string(c.locations) + " " +
                     std::to_string(c.times) + " menu " + std::to_string(c.menuChoice));
        const GatheredData data = selection(c.parameters, c.locations, c.times);
        const int xAxis = xAxisDimension(c.menuChoice, data);
        EXPECT_EQ(xAxis, c.xAxis);
        const auto choice = graphChoice(xAxis, data, c.profile);
        ASSERT_TRUE(choice);
        EXPECT_EQ(choice->templateName, c.templ);
        EXPECT_EQ(choice->title, c.title);
    }
    // Axes 0 and 4 are out of range and give no choice.
    EXPECT_FALSE(graphChoice(0, selection(1, 1, 1), false));
    EXPECT_FALSE(graphChoice(4, selection(1, 1, 1), false));
}

TEST(GraphChoice, ProfileNamesAfterTheSeparatorOrColumn) {
    std::vector<std::string> names = {"RIVER_1200", "TRIB", "A_B_28200", ""};
    // With a separator, the text after its last occurrence is kept: "A_B_28200" becomes "28200". A
    // name without the separator, or an empty name, is left as it is.
    shortenProfileNames(names, "_", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"1200", "TRIB", "28200", ""}));

    names = {"RIVER_1200", "R1", "ABCDEF"};
    // With no separator, the first 3 characters are dropped: "RIVER_1200" becomes "ER_1200", and
    // "R1", which is shorter than 3, becomes empty.
    shortenProfileNames(names, "", 3);
    EXPECT_EQ(names, (std::vector<std::string>{"ER_1200", "", "DEF"}));

    names = {"RIVER_1200"};
    // With neither a separator nor a column, the names stay unchanged.
    shortenProfileNames(names, "", 0);
    EXPECT_EQ(names, (std::vector<std::string>{"RIVER_1200"}));
}

}  // namespace
