// The test's own figures on shapes whose pixels are known by counting, so that a fault in
// them cannot hide one in the scenes.
#include "expected_figures.h"

namespace {

TEST(ExpectedFigures, SquarePolygonCoversItsPixelsAndLeavesItsEdgesUnsure) {
    Figure square = even_odd_polygon({{10, 10}, {20, 10}, {20, 20}, {10, 20}});
    EXPECT_EQ(square(15, 15), Cover::yes);
    EXPECT_EQ(square(11, 18), Cover::yes);
    EXPECT_EQ(square(10, 15), Cover::unsure);
    EXPECT_EQ(square(8, 15), Cover::no);
    EXPECT_EQ(square(15, 21), Cover::no);
}

TEST(ExpectedFigures, SelfCrossingPolygonLeavesItsDoubleCoveredPartOut) {
    // A pentagram traced point to point: its centre is crossed twice, so even-odd leaves it out.
    Figure pentagram = even_odd_polygon({{100, 20}, {147, 165}, {24, 75}, {176, 75}, {53, 165}});
    EXPECT_EQ(pentagram(100, 100), Cover::no);
    EXPECT_EQ(pentagram(100, 40), Cover::yes);
}

TEST(ExpectedFigures, OvalIsSureInsideAndOutsideAndUnsureOnItsOutline) {
    Figure oval = inscribed_oval(110, 50, 210, 150);
    EXPECT_EQ(oval(160, 100), Cover::yes);
    EXPECT_EQ(oval(112, 100), Cover::yes);
    EXPECT_EQ(oval(110, 100), Cover::unsure);
    EXPECT_EQ(oval(112, 52), Cover::no) << "a corner of the square";
    EXPECT_EQ(oval(160, 151), Cover::no);
}

TEST(ExpectedFigures, FlatPenSweepIsSureOfItsTenRows) {
    Figure line = pen_polyline({{0, 50}, {8, 50}, {16, 50}}, 10);
    for (int x = 0; x <= 16; ++x) {
        EXPECT_EQ(line(x, 49), Cover::no) << x;
        EXPECT_EQ(line(x, 50), Cover::yes) << x;
        EXPECT_EQ(line(x, 59), Cover::yes) << x;
        EXPECT_EQ(line(x, 60), Cover::no) << x;
    }
    EXPECT_EQ(line(17, 55), Cover::no) << "past the last point";
}

TEST(ExpectedFigures, SlopedPenSweepIsUnsureOnlyWhereTheLineMightStep) {
    Figure line = pen_polyline({{0, 0}, {8, 4}}, 10);
    // At column 4 the line stands at y = 2: a stamp at 1, 2 or 3 covers rows 3..10 at least.
    EXPECT_EQ(line(4, 3), Cover::yes);
    EXPECT_EQ(line(4, 10), Cover::yes);
    EXPECT_EQ(line(4, 1), Cover::unsure);
    EXPECT_EQ(line(4, 0), Cover::no);
    EXPECT_EQ(line(4, 13), Cover::no);
}

TEST(ExpectedFigures, OddCoverInvertsEvenCoverCancels) {
    ExpectedPicture picture = picture_of([](int, int) { return 10; });
    Figure left = even_odd_polygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Figure right = even_odd_polygon({{10, 0}, {30, 0}, {30, 20}, {10, 20}});
    invert_where_odd(picture, {left, right});
    EXPECT_EQ(picture.at(5, 5), 245);
    EXPECT_EQ(picture.at(15, 5), 10);
    EXPECT_EQ(picture.at(25, 5), 245);
    EXPECT_EQ(picture.at(10, 5), dont_care);
    EXPECT_EQ(picture.at(50, 50), 10);
}

}  // namespace
