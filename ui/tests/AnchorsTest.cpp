// AnchoredBounds: where a control goes when its parent grows or shrinks.
#include <gtest/gtest.h>

#include "Anchors.h"
#include "RowName.h"

namespace {

// The grown sizes are how much the parent changed, negative when it shrank; expected is left, top,
// width, height.
struct Case {
    const char* name;
    TAnchors anchors;
    int grownWidth;
    int grownHeight;
    TBounds expected;
};

const TBounds BoundsAsSet{8, 40, 100, 50};

// Across, with a growth of 30 from left 8 and width 100: both sides anchored give width 130, the
// right alone moves left to 38, and neither moves it by half, to 23. Down works alike: the bottom
// alone takes top 40 to 60.
const Case Cases[] = {
    {"LeftTopStays", akLeft | akTop, 30, 20, {8, 40, 100, 50}},
    {"AllSidesGrowBothWays", akLeft | akTop | akRight | akBottom, 30, 20, {8, 40, 130, 70}},
    {"AllSidesShrink", akLeft | akTop | akRight | akBottom, -30, -20, {8, 40, 70, 30}},
    {"LeftRightBottomWidensAndFollowsTheBottom", akLeft | akRight | akBottom, 30, 20, {8, 60, 130, 50}},
    {"TopRightFollowsTheRight", akTop | akRight, 30, 20, {38, 40, 100, 50}},
    {"NoHorizontalAnchorStaysCentred", akTop, 30, 20, {23, 40, 100, 50}},
    {"NothingGrownNothingMoves", akRight | akBottom, 0, 0, {8, 40, 100, 50}},
};

class AnchorsTest : public testing::TestWithParam<Case> {};

TEST_P(AnchorsTest, KeepsTheDistancesToTheAnchoredSides)
{
    const Case& c = GetParam();
    EXPECT_EQ(AnchoredBounds(BoundsAsSet, c.anchors, c.grownWidth, c.grownHeight), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Anchors, AnchorsTest, testing::ValuesIn(Cases),
                         RowName());

}
