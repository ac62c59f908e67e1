// Selection lists: counts and indices from overlapping selections, and the
// sorted twin's order.
#include <gtest/gtest.h>

#include <QItemSelection>

#include "ShellTestSupport.h"
#include "viewer/shell/ui/SelectionList.h"

using namespace kyd::shell;
using namespace kyd::base;

namespace {

// A hundred items named "0" to "99", each carrying data i+1. With nothing selected,
// ListSelectedIndices returns {-1}, not an empty vector.
TEST(SelectionListTest, OverlappingSelectionsAreCountedAndListedOnce) {
    test::qtApp();
    SelectionList list(false);
    std::vector<std::pair<QString, int>> items;
    for (int i = 0; i < 100; ++i) items.emplace_back(QString::number(i), i + 1);
    list.names()->setItems(std::move(items));
    EXPECT_FALSE(ListHasSelection(&list));
    EXPECT_EQ(ListSelCount(&list), 0);
    EXPECT_EQ(ListSelectedIndices(&list), std::vector<int>{-1});

    // Ranges are inclusive. 10..19 and 15..24 merge into 10..24 (15 items); 25 adjoins that
    // stretch and 30 stands alone, giving 17 in all. Each index is listed once, in ascending
    // order.
    ListSelectRange(&list, true, 10, 19);
    ListSelectRange(&list, true, 15, 24);  // overlaps the first
    ListSetSelected(&list, 30, true);
    ListSetSelected(&list, 25, true);  // adjoins the merged stretch
    EXPECT_TRUE(ListHasSelection(&list));
    EXPECT_EQ(ListSelCount(&list), 17);
    std::vector<int> expected;
    for (int i = 10; i <= 25; ++i) expected.push_back(i);
    expected.push_back(30);
    EXPECT_EQ(ListSelectedIndices(&list), expected);

    // Deselecting 12..13 removes two items from the merged stretch: 17 − 2 = 15.
    ListSelectRange(&list, false, 12, 13);
    EXPECT_EQ(ListSelCount(&list), 15);
}

// The sorted list ignores case and is stable. Alpha(2), alpha(3) and ALPHA(5) keep their insertion
// order, and "b" sorts before "beta" because it is a prefix of it.
TEST(SelectionListTest, SortedListsIgnoreCaseAndKeepEqualNamesInTheirOrder) {
    test::qtApp();
    SelectionList list(true);
    list.names()->setItems(
        {{"beta", 1}, {"Alpha", 2}, {"alpha", 3}, {"Gamma", 4}, {"ALPHA", 5}, {"b", 6}});
    std::vector<int> data;
    for (int i = 0; i < ListCount(&list); ++i) data.push_back(ListItemData(&list, i));
    EXPECT_EQ(data, (std::vector<int>{2, 3, 5, 6, 1, 4}));
}

}  // namespace
