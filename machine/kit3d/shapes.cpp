// Shapes: reading them from scripts, their trees of children, transforms, materials and
// vertices, and where they fall on the camera picture.
//
// Sections: geometry helpers; reading; the tree; transforms and materials; vertices;
// screen rectangle.
#include <algorithm>
#include <cmath>

#include "kit3d/asset_files.h"
#include "kit3d/colour_map.h"
#include "kit3d/kit_state.h"
#include "kit3d/rwx_reader.h"
#include "kit3d/textures.h"
#include "platform/rtl.h"
#include "settings/settings.h"

namespace machine::kit3d {

// ---- geometry helpers ----------------------------------------------------------------

namespace {

// Whether a polygon of more than three vertices leaves the plane of its Newell normal by more
// than a thousandth of its size. Flatness survives every transform the kit applies (they are
// all affine), so it is judged once here rather than in every frame.
bool is_bent(const ShapeData& shape, const Polygon& polygon, const Vec3& normal) {
    if (polygon.count <= 3) return false;
    const double length = std::sqrt(double(normal.x) * normal.x + double(normal.y) * normal.y +
                                    double(normal.z) * normal.z);
    if (length == 0) return false;
    const Vec3& origin = shape.positions[shape.indices[polygon.first]];
    double size = 0, off_plane = 0;
    for (int i = 1; i < polygon.count; ++i) {
        const Vec3& p = shape.positions[shape.indices[polygon.first + i]];
        const double dx = double(p.x) - origin.x, dy = double(p.y) - origin.y, dz = double(p.z) - origin.z;
        size = std::max(size, std::sqrt(dx * dx + dy * dy + dz * dz));
        off_plane = std::max(off_plane, std::fabs(dx * normal.x + dy * normal.y + dz * normal.z) / length);
    }
    return off_plane > 1e-3 * size;
}

}  // namespace

void recompute_normals_and_bounds(ShapeData* shape) {
    size_t n = shape->positions.size();
    std::vector<Vec3> sums(n);
    for (Polygon& polygon : shape->polygons) {
        // Newell's normal: right for any planar polygon, area-weighted.
        Vec3 normal;
        for (int i = 0; i < polygon.count; ++i) {
            const Vec3& a = shape->positions[shape->indices[polygon.first + i]];
            const Vec3& b = shape->positions[shape->indices[polygon.first + (i + 1) % polygon.count]];
            normal.x += (a.y - b.y) * (a.z + b.z);
            normal.y += (a.z - b.z) * (a.x + b.x);
            normal.z += (a.x - b.x) * (a.y + b.y);
        }
        polygon.bent = is_bent(*shape, polygon, normal);
        for (int i = 0; i < polygon.count; ++i) {
            Vec3& s = sums[shape->indices[polygon.first + i]];
            s.x += normal.x;
            s.y += normal.y;
            s.z += normal.z;
        }
    }
    shape->normals.resize(n);
    for (size_t i = 0; i < n; ++i) {
        Vec3 s = sums[i];
        float length = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        shape->normals[i] = length > 0 ? Vec3{s.x / length, s.y / length, s.z / length} : Vec3{0, 0, 1};
    }
    shape->bounds_min = shape->bounds_max = n ? shape->positions[0] : Vec3{};
    for (const Vec3& p : shape->positions) {
        shape->bounds_min = {std::min(shape->bounds_min.x, p.x), std::min(shape->bounds_min.y, p.y),
                             std::min(shape->bounds_min.z, p.z)};
        shape->bounds_max = {std::max(shape->bounds_max.x, p.x), std::max(shape->bounds_max.y, p.y),
                             std::max(shape->bounds_max.z, p.z)};
    }
}

Mat world_transform(int32_t handle) {
    const ShapeData* shape = kit().shapes.get(handle);
    if (!shape) return Mat();
    Mat own = multiply(shape->modelling, shape->joint);
    return shape->parent ? multiply(world_transform(shape->parent), own) : own;
}

namespace {

// ---- reading -------------------------------------------------------------------------

constexpr int deepest_walk = 256;  // no tree of the kit is deeper than the reader allows

uint8_t colour_index_of(const Material& material) {
    auto c8 = [](float c) { return int(std::lround(std::clamp(c, 0.0f, 1.0f) * 255)); };
    return nearest_kit_colour(c8(material.colour[0]), c8(material.colour[1]), c8(material.colour[2]));
}

// The shape script being read, for the reports of the textures it names.
std::string script_being_read;

// A texture a script names: a bare file name, ".bmp" added when it has no extension; each
// file is read once and shared by the shapes that name it, and one that is refused is
// reported once, not for every polygon that wears it.
int32_t script_texture(const std::string& written) {
    if (written.empty()) return 0;
    std::string name = written.find('.') == std::string::npos ? written + ".bmp" : written;
    if (!is_bare_name(name)) {
        report_refusal(name, "texture named in a script is not a bare file name");
        return 0;
    }
    auto known = kit().script_textures.find(name);
    if (known != kit().script_textures.end()) return known->second;
    int32_t texture = load_texture_file(name, script_being_read);
    kit().script_textures[name] = texture;
    return texture;
}

int32_t build_shape(const ScriptClump& clump, int32_t parent) {
    auto shape = std::make_unique<ShapeData>();
    shape->positions = clump.positions;
    shape->uvs = clump.uvs;
    shape->indices = clump.indices;
    shape->parent = parent;
    for (const ScriptPolygon& p : clump.polygons) {
        Polygon polygon{p.first, p.count, p.material};
        polygon.material.colour_index = colour_index_of(polygon.material);
        polygon.material.texture = script_texture(p.texture_name);
        shape->polygons.push_back(polygon);
    }
    recompute_normals_and_bounds(shape.get());
    int32_t handle = kit().shapes.add(std::move(shape));
    for (const ScriptClump& child : clump.children) {
        int32_t c = build_shape(child, handle);
        kit().shapes.get(handle)->children.push_back(c);
    }
    return handle;
}

void destroy_tree(int32_t handle) {
    ShapeData* shape = kit().shapes.get(handle);
    if (!shape) return;
    for (int32_t child : shape->children) destroy_tree(child);
    kit().shapes.remove(handle);
}

int32_t copy_tree(int32_t handle, int32_t parent) {
    const ShapeData* source = kit().shapes.get(handle);
    auto copy = std::make_unique<ShapeData>(*source);
    copy->parent = parent;
    copy->scene = 0;
    copy->children.clear();
    int32_t result = kit().shapes.add(std::move(copy));
    std::vector<int32_t> children = kit().shapes.get(handle)->children;
    for (int32_t child : children) {
        int32_t c = copy_tree(child, result);
        kit().shapes.get(result)->children.push_back(c);
    }
    return result;
}

template <class F>
void for_tree(int32_t handle, F f, int depth = 0) {
    ShapeData* shape = kit().shapes.get(handle);
    if (!shape || depth > deepest_walk) return;
    f(handle, *shape);
    std::vector<int32_t> children = shape->children;
    for (int32_t child : children) for_tree(child, f, depth + 1);
}

}  // namespace

}  // namespace machine::kit3d

using namespace machine::kit3d;

namespace machine::kit3d {

int32_t shape_from_script_text(const char* text, size_t size, std::string* reason) {
    ScriptClump model;
    if (!parse_shape_script(text, size, kit().read_defaults, kit().modelling_transform, &model, reason)) return 0;
    // A script of one clump is that clump; otherwise the model holds the clumps.
    if (model.positions.empty() && model.polygons.empty() && model.children.size() == 1)
        return build_shape(model.children.front(), 0);
    return build_shape(model, 0);
}

}  // namespace machine::kit3d

Shape read_shape(const char* name) {
    if (!name) return Shape::none;
    std::vector<uint8_t> bytes;
    std::string reason;
    int32_t shape = 0;
    if (read_asset(name, largest_script_bytes, &bytes, &reason)) {
        script_being_read = name;
        shape = shape_from_script_text(reinterpret_cast<const char*>(bytes.data()), bytes.size(), &reason);
        script_being_read.clear();
    }
    if (!shape) report_refusal(name, reason);
    else kit().shapes.get(shape)->file = name;
    return Shape(shape);
}

// ---- the tree ------------------------------------------------------------------------

void destroy_shape(Shape shape) {
    ShapeData* s = kit().shapes.get(int32_t(shape));
    if (!s) return;
    remove_shape_from_scene(shape);
    if (ShapeData* parent = kit().shapes.get(s->parent)) std::erase(parent->children, int32_t(shape));
    destroy_tree(int32_t(shape));
}

Shape duplicate_shape(Shape shape) {
    if (!kit().shapes.get(int32_t(shape))) return Shape::none;
    return Shape(copy_tree(int32_t(shape), 0));
}

Shape first_child_shape(Shape shape) {
    const ShapeData* s = kit().shapes.get(int32_t(shape));
    return s && !s->children.empty() ? Shape(s->children.front()) : Shape::none;
}

// ---- transforms and materials --------------------------------------------------------

void set_shape_read_surface(FixedReal ambient, FixedReal diffuse, FixedReal specular) {
    Material& m = kit().read_defaults;
    m.ambient = float(from_fixed(ambient));
    m.diffuse = float(from_fixed(diffuse));
    m.specular = float(from_fixed(specular));
}

void set_shape_read_colour(FixedReal red, FixedReal green, FixedReal blue) {
    Material& m = kit().read_defaults;
    m.colour[0] = float(from_fixed(red));
    m.colour[1] = float(from_fixed(green));
    m.colour[2] = float(from_fixed(blue));
}

void transform_shape(Shape shape, Matrix matrix, int combine_mode) {
    ShapeData* s = kit().shapes.get(int32_t(shape));
    const Mat* m = kit().matrices.get(int32_t(matrix));
    if (s && m) s->modelling = combine(s->modelling, *m, combine_mode);
}

// A joint is turned a little every frame for minutes: keep it a rotation, or the rounding
// of thousands of products would shear and shrink the shape.
void transform_shape_joint(Shape shape, Matrix matrix, int combine_mode) {
    ShapeData* s = kit().shapes.get(int32_t(shape));
    const Mat* m = kit().matrices.get(int32_t(matrix));
    if (!s || !m) return;
    s->joint = combine(s->joint, *m, combine_mode);
    if (combine_mode == combine_before || combine_mode == combine_after) orthonormalise(&s->joint);
}

void get_shape_joint_transform(Shape shape, Matrix matrix) {
    const ShapeData* s = kit().shapes.get(int32_t(shape));
    Mat* m = kit().matrices.get(int32_t(matrix));
    if (s && m) *m = s->joint;
}

void for_each_polygon(Shape shape, PolygonOperation operation, int32_t value) {
    if (operation == PolygonOperation::set_texture && value != 0 && !kit().textures.get(value)) return;
    for_tree(int32_t(shape), [&](int32_t, ShapeData& s) {
        for (Polygon& polygon : s.polygons) {
            Material& m = polygon.material;
            switch (operation) {
                case PolygonOperation::set_ambient: m.ambient = float(from_fixed(value)); break;
                case PolygonOperation::set_diffuse: m.diffuse = float(from_fixed(value)); break;
                case PolygonOperation::set_specular: m.specular = float(from_fixed(value)); break;
                case PolygonOperation::set_geometry_sampling:
                    if (value >= geometry_point_cloud && value <= geometry_solid) m.geometry = value;
                    break;
                case PolygonOperation::set_light_sampling:
                    if (value == light_facet || value == light_vertex) m.light = value;
                    break;
                case PolygonOperation::set_texture: m.texture = value; break;
            }
        }
    });
}

// ---- vertices ------------------------------------------------------------------------

namespace {
ShapeData* shape_with_vertex(Shape shape, int vertex) {
    ShapeData* s = kit().shapes.get(int32_t(shape));
    return s && vertex >= 1 && vertex <= int(s->positions.size()) ? s : nullptr;
}
}  // namespace

int shape_vertex_count(Shape shape) {
    const ShapeData* s = kit().shapes.get(int32_t(shape));
    return s ? int(s->positions.size()) : 0;
}

void get_vertex_position(Shape shape, int vertex, FixedReal position[3]) {
    const ShapeData* s = shape_with_vertex(shape, vertex);
    if (!s || !position) return;
    const Vec3& p = s->positions[vertex - 1];
    position[0] = to_fixed(p.x);
    position[1] = to_fixed(p.y);
    position[2] = to_fixed(p.z);
}

void get_vertex_normal(Shape shape, int vertex, FixedReal normal[3]) {
    const ShapeData* s = shape_with_vertex(shape, vertex);
    if (!s || !normal) return;
    const Vec3& n = s->normals[vertex - 1];
    normal[0] = to_fixed(n.x);
    normal[1] = to_fixed(n.y);
    normal[2] = to_fixed(n.z);
}

void set_vertex_texture_coordinates(Shape shape, int vertex, FixedReal u, FixedReal v) {
    if (ShapeData* s = shape_with_vertex(shape, vertex))
        s->uvs[vertex - 1] = {float(from_fixed(u)), float(from_fixed(v))};
}

void set_vertex_positions(Shape shape, int count, const int32_t* vertex_numbers, const FixedReal (*positions)[3]) {
    ShapeData* s = kit().shapes.get(int32_t(shape));
    if (!s || count <= 0 || !vertex_numbers || !positions) return;
    for (int i = 0; i < count; ++i) {
        int v = vertex_numbers[i];
        if (v < 1 || v > int(s->positions.size())) continue;
        s->positions[v - 1] = {float(from_fixed(positions[i][0])), float(from_fixed(positions[i][1])),
                               float(from_fixed(positions[i][2]))};
    }
    recompute_normals_and_bounds(s);
}

void explain_shape_kept(Shape shape, const char* reason) {
    const ShapeData* s = kit().shapes.get(int32_t(shape));
    if (!s || !reason || !machine::debug_enabled("kit3d")) return;
    if (s->file.empty()) print_error("kit3d: shape %d: %s\n", int(shape), reason);
    else print_error("kit3d: \"%s\": %s\n", s->file.c_str(), reason);
}

void update_reflection_coordinates(Shape shape) {
    for_tree(int32_t(shape), [](int32_t handle, ShapeData& s) {
        Mat world = world_transform(handle);
        for (size_t i = 0; i < s.positions.size(); ++i) {
            Vec3 n = rotate_direction(world, s.normals[i]);
            s.uvs[i] = {(1 - n.x) / 2, (1 - n.y) / 2};
        }
    });
}

// ---- screen rectangle ----------------------------------------------------------------

void get_shape_screen_rectangle(Shape shape, Camera camera, int* x, int* y, int* width, int* rows) {
    if (!x || !y || !width || !rows) return;
    *x = *y = *width = *rows = 0;
    const CameraData* c = kit().cameras.get(int32_t(camera));
    if (!c || !kit().shapes.get(int32_t(shape))) return;
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    bool behind = false, any = false;
    for_tree(int32_t(shape), [&](int32_t handle, ShapeData& s) {
        if (s.positions.empty()) return;
        Mat world = world_transform(handle);
        for (int corner = 0; corner < 8; ++corner) {
            Vec3 local{corner & 1 ? s.bounds_max.x : s.bounds_min.x, corner & 2 ? s.bounds_max.y : s.bounds_min.y,
                       corner & 4 ? s.bounds_max.z : s.bounds_min.z};
            Vec3 w = transform_point(world, local);
            Vec3 d{w.x - c->position.x, w.y - c->position.y, w.z - c->position.z};
            float cx = d.x * c->right.x + d.y * c->right.y + d.z * c->right.z;
            float cy = d.x * c->up.x + d.y * c->up.y + d.z * c->up.z;
            float depth = -(d.x * c->back.x + d.y * c->back.y + d.z * c->back.z);
            if (depth < c->near_clip) {
                behind = true;
                continue;
            }
            float sx = c->viewport_x + c->viewport_width * 0.5f * (1 + cx / depth / c->half_width);
            float sy = c->viewport_y + c->viewport_height * 0.5f * (1 - cy / depth / c->half_height);
            left = std::min(left, sx);
            right = std::max(right, sx);
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
            any = true;
        }
    });
    if (!any) return;  // wholly behind the camera: nothing seen
    int x0 = c->viewport_x, y0 = c->viewport_y;
    int x1 = x0 + c->viewport_width, y1 = y0 + c->viewport_height;
    if (!behind) {  // a box reaching behind the camera may cover any part of the view
        x0 = std::max(x0, int(std::clamp(std::floor(left), -1e6f, 1e6f)));
        y0 = std::max(y0, int(std::clamp(std::floor(top), -1e6f, 1e6f)));
        x1 = std::min(x1, int(std::clamp(std::ceil(right), -1e6f, 1e6f)));
        y1 = std::min(y1, int(std::clamp(std::ceil(bottom), -1e6f, 1e6f)));
    }
    if (x1 <= x0 || y1 <= y0) return;
    *x = x0;
    *y = y0;
    *width = x1 - x0;
    *rows = y1 - y0;
}
