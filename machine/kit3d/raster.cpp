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
        default: return v.light;
    }
}

// 16.16 turns of the texture, wrapped, from a coordinate that may be far outside 0..1.
uint32_t wrapped_turns(float u) {
    if (!std::isfinite(u)) return 0;
    double f = double(u) - std::floor(double(u));
    return uint32_t(int64_t(f * 65536.0)) & 0xFFFF;
}

int32_t clamped_step(double v) { return int32_t(std::clamp(v, -1073741824.0, 1073741824.0)); }

int32_t light_fixed(float level) {
    return int32_t(std::clamp(level, 0.0f, float(light_levels) - 0.01f) * 65536.0f);
}

}  // namespace

bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3], TriangleSetup* s) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(v[i].x) < raster_coordinate_limit) || !(std::fabs(v[i].y) < raster_coordinate_limit))
            return false;
        s->X[i] = std::lround(v[i].x * 16.0f);
        s->Y[i] = std::lround(v[i].y * 16.0f);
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
    s->x0 = x[0];
    s->y0 = y[0];
    for (int a = 0; a < 4; ++a) {
        float a0 = attribute(v[order[0]], a), a1 = attribute(v[order[1]], a), a2 = attribute(v[order[2]], a);
        s->base[a] = a0;
        s->ddx[a] = ((a1 - a0) * (y[2] - y[0]) - (a2 - a0) * (y[1] - y[0])) / det;
        s->ddy[a] = ((a2 - a0) * (x[1] - x[0]) - (a1 - a0) * (x[2] - x[0])) / det;
    }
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
    for (int py = s.row_first; py <= s.row_last; ++py) {
        int first, end;
        covered_span(s, py, &first, &end);
        int n = end - first;
        if (n <= 0) continue;
        float fx = first + 0.5f - s.x0, fy = py + 0.5f - s.y0;
        float at[4];
        for (int a = 0; a < 4; ++a) at[a] = s.base[a] + s.ddx[a] * fx + s.ddy[a] * fy;
        uint8_t* out = target.picture + py * target.pitch + first;
        float* zb = target.depth + py * target.depth_pitch + first;
        int32_t light = light_fixed(at[3]);
        int32_t light_end = light_fixed(at[3] + s.ddx[3] * (n - 1));
        int32_t light_step = n > 1 ? (light_end - light) / (n - 1) : 0;
        float z = at[0];
        const float dz = s.ddx[0];
        if (!surface.texels) {
            const uint8_t colour = surface.colour;
            for (int i = 0; i < n; ++i) {
                z = at[0] + dz * i;  // from the plane, so that long spans do not drift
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
        float uo = at[1], vo = at[2], zr = at[0];
        float u = uo / zr, vv = vo / zr;
        uint32_t U = wrapped_turns(u), V = wrapped_turns(vv);
        for (int i = 0; i < n;) {
            int run = std::min(n - i, 8);
            // The true texture coordinates at the end of the run; linear in between.
            float zn = std::max(zr + dz * run, 1e-9f);
            float un = (uo + s.ddx[1] * run) / zn, vn = (vo + s.ddx[2] * run) / zn;
            uint32_t dU = uint32_t(clamped_step((double(un) - u) * 65536.0 / run));
            uint32_t dV = uint32_t(clamped_step((double(vn) - vv) * 65536.0 / run));
            z = at[0] + dz * i;  // from the plane at each run, so that long spans do not drift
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
            U = wrapped_turns(u);
            V = wrapped_turns(vv);
        }
    }
}

void draw_point(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& p) {
    if (!(p.x >= target.clip_x0 && p.x < target.clip_x1 && p.y >= target.clip_y0 && p.y < target.clip_y1)) return;
    int x = int(p.x), y = int(p.y);
    float& z = target.depth[y * target.depth_pitch + x];
    if (p.inverse_depth <= z) return;
    z = p.inverse_depth;
    int level = light_fixed(p.light) >> 16;
    uint8_t colour = surface.colour;
    if (surface.texels) {
        float u = p.u_over_depth / p.inverse_depth, v = p.v_over_depth / p.inverse_depth;
        uint32_t tx = (wrapped_turns(u) * uint32_t(surface.width)) >> 16;
        uint32_t ty = (wrapped_turns(v) * uint32_t(surface.height)) >> 16;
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
