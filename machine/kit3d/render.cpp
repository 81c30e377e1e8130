// Rendering a scene into the camera being updated: shapes to camera space, lighting, back
// faces, clipping to the near plane and a guard band, projection, then the rasterizer.
//
// Sections:
//   Frame, Projection   what a frame draws with, and camera space to the screen
//   VertexState, Scratch  what is worked out per vertex, and room reused frame to frame
//   polygon_normal      a polygon's facing, for back faces and facet light (a bent
//                       polygon's, triangle by triangle)
//   draw_polygon        points, lines or a fan of triangles
//   render_shape        one shape: transform, cull, light, clip, project and draw
//   render_tree         a shape and its children, each in its parent's frame
//   render_scene        the frame set up from the camera, every shape of the scene drawn
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <vector>

#include "platform/check.h"
#include "kit3d/clipping.h"
#include "kit3d/colour_map.h"
#include "kit3d/kit_state.h"
#include "kit3d/lanes.h"
#include "kit3d/lighting.h"
#include "kit3d/raster.h"
#include "kit3d/vectors.h"

namespace machine::kit3d {

namespace {

constexpr int deepest_tree = 256;

struct Frame {
    CameraData* camera;
    RasterTarget target;
    std::vector<SceneLight> lights;
    Mat view;
};

// The camera's projection, with the view window's divisions done once a frame.
struct Projection {
    float centre_x, centre_y, scale_x, scale_y;
    explicit Projection(const CameraData& c)
        : centre_x(c.viewport_x + c.viewport_width * 0.5f),
          centre_y(c.viewport_y + c.viewport_height * 0.5f),
          scale_x(c.viewport_width * 0.5f / c.half_width),
          scale_y(c.viewport_height * 0.5f / c.half_height) {}
};

RasterVertex project(const Projection& c, Vec3 p, float u, float v, float intensity) {
    MODE13_CHECK(-p.z > 0, "projecting a point at depth %g", double(-p.z));  // only what the near plane keeps
    float inverse = 1.0f / -p.z;
    RasterVertex r;
    r.x = c.centre_x + p.x * inverse * c.scale_x;
    r.y = c.centre_y - p.y * inverse * c.scale_y;
    r.inverse_depth = inverse;
    r.u = u;
    r.v = v;
    r.light = intensity * full_light_level;
    return r;
}

// A vertex of the shape being drawn, as the polygons drawn need it: its place on the screen
// (for those wholly inside the view) and the light it receives (for those lit by vertex).
// When every polygon lit by vertex has the same reflectances, screen.light is that light
// already.
struct VertexState {
    Received received;
    RasterVertex screen;
};

// What a vertex is needed for.
constexpr uint8_t needs_screen = 1, needs_light = 2;

// What is known of a polygon drawn once its shape is in camera space, kept in the low bits
// of its entry in the list of those drawn, its number above them. An ordinary one is a
// triangle wholly inside the view, solid and lit by vertex: its three screen vertices are
// drawn as they are when the reflectances are the same for all.
constexpr uint32_t polygon_front = 1, polygon_inside = 2, polygon_ordinary = 4, polygon_number_shift = 3;

struct Scratch {
    std::vector<Vec3> points;
    std::vector<uint8_t> inside;  // in front of the near plane and inside the guard band
    std::vector<uint8_t> needs;
    std::vector<uint32_t> drawn;       // the polygons drawn, in order
    std::vector<int32_t> drawn_first;  // and where each one's vertex numbers start
    std::vector<VertexState> vertices;
    std::vector<ClipVertex> polygon, clip_scratch;
    std::vector<RasterVertex> screen;
    std::vector<RasterVertex> batched;  // ordinary triangles waiting to be drawn together
    LitPoints lit;
};

// The reflectances that intensity_of uses, to the bit (so that 0 and -0 differ).
bool same_reflectances(const Material& a, const Material& b) {
    static_assert(offsetof(Material, diffuse) == offsetof(Material, ambient) + sizeof(float) &&
                  offsetof(Material, specular) == offsetof(Material, diffuse) + sizeof(float));
    return std::memcmp(&a.ambient, &b.ambient, 3 * sizeof(float)) == 0;
}

// transform_point for many points, its first two rows side by side in lanes: the same
// products and sums in the same order, so the same bits, in fewer instructions.
struct PointTransform {
    Double2 column[4];
    double last_row[4];
    explicit PointTransform(const Mat& m) {
        for (int j = 0; j < 4; ++j) column[j] = Double2{m.m[0][j], m.m[1][j]}, last_row[j] = m.m[2][j];
    }
    Vec3 operator()(Vec3 p) const {
        const double x = p.x, y = p.y, z = p.z;
        const Float2 xy = __builtin_convertvector(column[0] * x + column[1] * y + column[2] * z + column[3], Float2);
        return {xy[0], xy[1], float(last_row[0] * x + last_row[1] * y + last_row[2] * z + last_row[3])};
    }
};

// Four points' x, y and z, each a vector of lanes, from the 48 bytes they take one after
// another, and back.
inline void deinterleave(const Vec3* p, Float4* x, Float4* y, Float4* z) {
    static_assert(sizeof(Vec3) == 3 * sizeof(float));
    Float4 a, b, c;  // x0 y0 z0 x1, y1 z1 x2 y2, z2 x3 y3 z3
    std::memcpy(&a, reinterpret_cast<const char*>(p), sizeof a);
    std::memcpy(&b, reinterpret_cast<const char*>(p) + sizeof a, sizeof b);
    std::memcpy(&c, reinterpret_cast<const char*>(p) + 2 * sizeof a, sizeof c);
    const Float4 xy_2_3 = __builtin_shufflevector(b, c, 2, 3, 5, 6), yz_0_1 = __builtin_shufflevector(a, b, 1, 2, 4, 5);
    *x = __builtin_shufflevector(a, xy_2_3, 0, 3, 4, 6);
    *y = __builtin_shufflevector(yz_0_1, xy_2_3, 0, 2, 5, 7);
    *z = __builtin_shufflevector(yz_0_1, c, 1, 3, 4, 7);
}
inline void interleave(Float4 x, Float4 y, Float4 z, Vec3* p) {
    const Float4 xy_0_1 = __builtin_shufflevector(x, y, 0, 1, 4, 5), xy_2_3 = __builtin_shufflevector(x, y, 2, 3, 6, 7);
    const Float4 a = __builtin_shufflevector(xy_0_1, __builtin_shufflevector(z, x, 0, 1, 5, 5), 0, 2, 4, 6);
    const Float4 b = __builtin_shufflevector(__builtin_shufflevector(y, z, 1, 1, 5, 5), xy_2_3, 0, 2, 4, 6);
    const Float4 c = __builtin_shufflevector(__builtin_shufflevector(z, x, 2, 2, 7, 7),
                                             __builtin_shufflevector(y, z, 3, 3, 7, 7), 0, 2, 4, 6);
    std::memcpy(reinterpret_cast<char*>(p), &a, sizeof a);
    std::memcpy(reinterpret_cast<char*>(p) + sizeof a, &b, sizeof b);
    std::memcpy(reinterpret_cast<char*>(p) + 2 * sizeof a, &c, sizeof c);
}

// The lanes of two in double, the first two and the last two.
inline void in_double(Float4 v, Double2* low, Double2* high) {
    const Double4 wide = __builtin_convertvector(v, Double4);
    *low = __builtin_shufflevector(wide, wide, 0, 1);
    *high = __builtin_shufflevector(wide, wide, 2, 3);
}

// transform_point for four points at a time, each of their coordinates a vector of lanes:
// each lane the same products and sums in the same order as one point's, so the same bits.
struct FourPointTransform {
    double m[3][4];
    explicit FourPointTransform(const Mat& matrix) {
        for (int r = 0; r < 3; ++r)
            for (int j = 0; j < 4; ++j) m[r][j] = matrix.m[r][j];
    }
    void operator()(Float4 x, Float4 y, Float4 z, Float4 out[3]) const {
        Double2 x_low, x_high, y_low, y_high, z_low, z_high;
        in_double(x, &x_low, &x_high);
        in_double(y, &y_low, &y_high);
        in_double(z, &z_low, &z_high);
        for (int r = 0; r < 3; ++r) {
            const Double2 low = m[r][0] * x_low + m[r][1] * y_low + m[r][2] * z_low + m[r][3];
            const Double2 high = m[r][0] * x_high + m[r][1] * y_high + m[r][2] * z_high + m[r][3];
            out[r] = __builtin_shufflevector(__builtin_convertvector(low, Float2),
                                             __builtin_convertvector(high, Float2), 0, 1, 2, 3);
        }
    }
};

// Newell's normal of a polygon of more than three vertices in camera space (not of unit
// length).
Vec3 newell_normal(const Vec3* points, const int32_t* index, int count) {
    Vec3 normal;
    for (int i = 0; i < count; ++i) {
        const Vec3& a = points[index[i]];
        const Vec3& b = points[index[(i + 1) % count]];
        normal.x += (a.y - b.y) * (a.z + b.z);
        normal.y += (a.z - b.z) * (a.x + b.x);
        normal.z += (a.x - b.x) * (a.y + b.y);
    }
    return normal;
}

// A polygon's normal in camera space (not of unit length); a triangle's, the most of them,
// worked out in place.
inline Vec3 polygon_normal(const Vec3* points, const int32_t* index, int count) {
    if (count != 3) return newell_normal(points, index, count);
    Vec3 e1 = sub(points[index[1]], points[index[0]]), e2 = sub(points[index[2]], points[index[0]]);
    return {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
}

// A point's x, y and z in the first three lanes, the fourth whatever follows it (the points
// have room for one more after the last).
inline Float4 lanes_of(const Vec3& p) {
    Float4 v;
    std::memcpy(&v, &p, sizeof v);
    return v;
}

// Whether a polygon faces the camera: its normal against the direction from the eye. A
// triangle's cross product is taken in lanes, the same products and differences as
// polygon_normal's, and so is the sum of the dot product's terms, in the same order.
inline bool faces_camera(const Vec3* points, const int32_t* index, int count) {
    if (count != 3) return dot(newell_normal(points, index, count), points[index[0]]) < 0;
    const Float4 p0 = lanes_of(points[index[0]]);
    const Float4 e1 = lanes_of(points[index[1]]) - p0, e2 = lanes_of(points[index[2]]) - p0;
    const Float4 normal = __builtin_shufflevector(e1, e1, 1, 2, 0, 3) * __builtin_shufflevector(e2, e2, 2, 0, 1, 3) -
                          __builtin_shufflevector(e1, e1, 2, 0, 1, 3) * __builtin_shufflevector(e2, e2, 1, 2, 0, 3);
    const Float4 terms = normal * p0;
    return terms[0] + terms[1] + terms[2] < 0;
}

// Whether any triangle of a polygon's fan (its first vertex with each side beyond it, as it
// is drawn) faces the camera.
bool any_triangle_faces_camera(const Vec3* points, const int32_t* index, int count) {
    for (int i = 1; i + 1 < count; ++i) {
        const int32_t triangle[3] = {index[0], index[i], index[i + 1]};
        if (faces_camera(points, triangle, 3)) return true;
    }
    return false;
}

void draw_polygon(const Frame& frame, const RasterSurface& surface, int geometry,
                  const std::vector<RasterVertex>& screen) {
    size_t n = screen.size();
    if (n < 3 && geometry == geometry_solid) return;
    if (geometry == geometry_point_cloud) {
        for (const RasterVertex& p : screen) draw_point(frame.target, surface, p);
    } else if (geometry == geometry_wireframe) {
        for (size_t i = 0; i < n; ++i) draw_line(frame.target, surface, screen[i], screen[(i + 1) % n]);
    } else {
        for (size_t i = 1; i + 1 < n; ++i) {
            RasterVertex t[3] = {screen[0], screen[i], screen[i + 1]};
            draw_triangle(frame.target, surface, t);
        }
    }
}

// Lit once for the whole polygon (points and lines have no normal of their own).
bool lit_by_facet(const Polygon& polygon) { return polygon.material.light == light_facet || polygon.count < 3; }

RasterSurface surface_of(const Material& m) {
    RasterSurface surface;
    surface.colour = m.colour_index;
    if (const TextureData* t = m.texture ? kit().textures.get(m.texture) : nullptr) {
        surface.texels = t->frame_pixels();
        surface.width = t->width;
        surface.height = t->height;
        surface.colour = 0;
    }
    return surface;
}

bool same_surface(const RasterSurface& a, const RasterSurface& b) {
    return a.texels == b.texels && a.width == b.width && a.height == b.height && a.colour == b.colour;
}

void render_shape(const Frame& frame, const ShapeData& shape, const Mat& world, Scratch& s) {
    const CameraData& c = *frame.camera;
    const Projection projection(c);
    Mat mv = multiply(frame.view, world);
    const size_t n = shape.positions.size(), polygon_count = shape.polygons.size();
    if (polygon_count == 0) return;
    MODE13_CHECK(polygon_count <= UINT32_MAX >> polygon_number_shift, "%zu polygons", polygon_count);
    s.points.resize(n + 1);  // room for lanes_of to read past the last
    s.inside.resize(n);
    s.needs.assign(n, 0);
    s.vertices.resize(n);
    s.drawn.resize(polygon_count);
    s.drawn_first.resize(polygon_count);
    // Plain pointers: a byte stored through one could otherwise be any vector's own pointer,
    // read again after every store.
    Vec3* const points = s.points.data();
    uint8_t* const inside = s.inside.data();
    uint8_t* const needs = s.needs.data();
    uint32_t* const drawn_polygons = s.drawn.data();
    int32_t* const drawn_first = s.drawn_first.data();
    VertexState* const vertices = s.vertices.data();
    const Vec3* const normals = shape.normals.data();
    const auto* const uvs = shape.uvs.data();
    const int32_t* const indices = shape.indices.data();
    const Polygon* const polygons = shape.polygons.data();
    // Normals turn with the rotation part, its axes taken at length 1: a column of it a
    // vector of lanes, so that a normal's three sums go side by side.
    Float4 turn[3];
    for (int col = 0; col < 3; ++col) {
        double length = std::sqrt(mv.m[0][col] * mv.m[0][col] + mv.m[1][col] * mv.m[1][col] +
                                  mv.m[2][col] * mv.m[2][col]);
        for (int row = 0; row < 3; ++row) turn[col][row] = float(length > 0 ? mv.m[row][col] / length : 0);
        turn[col][3] = 0;
    }
    const PointTransform to_camera(mv);
    const FourPointTransform four_to_camera(mv);
    const ViewVolume view(c);
    const Vec3* const positions = shape.positions.data();
    // Four points at a time, each coordinate a vector of lanes; then those left over.
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Float4 x, y, z, camera[3];
        deinterleave(positions + i, &x, &y, &z);
        four_to_camera(x, y, z, camera);
        interleave(camera[0], camera[1], camera[2], points + i);
        view.inside4(camera[0], camera[1], camera[2], inside + i);
    }
    for (; i < n; ++i) {
        points[i] = to_camera(positions[i]);
        inside[i] = view.inside(points[i]);
    }
    // Which polygons are drawn (solid ones only when they face the camera: Newell's normal
    // against the direction from the eye; a bent one when any of its triangles does), what
    // their vertices are needed for, and which of them are ordinary. Those facing away come in
    // long runs, so the branch is well foreseen.
    const Material& first_material = polygons[0].material;
    bool same_vertex_light = true;  // every polygon drawn lit by vertex reflects as the first
    bool all_ordinary = true;       // and every one is ordinary, of the first's surface
    const int32_t first_texture = first_material.texture;
    const uint8_t first_colour = first_material.colour_index;
    size_t drawn_count = 0;
    for (size_t k = 0; k < polygon_count; ++k) {
        const Polygon& polygon = polygons[k];
        const Material& m = polygon.material;
        const int32_t* index = indices + polygon.first;
        const bool front = faces_camera(points, index, polygon.count);
        if (!front && m.geometry == geometry_solid &&
            !(polygon.bent && any_triangle_faces_camera(points, index, polygon.count)))
            continue;
        const bool triangle = polygon.count == 3;  // the most of them: no loops
        bool all_inside = true;
        if (triangle) {
            all_inside = inside[index[0]] & inside[index[1]] & inside[index[2]];
        } else {
            for (int i = 0; i < polygon.count; ++i) all_inside &= inside[index[i]] != 0;
        }
        const bool by_vertex = !lit_by_facet(polygon);
        const bool ordinary = triangle & all_inside & by_vertex & (m.geometry == geometry_solid);
        drawn_first[drawn_count] = polygon.first;
        drawn_polygons[drawn_count++] = uint32_t(k) << polygon_number_shift | (front ? polygon_front : 0) |
                                        (all_inside ? polygon_inside : 0) | (ordinary ? polygon_ordinary : 0);
        same_vertex_light &= !by_vertex || same_reflectances(m, first_material);
        all_ordinary &= ordinary & (m.texture == first_texture) & (m.colour_index == first_colour);
        const uint8_t need = uint8_t((all_inside ? needs_screen : 0) | (by_vertex ? needs_light : 0));
        if (triangle) {
            needs[index[0]] |= need, needs[index[1]] |= need, needs[index[2]] |= need;
        } else {
            for (int i = 0; i < polygon.count; ++i) needs[index[i]] |= need;
        }
    }
    // Those vertices, each worked out once however many polygons share it: projected here,
    // and those lit by vertex gathered and lit together below.
    LitPoints& lit = s.lit;
    lit.resize(n);
    size_t lit_count = 0;
    for (size_t v = 0; v < n; ++v) {
        if (needs[v] & needs_screen) vertices[v].screen = project(projection, points[v], uvs[v][0], uvs[v][1], 0);
        if (needs[v] & needs_light) {
            const Vec3& d = normals[v];
            lit.vertex[lit_count] = int32_t(v);
            lit.x[lit_count] = points[v].x, lit.y[lit_count] = points[v].y, lit.z[lit_count] = points[v].z;
            const Float4 normal = turn[0] * d.x + turn[1] * d.y + turn[2] * d.z;
            lit.normal_x[lit_count] = normal[0], lit.normal_y[lit_count] = normal[1],
            lit.normal_z[lit_count] = normal[2];
            ++lit_count;
        }
    }
    light_points(frame.lights, lit_count, lit);
    for (size_t i = 0; i < lit_count; ++i) {
        VertexState& vertex = vertices[lit.vertex[i]];
        vertex.received = {lit.diffuse[i], lit.specular[i]};
        // The light every polygon drawn with this vertex gives it, worked out once.
        if (same_vertex_light) vertex.screen.light = intensity_of(first_material, vertex.received) * full_light_level;
    }
    if (all_ordinary && same_vertex_light) {  // the most shapes: each triangle's vertices as they are
        const RasterSurface surface = surface_of(first_material);
        if (drawn_count == 0) return;
        auto gather = [&](size_t d, RasterVertex* to) {
            const int32_t* index = indices + drawn_first[d];
            to[0] = vertices[index[0]].screen, to[1] = vertices[index[1]].screen, to[2] = vertices[index[2]].screen;
        };
        if (raster_lanes_in_use()) {  // all of them at once, for the rasterizer to set up together
            std::vector<RasterVertex>& batched = s.batched;
            batched.resize(3 * drawn_count);
            for (size_t d = 0; d < drawn_count; ++d) gather(d, batched.data() + 3 * d);
            draw_triangles(frame.target, surface, batched.data(), int(drawn_count));
            return;
        }
        // Each triangle's vertices gathered while the one before it is drawn, so that the
        // rasterizer finds them already in place rather than waiting on the loads that find
        // them.
        RasterVertex t[2][3];
        RasterVertex *drawing = t[0], *next = t[1];
        gather(0, drawing);
        for (size_t d = 1; d < drawn_count; ++d) {
            gather(d, next);
            draw_triangle(frame.target, surface, drawing);
            std::swap(drawing, next);
        }
        draw_triangle(frame.target, surface, drawing);
        return;
    }
    int32_t surface_texture = -1;  // the material texture `surface` was made for
    RasterSurface surface;
    // Ordinary triangles of one surface in a row are drawn together, before anything else is,
    // where the rasterizer sets many up at once.
    const bool batching = raster_lanes_in_use();
    std::vector<RasterVertex>& batched = s.batched;
    batched.clear();
    auto draw_batched = [&] {
        draw_triangles(frame.target, surface, batched.data(), int(batched.size() / 3));
        batched.clear();
    };
    for (size_t d = 0; d < drawn_count; ++d) {
        const uint32_t state = drawn_polygons[d];
        const Polygon& polygon = polygons[state >> polygon_number_shift];
        const Material& m = polygon.material;
        const int32_t* index = indices + polygon.first;
        const bool front = state & polygon_front, all_inside = state & polygon_inside;
        if (m.texture != surface_texture || !m.texture) {
            const RasterSurface next = surface_of(m);
            if (!batched.empty() && !same_surface(next, surface)) draw_batched();
            surface = next;
            surface_texture = m.texture;
        }
        if ((state & polygon_ordinary) && same_vertex_light) {
            const RasterVertex t[3] = {vertices[index[0]].screen, vertices[index[1]].screen, vertices[index[2]].screen};
            if (batching) {
                batched.insert(batched.end(), t, t + 3);
            } else {
                draw_triangle(frame.target, surface, t);
            }
            continue;
        }
        if (!batched.empty()) draw_batched();
        const bool by_facet = lit_by_facet(polygon);
        float facet_intensity = 0;
        if (by_facet) {
            Vec3 centre;
            for (int i = 0; i < polygon.count; ++i) {
                centre.x += points[index[i]].x / polygon.count;
                centre.y += points[index[i]].y / polygon.count;
                centre.z += points[index[i]].z / polygon.count;
            }
            Vec3 unit = normalised(polygon_normal(points, index, polygon.count));
            // Seen from behind, points and lines are lit as the side seen; a solid polygon
            // drawn while facing away is a bent one's triangle that still faces the camera,
            // lit as the polygon's outside.
            if (!front && m.geometry != geometry_solid) unit = {-unit.x, -unit.y, -unit.z};
            facet_intensity = intensity_of(m, light_at(frame.lights, centre, unit));
        }
        auto vertex_intensity = [&](int vertex) {
            return by_facet ? facet_intensity : intensity_of(m, vertices[vertex].received);
        };
        auto screen_vertex = [&](int v) {
            RasterVertex r = vertices[v].screen;
            r.light = vertex_intensity(v) * full_light_level;
            return r;
        };
        // The polygon, or a piece of it: count of its vertex numbers.
        auto draw_vertices = [&](const int32_t* piece, int count) {
            if (all_inside && count == 3 && m.geometry == geometry_solid) {
                RasterVertex t[3] = {screen_vertex(piece[0]), screen_vertex(piece[1]), screen_vertex(piece[2])};
                draw_triangle(frame.target, surface, t);
                return;
            }
            s.screen.clear();
            if (all_inside) {
                for (int i = 0; i < count; ++i) s.screen.push_back(screen_vertex(piece[i]));
            } else {
                s.polygon.clear();
                for (int i = 0; i < count; ++i) {
                    int v = piece[i];
                    s.polygon.push_back({points[v], uvs[v][0], uvs[v][1], vertex_intensity(v)});
                }
                clip_polygon(c, &s.polygon, &s.clip_scratch);
                for (const ClipVertex& v : s.polygon)
                    s.screen.push_back(project(projection, v.p, v.u, v.v, v.intensity));
            }
            draw_polygon(frame, surface, m.geometry, s.screen);
        };
        if (polygon.bent && m.geometry == geometry_solid) {
            // Drawn as the fan of triangles it is, each culled by its own facing, so that one
            // facing the camera at the outline is drawn even where the whole polygon faces
            // away, and one facing away is not.
            for (int i = 1; i + 1 < polygon.count; ++i) {
                const int32_t triangle[3] = {index[0], index[i], index[i + 1]};
                if (faces_camera(points, triangle, 3)) draw_vertices(triangle, 3);
            }
            continue;
        }
        draw_vertices(index, polygon.count);
    }
    if (!batched.empty()) draw_batched();
}

void render_tree(const Frame& frame, int32_t handle, const Mat& parent, Scratch& s, int depth) {
    const ShapeData* shape = kit().shapes.get(handle);
    if (!shape || depth > deepest_tree) return;
    Mat world = multiply(parent, multiply(shape->modelling, shape->joint));
    render_shape(frame, *shape, world, s);
    for (int32_t child : shape->children) render_tree(frame, child, world, s, depth + 1);
}

}  // namespace

}  // namespace machine::kit3d

using namespace machine::kit3d;

void render_scene(Scene scene) {
    const SceneData* s = kit().scenes.get(int32_t(scene));
    CameraData* c = kit().cameras.get(kit().camera_being_updated);
    if (!s || !c) return;
    Frame frame;
    frame.camera = c;
    frame.target.picture = c->picture.data();
    frame.target.pitch = camera_picture_pitch;
    frame.target.depth = c->depth.data();
    frame.target.depth_pitch = picture_width;
    frame.target.clip_x0 = c->viewport_x;
    frame.target.clip_y0 = c->viewport_y;
    frame.target.clip_x1 = c->viewport_x + c->viewport_width;
    frame.target.clip_y1 = c->viewport_y + c->viewport_height;
    frame.target.colour_map = colour_map();
    frame.target.touched = c->depth_touched;
    // The view: rows are the camera's axes, then the move to its position.
    const Vec3 axes[3] = {c->right, c->up, c->back};
    for (int r = 0; r < 3; ++r) {
        frame.view.m[r][0] = axes[r].x;
        frame.view.m[r][1] = axes[r].y;
        frame.view.m[r][2] = axes[r].z;
        frame.view.m[r][3] = -(axes[r].x * c->position.x + axes[r].y * c->position.y + axes[r].z * c->position.z);
    }
    for (int32_t handle : s->lights)
        if (const LightData* light = kit().lights.get(handle))
            frame.lights.push_back({transform_point(frame.view, light->position), light->brightness});
    static Scratch scratch;  // reused from frame to frame: no allocation once it has grown
    for (int32_t handle : s->shapes) render_tree(frame, handle, Mat(), scratch, 0);
}