// Drawing screen-space triangles, lines and points into an 8-bit picture with a depth buffer.
//
// Coverage is exact: vertices are snapped to 1/16 pixel and a pixel is drawn when its centre
// lies inside the triangle, or on a top or left edge. Attributes (1/depth, u/depth, v/depth,
// light level) are planes over the screen. The fast rasterizer walks spans with fixed-point
// steps (light in 16.16, texture coordinates in fractions of a turn) and a perspective divide
// every 16 pixels, or, for a triangle whose depth varies so little that a straight
// interpolation of the texture stays within 1/8 texel of the true one, none; the reference
// one tests and computes every pixel on its own, as the check of the fast one.
#pragma once

#include <cstdint>

namespace machine::kit3d {

struct RasterVertex {
    float x = 0, y = 0;         // pixels; pixel (i, j) covers [i, i+1) x [j, j+1)
    float inverse_depth = 0;    // 1 / distance in front of the camera
    float u = 0, v = 0;         // texture coordinates, 1.0 = once across
    float light = 0;            // colour-map level, 0 .. light_levels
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
void draw_triangle_reference(const RasterTarget& target, const RasterSurface& surface,
                             const RasterVertex v[3]);
void draw_line(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& a,
               const RasterVertex& b);
void draw_point(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& p);

// ---- shared by the two triangle rasterizers --------------------------------------------

struct TriangleSetup {
    int64_t X[3], Y[3];  // snapped, 1/16 pixel, counter-clockwise in the sense E >= 0 inside
    int row_first = 0, row_last = -1;  // rows that may hold pixels, clipped
    int column_first = 0, column_last = -1;
    // Plane of each attribute: value = base + dx * (x - x0) + dy * (y - y0), at pixel centres.
    float x0 = 0, y0 = 0;
    // inverse_depth, u_over_depth, v_over_depth, light, then u and v themselves (and two
    // spare slots, so that the planes are worked out four at a time)
    float base[8], ddx[8], ddy[8];
    float u_extent = 0, v_extent = 0;          // texture turns the triangle spans
    float nearest = 0, farthest = 0;           // largest and smallest inverse depth
    // Whether the light plane gives back each vertex's level to within a quarter, so that it
    // stays inside the colour map over the triangle (a sliver's plane may not).
    bool light_plane_holds = false;
};

// False when the triangle has no area or lies outside the clip rectangle.
bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3], TriangleSetup* setup);
// Whether the centre of pixel (px, py) is covered.
bool covers(const TriangleSetup& setup, int px, int py);

}  // namespace machine::kit3d
