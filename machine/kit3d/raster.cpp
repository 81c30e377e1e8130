// The fast rasterizer: exact spans per row, attributes stepped along the span.
#include "kit3d/raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "kit3d/colour_map.h"

namespace machine::kit3d {

namespace {

// Divisions of 64-bit values, done in 32 bits (several times faster) whenever they fit, as
// they do for all but huge triangles.
bool fits_32(int64_t a, int64_t b) { return a > -(int64_t(1) << 30) && a < (int64_t(1) << 30) && b < (int64_t(1) << 30); }

// The quotient rounded up and down from the one division's quotient (towards zero) and
// remainder, whatever the sign: no branch on it.
int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
    if (fits_32(a, b)) {
        int32_t a32 = int32_t(a), b32 = int32_t(b);
        return (a32 / b32) + (a32 % b32 > 0);
    }
    return (a / b) + (a % b > 0);
}

bool top_left(int64_t dx, int64_t dy) { return dy < 0 || (dy == 0 && dx > 0); }

// 16.16 turns of the texture; the low 16 bits are the place within one turn, so coordinates
// outside 0..1 wrap (negative ones too, in two's complement). Coordinates beyond +-30000
// turns are held there.
uint32_t turns(float u) {
    float scaled = std::min(std::max(-1.9e9f, u * 65536.0f), 1.9e9f);  // NaN becomes -1.9e9
    return uint32_t(int32_t(scaled));
}

// The light level in 16.16, kept inside the colour map with room for the rounding of a step.
int32_t light_fixed(float level) {
    return int32_t(std::min(std::max(0.01f, level), float(light_levels) - 0.01f) * 65536.0f);  // NaN: 0.01
}

// A fixed-point attribute over a triangle: its value at the centre of the pixel `column`
// columns and `row` rows from the triangle's first is at0 + column * dx + row * dy, in wrapping
// 32-bit arithmetic (texture turns wrap just so).
struct FixedPlane {
    uint32_t at0 = 0, dx = 0, dy = 0;
};

// Texture turns in 0.32 fixed point: only the place within one turn is kept, so coordinates
// outside 0..1 wrap (two's complement takes negative ones there too); coordinates that are not
// finite read the first texel.
uint32_t turn_fraction(double t) {
    if (std::fabs(t) < 2147483648.0) return uint32_t(int64_t(t * 4294967296.0));
    return std::isfinite(t) ? uint32_t(int64_t(std::fmod(t, 1.0) * 4294967296.0)) : 0;
}

constexpr int32_t max_light_fixed = int32_t((light_levels - 0.01) * 65536);

// A light level in 16.16 where the plane is anchored, which may lie outside the triangle and
// so outside the map: only its value modulo 2^32 matters, as rows and columns add to it.
uint32_t level_anchor(double level) {
    double scaled = level * 65536.0;
    return std::fabs(scaled) < 9e18 ? uint32_t(int64_t(scaled)) : 0;  // NaN: 0
}

// A change of light level per pixel in 16.16, held to one map's worth.
uint32_t level_step(float d) {
    return uint32_t(int32_t(std::min(std::max(-float(light_levels), d), float(light_levels)) * 65536.0f));  // NaN: -64
}

// Four floats side by side, in one register (a GCC and Clang extension).
typedef float Float4 __attribute__((vector_size(16)));

// Of three, as compares that need not branch (the list std::min takes is walked in a loop).
template <class T>
T min3(T a, T b, T c) { return std::min(a, std::min(b, c)); }
template <class T>
T max3(T a, T b, T c) { return std::max(a, std::max(b, c)); }

int64_t snap(float v) { return int64_t(v * 16.0f + (v >= 0 ? 0.5f : -0.5f)); }

// Pixels between perspective divides.
constexpr int span_run = 16;

// 1 / n for run lengths, so that a run's set-up has no division.
struct Reciprocals {
    float of[span_run + 1];
    Reciprocals() {
        of[0] = 0;
        for (int i = 1; i <= span_run; ++i) of[i] = 1.0f / i;
    }
};
const Reciprocals reciprocals;

void touch(const RasterTarget& target, int x0, int y0, int x1, int y1) {
    if (!target.touched) return;
    int* t = target.touched;
    t[0] = std::min(t[0], x0), t[1] = std::min(t[1], y0), t[2] = std::max(t[2], x1), t[3] = std::max(t[3], y1);
}

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    if (fits_32(a, b)) {
        int32_t a32 = int32_t(a), b32 = int32_t(b);
        return (a32 / b32) - (a32 % b32 < 0);
    }
    return (a / b) - (a % b < 0);
}

// ceil(N / D) for N growing by a fixed step each row, kept exact without a division per row:
// N = value * D - remainder, 0 <= remainder < D.
struct CeilingStepper {
    int64_t value = 0, remainder = 0, divisor = 1, step_quotient = 0, step_remainder = 0;
    void start(int64_t numerator, int64_t step, int64_t d) {
        divisor = d;
        value = ceil_div(numerator, d);
        remainder = value * d - numerator;
        step_quotient = floor_div(step, d);
        step_remainder = step - step_quotient * d;
    }
    void next() {  // without a branch: which way it goes changes from row to row
        remainder -= step_remainder;
        int64_t borrow = remainder >> 63;  // -1 when the remainder went below 0
        remainder += divisor & borrow;
        value += step_quotient - borrow;
    }
};

// One side of the triangle, row by row: the ceiling of the crossing of its edge with the row
// of pixel centres. A side has one or two edges; where it has two, the lower one takes over
// below the vertex they share (there both give the same bound). The bounds that covers()
// tests pixel by pixel, stepped row by row.
struct SideWalker {
    struct Edge {
        int64_t dx, dy, x, y;  // the edge's start and direction, 1/16 pixel
    };
    Edge edges[2];
    int count = 0;
    bool left = true;
    int switch_row = INT32_MAX;  // the row from which edges[1] holds
    CeilingStepper stepper;

    void start_at(const Edge& e, int py) {
        int64_t B = e.dx * (int64_t(py) * 16 + 8 - e.y) - e.dy * (8 - e.x);  // grows by 16 dx a row
        if (left) stepper.start(-B, -16 * e.dx, -16 * e.dy);
        else stepper.start(B, 16 * e.dx, 16 * e.dy);
    }
    void begin(int row_first) {
        if (count == 2) {
            // The upper edge ends at the shared vertex, the lowest y of the lower edge.
            if (std::min(edges[1].y, edges[1].y + edges[1].dy) < std::min(edges[0].y, edges[0].y + edges[0].dy))
                std::swap(edges[0], edges[1]);
            int64_t shared_y = std::max(edges[0].y, edges[0].y + edges[0].dy);
            switch_row = int(((shared_y - 8) >> 4) + 1);
        }
        start_at(count == 2 && row_first >= switch_row ? edges[1] : edges[0], row_first);
    }
    // Rows from `py` on follow the lower edge, when this side has one.
    void switch_at(int py) {
        if (py == switch_row) start_at(edges[1], py);
    }
};

// Texel colours from texture coordinates stepped along a span. Each kind takes 0.32 turns
// across and down and says how it steps them: those whose sides are powers of two (and hold
// at most 2^16 texels) keep turns across, whose top bits are the column, and scale down so
// that a shift by 16 and a mask give the row's first texel; the rest keep turns and multiply
// (both take the same texel); a flat colour ignores them.
//
// The shifts and the mask of a power-of-two texture: its own, or fixed for square textures of
// 2^bits texels a side, the show's own sizes (then the pixel loop has two more registers for
// the rows' values).
struct TextureShifts {
    int column_shift, down_shift;  // 32 less the width's bits; from 0.32 turns down to rows * width
    uint32_t down_mask;
};
template <int bits>
struct SquareShifts {
    static constexpr int column_shift = 32 - bits, down_shift = 16 - 2 * bits;
    static constexpr uint32_t down_mask = ((1u << bits) - 1) << bits;
};

template <class Shifts>
struct PowerOfTwoTexels {
    const uint8_t* texels;
    [[no_unique_address]] Shifts shifts;  // takes no room when fixed
    uint32_t across(uint32_t turns) const { return turns; }
    uint32_t down(uint32_t turns) const { return turns >> shifts.down_shift; }
    uint8_t at(uint32_t U, uint32_t V) const {
        return texels[((V >> 16) & shifts.down_mask) | (U >> shifts.column_shift)];
    }
};
template <int bits>
using SquareTexels = PowerOfTwoTexels<SquareShifts<bits>>;

struct AnySizeTexels {
    const uint8_t* texels;
    uint32_t width, height;
    uint32_t across(uint32_t turns) const { return turns; }
    uint32_t down(uint32_t turns) const { return turns; }
    uint8_t at(uint32_t U, uint32_t V) const {
        return texels[(((V >> 16) * height) >> 16) * width + (((U >> 16) * width) >> 16)];
    }
};

struct FlatColour {
    uint8_t colour;
    uint32_t across(uint32_t) const { return 0; }
    uint32_t down(uint32_t) const { return 0; }
    uint8_t at(uint32_t, uint32_t) const { return colour; }
};

// Texture coordinates as a span steps them: across and down in one 64-bit sum, across in the
// upper half, each in the texture's own units. A carry out of down moves across by one unit,
// 2^-32 of a turn.
uint64_t packed(uint32_t across, uint32_t down) { return (uint64_t(across) << 32) + down; }
template <class Texels>
uint64_t packed(const Texels& texels, uint32_t across_turns, uint32_t down_turns) {
    return packed(texels.across(across_turns), texels.down(down_turns));
}

// Pixels of a span that pass the depth test, the texture stepped straight along it. The level
// is counted from the colour map's spare row below level 0, where it may stray, so that it
// stays unsigned.
template <bool light_inside, class Texels>
[[gnu::always_inline]] inline void draw_run(const Texels& texels, const uint8_t* cmap, float* zb, uint8_t* out, int n,
                                            float z, float dz, int32_t level, int32_t level_dx, uint64_t UV, uint64_t dUV) {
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
    // Counted up from -n to 0 from the run's end: one index for both buffers, and its end test
    // for free.
    zb += n, out += n;
    for (intptr_t i = -intptr_t(n); i < 0; ++i, z += dz, level_above_spare += uint32_t(level_dx), UV += dUV)
        if (z > zb[i]) {
            zb[i] = z;
            out[i] = from_spare_row[((level_above_spare >> 16) << 8) + local.at(uint32_t(UV >> 32), uint32_t(UV))];
        }
}

// One span of a triangle: its first pixel and count, depth, light level and the straight
// texture coordinates (when the triangle has them) at the first pixel, and where it is drawn.
struct Span {
    int x, y, n;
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

    // Calls draw(span) for each row that has pixels: depth from its plane at each row, as the
    // reference computes every pixel, and the light level and straight texture coordinates
    // from their planes' values at the row's first column, stepped exactly row by row. What
    // the rows read is copied to locals first: a byte written to the picture could otherwise
    // be any byte they read.
    template <bool straight_texture, bool light_inside, class Draw>
    void for_each_span(Draw draw) const {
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
        // Rows go in two parts: above the row where a side changes edge, and from it on.
        const int split = std::clamp(std::min(lefts.switch_row, rights.switch_row), row_first, row_last + 1);
        for (int py = row_first, part_end = split;; part_end = row_last + 1) {
            for (; py < part_end; ++py, picture += pitch, depth += depth_pitch, row_less_y0 += 1,
                                  level_at_row += level_dy, texture_at_row += texture_dy) {
                int64_t lo = std::max<int64_t>(column_first, lefts.stepper.value);
                int64_t hi = std::min<int64_t>(column_end, rights.stepper.value);
                lefts.stepper.next();
                rights.stepper.next();
                int first = int(lo), n = int(hi - lo);
                if (n <= 0) continue;
                const uint32_t column = uint32_t(first - column_first);
                float z = z_base + z_dx * (float(first) + centre_less_x0) + z_dy * row_less_y0;
                int32_t level = int32_t(level_at_row + column * level_dx);
                if constexpr (!light_inside) level = std::clamp(level, 0, max_light_fixed);
                uint64_t texture = 0;
                if constexpr (straight_texture) texture = texture_at_row + column * texture_dx;
                draw(Span{first, py, n, z, level, texture, depth + first, picture + first});
            }
            if (py > row_last) break;
            lefts.switch_at(py);
            rights.switch_at(py);
        }
    }
};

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
// texture's units once (each term truncated, far below a texel).
template <bool light_inside, class Texels>
void walk_straight(TriangleWalk walk, const Texels& texels) {
    walk.across = {texels.across(walk.across.at0), texels.across(walk.across.dx), texels.across(walk.across.dy)};
    walk.down = {texels.down(walk.down.at0), texels.down(walk.down.dx), texels.down(walk.down.dy)};
    const uint64_t dUV = packed(walk.across.dx, walk.down.dx);
    const uint8_t* cmap = walk.target.colour_map;
    const float dz = walk.s.ddx[0];
    const int32_t level_dx = int32_t(walk.light.dx);
    walk.for_each_span<true, light_inside>([&](const Span& span) {
        if (hidden(span.depth, span.n, span.z, dz)) return;
        draw_run<light_inside>(texels, cmap, span.depth, span.picture, span.n, span.z, dz, span.level, level_dx,
                               span.texture, dUV);
    });
}

// A triangle whose texture is divided by depth every span_run pixels and stepped straight
// in between.
template <bool light_inside, class Texels>
void walk_perspective(const TriangleWalk& walk, const Texels& texels) {
    const TriangleSetup& s = walk.s;
    const float dz = s.ddx[0], x0 = s.x0, y0 = s.y0;
    const float u_base = s.base[1], u_dx = s.ddx[1], u_dy = s.ddy[1];
    const float v_base = s.base[2], v_dx = s.ddx[2], v_dy = s.ddy[2];
    const uint8_t* cmap = walk.target.colour_map;
    const int32_t level_dx = int32_t(walk.light.dx);
    walk.for_each_span<false, light_inside>([&](const Span& span) {
        // A span hidden behind what is drawn needs no texture coordinates either.
        if (hidden(span.depth, span.n, span.z, dz)) return;
        const float fx = span.x + 0.5f - x0, fy = span.y + 0.5f - y0;
        float uo = u_base + u_dx * fx + u_dy * fy, vo = v_base + v_dx * fx + v_dy * fy;
        float zr = span.z;
        float rz = 1.0f / zr;
        float u = uo * rz, v = vo * rz;
        int32_t level = span.level;
        for (int i = 0; i < span.n;) {
            int run = std::min(span.n - i, span_run);
            // The true texture coordinates at the end of the run; linear in between.
            float zn = std::max(zr + dz * run, 1e-9f);
            rz = 1.0f / zn;
            float un = (uo + u_dx * run) * rz, vn = (vo + v_dx * run) * rz;
            uint32_t U = turns(u), V = turns(v);
            uint32_t dU = uint32_t(int32_t(float(int32_t(turns(un) - U)) * reciprocals.of[run]));
            uint32_t dV = uint32_t(int32_t(float(int32_t(turns(vn) - V)) * reciprocals.of[run]));
            // Depth from the plane at each run, so that long spans do not drift.
            draw_run<light_inside>(texels, cmap, span.depth + i, span.picture + i, run, span.z + dz * i, dz, level, level_dx,
                     packed(texels, U << 16, V << 16), packed(texels, dU << 16, dV << 16));
            i += run;
            level += level_dx * run;
            zr = zn;
            uo += u_dx * run;
            vo += v_dx * run;
            u = un;
            v = vn;
        }
    });
}

}  // namespace

bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3], TriangleSetup* s) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i].x) < raster_coordinate_limit) || !(std::fabs(v[i].y) < raster_coordinate_limit))
            return false;
        s->X[i] = snap(v[i].x);
        s->Y[i] = snap(v[i].y);
    }
    int order[3] = {0, 1, 2};
    int64_t area = (s->X[1] - s->X[0]) * (s->Y[2] - s->Y[0]) - (s->X[2] - s->X[0]) * (s->Y[1] - s->Y[0]);
    if (area == 0) return false;
    if (area < 0) {
        std::swap(s->X[1], s->X[2]);
        std::swap(s->Y[1], s->Y[2]);
        std::swap(order[1], order[2]);
    }
    int64_t min_x = min3(s->X[0], s->X[1], s->X[2]), max_x = max3(s->X[0], s->X[1], s->X[2]);
    int64_t min_y = min3(s->Y[0], s->Y[1], s->Y[2]), max_y = max3(s->Y[0], s->Y[1], s->Y[2]);
    s->row_first = int(std::max<int64_t>(target.clip_y0, (min_y - 8 + 15) >> 4));
    s->row_last = int(std::min<int64_t>(target.clip_y1 - 1, (max_y - 8) >> 4));
    s->column_first = int(std::max<int64_t>(target.clip_x0, (min_x - 8 + 15) >> 4));
    s->column_last = int(std::min<int64_t>(target.clip_x1 - 1, (max_x - 8) >> 4));
    if (s->row_first > s->row_last || s->column_first > s->column_last) return false;

    // Attribute planes through the snapped vertices.
    float x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = s->X[i] / 16.0f, y[i] = s->Y[i] / 16.0f;
    float det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    float inverse_det = 1.0f / det;
    const float across_1 = (y[2] - y[0]) * inverse_det, across_2 = (y[1] - y[0]) * inverse_det;
    const float down_1 = (x[2] - x[0]) * inverse_det, down_2 = (x[1] - x[0]) * inverse_det;
    s->x0 = x[0];
    s->y0 = y[0];
    // The planes four attributes at a time, each vertex's values gathered in registers (a
    // vector built in memory from single floats would wait for the stores to land).
    Float4 low[3], high[3];  // 1/depth, u/depth, v/depth and light; u, v and two spare
    float light[3];
    for (int i = 0; i < 3; ++i) {
        const RasterVertex& vertex = v[order[i]];
        light[i] = std::clamp(vertex.light, 0.5f, light_levels - 0.5f);
        low[i] = Float4{vertex.inverse_depth, vertex.u * vertex.inverse_depth, vertex.v * vertex.inverse_depth, light[i]};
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
    s->light_plane_holds = max_x - min_x <= 16 * 4096 && max_y - min_y <= 16 * 4096;
    for (int i = 1; i < 3; ++i) {
        double given = double(s->base[3]) + double(s->ddx[3]) * (x[i] - x[0]) + double(s->ddy[3]) * (y[i] - y[0]);
        s->light_plane_holds = s->light_plane_holds && std::fabs(given - light[i]) <= 0.25;
    }
    s->nearest = max3(low[0][0], low[1][0], low[2][0]);
    s->farthest = min3(low[0][0], low[1][0], low[2][0]);
    return true;
}

bool covers(const TriangleSetup& s, int px, int py) {
    int64_t cx = int64_t(px) * 16 + 8, cy = int64_t(py) * 16 + 8;
    for (int e = 0; e < 3; ++e) {
        int a = e, b = (e + 1) % 3;
        int64_t dx = s.X[b] - s.X[a], dy = s.Y[b] - s.Y[a];
        int64_t edge = dx * (cy - s.Y[a]) - dy * (cx - s.X[a]);
        if (edge < 0 || (edge == 0 && !top_left(dx, dy))) return false;
    }
    return true;
}

void draw_triangle(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]) {
    TriangleSetup s;
    if (!set_up_triangle(target, v, &s)) return;
    // Straight interpolation differs from the true one by at most about a quarter of the
    // texels spanned times the relative change of depth: keep that under 1/8 texel.
    float texels_spanned = std::max(s.u_extent * surface.width, s.v_extent * surface.height);
    bool affine = surface.texels && s.farthest > 0 && texels_spanned * (s.nearest - s.farthest) < 0.5f * s.farthest;
    touch(target, s.column_first, s.row_first, s.column_last + 1, s.row_last + 1);

    SideWalker lefts, rights;
    rights.left = false;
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
    lefts.begin(row_first);
    rights.begin(row_first);

    // Light and straight texture coordinates as fixed-point planes anchored at the triangle's
    // first row and column, so that a span's start is a few integer multiplies and adds away.
    const float anchor_x = s.column_first + 0.5f - s.x0, anchor_y = row_first + 0.5f - s.y0;
    auto plane_at_anchor = [&](int a) { return double(s.base[a]) + double(s.ddx[a]) * anchor_x + double(s.ddy[a]) * anchor_y; };
    // The vertices' levels lie inside the map, so those of the pixels inside the triangle stay
    // within a row of it (the spare rows) as they are stepped along a span; a sliver too steep
    // for a step to say is drawn at each span's first level.
    const uint32_t level_dx = std::fabs(s.ddx[3]) < light_levels ? level_step(s.ddx[3]) : 0;
    TriangleWalk walk{target, s, lefts, rights, row_first, row_last,
                      {level_anchor(plane_at_anchor(3)), level_dx, level_step(s.ddy[3])}, {}, {}};
    // A triangle whose light plane holds takes the walks that do not check its levels.
    const bool light_inside = s.light_plane_holds && level_dx == uint32_t(level_step(s.ddx[3])) &&
                              std::fabs(s.ddy[3]) < light_levels;
    auto walk_straight_with = [&](const auto& texels) {
        light_inside ? walk_straight<true>(walk, texels) : walk_straight<false>(walk, texels);
    };
    auto walk_perspective_with = [&](const auto& texels) {
        light_inside ? walk_perspective<true>(walk, texels) : walk_perspective<false>(walk, texels);
    };
    if (!surface.texels) {
        walk_straight_with(FlatColour{surface.colour});
        return;
    }
    if (affine) {  // the straight texture planes
        walk.across = {turn_fraction(plane_at_anchor(4)), turn_fraction(s.ddx[4]), turn_fraction(s.ddy[4])};
        walk.down = {turn_fraction(plane_at_anchor(5)), turn_fraction(s.ddx[5]), turn_fraction(s.ddy[5])};
    }
    // Sides that are powers of two (a test of bits: counting them would call the library).
    const unsigned width = unsigned(surface.width), height = unsigned(surface.height);
    const int width_bits = std::countr_zero(width), height_bits = std::countr_zero(height);
    if (width == height && (width == 64 || width == 128)) {
        width == 64 ? (affine ? walk_straight_with(SquareTexels<6>{surface.texels, {}}) : walk_perspective_with(SquareTexels<6>{surface.texels, {}}))
                    : (affine ? walk_straight_with(SquareTexels<7>{surface.texels, {}}) : walk_perspective_with(SquareTexels<7>{surface.texels, {}}));
    } else if ((width & (width - 1)) == 0 && (height & (height - 1)) == 0 && width > 1 && height > 0 &&
        width_bits + height_bits <= 16) {
        const PowerOfTwoTexels<TextureShifts> texels{
            surface.texels, {32 - width_bits, 16 - width_bits - height_bits, uint32_t(surface.height - 1) << width_bits}};
        affine ? walk_straight_with(texels) : walk_perspective_with(texels);
    } else {
        const AnySizeTexels texels{surface.texels, uint32_t(surface.width), uint32_t(surface.height)};
        affine ? walk_straight_with(texels) : walk_perspective_with(texels);
    }
}

void draw_point(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& p) {
    if (!(p.x >= target.clip_x0 && p.x < target.clip_x1 && p.y >= target.clip_y0 && p.y < target.clip_y1)) return;
    int x = int(p.x), y = int(p.y);
    float& z = target.depth[y * target.depth_pitch + x];
    if (p.inverse_depth <= z) return;
    z = p.inverse_depth;
    touch(target, x, y, x + 1, y + 1);
    int level = light_fixed(p.light) >> 16;
    uint8_t colour = surface.colour;
    if (surface.texels) {
        uint32_t tx = ((turns(p.u) & 0xFFFF) * uint32_t(surface.width)) >> 16;
        uint32_t ty = ((turns(p.v) & 0xFFFF) * uint32_t(surface.height)) >> 16;
        colour = surface.texels[ty * surface.width + tx];
    }
    target.picture[y * target.pitch + x] = target.colour_map[(level << 8) + colour];
}

void draw_line(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& a,
               const RasterVertex& b) {
    float dx = b.x - a.x, dy = b.y - a.y;
    float length = std::max(std::fabs(dx), std::fabs(dy));
    if (!(length < 4 * raster_coordinate_limit)) return;
    int steps = std::max(1, int(std::ceil(length)));
    // Texture coordinates over depth go straight along the line on the screen.
    const float a_u = a.u * a.inverse_depth, a_v = a.v * a.inverse_depth;
    const float b_u = b.u * b.inverse_depth, b_v = b.v * b.inverse_depth;
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps;
        RasterVertex p;
        p.x = a.x + dx * t;
        p.y = a.y + dy * t;
        p.inverse_depth = a.inverse_depth + (b.inverse_depth - a.inverse_depth) * t;
        p.u = (a_u + (b_u - a_u) * t) / p.inverse_depth;
        p.v = (a_v + (b_v - a_v) * t) / p.inverse_depth;
        p.light = a.light + (b.light - a.light) * t;
        draw_point(target, surface, p);
    }
}

}  // namespace machine::kit3d
