// Clipping in camera space: polygons cut to the near plane and to a guard band round the view,
// so that the rasterizer sees nothing behind the camera and only coordinates of a few thousand
// pixels.
#pragma once

#include <vector>

#include "kit3d/kit_state.h"

namespace machine::kit3d {

struct ClipVertex {
    Vec3 p;  // camera space
    float u, v, intensity;
};

// The guard band: this many view windows around the view.
constexpr float guard_band = 8.0f;

// Signed distance of a point inside the plane: the near plane and the four guard planes.
inline float plane_distance(const CameraData& c, int plane, Vec3 p) {
    float depth = -p.z;
    switch (plane) {
        case 0: return depth - c.near_clip;
        case 1: return guard_band * c.half_width * depth - p.x;
        case 2: return guard_band * c.half_width * depth + p.x;
        case 3: return guard_band * c.half_height * depth - p.y;
        default: return guard_band * c.half_height * depth + p.y;
    }
}

// In front of the near plane and inside the guard band: inside all five.
inline bool inside_view(const CameraData& c, Vec3 p) {
    return plane_distance(c, 0, p) >= 0 && plane_distance(c, 1, p) >= 0 && plane_distance(c, 2, p) >= 0 &&
           plane_distance(c, 3, p) >= 0 && plane_distance(c, 4, p) >= 0;
}

// The polygon cut to the near plane and the four guard planes, its attributes taken along the
// cut edges; `scratch` is room to work in.
void clip_polygon(const CameraData& c, std::vector<ClipVertex>* polygon, std::vector<ClipVertex>* scratch);

}  // namespace machine::kit3d
