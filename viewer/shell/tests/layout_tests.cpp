// Tests of the main window's layout algorithm.
#include <gtest/gtest.h>

#include "viewer/shell/Layout.h"

using namespace kyd::shell;

TEST(Layout, ThreeColumns) {
    // The window is 9200 by 7000 twips with three lists. Each list is 2800 wide after four
    // 200-twip margins, and 7000 - 1200 - 1680 = 4120 high.
    MainLayout l = computeLayout(9200, 7000, 3, false);
    const int w = 2800;  // (9200 - 4*200) / 3
    EXPECT_EQ(l.lists[0], (TwipRect{200, 920, w, 7000 - 1200 - 1680}));
    EXPECT_EQ(l.lists[1].left, 400 + w);
    EXPECT_EQ(l.lists[2].left, 600 + 2 * w);
    EXPECT_EQ(l.fileNameBox, (TwipRect{200, 780, 2 * w + 200, 360}));
    EXPECT_EQ(l.findFileButton, (TwipRect{600 + 2 * w, 780, w, 360}));
    EXPECT_EQ(l.contentsPanel, (TwipRect{0, 1200, 9200, 5800}));
    EXPECT_EQ(l.allButtons[1], (TwipRect{400 + w, 560, w / 2, 360}));
    EXPECT_EQ(l.noneButtons[1], (TwipRect{400 + w + w / 2, 560, w / 2, 360}));
    EXPECT_EQ(l.separatorLine.top, 5800 - 720);
    // The buttons share the width minus 800 three ways, which here equals the list width.
    const int b = 2800;  // (9200 - 800) / 3
    EXPECT_EQ(l.graphButton, (TwipRect{200, 7000 - 540, b, 360}));
    EXPECT_EQ(l.exitButton, (TwipRect{600 + 2 * b, 7000 - 540, b, 360}));
}

TEST(Layout, TwoColumnsAndProfile) {
    // With two columns, each list is (9200 - 600) / 2 = 4300 wide. The third list and the profile
    // box are moved to left 9200, the window's width. With the profile on, the lists are 3560
    // high, ending at 4480, above the location combo at 4520.
    MainLayout l = computeLayout(9200, 7000, 2, true);
    const int w = 4300;  // (9200 - 3*200) / 2
    EXPECT_EQ(l.lists[1].left, 400 + w);
    EXPECT_EQ(l.lists[2].left, 9200);  // off the visible part
    EXPECT_EQ(l.lists[0].height, 5800 - 2240);
    EXPECT_EQ(l.locationCombo.top, 5800 - 1280);
    EXPECT_EQ(l.profileCheck.left, 9200);
}
