// The reference rasterizer: every pixel of the bounding box tested and computed on its own,
// with a true perspective divide. Slow and plainly right; the fast one is checked against it.
#include <algorithm>
#include <cmath>

#include "kit3d/colour_map.h"
#include "kit3d/raster.h"

namespace machine::kit3d {

void draw_triangle_reference(const RasterTarget& target, const RasterSurface& surface,
                             const RasterVertex v[3]) {
    TriangleSetup s;
    if (!set_up_triangle(target, v, &s)) return;
    for (int py = s.row_first; py <= s.row_last; ++py)
        for (int px = s.column_first; px <= s.column_last; ++px) {
            if (!covers(s, px, py)) continue;
            float fx = px + 0.5f - s.x0, fy = py + 0.5f - s.y0;
            float at[4];
            for (int a = 0; a < 4; ++a) at[a] = s.base[a] + s.ddx[a] * fx + s.ddy[a] * fy;
            float& depth = target.depth[py * target.depth_pitch + px];
            if (!(at[0] > depth)) continue;
            depth = at[0];
            int level = int(std::min(std::max(0.0f, at[3]), float(light_levels) - 0.01f));  // NaN: 0
            uint8_t colour = surface.colour;
            if (surface.texels) {
                double u = at[1] / at[0], w = at[2] / at[0];
                if (!std::isfinite(u)) u = 0;
                if (!std::isfinite(w)) w = 0;
                int tx = int((u - std::floor(u)) * surface.width), ty = int((w - std::floor(w)) * surface.height);
                tx = std::clamp(tx, 0, surface.width - 1);
                ty = std::clamp(ty, 0, surface.height - 1);
                colour = surface.texels[ty * surface.width + tx];
            }
            target.picture[py * target.pitch + px] = target.colour_map[level * 256 + colour];
        }
}

}  // namespace machine::kit3d
