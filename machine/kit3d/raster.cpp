// The fast rasterizer: exact spans per row, attributes stepped along the span.
#include "kit3d/raster.h"

#include <algorithm>
#include <cmath>

#include "kit3d/colour_map.h"

namespace machine::kit3d {

namespace {

int64_t ceil_div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? (a + b - 1) / b : -((-a) / b);
}

bool top_left(int64_t dx, int64_t dy) { return dy < 0 || (dy == 0 && dx > 0); }

float attribute(const RasterVertex& v, int i) {
    switch (i) {
        case 0: return v.inverse_depth;
        case 1: return v.u_over_depth;
        case 2: return v.v_over_depth;
        case 3: return v.light;
        case 4: return v.u_over_depth / v.inverse_depth;
        default: return v.v_over_depth / v.inverse_depth;
    }
}

// 16.16 turns of the texture; the low 16 bits are the place within one turn, so coordinates
// outside 0..1 wrap (negative ones too, in two's complement). Coordinates beyond +-30000
// turns are held there.
uint32_t turns(float u) {
    float scaled = u * 65536.0f;
    if (!(scaled > -1.9e9f)) scaled = -1.9e9f;  // also NaN
    if (scaled > 1.9e9f) scaled = 1.9e9f;
    return uint32_t(int32_t(scaled));
}

// The light level in 16.16, kept inside the colour map with room for the rounding of a step.
int32_t light_fixed(float level) {
    return int32_t(std::clamp(level, 0.01f, float(light_levels) - 0.01f) * 65536.0f);
}

int64_t snap(float v) { return int64_t(v * 16.0f + (v >= 0 ? 0.5f : -0.5f)); }

// 1 / n for span lengths, so that the inner loop's set-up has no division.
struct Reciprocals {
    float of[512];
    Reciprocals() {
        of[0] = 0;
        for (int i = 1; i < 512; ++i) of[i] = 1.0f / i;
    }
};
const Reciprocals reciprocals;

void touch(const RasterTarget& target, int x0, int y0, int x1, int y1) {
    if (!target.touched) return;
    int* t = target.touched;
    t[0] = std::min(t[0], x0), t[1] = std::min(t[1], y0), t[2] = std::max(t[2], x1), t[3] = std::max(t[3], y1);
}

// Pixels between perspective divides.
constexpr int span_run = 16;

}  // namespace

namespace {

int64_t floor_div(int64_t a, int64_t b) {  // b > 0
    return a >= 0 ? a / b : -((-a + b - 1) / b);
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
    void next() {
        value += step_quotient;
        remainder -= step_remainder;
        if (remainder < 0) {
            remainder += divisor;
            ++value;
        }
    }
};

// The covered columns of successive rows: the same bounds as covered_span, stepped. A
// triangle has one or two edges on each side; an unused slot never binds. A horizontal edge
// only decides the one row whose centres lie on it, so it narrows the rows instead.
struct SpanWalker {
    CeilingStepper left[2], right[2];
    int64_t lo_limit, hi_limit;
    int row_first, row_last;

    SpanWalker(const TriangleSetup& s)
        : lo_limit(s.column_first), hi_limit(int64_t(s.column_last) + 1), row_first(s.row_first), row_last(s.row_last) {
        int lefts = 0, rights = 0;
        int64_t cy = int64_t(row_first) * 16 + 8;
        for (int e = 0; e < 3; ++e) {
            int a = e, b = (e + 1) % 3;
            int64_t dx = s.X[b] - s.X[a], dy = s.Y[b] - s.Y[a];
            int64_t B = dx * (cy - s.Y[a]) - dy * (8 - s.X[a]);  // grows by 16 dx a row
            if (dy < 0) {
                left[lefts++].start(-B, -16 * dx, -16 * dy);
            } else if (dy > 0) {
                right[rights++].start(B, 16 * dx, 16 * dy);
            } else if (dx <= 0) {  // not a top edge: its own row of centres is outside
                int64_t row = (s.Y[a] - 8) >> 4;
                if (row * 16 + 8 == s.Y[a]) {
                    if (row == row_first) ++row_first;
                    if (row == row_last) --row_last;
                }
            }
        }
        for (; lefts < 2; ++lefts) left[lefts].start(INT64_MIN / 4, 0, 1);
        for (; rights < 2; ++rights) right[rights].start(INT64_MAX / 4, 0, 1);
        for (int r = s.row_first; r < row_first; ++r) next_row();
    }
    void span(int* first, int* end) const {
        int64_t lo = std::max({lo_limit, left[0].value, left[1].value});
        int64_t hi = std::min({hi_limit, right[0].value, right[1].value});
        *first = int(lo);
        *end = int(std::max(lo, hi));
    }
    void next_row() {
        left[0].next();
        left[1].next();
        right[0].next();
        right[1].next();
    }
};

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
    int64_t min_x = std::min({s->X[0], s->X[1], s->X[2]}), max_x = std::max({s->X[0], s->X[1], s->X[2]});
    int64_t min_y = std::min({s->Y[0], s->Y[1], s->Y[2]}), max_y = std::max({s->Y[0], s->Y[1], s->Y[2]});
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
    s->x0 = x[0];
    s->y0 = y[0];
    for (int a = 0; a < 6; ++a) {
        float a0 = attribute(v[order[0]], a), a1 = attribute(v[order[1]], a), a2 = attribute(v[order[2]], a);
        s->base[a] = a0;
        s->ddx[a] = ((a1 - a0) * (y[2] - y[0]) - (a2 - a0) * (y[1] - y[0])) * inverse_det;
        s->ddy[a] = ((a2 - a0) * (x[1] - x[0]) - (a1 - a0) * (x[2] - x[0])) * inverse_det;
        if (a == 4 || a == 5) {
            float extent = std::max({a0, a1, a2}) - std::min({a0, a1, a2});
            (a == 4 ? s->u_extent : s->v_extent) = extent;
        }
    }
    float nearest = std::max({v[0].inverse_depth, v[1].inverse_depth, v[2].inverse_depth});
    float farthest = std::min({v[0].inverse_depth, v[1].inverse_depth, v[2].inverse_depth});
    s->depth_ratio = farthest > 0 ? nearest / farthest : 1e30f;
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

void covered_span(const TriangleSetup& s, int py, int* first, int* end) {
    int64_t lo = s.column_first, hi = int64_t(s.column_last) + 1;
    int64_t cy = int64_t(py) * 16 + 8;
    for (int e = 0; e < 3; ++e) {
        int a = e, b = (e + 1) % 3;
        int64_t dx = s.X[b] - s.X[a], dy = s.Y[b] - s.Y[a];
        // The edge function along the row: B - 16 dy px.
        int64_t B = dx * (cy - s.Y[a]) - dy * (8 - s.X[a]);
        if (dy < 0) {
            lo = std::max(lo, ceil_div(-B, -16 * dy));
        } else if (dy > 0) {
            hi = std::min(hi, ceil_div(B, 16 * dy));
        } else if (B < 0 || (B == 0 && dx <= 0)) {
            hi = lo;
        }
    }
    *first = int(lo);
    *end = int(std::max(lo, hi));
}

void draw_triangle(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]) {
    TriangleSetup s;
    if (!set_up_triangle(target, v, &s)) return;
    const uint8_t* cmap = target.colour_map;
    // Straight interpolation differs from the true one by at most about a quarter of the
    // texels spanned times the relative change of depth: keep that under 1/8 texel.
    float texels_spanned = std::max(s.u_extent * surface.width, s.v_extent * surface.height);
    bool affine = surface.texels && texels_spanned * (s.depth_ratio - 1) < 0.5f;
    uint32_t affine_du = affine ? turns(s.ddx[4]) : 0, affine_dv = affine ? turns(s.ddx[5]) : 0;
    touch(target, s.column_first, s.row_first, s.column_last + 1, s.row_last + 1);
    SpanWalker walker(s);
    for (int py = walker.row_first; py <= walker.row_last; ++py, walker.next_row()) {
        int first, end;
        walker.span(&first, &end);
        int n = end - first;
        if (n <= 0) continue;
        float fx = first + 0.5f - s.x0, fy = py + 0.5f - s.y0;
        float at[4] = {};
        for (int a = 0; a < 4; ++a)
            if (a == 0 || a == 3 || !affine) at[a] = s.base[a] + s.ddx[a] * fx + s.ddy[a] * fy;
        uint8_t* out = target.picture + py * target.pitch + first;
        float* zb = target.depth + py * target.depth_pitch + first;
        int32_t light = light_fixed(at[3]);
        int32_t light_end = light_fixed(at[3] + s.ddx[3] * (n - 1));
        int32_t light_step = int32_t(float(light_end - light) * reciprocals.of[std::min(n - 1, 511)]);
        const float dz = s.ddx[0];
        if (!surface.texels) {
            const uint8_t colour = surface.colour;
            float z = at[0];
            for (int i = 0; i < n; ++i, z += dz) {
                if (z > zb[i]) {
                    zb[i] = z;
                    out[i] = cmap[((light >> 16) << 8) + colour];
                }
                light += light_step;
            }
            continue;
        }
        const uint8_t* texels = surface.texels;
        const uint32_t w = uint32_t(surface.width), h = uint32_t(surface.height);
        if (affine) {
            uint32_t U = turns(s.base[4] + s.ddx[4] * fx + s.ddy[4] * fy);
            uint32_t V = turns(s.base[5] + s.ddx[5] * fx + s.ddy[5] * fy);
            float z = at[0];
            for (int i = 0; i < n; ++i, z += dz) {
                if (z > zb[i]) {
                    zb[i] = z;
                    uint32_t tx = ((U & 0xFFFF) * w) >> 16, ty = ((V & 0xFFFF) * h) >> 16;
                    out[i] = cmap[((light >> 16) << 8) + texels[ty * w + tx]];
                }
                light += light_step;
                U += affine_du;
                V += affine_dv;
            }
            continue;
        }
        float uo = at[1], vo = at[2], zr = at[0];
        float u = uo / zr, vv = vo / zr;
        for (int i = 0; i < n;) {
            int run = std::min(n - i, span_run);
            // The true texture coordinates at the end of the run; linear in between.
            float zn = std::max(zr + dz * run, 1e-9f);
            float rz = 1.0f / zn;
            float un = (uo + s.ddx[1] * run) * rz, vn = (vo + s.ddx[2] * run) * rz;
            uint32_t U = turns(u), V = turns(vv);
            uint32_t dU = uint32_t(int32_t(float(int32_t(turns(un) - U)) * reciprocals.of[run]));
            uint32_t dV = uint32_t(int32_t(float(int32_t(turns(vn) - V)) * reciprocals.of[run]));
            float z = at[0] + dz * i;  // from the plane at each run, so that long spans do not drift
            for (int k = 0; k < run; ++k, ++i) {
                if (z > zb[i]) {
                    zb[i] = z;
                    uint32_t tx = ((U & 0xFFFF) * w) >> 16, ty = ((V & 0xFFFF) * h) >> 16;
                    out[i] = cmap[((light >> 16) << 8) + texels[ty * w + tx]];
                }
                z += dz;
                light += light_step;
                U += dU;
                V += dV;
            }
            zr = zn;
            uo += s.ddx[1] * run;
            vo += s.ddx[2] * run;
            u = un;
            vv = vn;
        }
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
        float u = p.u_over_depth / p.inverse_depth, v = p.v_over_depth / p.inverse_depth;
        uint32_t tx = ((turns(u) & 0xFFFF) * uint32_t(surface.width)) >> 16;
        uint32_t ty = ((turns(v) & 0xFFFF) * uint32_t(surface.height)) >> 16;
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
    for (int i = 0; i <= steps; ++i) {
        float t = float(i) / steps;
        RasterVertex p;
        p.x = a.x + dx * t;
        p.y = a.y + dy * t;
        p.inverse_depth = a.inverse_depth + (b.inverse_depth - a.inverse_depth) * t;
        p.u_over_depth = a.u_over_depth + (b.u_over_depth - a.u_over_depth) * t;
        p.v_over_depth = a.v_over_depth + (b.v_over_depth - a.v_over_depth) * t;
        p.light = a.light + (b.light - a.light) * t;
        draw_point(target, surface, p);
    }
}

}  // namespace machine::kit3d
