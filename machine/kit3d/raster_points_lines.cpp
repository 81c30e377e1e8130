// Points and lines: a point draws the one pixel its place falls in, depth-tested and lit as a
// triangle's pixel is; a line is a point at every pixel step along its longer axis.
#include <algorithm>
#include <cmath>

#include "platform/check.h"
#include "kit3d/raster.h"
#include "kit3d/raster_fixed.h"

namespace machine::kit3d {

void draw_point(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& p) {
    if (!(p.x >= target.clip_x0 && p.x < target.clip_x1 && p.y >= target.clip_y0 && p.y < target.clip_y1)) return;
    int x = int(p.x), y = int(p.y);
    float& z = target.depth[y * target.depth_pitch + x];
    if (p.inverse_depth <= z) return;
    z = p.inverse_depth;
    touch(target, x, y, x + 1, y + 1);
    int level = light_fixed(p.light) >> 16;
    MODE13_CHECK(x >= target.clip_x0 && x < target.clip_x1 && y >= target.clip_y0 && y < target.clip_y1 && level >= 0 &&
                     level < light_levels,
                 "point %d,%d at level %d outside the clip rectangle or the colour map", x, y, level);
    uint8_t colour = surface.colour;
    if (surface.texels) {
        uint32_t tx = ((turns_16_16(p.u) & 0xFFFF) * uint32_t(surface.width)) >> 16;
        uint32_t ty = ((turns_16_16(p.v) & 0xFFFF) * uint32_t(surface.height)) >> 16;
        colour = surface.texels[ty * surface.width + tx];
    }
    target.picture[y * target.pitch + x] = target.colour_map[(level << 8) + colour];
}

void draw_line(const RasterTarget& target, const RasterSurface& surface, const RasterVertex& a, const RasterVertex& b) {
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
