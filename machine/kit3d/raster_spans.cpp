// The fast triangle rasterizer: each row of a triangle one span between its sides, and the
// pixels of each span that pass the depth test drawn through the colour map, the texture
// stepped straight along the span or divided by depth every span_run pixels.
//
// Sections:
//   draw_run          the pixel loop of a stretch of a span
//   TriangleWalk      the spans of a triangle, row by row: from its sides' walk, or from the
//                     rows the lanes worked out
//   hidden            a span wholly behind what is drawn
//   walk_straight     a triangle whose texture is stepped straight across it
//   walk_covered_rows the spans of a triangle divided by depth whose rows the lanes worked
//                     out, sixteen rows' starts at a time from the lanes
//   walk_perspective  a triangle whose texture is divided by depth along each span
//   walk_with_texels  a walk and a texel kind chosen
//   draw_set_up       a triangle of a batch the lanes set up
//   draw_triangle     the sides and fixed-point planes set up one at a time
//   draw_triangles    many triangles of one surface, in batches of sixteen where there are lanes
#include <algorithm>
#include <bit>
#include <cstddef>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/check.h"
#include "kit3d/colour_map.h"
#include "kit3d/edge_walk.h"
#include "kit3d/lanes.h"
#include "kit3d/raster.h"
#include "kit3d/raster_fixed.h"
#include "kit3d/raster_lanes.h"
#include "kit3d/texels.h"
#include "kit3d/triangle_setup.h"

namespace machine::kit3d {

namespace {

// Pixels between perspective divides.
constexpr int span_run = 16;

// The lanes the rasterizer works in: the widest target the processor has, unless turned off
// or another asked for; none (the one-at-a-time paths) where it has no target with lanes.
const lanes::LaneFunctions* lanes_used = lanes::best_lanes();

// 1 / n for run lengths, so that a run's set-up has no division.
struct Reciprocals {
    float of[span_run + 1];
    Reciprocals() {
        of[0] = 0;
        for (int i = 1; i <= span_run; ++i) of[i] = 1.0f / i;
    }
};
const Reciprocals reciprocals;

// A colour map row's offset (row * 256, whatever lies in its low byte) with the texel in its
// low byte. On a little-endian machine the texel is copied over that byte, which the compiler
// makes one byte load into the register.
inline uint64_t with_texel(uint64_t row_offset, uint8_t texel) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&row_offset, &texel, 1);
        return row_offset;
    } else {
        return (row_offset & ~uint64_t(0xFF)) | texel;
    }
}

// Pixels of a span that pass the depth test, the texture stepped straight along it. The level
// is counted from the colour map's spare row below level 0, where it may stray, so that it
// stays unsigned.
template <bool light_inside, class Texels>
[[gnu::always_inline]] inline void draw_run(const Texels& texels, const uint8_t* cmap, float* zb, uint8_t* out, int n,
                                            float z, float dz, int32_t level, int32_t level_dx, uint64_t UV,
                                            uint64_t dUV) {
    const Texels local = texels;  // in registers, not read back through the reference
    // Whatever the triangle, the levels a run reads stay within the map and its spare rows: a
    // sliver whose light changes faster than its pixels can show is drawn at one level. (A
    // triangle whose light plane holds needs no such check.)
    if constexpr (!light_inside) {
        const int64_t lowest = -65536, highest = int64_t(light_levels + 1) * 65536 - 1;
        const int64_t last = int64_t(level) + int64_t(level_dx) * (n - 1);
        if (level < lowest || level > highest || last < lowest || last > highest) {
            level = std::clamp(level, 0, max_light_fixed);
            level_dx = 0;
        }
    }
    const uint8_t* from_spare_row = cmap - 256;
    uint32_t level_above_spare = uint32_t(level) + 65536;
    // Every row read lies in the map or its spare rows: its first and last pixel's, as the
    // level steps straight between them.
    MODE13_CHECK((level_above_spare >> 16) <= uint32_t(light_levels + 1) &&
                     ((int64_t(level) + 65536 + int64_t(level_dx) * (n - 1)) >> 16) >= 0 &&
                     ((int64_t(level) + 65536 + int64_t(level_dx) * (n - 1)) >> 16) <= light_levels + 1,
                 "light level %d stepped by %d over %d pixels leaves the colour map", level, level_dx, n);
    auto pixel = [&](intptr_t i, float z, uint32_t level_above_spare, uint64_t UV) {
        if (z > zb[i]) {
            zb[i] = z;
            out[i] = from_spare_row[with_texel(level_above_spare >> 8, local.at(uint32_t(UV >> 32), uint32_t(UV)))];
        }
    };
    // Counted up from -n to 0 from the run's end: one index for both buffers, and its end test
    // for free.
    zb += n, out += n;
    intptr_t i = -intptr_t(n);
    for (; i < 0; ++i, z += dz, level_above_spare += uint32_t(level_dx), UV += dUV) pixel(i, z, level_above_spare, UV);
}

// One span of a triangle: its first pixel and count, depth, light level and the straight
// texture coordinates (when the triangle has them) at the first pixel, and where it is drawn.
struct Span {
    int n;
    float centre_x, centre_y;  // the first pixel's centre less the planes' origin
    float z;
    int32_t level;
    uint64_t texture;  // straight texture coordinates: across in the upper half, down in the lower
    float* depth;
    uint8_t* picture;
};

// What every span of a triangle starts from.
struct TriangleWalk {
    const RasterTarget& target;
    const TriangleSetup& s;
    SideWalker& lefts;
    SideWalker& rights;
    int row_first, row_last;
    FixedPlane light, across, down;  // across and down only for a texture stepped straight
    // For a triangle whose rows were worked out in lanes (whose walks are those of
    // from_lanes), those that hold pixels, sixteen rows a chunk; the side walkers are then not
    // started.
    const lanes::CoveredRows* covered;
    int covered_chunks;
    // Or, for one of a batch's triangles of few rows whose texture is stepped straight, its
    // rows as the batch keeps them, side by side with the others' (triangle `lane`).
    const lanes::SetUpBatch* side_by_side = nullptr;
    int lane = 0;

    // Calls draw(span) for each row that has pixels: depth from its plane at each row, as the
    // reference computes every pixel, and the light level and straight texture coordinates
    // from their planes' values at the row's first column, stepped exactly row by row. What
    // the rows read is copied to locals first: a byte written to the picture could otherwise
    // be any byte they read. (The walks of triangles whose rows the lanes worked out, always
    // and only those of from_lanes, are made apart from the others, which walk the sides.)
    template <bool straight_texture, bool light_inside, bool from_lanes, class Draw>
    void for_each_span(Draw draw) const {
        if constexpr (from_lanes) {
            for_each_covered_span<straight_texture, light_inside>(draw);
            return;
        }
        const int column_first = s.column_first, column_end = s.column_last + 1;
        const float z_base = s.base[0], z_dx = s.ddx[0], z_dy = s.ddy[0];
        // Pixel centres less the planes' origin, which lies on the 1/16 pixel grid: exact in a
        // float however they are summed, so that a row's is stepped and a span's is one add.
        const float centre_less_x0 = 0.5f - s.x0;
        float row_less_y0 = float(row_first) + 0.5f - s.y0;
        const uint32_t level_dx = light.dx, level_dy = light.dy;
        // The texture coordinates as one sum.
        const uint64_t texture_dx = packed(across.dx, down.dx), texture_dy = packed(across.dy, down.dy);
        uint32_t level_at_row = light.at0;
        uint64_t texture_at_row = packed(across.at0, down.at0);
        const int pitch = target.pitch, depth_pitch = target.depth_pitch;
        uint8_t* picture = target.picture + row_first * pitch;
        float* depth = target.depth + row_first * depth_pitch;
        const int switch_row = std::min(lefts.switch_row, rights.switch_row);
        for (int py = row_first; py <= row_last; ++py, picture += pitch, depth += depth_pitch, row_less_y0 += 1,
                 level_at_row += level_dy, texture_at_row += texture_dy) {
            // From the row where a side changes edge on, it follows its lower one.
            if (py == switch_row) [[unlikely]] {
                lefts.switch_at(py);
                rights.switch_at(py);
            }
            int64_t lo = std::max<int64_t>(column_first, lefts.stepper.value);
            int64_t hi = std::min<int64_t>(column_end, rights.stepper.value);
            lefts.stepper.next();
            rights.stepper.next();
            int first = int(lo), n = int(hi - lo);
            if (n <= 0) continue;
            MODE13_CHECK(
                first >= target.clip_x0 && first + n <= target.clip_x1 && py >= target.clip_y0 && py < target.clip_y1,
                "span %d..%d of row %d outside the clip rectangle %d,%d to %d,%d", first, first + n, py, target.clip_x0,
                target.clip_y0, target.clip_x1, target.clip_y1);
            const uint32_t column = uint32_t(first - column_first);
            const float centre_x = float(first) + centre_less_x0;
            float z = z_base + z_dx * centre_x + z_dy * row_less_y0;
            int32_t level = int32_t(level_at_row + column * level_dx);
            if constexpr (!light_inside) level = std::clamp(level, 0, max_light_fixed);
            uint64_t texture = 0;
            if constexpr (straight_texture) texture = texture_at_row + column * texture_dx;
            draw(Span{n, centre_x, row_less_y0, z, level, texture, depth + first, picture + first});
        }
    }

    // The same spans, with the same values, for a triangle whose rows the lanes work out: only
    // the rows that hold pixels, each row's sums the first row's stepped that many rows in
    // the same wrapping integers (and its centre in a float, which holds every sum of
    // sixteenths exactly).
    template <bool straight_texture, bool light_inside, class Draw>
    void for_each_covered_span(Draw draw) const {
        const int column_first = s.column_first;
        const float z_base = s.base[0], z_dx = s.ddx[0], z_dy = s.ddy[0];
        const float centre_less_x0 = 0.5f - s.x0;
        const float first_row_less_y0 = float(row_first) + 0.5f - s.y0;
        const uint32_t level_dx = light.dx, level_dy = light.dy, level_at_first_row = light.at0;
        const uint64_t texture_dx = packed(across.dx, down.dx), texture_dy = packed(across.dy, down.dy);
        const uint64_t texture_at_first_row = packed(across.at0, down.at0);
        const int pitch = target.pitch, depth_pitch = target.depth_pitch;
        uint8_t* const picture = target.picture + row_first * pitch;
        float* const depth = target.depth + row_first * depth_pitch;
        // The spans of one chunk, whose row r begins firsts[r * step] columns from the first
        // and holds counts[r * step] pixels.
        auto spans_of_chunk = [&](int chunk, uint32_t held, const int32_t* firsts, const int32_t* counts, int step) {
            for (; held; held &= held - 1) {
                const int r = __builtin_ctz(held);
                const int rows = chunk * lanes::rows_in_lanes + r, column = firsts[r * step], n = counts[r * step];
                const int first = column_first + column;
                MODE13_CHECK(first >= target.clip_x0 && first + n <= target.clip_x1 &&
                                 row_first + rows >= target.clip_y0 && row_first + rows < target.clip_y1,
                             "span %d..%d of row %d outside the clip rectangle %d,%d to %d,%d", first, first + n,
                             row_first + rows, target.clip_x0, target.clip_y0, target.clip_x1, target.clip_y1);
                const float row_less_y0 = first_row_less_y0 + float(rows);
                const float centre_x = float(first) + centre_less_x0;
                float z = z_base + z_dx * centre_x + z_dy * row_less_y0;
                int32_t level = int32_t(level_at_first_row + uint32_t(rows) * level_dy + uint32_t(column) * level_dx);
                if constexpr (!light_inside) level = std::clamp(level, 0, max_light_fixed);
                uint64_t texture = 0;
                if constexpr (straight_texture)
                    texture = texture_at_first_row + uint64_t(uint32_t(rows)) * texture_dy +
                              uint64_t(uint32_t(column)) * texture_dx;
                draw(Span{n, centre_x, row_less_y0, z, level, texture, depth + rows * depth_pitch + first,
                          picture + rows * pitch + first});
            }
        };
        if (side_by_side) {
            spans_of_chunk(0, side_by_side->few_held[lane], side_by_side->few_first + lane,
                           side_by_side->few_count + lane, lanes::batch_size);
        } else {
            for (int chunk = 0; chunk < covered_chunks; ++chunk)
                spans_of_chunk(chunk, covered[chunk].held, covered[chunk].first, covered[chunk].count, 1);
        }
    }
};

// The rows of a triangle that hold pixels, sixteen rows a chunk; says how many chunks.
int covered_rows_of(const lanes::LaneSides& sides, lanes::CoveredRows* chunks) {
    lanes_used->covered_rows(sides, chunks);
    return (sides.rows + lanes::rows_in_lanes - 1) / lanes::rows_in_lanes;
}

// Light and straight texture coordinates as fixed-point planes anchored at the triangle's
// first row and column, so that a span's start is a few integer multiplies and adds away.
void anchor_planes(TriangleWalk& walk, const RasterSurface& surface, bool straight) {
    const TriangleSetup& s = walk.s;
    const float anchor_x = s.column_first + 0.5f - s.x0, anchor_y = walk.row_first + 0.5f - s.y0;
    auto plane_at_anchor = [&](int a) {
        return double(s.base[a]) + double(s.ddx[a]) * anchor_x + double(s.ddy[a]) * anchor_y;
    };
    // The vertices' levels lie inside the map, so those of the pixels inside the triangle stay
    // within a row of it (the spare rows) as they are stepped along a span; a sliver too steep
    // for a step to say is drawn at each span's first level.
    const uint32_t level_dx = std::fabs(s.ddx[3]) < light_levels ? level_step(s.ddx[3]) : 0;
    walk.light = {level_anchor(plane_at_anchor(3)), level_dx, level_step(s.ddy[3])};
    if (straight && surface.texels) {  // the straight texture planes
        walk.across = {turns_0_32(plane_at_anchor(4)), turns_0_32(s.ddx[4]), turns_0_32(s.ddy[4])};
        walk.down = {turns_0_32(plane_at_anchor(5)), turns_0_32(s.ddx[5]), turns_0_32(s.ddy[5])};
    }
}

// Whether the lanes take a triangle's sides: no more than lanes_sides_size across and down.
bool lanes_take_sides(const TriangleSetup& s) {
    using setup_detail::max3, setup_detail::min3;
    return max3(s.X[0], s.X[1], s.X[2]) - min3(s.X[0], s.X[1], s.X[2]) <= lanes::lanes_sides_size &&
           max3(s.Y[0], s.Y[1], s.Y[2]) - min3(s.Y[0], s.Y[1], s.Y[2]) <= lanes::lanes_sides_size;
}

// A triangle's sides as the lanes take them (which fit 32 bits).
lanes::LaneSides lane_sides_of(const TriangleSetup& s, int row_first, int row_last) {
    const int32_t x[3] = {int32_t(s.X[0]), int32_t(s.X[1]), int32_t(s.X[2])};
    const int32_t y[3] = {int32_t(s.Y[0]), int32_t(s.Y[1]), int32_t(s.Y[2])};
    return lanes::lane_sides(x, y, s.column_first, s.column_last, row_first, row_last);
}

// Whether every one of n pixels from `depth` on lies behind what the depth buffer holds, so
// that drawing them would change nothing: their depths step from `first` by dz, as a run
// adds them, and so lie between the ends of the stretch give or take a rounding for each
// step, well inside the margin taken here. Stretches whose depths are not all above zero
// are drawn.
bool hidden(const float* depth, int n, float first, float dz) {
    if (first > depth[0]) return false;  // the first pixel is drawn: the common case, told at once
    const float last = first + dz * float(n);
    if (!(std::min(first, last) > 0)) return false;
    const float nearest = std::max(first, last) * (1.0f + float(n + 4) / (1 << 21));
    for (int k = 0; k < n; ++k)
        if (!(depth[k] >= nearest)) return false;
    return true;
}

// A triangle whose texture (if any) is stepped straight across it: the planes are taken to the
// texture's units once (each term truncated, far below a texel). Inlined: it takes the many
// small triangles, for which a call and a copy of the walk cost more than their pixels.
template <bool light_inside, bool from_lanes, class Texels>
[[gnu::always_inline]] inline void walk_straight(TriangleWalk walk, const Texels& texels) {
    walk.across = {texels.across(walk.across.at0), texels.across(walk.across.dx), texels.across(walk.across.dy)};
    walk.down = {texels.down(walk.down.at0), texels.down(walk.down.dx), texels.down(walk.down.dy)};
    const uint64_t dUV = packed(walk.across.dx, walk.down.dx);
    const uint8_t* cmap = walk.target.colour_map;
    const float dz = walk.s.ddx[0];
    const int32_t level_dx = int32_t(walk.light.dx);
    walk.for_each_span<true, light_inside, from_lanes>([&](const Span& span) {
        if (hidden(span.depth, span.n, span.z, dz)) return;
        draw_run<light_inside>(texels, cmap, span.depth, span.picture, span.n, span.z, dz, span.level, level_dx,
                               span.texture, dUV);
    });
}


// turns_16_16 of each lane, its clamp written as selects so that the four go together.
inline Uint4 turns_16_16(Float4 u) {
    const Float4 lowest = Float4{} - 1.9e9f, highest = Float4{} + 1.9e9f;
    Float4 scaled = u * 65536.0f;
    scaled = scaled > lowest ? scaled : lowest;  // NaN becomes -1.9e9
    scaled = scaled < highest ? scaled : highest;
    return Uint4(__builtin_convertvector(scaled, Int4));
}

// The per-pixel steps of a run of `run` pixels from 16.16 turns `first` to `last`, each
// rounded through the reciprocal table.
inline Uint4 run_steps(Uint4 first, Uint4 last, int run) {
    const Float4 change = __builtin_convertvector(Int4(last - first), Float4);
    return Uint4(__builtin_convertvector(change * reciprocals.of[run], Int4));
}

// How far a texel kind's down() shifts its turns: down(t) is t >> down_shift(texels).
template <class Shifts>
int down_shift(const PowerOfTwoTexels<Shifts>& texels) {
    return texels.shifts.down_shift;
}
inline int down_shift(const AnySizeTexels&) { return 0; }

// A run's texture coordinates as packed() gives them, at its first pixel and per pixel.
struct RunTexture {
    uint64_t start, step;
};

// From 16.16 turns and steps (lanes 1 and 2: across, down), in the texel kind's units, the
// four taken together: in 0.32 turns, down's shifted, then each across above its down (on a
// little-endian machine a pair of lanes read as one 64-bit lane is just that).
template <class Texels>
RunTexture run_texture(const Texels& texels, Uint4 turns, Uint4 steps) {
    const Uint4 fractions = __builtin_shufflevector(turns, steps, 1, 2, 5, 6) << 16;
    const Uint4 down = fractions >> down_shift(texels);
    if constexpr (std::endian::native == std::endian::little) {
        const Uint2 both = Uint2(__builtin_shufflevector(down, fractions, 1, 4, 3, 6));
        return {both[0], both[1]};
    } else {
        return {packed(fractions[0], down[1]), packed(fractions[2], down[3])};
    }
}

// The spans of a triangle whose texture is divided by depth and whose rows the lanes worked
// out, a chunk of rows at a time: the spans started in the lanes (1/depth, light level and
// the texture of their first runs), those not hidden drawn, then run by run the rest of
// those longer than a run, each run's texture from the lanes. The values are those the
// covered rows' walk and the perspective walk give.
template <bool light_inside, class Texels>
[[gnu::always_inline]] inline void walk_covered_rows(const TriangleWalk& walk, const Texels& texels, int down_shift) {
    const TriangleSetup& s = walk.s;
    const RasterTarget& target = walk.target;
    lanes::PerspectiveRows triangle;
    for (int k = 0; k < 3; ++k) triangle.base[k] = s.base[k], triangle.ddx[k] = s.ddx[k], triangle.ddy[k] = s.ddy[k];
    triangle.centre_less_x0 = 0.5f - s.x0;
    triangle.first_row_less_y0 = float(walk.row_first) + 0.5f - s.y0;
    triangle.column_first = s.column_first;
    triangle.level_at0 = walk.light.at0, triangle.level_dx = walk.light.dx, triangle.level_dy = walk.light.dy;
    triangle.light_inside = light_inside;
    triangle.down_shift = down_shift;
    const float dz = s.ddx[0];
    const uint8_t* cmap = target.colour_map;
    const int32_t level_dx = int32_t(walk.light.dx);
    const int pitch = target.pitch, depth_pitch = target.depth_pitch;
    uint8_t* const picture = target.picture + walk.row_first * pitch + s.column_first;
    float* const depth = target.depth + walk.row_first * depth_pitch + s.column_first;
    lanes::RowStarts starts;
    for (int chunk = 0; chunk < walk.covered_chunks; ++chunk) {
        const lanes::CoveredRows& covered = walk.covered[chunk];
        if (!covered.held) continue;
        lanes_used->perspective_rows(triangle, covered, chunk, &starts);
        uint32_t longer = 0;  // the rows of more than one run
        for (uint32_t held = covered.held; held; held &= held - 1) {
            const int r = __builtin_ctz(held);
            const int rows = chunk * lanes::rows_in_lanes + r, column = covered.first[r], n = covered.count[r];
            const int first = s.column_first + column, row = walk.row_first + rows;
            MODE13_CHECK(
                first >= target.clip_x0 && first + n <= target.clip_x1 && row >= target.clip_y0 && row < target.clip_y1,
                "span %d..%d of row %d outside the clip rectangle %d,%d to %d,%d", first, first + n, row,
                target.clip_x0, target.clip_y0, target.clip_x1, target.clip_y1);
            float* const depth_at = depth + rows * depth_pitch + column;
            // A span hidden behind what is drawn is not drawn.
            if (hidden(depth_at, n, starts.z[r], dz)) continue;
            if (n > span_run) longer |= 1u << r;
            draw_run<light_inside>(texels, cmap, depth_at, picture + rows * pitch + column, std::min(n, span_run),
                                   starts.z[r] + dz * float(0), dz, starts.level[r], level_dx, starts.start[r],
                                   starts.step[r]);
        }
        // Depth from the plane at each run, so that long spans do not drift; the light level
        // stepped run by run.
        for (int done = span_run; longer; done += span_run) {
            lanes_used->perspective_runs(triangle, longer, done, covered.count, &starts);
            for (uint32_t more = longer; more; more &= more - 1) {
                const int r = __builtin_ctz(more);
                const int rows = chunk * lanes::rows_in_lanes + r, left = covered.count[r] - done;
                if (left <= span_run) longer &= ~(1u << r);
                const int at = covered.first[r] + done;
                draw_run<light_inside>(texels, cmap, depth + rows * depth_pitch + at, picture + rows * pitch + at,
                                       std::min(left, span_run), starts.z[r] + dz * float(done), dz,
                                       int32_t(uint32_t(starts.level[r]) + uint32_t(level_dx) * uint32_t(done)),
                                       level_dx, starts.start[r], starts.step[r]);
            }
        }
    }
}

// A triangle whose texture is divided by depth every span_run pixels and stepped straight
// in between. The planes are captured by value, so that they stay in registers across the
// bytes written to the picture. Not inlined: its triangles are the larger ones, and
// draw_triangle kept small inlines the straight walk.
template <bool light_inside, bool from_lanes, class Texels>
[[gnu::noinline]] void walk_perspective(const TriangleWalk& walk, const Texels& texels) {
    const TriangleSetup& s = walk.s;
    const float dz = s.ddx[0];
    // Lanes: 1/depth, u/depth, v/depth, light.
    const Float4 base = load4(s.base), ddx = load4(s.ddx), ddy = load4(s.ddy);
    const uint8_t* cmap = walk.target.colour_map;
    const int32_t level_dx = int32_t(walk.light.dx);
    const Texels local = texels;
    // Each run is drawn only once the next one's texture coordinates are worked out, so that
    // the divide and conversions of the one go on while the pixels of the other are drawn.
    // (The runs of a triangle lie on different pixels, so the order of the work does not
    // matter to what they draw.)
    struct Run {
        float* depth;
        uint8_t* picture;
        int n;
        float z;
        int32_t level;
        RunTexture texture;
    };
    Run pending{nullptr, nullptr, 0, 0, 0, {}};
    // A span in runs of span_run pixels, the texture divided by depth at each run's ends.
    auto draw_in_runs = [=, &pending](const Span& span) {
        // The planes at the span's first pixel: the depth lane is the very sum span.z is, which
        // it stands in for. After each run the depth lane holds the run's end, held above 0 as
        // the divide needs.
        Float4 planes = base + ddx * span.centre_x + ddy * span.centre_y;
        const float z = planes[0];
        if (hidden(span.depth, span.n, z, dz)) return;
        // 16.16 turns at the run's first pixel (lanes 1 and 2): the previous run's last, once
        // the first is done.
        Uint4 turns = turns_16_16(planes * (1.0f / planes[0]));
        int32_t level = span.level;
        for (int i = 0;;) {
            const int run = std::min(span.n - i, span_run);
            MODE13_CHECK(run > 0 && run <= span_run, "run of %d pixels", run);
            // The true texture coordinates at the end of the run; linear in between.
            Float4 planes_end = planes + ddx * float(run);
            planes_end[0] = std::max(planes_end[0], 1e-9f);
            const Uint4 turns_end = turns_16_16(planes_end * (1.0f / planes_end[0]));
            const Uint4 steps = run_steps(turns, turns_end, run);
            // Depth from the plane at each run, so that long spans do not drift.
            const Run next{
                span.depth + i, span.picture + i, run, z + dz * float(i), level, run_texture(local, turns, steps)};
            if (pending.n)
                draw_run<light_inside>(local, cmap, pending.depth, pending.picture, pending.n, pending.z, dz,
                                       pending.level, level_dx, pending.texture.start, pending.texture.step);
            pending = next;
            i += run;
            if (i >= span.n) return;
            level += level_dx * run;
            planes = planes_end;
            turns = turns_end;
        }
    };
    if constexpr (from_lanes) {
        walk_covered_rows<light_inside>(walk, local, down_shift(texels));
    } else {
        walk.for_each_span<false, light_inside, false>(draw_in_runs);
    }
    if (pending.n)
        draw_run<light_inside>(local, cmap, pending.depth, pending.picture, pending.n, pending.z, dz, pending.level,
                               level_dx, pending.texture.start, pending.texture.step);
}

// The walks of a triangle once its fixed-point planes are known, for its kind of texels: those
// that may take rows worked out in lanes, or those that never do.
template <bool from_lanes>
[[gnu::always_inline]] inline void walk_with_texels(TriangleWalk& walk, const RasterSurface& surface, bool straight,
                                                    bool light_inside) {
    auto walk_straight_with = [&](const auto& texels) {
        light_inside ? walk_straight<true, from_lanes>(walk, texels) : walk_straight<false, from_lanes>(walk, texels);
    };
    auto walk_perspective_with = [&](const auto& texels) {
        light_inside ? walk_perspective<true, from_lanes>(walk, texels)
                     : walk_perspective<false, from_lanes>(walk, texels);
    };
    if (!surface.texels) {
        walk_straight_with(FlatColour{surface.colour});
        return;
    }
    // Sides that are powers of two pick their texel by shifts and masks.
    const unsigned width = unsigned(surface.width), height = unsigned(surface.height);
    const int width_bits = std::countr_zero(width), height_bits = std::countr_zero(height);
    if (width == height && (width == 64 || width == 128)) {
        width == 64 ? (straight ? walk_straight_with(SquareTexels<6>{surface.texels, {}})
                                : walk_perspective_with(SquareTexels<6>{surface.texels, {}}))
                    : (straight ? walk_straight_with(SquareTexels<7>{surface.texels, {}})
                                : walk_perspective_with(SquareTexels<7>{surface.texels, {}}));
    } else if ((width & (width - 1)) == 0 && (height & (height - 1)) == 0 && width > 1 && height > 0 &&
               width_bits + height_bits <= 16) {
        const PowerOfTwoTexels<TextureShifts> texels{
            surface.texels,
            {32 - width_bits, 16 - width_bits - height_bits, uint32_t(surface.height - 1) << width_bits}};
        straight ? walk_straight_with(texels) : walk_perspective_with(texels);
    } else {
        const AnySizeTexels texels{surface.texels, uint32_t(surface.width), uint32_t(surface.height)};
        straight ? walk_straight_with(texels) : walk_perspective_with(texels);
    }
}

// A triangle of a batch that the lanes set up, drawn from what they made of it: the same
// values the one-at-a-time set-up makes, so the same pixels.
[[gnu::noinline]] void draw_set_up(const RasterTarget& target, const RasterSurface& surface,
                                   const lanes::SetUpBatch& batch, int k, lanes::CoveredRows* tall) {
    TriangleSetup s;  // what the walks read of it
    s.column_first = batch.column_first[k], s.column_last = batch.column_last[k];
    s.x0 = batch.x0[k], s.y0 = batch.y0[k];
    for (int a = 0; a < 4; ++a) s.base[a] = batch.base[a][k], s.ddx[a] = batch.ddx[a][k], s.ddy[a] = batch.ddy[a][k];
    const int row_first = batch.row_first[k], row_last = batch.row_last[k];
    // The rows of a tall one, sixteen at a time, into the room the caller keeps for them; a
    // short one's as the batch keeps them (for a texture stepped straight, side by side with
    // the others').
    const bool straight = batch.straight >> k & 1;
    const lanes::CoveredRows* covered = &batch.covered[k];
    const lanes::SetUpBatch* side_by_side = nullptr;
    int covered_chunks = 1;
    if (!(batch.few_rows >> k & 1)) {
        const int32_t x[3] = {batch.X[0][k], batch.X[1][k], batch.X[2][k]};
        const int32_t y[3] = {batch.Y[0][k], batch.Y[1][k], batch.Y[2][k]};
        covered_chunks =
            covered_rows_of(lanes::lane_sides(x, y, s.column_first, s.column_last, row_first, row_last), tall);
        covered = tall;
    } else if (straight || !surface.texels) {
        side_by_side = &batch;
    }
    SideWalker unused;
    TriangleWalk walk{target,
                      s,
                      unused,
                      unused,
                      row_first,
                      row_last,
                      {batch.level[0][k], batch.level[1][k], batch.level[2][k]},
                      {},
                      {},
                      covered,
                      covered_chunks,
                      side_by_side,
                      k};
    if (straight && surface.texels) {
        walk.across = {batch.across[0][k], batch.across[1][k], batch.across[2][k]};
        walk.down = {batch.down[0][k], batch.down[1][k], batch.down[2][k]};
    }
    walk_with_texels<true>(walk, surface, straight, batch.light_inside >> k & 1);
}

// A triangle set up one at a time whose rows the lanes work out, sixteen at a time.
[[gnu::noinline]] void draw_sides_in_lanes(const RasterTarget& target, const RasterSurface& surface,
                                           const TriangleSetup& s, int row_first, int row_last, bool straight) {
    lanes::CoveredRows covered[lanes::most_row_chunks];
    const int chunks = covered_rows_of(lane_sides_of(s, row_first, row_last), covered);
    SideWalker unused;
    TriangleWalk walk{target, s, unused, unused, row_first, row_last, {}, {}, {}, covered, chunks};
    anchor_planes(walk, surface, straight);
    walk_with_texels<true>(walk, surface, straight, light_steps_stay_inside(s));
}

// The targets of this processor that have lanes, asked for once.
const std::vector<const lanes::LaneFunctions*>& targets_here() {
    static const std::vector<const lanes::LaneFunctions*> targets = lanes::lane_targets();
    return targets;
}

}  // namespace

std::vector<std::string> raster_lane_targets() {
    std::vector<std::string> names;
    for (const lanes::LaneFunctions* target : targets_here()) names.push_back(target->target);
    return names;
}
bool use_raster_lanes(const std::string& target) {
    for (const lanes::LaneFunctions* functions : targets_here())
        if (target == functions->target) {
            lanes_used = functions;
            return true;
        }
    return false;
}
bool raster_lanes_available() { return lanes::best_lanes() != nullptr; }
void use_raster_lanes(bool on) { lanes_used = on ? lanes::best_lanes() : nullptr; }
bool raster_lanes_in_use() { return lanes_used != nullptr; }
const char* raster_lanes_target() { return lanes_used ? lanes_used->target : nullptr; }

void draw_triangle(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]) {
    TriangleSetup s;
    if (!set_up_triangle(target, v, &s)) return;
    const bool straight = texture_stepped_straight(s, surface);
    touch(target, s.column_first, s.row_first, s.column_last + 1, s.row_last + 1);

    SideWalker lefts, rights;
    rights.left = false;
    lefts.fits_32 = rights.fits_32 = s.sides_fit_32;
    int row_first = s.row_first, row_last = s.row_last;
    for (int e = 0; e < 3; ++e) {
        int a = e, b = (e + 1) % 3;
        SideWalker::Edge edge{s.X[b] - s.X[a], s.Y[b] - s.Y[a], s.X[a], s.Y[a]};
        if (edge.dy < 0) {
            lefts.edges[lefts.count++] = edge;
        } else if (edge.dy > 0) {
            rights.edges[rights.count++] = edge;
        } else if (edge.dx <= 0) {  // a horizontal edge that is not a top edge: its row is outside
            int64_t row = (edge.y - 8) >> 4;
            if (row * 16 + 8 == edge.y) {
                if (row == row_first) ++row_first;
                if (row == row_last) --row_last;
            }
        }
    }
    if (row_first > row_last) return;
    // A triangle's rows are worked out in lanes where the processor has them and the lanes
    // take it; the sides are walked only for the others.
    if (lanes_used && lanes_take_sides(s)) {
        draw_sides_in_lanes(target, surface, s, row_first, row_last, straight);
        return;
    }
    lefts.begin(row_first);
    rights.begin(row_first);
    TriangleWalk walk{target, s, lefts, rights, row_first, row_last, {}, {}, {}, nullptr, 0};
    anchor_planes(walk, surface, straight);
    // A triangle whose light plane holds takes the walks that do not check its levels.
    walk_with_texels<false>(walk, surface, straight, light_steps_stay_inside(s));
}

int draw_triangles(const RasterTarget& target, const RasterSurface& surface, const RasterVertex* vertices, int count) {
    const lanes::LaneFunctions* const lanes = lanes_used;
    if (!lanes) {
        for (int i = 0; i < count; ++i) draw_triangle(target, surface, vertices + 3 * i);
        return 0;
    }
    static_assert(sizeof(RasterVertex) == 6 * sizeof(float) && offsetof(RasterVertex, light) == 5 * sizeof(float),
                  "the lanes read a vertex as six floats");
    const lanes::BatchTarget batch_target{
        target.clip_x0,       target.clip_y0,       target.clip_x1, target.clip_y1, surface.texels != nullptr,
        float(surface.width), float(surface.height)};
    lanes::SetUpBatch batch;
    lanes::CoveredRows tall[lanes::most_row_chunks];
    int in_lanes = 0;
    for (int first = 0; first < count; first += lanes::batch_size) {
        const int n = std::min(lanes::batch_size, count - first);
        const RasterVertex* triangles = vertices + 3 * first;
        lanes->set_up_batch(batch_target, &triangles[0].x, 18, n, &batch, target.touched);
        in_lanes += std::popcount(batch.taken);
        for (int k = 0; k < n; ++k) {
            const uint32_t bit = 1u << k;
            if (!(batch.taken & bit)) {
                draw_triangle(target, surface, triangles + 3 * k);
            } else if (batch.drawn & bit) {
                draw_set_up(target, surface, batch, k, tall);
            }
        }
    }
    return in_lanes;
}
}  // namespace machine::kit3d
