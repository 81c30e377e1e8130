// The reference rasterizer: every pixel near the triangle tested and computed on its own, from
// its own set-up, with a true perspective divide. Slow and plainly right; the fast one is
// checked against it, so it shares none of the fast one's code.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/check.h"
#include "kit3d/colour_map.h"
#include "kit3d/raster.h"

namespace machine::kit3d {

namespace {

// A vertex lies on the nearest 1/16 pixel, halves away from zero.
int64_t sixteenths(float v) { return int64_t(std::round(double(v) * 16.0)); }

// Twice the signed area, in 1/256 pixel squared, of a, b and the point c: above zero when c
// lies to the inside of the edge a -> b of a counter-clockwise triangle.
int64_t edge_function(int64_t ax, int64_t ay, int64_t bx, int64_t by, int64_t cx, int64_t cy) {
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// A pixel centre on an edge belongs to the triangle when the edge is a top or a left one.
bool top_or_left(int64_t dx, int64_t dy) { return dy < 0 || (dy == 0 && dx > 0); }

}  // namespace

void draw_triangle_reference(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]) {
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(v[i].x) < raster_coordinate_limit) || !(std::fabs(v[i].y) < raster_coordinate_limit)) return;
    int64_t X[3], Y[3];
    const RasterVertex* at[3] = {&v[0], &v[1], &v[2]};
    for (int i = 0; i < 3; ++i) X[i] = sixteenths(v[i].x), Y[i] = sixteenths(v[i].y);
    int64_t area = edge_function(X[0], Y[0], X[1], Y[1], X[2], Y[2]);
    if (area == 0) return;
    if (area < 0) {  // counter-clockwise in the sense that the inside is above zero
        std::swap(X[1], X[2]), std::swap(Y[1], Y[2]), std::swap(at[1], at[2]);
        area = -area;
    }
    // Every pixel whose centre may lie inside, a pixel's margin round the vertices.
    const int64_t x_first = std::max<int64_t>(target.clip_x0, *std::min_element(X, X + 3) / 16 - 1);
    const int64_t x_last = std::min<int64_t>(target.clip_x1 - 1, *std::max_element(X, X + 3) / 16 + 1);
    const int64_t y_first = std::max<int64_t>(target.clip_y0, *std::min_element(Y, Y + 3) / 16 - 1);
    const int64_t y_last = std::min<int64_t>(target.clip_y1 - 1, *std::max_element(Y, Y + 3) / 16 + 1);
    // Each vertex's values: 1 / depth, u / depth, v / depth and its light level, which is held
    // half a level inside the colour map.
    double value[3][4];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& p = *at[i];
        value[i][0] = p.inverse_depth;
        value[i][1] = double(p.u) * p.inverse_depth;
        value[i][2] = double(p.v) * p.inverse_depth;
        value[i][3] = std::clamp(p.light, 0.5f, light_levels - 0.5f);
    }
    for (int64_t py = y_first; py <= y_last; ++py)
        for (int64_t px = x_first; px <= x_last; ++px) {
            const int64_t cx = px * 16 + 8, cy = py * 16 + 8;
            // weight[i]: the edge facing vertex i, so that the three sum to the area.
            int64_t weight[3];
            bool inside = true;
            for (int i = 0; i < 3; ++i) {
                const int a = (i + 1) % 3, b = (i + 2) % 3;
                weight[i] = edge_function(X[a], Y[a], X[b], Y[b], cx, cy);
                inside = inside && (weight[i] > 0 || (weight[i] == 0 && top_or_left(X[b] - X[a], Y[b] - Y[a])));
            }
            if (!inside) continue;
            double here[4];
            for (int k = 0; k < 4; ++k)
                here[k] = (double(weight[0]) * value[0][k] + double(weight[1]) * value[1][k] +
                           double(weight[2]) * value[2][k]) /
                          double(area);
            float& depth = target.depth[py * target.depth_pitch + px];
            const float inverse_depth = float(here[0]);
            if (!(inverse_depth > depth)) continue;
            depth = inverse_depth;
            const int level = int(std::min(std::max(0.0, here[3]), light_levels - 0.01));  // NaN: 0
            MODE13_CHECK(level >= 0 && level < light_levels, "level %d", level);
            uint8_t colour = surface.colour;
            if (surface.texels) {
                double u = here[1] / here[0], w = here[2] / here[0];
                if (!std::isfinite(u)) u = 0;
                if (!std::isfinite(w)) w = 0;
                int tx = int((u - std::floor(u)) * surface.width), ty = int((w - std::floor(w)) * surface.height);
                tx = std::clamp(tx, 0, surface.width - 1);
                ty = std::clamp(ty, 0, surface.height - 1);
                colour = surface.texels[ty * surface.width + tx];
            }
            target.picture[py * target.pitch + px] = target.colour_map[level * 256 + colour];
        }
}

}  // namespace machine::kit3d
