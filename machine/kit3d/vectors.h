// Small vector sums of camera space that the lighting and the renderer share.
#pragma once

#include <cmath>

#include "kit3d/kit_state.h"

namespace machine::kit3d {

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// The factor that makes a vector of unit length (1 for one of no length), by a select rather
// than a branch, so that loops over many points can run several at a time.
inline float unit_scale(Vec3 a) {
    float length = std::sqrt(dot(a, a));
    return length > 0 ? 1.0f / length : 1.0f;  // one division, not three
}
inline Vec3 scaled(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 normalised(Vec3 a) { return scaled(a, unit_scale(a)); }

}  // namespace machine::kit3d
