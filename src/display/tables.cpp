// Tables the scenes share: sines and cosines in steps of 1/57.2 radian, the star polygon
// record and the two point lists of the line scenes.
#include <cmath>

#include "display/surfaces.h"

void build_tables() {
    star_polygon_record = PolygonRecord{0, 9, screen_rect};
    for (int i = 0; i < 432; ++i) {
        double x = i / 57.2;
        sine_table[i] = static_cast<float>(std::sin(x));
        cosine_table[i] = static_cast<float>(std::cos(x));
    }
    for (int j = 0; j <= 40; ++j) {
        point_list_a[j] = Point{0, static_cast<int16_t>(5 * j)};
        point_list_b[j] = Point{static_cast<int16_t>(8 * j), 0};
    }
    set_pen_colour(255);
}
