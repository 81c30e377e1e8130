// The shared tables: sines and cosines of i / 57.2, the star polygon record and the point
// lists of the line scenes.
#include <gtest/gtest.h>

#include <cmath>

#include "display/surfaces.h"

// The tests build the tables for a 320 x 200 screen and compare them with values worked out here.
// Since 57.2 is slightly less than the degrees in a radian, entry 360 is just past a full turn:
// 360 / 57.2 - 2 * pi is about 0.0105.
TEST(Tables, SinesAndCosinesStepBy1Over57Point2) {
    screen_rect = Rect{0, 0, 320, 200};
    build_tables();
    EXPECT_EQ(sine_table[0], 0.0f);
    EXPECT_EQ(cosine_table[0], 1.0f);
    EXPECT_NEAR(sine_table[360], 0.0105f, 0.00005f);
    for (int i = 0; i < 432; ++i) {
        EXPECT_EQ(sine_table[i], float(std::sin(i / 57.2))) << i;
        EXPECT_EQ(cosine_table[i], float(std::cos(i / 57.2))) << i;
    }
}

TEST(Tables, StarRecordAndPointLists) {
    screen_rect = Rect{0, 0, 320, 200};
    build_tables();
    EXPECT_EQ(star_polygon_record.first_point, 0);
    EXPECT_EQ(star_polygon_record.last_point, 9);
    EXPECT_EQ(star_polygon_record.bounds.x1, 320);
    EXPECT_EQ(star_polygon_record.bounds.y1, 200);
    // 41 points span the screen in 40 steps, 200 / 40 = 5 down and 320 / 40 = 8 across, so the
    // last ones lie on y 200 and x 320.
    for (int j = 0; j <= 40; ++j) {
        EXPECT_EQ(point_list_a[j].x, 0);
        EXPECT_EQ(point_list_a[j].y, 5 * j);
        EXPECT_EQ(point_list_b[j].x, 8 * j);
        EXPECT_EQ(point_list_b[j].y, 0);
    }
}

TEST(Tables, LeaveTheCurrentPortsPenAt255) {
    Port port{};
    init_port(&port);
    set_pen_colour(3);
    build_tables();
    EXPECT_EQ(port.pen_colour, 255);
}
