// Clipping in camera space: polygons cut to the near plane and to a guard band round the view,
// so that the rasterizer sees nothing behind the camera and only coordinates of a few thousand
// pixels.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "kit3d/kit_state.h"
#include "kit3d/lanes.h"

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

// In front of the near plane and inside the guard band: inside all five. The camera's planes
// are taken once for many points; each distance is plane_distance's, to the bit, and all five
// are found, the four guard planes side by side, so that it needs no branch.
struct ViewVolume {
    float near_clip, guard_x, guard_y;
    explicit ViewVolume(const CameraData& c)
        : near_clip(c.near_clip), guard_x(guard_band * c.half_width), guard_y(guard_band * c.half_height) {}
    bool inside(Vec3 p) const {
        const float depth = -p.z;
        // A distance less p.x is the same sum as one plus -p.x.
        const Float4 xy = {p.x, p.y, 0, 0};
        const Float4 across = __builtin_shufflevector(xy, xy, 0, 0, 1, 1) * Float4{-1, 1, -1, 1};
        Int4 in = Float4{guard_x, guard_x, guard_y, guard_y} * depth + across >= 0;
        in &= __builtin_shufflevector(in, in, 2, 3, 0, 1);
        in &= __builtin_shufflevector(in, in, 1, 0, 3, 2);
        return (depth - near_clip >= 0) & (in[0] != 0);
    }
    // inside() for four points, their x, y and z each a vector of lanes: each lane the same
    // distances, compared the same way. Their answers go to inside[0..3] as 0 or 1.
    void inside4(Float4 x, Float4 y, Float4 z, uint8_t* inside) const {
        const Float4 depth = -z;
        const Float4 across_x = guard_x * depth, across_y = guard_y * depth;
        const Int4 in = (depth - near_clip >= 0) & (across_x - x >= 0) & (across_x + x >= 0) & (across_y - y >= 0) &
                        (across_y + y >= 0);
        // One byte a lane, 1 where it is inside, gathered into the first lane.
        Int4 bytes = in & Int4{1, 1 << 8, 1 << 16, 1 << 24};
        bytes |= __builtin_shufflevector(bytes, bytes, 2, 3, 0, 1);
        bytes |= __builtin_shufflevector(bytes, bytes, 1, 0, 3, 2);
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(inside, &bytes, 4);
        } else {
            for (int i = 0; i < 4; ++i) inside[i] = uint8_t(bytes[0] >> (8 * i));
        }
    }
};

// The polygon cut to the near plane and the four guard planes, its attributes taken along the
// cut edges; `scratch` is room to work in.
void clip_polygon(const CameraData& c, std::vector<ClipVertex>* polygon, std::vector<ClipVertex>* scratch);

}  // namespace machine::kit3d
