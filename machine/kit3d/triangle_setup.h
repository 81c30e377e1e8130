// The fast rasterizer's triangle set-up: vertices snapped to the 1/16-pixel grid, the rows and
// columns that may hold pixels, and the plane of each attribute. (Inline: it runs once per
// triangle, in the rasterizer's own loop.) The reference rasterizer has its own, so that a
// fault here shows as a difference between the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "kit3d/colour_map.h"
#include "kit3d/lanes.h"
#include "kit3d/raster.h"

namespace machine::kit3d {

struct TriangleSetup {
    int64_t X[3], Y[3];                // snapped, 1/16 pixel, counter-clockwise in the sense E >= 0 inside
    int row_first = 0, row_last = -1;  // rows that may hold pixels, clipped
    int column_first = 0, column_last = -1;
    // Plane of each attribute: value = base + dx * (x - x0) + dy * (y - y0), at pixel centres.
    float x0 = 0, y0 = 0;
    // inverse_depth, u_over_depth, v_over_depth, light, then u and v themselves (and two
    // spare slots, so that the planes are worked out four at a time)
    float base[8], ddx[8], ddy[8];
    float u_extent = 0, v_extent = 0;  // turns the triangle spans
    float nearest = 0, farthest = 0;   // largest and smallest inverse depth
    // Whether the light plane gives back each vertex's level to within a quarter, so that it
    // stays inside the colour map over the triangle (a sliver's plane may not).
    bool light_plane_holds = false;
    // Whether the sides' divisions may be done in 32 bits (SideWalker): all but huge triangles.
    bool sides_fit_32 = false;
};

namespace setup_detail {
// Of three, as compares that need not branch.
template <class T>
inline T min3(T a, T b, T c) {
    return std::min(a, std::min(b, c));
}
template <class T>
inline T max3(T a, T b, T c) {
    return std::max(a, std::max(b, c));
}

// Whether every lane of both lies within the coordinate limit (a NaN does not): the lanes'
// magnitudes as integers, which order as the floats do, all below the limit's.
// (The limit's bits by memcpy: the browser build's library has no std::bit_cast.)
inline bool within_limit(Float4 p, Float4 q) {
    int32_t limit_bits;
    std::memcpy(&limit_bits, &raster_coordinate_limit, sizeof limit_bits);
    const Int4 limit = Int4{} + limit_bits;
    const Int4 outside = ((Int4(p) & 0x7FFFFFFF) >= limit) | ((Int4(q) & 0x7FFFFFFF) >= limit);
    uint64_t halves[2];
    std::memcpy(halves, &outside, sizeof halves);
    return (halves[0] | halves[1]) == 0;
}

// A coordinate in 1/16 pixel, the nearest (halves away from zero). The half takes v's sign
// without a branch (-0 takes -0.5, which truncates to 0 as +0.5 does).
inline int64_t snap_to_sixteenths(float v) { return int64_t(v * 16.0f + std::copysign(0.5f, v)); }

}  // namespace setup_detail

// False when the triangle has no area or lies outside the clip rectangle. Always inlined, so
// that draw_triangle reads what it needs of the set-up without a call between them.
[[gnu::always_inline]] inline bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3],
                                                   TriangleSetup* s) {
    using namespace setup_detail;
    // x and y of the first two vertices, then of the third twice.
    const Float4 first = {v[0].x, v[0].y, v[1].x, v[1].y}, last = {v[2].x, v[2].y, v[2].x, v[2].y};
    if (!within_limit(first, last)) return false;
    for (int i = 0; i < 3; ++i) s->X[i] = snap_to_sixteenths(v[i].x), s->Y[i] = snap_to_sixteenths(v[i].y);
    // The snapped vertices in pixels, for the planes: exact, as they fit a float's 24 bits.
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = float(s->X[i]) / 16.0f, y[i] = float(s->Y[i]) / 16.0f;
    int order[3] = {0, 1, 2};
    int64_t area = (s->X[1] - s->X[0]) * (s->Y[2] - s->Y[0]) - (s->X[2] - s->X[0]) * (s->Y[1] - s->Y[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(s->X[1], s->X[2]);
        std::swap(s->Y[1], s->Y[2]);
        std::swap(x[1], x[2]);
        std::swap(y[1], y[2]);
        std::swap(order[1], order[2]);
    }
    int64_t min_x = min3(s->X[0], s->X[1], s->X[2]), max_x = max3(s->X[0], s->X[1], s->X[2]);
    int64_t min_y = min3(s->Y[0], s->Y[1], s->Y[2]), max_y = max3(s->Y[0], s->Y[1], s->Y[2]);
    s->row_first = int(std::max<int64_t>(target.clip_y0, (min_y - 8 + 15) >> 4));
    s->row_last = int(std::min<int64_t>(target.clip_y1 - 1, (max_y - 8) >> 4));
    s->column_first = int(std::max<int64_t>(target.clip_x0, (min_x - 8 + 15) >> 4));
    s->column_last = int(std::min<int64_t>(target.clip_x1 - 1, (max_x - 8) >> 4));
    if (s->row_first > s->row_last || s->column_first > s->column_last) return false;
    // A side's start is dx * (row - y) - dy * (8 - x), within height * (width + |x| + 8).
    const int64_t width = max_x - min_x, height = max_y - min_y;
    const int64_t farthest_x = std::max(max_x, -min_x);
    s->sides_fit_32 = height * (width + farthest_x + 8) < (int64_t(1) << 31);

    // Attribute planes through the snapped vertices.
    float det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    // The planes divide by the area, which must keep the exact one's sign (above 0): a long
    // sliver's float products may cancel to 0 or below, and then the exact area is taken.
    if (!(det > 0)) det = float(area < 0 ? -area : area) / 256.0f;
    float inverse_det = 1.0f / det;
    const float across_1 = (y[2] - y[0]) * inverse_det, across_2 = (y[1] - y[0]) * inverse_det;
    const float down_1 = (x[2] - x[0]) * inverse_det, down_2 = (x[1] - x[0]) * inverse_det;
    s->x0 = x[0];
    s->y0 = y[0];
    // The planes four attributes at a time, each vertex's values gathered in registers.
    Float4 low[3], high[3];  // 1/depth, u/depth, v/depth and light; u, v and two spare
    float light[3];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& vertex = v[order[i]];
        light[i] = std::clamp(vertex.light, 0.5f, light_levels - 0.5f);
        low[i] = Float4{vertex.inverse_depth, vertex.u * vertex.inverse_depth, vertex.v * vertex.inverse_depth,
                        light[i]};
        high[i] = Float4{vertex.u, vertex.v, 0, 0};
    }
    auto store_planes = [&](int first, const Float4* values) {
        const Float4 to_1 = values[1] - values[0], to_2 = values[2] - values[0];
        const Float4 ddx = to_1 * across_1 - to_2 * across_2, ddy = to_2 * down_2 - to_1 * down_1;
        std::memcpy(s->base + first, &values[0], sizeof(Float4));
        std::memcpy(s->ddx + first, &ddx, sizeof(Float4));
        std::memcpy(s->ddy + first, &ddy, sizeof(Float4));
    };
    store_planes(0, low);
    store_planes(4, high);
    s->u_extent = max3(high[0][0], high[1][0], high[2][0]) - min3(high[0][0], high[1][0], high[2][0]);
    s->v_extent = max3(high[0][1], high[1][1], high[2][1]) - min3(high[0][1], high[1][1], high[2][1]);
    // Given back at the other two vertices (the first is the plane's base), in double so
    // that the test itself adds nothing; triangles of more than 4096 pixels across are left
    // to the checked walk, as the fixed-point steps could stray by a sixteenth of a level.
    s->light_plane_holds = width <= 16 * 4096 && height <= 16 * 4096;
    for (int i = 1; i < 3; ++i) {
        double given = double(s->base[3]) + double(s->ddx[3]) * (x[i] - x[0]) + double(s->ddy[3]) * (y[i] - y[0]);
        s->light_plane_holds = s->light_plane_holds && std::fabs(given - light[i]) <= 0.25;
    }
    s->nearest = max3(low[0][0], low[1][0], low[2][0]);
    s->farthest = min3(low[0][0], low[1][0], low[2][0]);
    return true;
}


// Whether the surface's texture may be stepped straight across the triangle: straight
// interpolation differs from the true one by at most about a quarter of the texels spanned
// times the relative change of depth, which this keeps under 1/8 texel.
inline bool texture_stepped_straight(const TriangleSetup& s, const RasterSurface& surface) {
    float texels_spanned = std::max(s.u_extent * surface.width, s.v_extent * surface.height);
    return surface.texels && s.farthest > 0 && texels_spanned * (s.nearest - s.farthest) < 0.5f * s.farthest;
}

// Whether light levels stepped from the plane stay inside the colour map over the whole
// triangle, so that its spans need not check them.
inline bool light_steps_stay_inside(const TriangleSetup& s) {
    return s.light_plane_holds && std::fabs(s.ddx[3]) < light_levels && std::fabs(s.ddy[3]) < light_levels;
}

}  // namespace machine::kit3d
