// Drawing screen-space triangles, lines and points into an 8-bit picture with a depth buffer.
//
// Coverage is exact: vertices are snapped to 1/16 pixel and a pixel is drawn when its centre
// lies inside the triangle, or on a top or left edge. Attributes (1/depth, u/depth, v/depth,
// light level) are planes over the screen. The fast rasterizer walks spans with fixed-point
// steps and a perspective divide every 16 pixels, or none for a triangle whose depth varies so
// little that a straight interpolation of the texture stays within 1/8 texel of the true one;
// in vector lanes it sets up many triangles, and works out rows and perspective spans, sixteen
// at a time (raster_lanes.h), to the same bits. The reference one
// tests and computes every pixel on its own, from its own set-up, as the check of the fast
// one.
//
// Texture coordinates are turns: 1.0 is once across the texture, and only the place within a
// turn picks the texel, so that coordinates outside 0..1 repeat the texture. The fast
// rasterizer holds them in two fixed formats:
//   16.16 turns: whole turns in the upper 16 bits, the place within one in the lower 16;
//   0.32 turns:  the place within one turn only, in all 32 bits (wraps as the turn does).
// Light levels are 16.16 too: the colour map's row in the upper half.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::kit3d {

struct RasterVertex {
    float x = 0, y = 0;       // pixels; pixel (i, j) covers [i, i+1) x [j, j+1)
    float inverse_depth = 0;  // 1 / distance in front of the camera
    float u = 0, v = 0;       // turns
    float light = 0;          // colour-map level, 0 .. light_levels
};

struct RasterTarget {
    uint8_t* picture = nullptr;
    int pitch = 0;
    float* depth = nullptr;  // 1 / depth per pixel, 0 = nothing drawn; larger is nearer
    int depth_pitch = 0;
    int clip_x0 = 0, clip_y0 = 0, clip_x1 = 0, clip_y1 = 0;  // drawn only inside, x1 and y1 exclusive
    const uint8_t* colour_map = nullptr;
    // When set: x0, y0, x1, y1 (exclusive) grown to hold every depth written, so that the
    // next frame clears only that much.
    int* touched = nullptr;
};

struct RasterSurface {
    const uint8_t* texels = nullptr;  // none: a flat colour
    int width = 0, height = 0;
    uint8_t colour = 0;
};

// Screen coordinates beyond this many pixels from the picture are refused (the caller clips
// to a guard band well inside it).
constexpr float raster_coordinate_limit = 65536.0f;

void draw_triangle(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]);
// Triangles of one surface, three vertices each, drawn in order as draw_triangle draws each:
// where the lanes are used, those up to 512 pixels across are set up sixteen at a time. Says
// how many were (for tests and measurements).
int draw_triangles(const RasterTarget& target, const RasterSurface& surface, const RasterVertex* vertices, int count);
void draw_triangle_reference(const RasterTarget& target, const RasterSurface& surface, const RasterVertex v[3]);
void draw_line(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& a, const RasterVertex& b);
void draw_point(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& p);

// The fast rasterizer's vector lanes: the targets of this processor that have them (the vector
// library's names, widest first; none on a processor without), and which is used: the widest
// by default, another by name, or none (the one-at-a-time paths). Every way draws the same
// pixels and depths, and tests and benchmarks switch between them to compare.
std::vector<std::string> raster_lane_targets();
bool use_raster_lanes(const std::string& target);  // false, and nothing changed: not one of them
bool raster_lanes_available();
void use_raster_lanes(bool on);      // the widest, or none
bool raster_lanes_in_use();
const char* raster_lanes_target();  // the name of the one used, or nullptr

// Grows the target's touched rectangle (if it keeps one) to hold x0..x1, y0..y1 (exclusive):
// every depth written must lie inside it, or the next frame's clear misses it.
inline void touch(const RasterTarget& target, int x0, int y0, int x1, int y1) {
    if (!target.touched) return;
    int* t = target.touched;
    t[0] = std::min(t[0], x0), t[1] = std::min(t[1], y0), t[2] = std::max(t[2], x1), t[3] = std::max(t[3], y1);
}

}  // namespace machine::kit3d
