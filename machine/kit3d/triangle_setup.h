// The fast rasterizer's triangle set-up: vertices snapped to the 1/16-pixel grid, the rows and
// columns that may hold pixels, and the plane of each attribute. (Inline: it runs once per
// triangle, in the rasterizer's own loop.) The reference rasterizer has its own, so that a
// fault here shows as a difference between the two.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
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

// Of three, lane by lane, as std::min and std::max take them (the same lane of the same
// operand kept when they are equal or one is a NaN), as compares that need not branch.
inline Float4 lane_min3(Float4 a, Float4 b, Float4 c) {
    const Float4 of_b_c = c < b ? c : b;
    return of_b_c < a ? of_b_c : a;
}
inline Float4 lane_max3(Float4 a, Float4 b, Float4 c) {
    const Float4 of_b_c = b < c ? c : b;
    return a < of_b_c ? of_b_c : a;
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
// The same for four coordinates at a time: within the coordinate limit they fit 32 bits,
// and the truncation is the one to 64 bits.
inline Int4 snap_to_sixteenths(Float4 v) {
    const Float4 half = Float4((Int4(v) & INT32_MIN) | 0x3F000000);  // 0.5f with v's sign
    return __builtin_convertvector(v * 16.0f + half, Int4);
}

// The bounds of each vertex's attributes: none but the light level's, held inside the colour
// map. Read as variables are, as the compiler makes a compare and select against constants
// four instructions, and against a variable one min or max.
inline const volatile Float4 attribute_bounds[2] = {{-INFINITY, -INFINITY, -INFINITY, 0.5f},
                                                    {INFINITY, INFINITY, INFINITY, light_levels - 0.5f}};

// A vertex's 1/depth, u/depth, v/depth and light level: its four attributes from 1/depth on,
// the two in between multiplied by 1/depth (and the others by 1, which keeps them), then
// held between the bounds as std::clamp holds them.
inline Float4 attributes_over_depth(const RasterVertex& vertex, Float4 lowest, Float4 highest) {
    const Float4 raw = load4(&vertex.inverse_depth);  // 1/depth, u, v, light
    Float4 attributes = raw * __builtin_shufflevector(raw, Float4{} + 1.0f, 4, 0, 0, 4);
    attributes = attributes < lowest ? lowest : attributes;
    return highest < attributes ? highest : attributes;
}

// The first two lanes in double.
inline Double2 low_lanes_in_double(Int4 v) {
    const Double4 wide = __builtin_convertvector(v, Double4);
    return __builtin_shufflevector(wide, wide, 0, 1);
}
inline Double2 low_lanes_in_double(Float4 v) {
    const Double4 wide = __builtin_convertvector(v, Double4);
    return __builtin_shufflevector(wide, wide, 0, 1);
}

}  // namespace setup_detail

// False when the triangle has no area or lies outside the clip rectangle. Always inlined, so
// that draw_triangle reads what it needs of the set-up without a call between them. The
// floats go side by side in lanes, each lane given the same operations as one value at a
// time would be, so that every field has the same bits.
[[gnu::always_inline]] inline bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3],
                                                   TriangleSetup* s) {
    using namespace setup_detail;
    static_assert(offsetof(RasterVertex, light) == offsetof(RasterVertex, inverse_depth) + 3 * sizeof(float));
    static_assert(offsetof(TriangleSetup, column_last) == offsetof(TriangleSetup, row_first) + 3 * sizeof(int));
    static_assert(offsetof(RasterTarget, clip_y1) == offsetof(RasterTarget, clip_x0) + 3 * sizeof(int));
    // x and y of the first two vertices, then of the third twice.
    const Float4 first = {v[0].x, v[0].y, v[1].x, v[1].y}, last = {v[2].x, v[2].y, v[2].x, v[2].y};
    if (!within_limit(first, last)) return false;
    // The integers first, one at a time: the sides' walks start from them, and wait on them.
    for (int i = 0; i < 3; ++i) s->X[i] = snap_to_sixteenths(v[i].x), s->Y[i] = snap_to_sixteenths(v[i].y);
    const int64_t area = (s->X[1] - s->X[0]) * (s->Y[2] - s->Y[0]) - (s->X[2] - s->X[0]) * (s->Y[1] - s->Y[0]);
    if (area == 0) return false;
    // The same snapped coordinates in lanes, for the planes.
    Int4 snapped_first = snap_to_sixteenths(first), snapped_last = snap_to_sixteenths(last);
    const RasterVertex *second = &v[1], *third = &v[2];
    if (area < 0) {  // counter-clockwise, and the vertices' attributes in that order
        std::swap(s->X[1], s->X[2]);
        std::swap(s->Y[1], s->Y[2]);
        const Int4 was_first = snapped_first;
        snapped_first = __builtin_shufflevector(was_first, snapped_last, 0, 1, 4, 5);
        snapped_last = __builtin_shufflevector(was_first, was_first, 2, 3, 2, 3);
        std::swap(second, third);
    }
    const int64_t min_x = min3(s->X[0], s->X[1], s->X[2]), max_x = max3(s->X[0], s->X[1], s->X[2]);
    const int64_t min_y = min3(s->Y[0], s->Y[1], s->Y[2]), max_y = max3(s->Y[0], s->Y[1], s->Y[2]);
    s->row_first = int(std::max<int64_t>(target.clip_y0, (min_y - 8 + 15) >> 4));
    s->row_last = int(std::min<int64_t>(target.clip_y1 - 1, (max_y - 8) >> 4));
    s->column_first = int(std::max<int64_t>(target.clip_x0, (min_x - 8 + 15) >> 4));
    s->column_last = int(std::min<int64_t>(target.clip_x1 - 1, (max_x - 8) >> 4));
    if (s->row_first > s->row_last || s->column_first > s->column_last) return false;
    // A side's start is dx * (row - y) - dy * (8 - x), within height * (width + |x| + 8).
    const int64_t width = max_x - min_x, height = max_y - min_y;
    const int64_t farthest_x = std::max(max_x, -min_x);
    s->sides_fit_32 = height * (width + farthest_x + 8) < (int64_t(1) << 31);

    // The snapped vertices in pixels, for the planes: exact, as they fit a float's 24 bits
    // (and so the same as a division by 16).
    const Float4 pixels_first = __builtin_convertvector(snapped_first, Float4) * 0.0625f;  // x0 y0 x1 y1
    const Float4 pixels_last = __builtin_convertvector(snapped_last, Float4) * 0.0625f;    // x2 y2 x2 y2
    const Float4 to_vertices = __builtin_shufflevector(pixels_first, pixels_last, 2, 3, 4, 5) -
                               __builtin_shufflevector(pixels_first, pixels_first, 0, 1, 0,
                                                       1);  // x1-x0 y1-y0 x2-x0 y2-y0

    // Attribute planes through the snapped vertices.
    const Float4 crossed = to_vertices * __builtin_shufflevector(to_vertices, to_vertices, 3, 2, 1, 0);
    float det = crossed[0] - crossed[2];  // (x1-x0) (y2-y0) - (x2-x0) (y1-y0)
    // The planes divide by the area, which must keep the exact one's sign (above 0): a long
    // sliver's float products may cancel to 0 or below, and then the exact area is taken.
    if (!(det > 0)) det = float(area < 0 ? -area : area) / 256.0f;
    const Float4 steps = to_vertices * (1.0f / det);  // down_2, across_2, down_1, across_1
    const Float4 across_1 = __builtin_shufflevector(steps, steps, 3, 3, 3, 3);
    const Float4 across_2 = __builtin_shufflevector(steps, steps, 1, 1, 1, 1);
    const Float4 down_1 = __builtin_shufflevector(steps, steps, 2, 2, 2, 2);
    const Float4 down_2 = __builtin_shufflevector(steps, steps, 0, 0, 0, 0);
    s->x0 = pixels_first[0];
    s->y0 = pixels_first[1];
    // The planes four attributes at a time, each vertex's values gathered in registers.
    // 1/depth, u/depth, v/depth and light; u, v and two spare.
    const Float4 lowest = attribute_bounds[0], highest = attribute_bounds[1];
    const Float4 low[3] = {attributes_over_depth(v[0], lowest, highest),
                           attributes_over_depth(*second, lowest, highest),
                           attributes_over_depth(*third, lowest, highest)};
    const Float4 zero = {};
    const Float4 high[3] = {__builtin_shufflevector(load4(&v[0].inverse_depth), zero, 1, 2, 4, 4),
                            __builtin_shufflevector(load4(&second->inverse_depth), zero, 1, 2, 4, 4),
                            __builtin_shufflevector(load4(&third->inverse_depth), zero, 1, 2, 4, 4)};
    Float4 plane_dx[2], plane_dy[2];
    auto store_planes = [&](int first, const Float4* values, int k) {
        const Float4 to_1 = values[1] - values[0], to_2 = values[2] - values[0];
        plane_dx[k] = to_1 * across_1 - to_2 * across_2, plane_dy[k] = to_2 * down_2 - to_1 * down_1;
        std::memcpy(s->base + first, &values[0], sizeof(Float4));
        std::memcpy(s->ddx + first, &plane_dx[k], sizeof(Float4));
        std::memcpy(s->ddy + first, &plane_dy[k], sizeof(Float4));
    };
    store_planes(0, low, 0);
    store_planes(4, high, 1);
    const Float4 extents = lane_max3(high[0], high[1], high[2]) - lane_min3(high[0], high[1], high[2]);
    s->u_extent = extents[0];
    s->v_extent = extents[1];
    // Given back at the other two vertices (the first is the plane's base), the two side by
    // side, in double so that the test itself adds nothing; triangles of more than 4096
    // pixels across are left to the checked walk, as the fixed-point steps could stray by a
    // sixteenth of a level.
    const Float4 light_planes = __builtin_shufflevector(  // base, ddx and ddy of the light
        __builtin_shufflevector(low[0], plane_dx[0], 3, 7, 3, 7), plane_dy[0], 0, 1, 7, 7);
    const Double2 base_dx = low_lanes_in_double(light_planes);
    const Double2 dy = low_lanes_in_double(__builtin_shufflevector(light_planes, light_planes, 2, 2, 2, 2));
    const Double2 given = __builtin_shufflevector(base_dx, base_dx, 0, 0) +
                          __builtin_shufflevector(base_dx, base_dx, 1, 1) *
                              low_lanes_in_double(__builtin_shufflevector(to_vertices, to_vertices, 0, 2, 0, 2)) +
                          dy * low_lanes_in_double(__builtin_shufflevector(to_vertices, to_vertices, 1, 3, 1, 3));
    const Double2 off = given - low_lanes_in_double(__builtin_shufflevector(low[1], low[2], 3, 7, 3, 7));
    const Long2 holds = (off < 0 ? -off : off) <= 0.25;
    s->light_plane_holds = width <= 16 * 4096 && height <= 16 * 4096 && (holds[0] & holds[1]);
    s->nearest = lane_max3(low[0], low[1], low[2])[0];
    s->farthest = lane_min3(low[0], low[1], low[2])[0];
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
