// The fast rasterizer's triangle set-up: vertices snapped to the 1/16-pixel grid, the rows and
// columns that may hold pixels, and the plane of each attribute.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit3d/colour_map.h"
#include "kit3d/raster.h"

namespace machine::kit3d {

struct TriangleSetup {
    int64_t X[3], Y[3];  // snapped, 1/16 pixel, counter-clockwise in the sense E >= 0 inside
    int row_first = 0, row_last = -1;  // rows that may hold pixels, clipped
    int column_first = 0, column_last = -1;
    // Plane of each attribute: value = base + dx * (x - x0) + dy * (y - y0), at pixel centres.
    float x0 = 0, y0 = 0;
    // inverse_depth, u_over_depth, v_over_depth, light, then u and v themselves (and two
    // spare slots, so that the planes are worked out four at a time)
    float base[8], ddx[8], ddy[8];
    float u_extent = 0, v_extent = 0;          // turns the triangle spans
    float nearest = 0, farthest = 0;           // largest and smallest inverse depth
    // Whether the light plane gives back each vertex's level to within a quarter, so that it
    // stays inside the colour map over the triangle (a sliver's plane may not).
    bool light_plane_holds = false;
};

// A coordinate in 1/16 pixel, the nearest (halves away from zero).
int64_t snap_to_sixteenths(float v);

// False when the triangle has no area or lies outside the clip rectangle.
bool set_up_triangle(const RasterTarget& target, const RasterVertex v[3], TriangleSetup* setup);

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
