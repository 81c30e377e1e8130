// Lighting: each light's diffuse and specular share at a point, summed over the scene's
// lights, one point at a time (facets) or many side by side (vertices), to the same bits.
#include "kit3d/lighting.h"

#include <cmath>

#include "kit3d/vectors.h"

namespace machine::kit3d {

namespace {

// One light's share at a point p of unit normal n, seen along the unit vector to_eye. It is
// worked out whichever way the surface faces the light and kept only where it faces it (which
// way that is changes from vertex to vertex, so it is no branch); as the brightness is finite,
// what the light does not reach gets +-0.
Received share_of(const SceneLight& light, Vec3 p, Vec3 n, Vec3 to_eye) {
    Vec3 l = normalised(sub(light.position, p));
    float diffuse = dot(n, l);
    const bool lit = !(diffuse <= 0);
    Vec3 reflected{2 * diffuse * n.x - l.x, 2 * diffuse * n.y - l.y, 2 * diffuse * n.z - l.z};
    float s = dot(reflected, to_eye);
    // The highlight's sharpness: the 16th power, by squaring.
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4;
    float highlight = lit && s > 0 ? s8 : 0.0f;
    return {light.brightness * (lit ? diffuse : 0.0f), light.brightness * highlight * highlight};
}

// light_at for many points at once, in loops that the compiler runs several points at a time
// (one point's roots and divisions wait on each other; several points' do not), through the
// same functions, so that the sums are the same to the bit. The arrays are parameters so that
// the compiler knows that they do not overlap.
void start_lit_points(size_t count, const float* __restrict px, const float* __restrict py, const float* __restrict pz,
                      float* __restrict nx, float* __restrict ny, float* __restrict nz, float* __restrict ex,
                      float* __restrict ey, float* __restrict ez, float* __restrict diffuse_sum,
                      float* __restrict specular_sum) {
    for (size_t i = 0; i < count; ++i) {
        Vec3 n = normalised({nx[i], ny[i], nz[i]});
        nx[i] = n.x, ny[i] = n.y, nz[i] = n.z;
        Vec3 to_eye = normalised({-px[i], -py[i], -pz[i]});
        ex[i] = to_eye.x, ey[i] = to_eye.y, ez[i] = to_eye.z;
        diffuse_sum[i] = 0;
        specular_sum[i] = 0;
    }
}

void add_light_to_points(size_t count, const SceneLight light, const float* __restrict px, const float* __restrict py,
                         const float* __restrict pz, const float* __restrict nx, const float* __restrict ny,
                         const float* __restrict nz, const float* __restrict ex, const float* __restrict ey,
                         const float* __restrict ez, float* __restrict diffuse_sum, float* __restrict specular_sum) {
    for (size_t i = 0; i < count; ++i) {
        Received share = share_of(light, {px[i], py[i], pz[i]}, {nx[i], ny[i], nz[i]}, {ex[i], ey[i], ez[i]});
        diffuse_sum[i] += share.diffuse;
        specular_sum[i] += share.specular;
    }
}

}  // namespace

Received light_at(const std::vector<SceneLight>& lights, Vec3 p, Vec3 n) {
    Received r;
    Vec3 to_eye = normalised({-p.x, -p.y, -p.z});
    for (const SceneLight& light : lights) {
        Received share = share_of(light, p, n, to_eye);
        r.diffuse += share.diffuse;
        r.specular += share.specular;
    }
    return r;
}

void LitPoints::resize(size_t n) {
    vertex.resize(n);
    for (std::vector<float>* v :
         {&x, &y, &z, &normal_x, &normal_y, &normal_z, &eye_x, &eye_y, &eye_z, &diffuse, &specular})
        v->resize(n);
}

void light_points(const std::vector<SceneLight>& lights, size_t count, LitPoints& p) {
    start_lit_points(count, p.x.data(), p.y.data(), p.z.data(), p.normal_x.data(), p.normal_y.data(), p.normal_z.data(),
                     p.eye_x.data(), p.eye_y.data(), p.eye_z.data(), p.diffuse.data(), p.specular.data());
    for (const SceneLight& light : lights)
        add_light_to_points(count, light, p.x.data(), p.y.data(), p.z.data(), p.normal_x.data(), p.normal_y.data(),
                            p.normal_z.data(), p.eye_x.data(), p.eye_y.data(), p.eye_z.data(), p.diffuse.data(),
                            p.specular.data());
}

}  // namespace machine::kit3d
