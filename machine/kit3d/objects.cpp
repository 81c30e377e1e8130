// Opening and closing the kit, and its small objects: lights, splines and scenes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "devices/display.h"
#include "kit3d/colour_map.h"
#include "kit3d/kit_palette.h"
#include "kit3d/kit_state.h"
#include "settings/settings.h"

namespace machine::kit3d {

Kit& kit() {
    static Kit state;
    return state;
}

void reset_kit() { kit() = Kit(); }

}  // namespace machine::kit3d

using namespace machine::kit3d;

// ---- opening -------------------------------------------------------------------------

int open_3d_kit(const char* device) {
    if (!device || std::strcmp(device, "DOS") != 0) return 1;
    // Colour 0 black and the ramps in 1..209; 210..255 belong to whoever set them.
    uint8_t colours[(last_ramp_colour + 1) * 3];
    std::memcpy(colours, kit_palette(), sizeof colours);
    colours[0] = colours[1] = colours[2] = 0;
    machine::display::write_dac(0, last_ramp_colour + 1, colours);
    colour_map();
    return 0;
}

void close_3d_kit() { reset_kit(); }

// ---- lights --------------------------------------------------------------------------

Light create_point_light(FixedReal x, FixedReal y, FixedReal z, FixedReal brightness) {
    auto light = std::make_unique<LightData>();
    light->position = {float(from_fixed(x)), float(from_fixed(y)), float(from_fixed(z))};
    light->brightness = float(from_fixed(brightness));
    return Light(kit().lights.add(std::move(light)));
}

void destroy_light(Light light) {
    kit().scenes.for_each([&](int32_t, SceneData& scene) { std::erase(scene.lights, int32_t(light)); });
    kit().lights.remove(int32_t(light));
}

// ---- splines -------------------------------------------------------------------------

namespace {
constexpr int most_spline_points = 4096;
}

Spline create_spline(int kind, int count, const FixedReal (*points)[3]) {
    if (machine::fault_active("spline")) return Spline::none;
    if (kind != spline_closed || count < 1 || count > most_spline_points || !points) return Spline::none;
    auto spline = std::make_unique<SplineData>();
    for (int i = 0; i < count; ++i)
        spline->points.push_back(
            {float(from_fixed(points[i][0])), float(from_fixed(points[i][1])), float(from_fixed(points[i][2]))});
    return Spline(kit().splines.add(std::move(spline)));
}

void destroy_spline(Spline spline) { kit().splines.remove(int32_t(spline)); }

// A closed uniform Catmull-Rom path: t runs over the segments between successive control
// points, the last segment returning to the first point.
void evaluate_spline(Spline spline, int, FixedReal t, FixedReal point[3], FixedReal tangent[3]) {
    const SplineData* s = kit().splines.get(int32_t(spline));
    if (!s || !point || !tangent) return;
    int n = int(s->points.size());
    double along = from_fixed(t) * n;
    double whole = std::floor(along);
    double u = along - whole;
    int segment = int(std::fmod(whole, double(n)));
    if (segment < 0) segment += n;
    auto at = [&](int i) { return s->points[((i % n) + n) % n]; };
    Vec3 p0 = at(segment - 1), p1 = at(segment), p2 = at(segment + 1), p3 = at(segment + 2);
    double u2 = u * u, u3 = u2 * u;
    auto position = [&](float a, float b, float c, float d) {
        return 0.5 * (2 * b + (-a + c) * u + (2 * a - 5 * b + 4 * c - d) * u2 + (-a + 3 * b - 3 * c + d) * u3);
    };
    auto slope = [&](float a, float b, float c, float d) {
        return 0.5 * ((-a + c) + 2 * (2 * a - 5 * b + 4 * c - d) * u + 3 * (-a + 3 * b - 3 * c + d) * u2);
    };
    point[0] = to_fixed(position(p0.x, p1.x, p2.x, p3.x));
    point[1] = to_fixed(position(p0.y, p1.y, p2.y, p3.y));
    point[2] = to_fixed(position(p0.z, p1.z, p2.z, p3.z));
    tangent[0] = to_fixed(slope(p0.x, p1.x, p2.x, p3.x));
    tangent[1] = to_fixed(slope(p0.y, p1.y, p2.y, p3.y));
    tangent[2] = to_fixed(slope(p0.z, p1.z, p2.z, p3.z));
}

// ---- scenes --------------------------------------------------------------------------

Scene create_scene() { return Scene(kit().scenes.add(std::make_unique<SceneData>())); }

void destroy_scene(Scene scene) {
    SceneData* s = kit().scenes.get(int32_t(scene));
    if (!s) return;
    for (int32_t shape : s->shapes)
        if (ShapeData* d = kit().shapes.get(shape)) d->scene = 0;
    kit().scenes.remove(int32_t(scene));
}

void add_light_to_scene(Scene scene, Light light) {
    SceneData* s = kit().scenes.get(int32_t(scene));
    if (!s || !kit().lights.get(int32_t(light))) return;
    if (std::find(s->lights.begin(), s->lights.end(), int32_t(light)) == s->lights.end())
        s->lights.push_back(int32_t(light));
}

// Only a top shape stands in a scene: a child is drawn with its parent.
void add_shape_to_scene(Scene scene, Shape shape) {
    SceneData* s = kit().scenes.get(int32_t(scene));
    ShapeData* d = kit().shapes.get(int32_t(shape));
    if (!s || !d || d->parent != 0) return;
    remove_shape_from_scene(shape);
    s->shapes.push_back(int32_t(shape));
    d->scene = int32_t(scene);
}

void remove_shape_from_scene(Shape shape) {
    ShapeData* d = kit().shapes.get(int32_t(shape));
    if (!d || d->scene == 0) return;
    if (SceneData* s = kit().scenes.get(d->scene)) std::erase(s->shapes, int32_t(shape));
    d->scene = 0;
}
