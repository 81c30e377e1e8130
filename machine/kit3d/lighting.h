// Lighting: the diffuse and specular light that a surface point receives from the scene's
// lights, and a polygon's light from it and its material.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "kit3d/kit_state.h"

namespace machine::kit3d {

struct SceneLight {
    Vec3 position;  // camera space
    float brightness;
};

// The light a surface point receives, apart from its material: the diffuse and the specular
// sums over the scene's lights.
struct Received {
    float diffuse = 0, specular = 0;
};

// At the point p of unit normal n, in camera space.
Received light_at(const std::vector<SceneLight>& lights, Vec3 p, Vec3 n);

// Points lit by vertex, side by side: their places and normals (not yet of unit length) in,
// their sums out.
struct LitPoints {
    std::vector<int32_t> vertex;  // which vertex of the shape each is
    std::vector<float> x, y, z, normal_x, normal_y, normal_z, eye_x, eye_y, eye_z, diffuse, specular;
    void resize(size_t n);
};

// light_at for the first `count` of the points, with the same sums to the bit.
void light_points(const std::vector<SceneLight>& lights, size_t count, LitPoints& points);

// Light that reaches every surface whatever the scene's lights.
constexpr float ambient_light = 0.35f;

// The share of full light a material shows: its reflectances times the light it receives,
// and the ambient light.
inline float intensity_of(const Material& m, const Received& r) {
    return m.ambient * ambient_light + m.diffuse * r.diffuse + m.specular * r.specular;
}

}  // namespace machine::kit3d
