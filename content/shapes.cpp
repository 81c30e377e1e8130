// Shape construction.
//
// Sections: mesh builders; the rings; the morph forms; spiked balls; facet cube; hex logs;
// sizes that fit the scenes.
#include "shapes.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace content {

namespace {

// ---- mesh builders --------------------------------------------------------------------

// A torus around the z axis (facing the camera): major radius big, tube radius small.
Clump torus(double big, double small, int around, int tube) {
    Clump c;
    for (int i = 0; i < around; ++i) {
        double a = i * 2 * M_PI / around;
        for (int j = 0; j < tube; ++j) {
            double b = j * 2 * M_PI / tube;
            double r = big + small * std::cos(b);
            c.vertices.push_back({r * std::cos(a), r * std::sin(a), small * std::sin(b)});
            c.uvs.push_back({double(i) / around, double(j) / tube});
        }
    }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < tube; ++j) {
            int i1 = (i + 1) % around, j1 = (j + 1) % tube;
            c.polygons.push_back({i * tube + j, i1 * tube + j, i1 * tube + j1, i * tube + j1});
        }
    return c;
}

// A sphere-like grid: poles at +y and -y, rings of `around` vertices between them; the
// position of each grid point comes from a function of (latitude 0..pi, longitude 0..2pi).
// Vertex order: north pole, the rings from north to south, south pole.
Clump lat_long(int rings, int around, const std::function<Vec3(double, double)>& at) {
    // Texture coordinates wrap the grid once: u round the axis, v from pole to pole.
    Clump c;
    c.vertices.push_back(at(0, 0));
    c.uvs.push_back({0.5, 0});
    for (int r = 1; r <= rings; ++r)
        for (int i = 0; i < around; ++i) {
            c.vertices.push_back(at(M_PI * r / (rings + 1), 2 * M_PI * i / around));
            c.uvs.push_back({double(i) / around, double(r) / (rings + 1)});
        }
    c.vertices.push_back(at(M_PI, 0));
    c.uvs.push_back({0.5, 1});
    const int south = int(c.vertices.size()) - 1;
    auto ring = [around](int r, int i) { return 1 + (r - 1) * around + (i % around); };
    // Longitude runs from +x towards -z (seen from above, counter-clockwise about +y is
    // x -> -z), so the winding below faces outwards.
    for (int i = 0; i < around; ++i) c.polygons.push_back({0, ring(1, i), ring(1, i + 1)});
    for (int r = 1; r < rings; ++r)
        for (int i = 0; i < around; ++i)
            c.polygons.push_back({ring(r, i), ring(r + 1, i), ring(r + 1, i + 1), ring(r, i + 1)});
    for (int i = 0; i < around; ++i) c.polygons.push_back({south, ring(rings, i + 1), ring(rings, i)});
    return c;
}

Vec3 direction(double lat, double lon) {
    return {std::sin(lat) * std::cos(lon), std::cos(lat), -std::sin(lat) * std::sin(lon)};
}

// Subdivided icosahedron on the unit sphere, triangles outward.
Clump icosphere(int subdivisions) {
    const double t = (1 + std::sqrt(5.0)) / 2;
    Clump c;
    c.vertices = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                  {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (Vec3& v : c.vertices) v = normalised(v);
    c.polygons = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                  {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                  {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    for (int s = 0; s < subdivisions; ++s) {
        std::map<std::pair<int, int>, int> middle;
        auto mid = [&](int a, int b) {
            auto key = std::minmax(a, b);
            auto found = middle.find(key);
            if (found != middle.end()) return found->second;
            c.vertices.push_back(normalised(c.vertices[a] + c.vertices[b]));
            return middle[key] = int(c.vertices.size()) - 1;
        };
        std::vector<std::vector<int>> next;
        for (const auto& p : c.polygons) {
            int a = mid(p[0], p[1]), b = mid(p[1], p[2]), d = mid(p[2], p[0]);
            next.push_back({p[0], a, d});
            next.push_back({p[1], b, a});
            next.push_back({p[2], d, b});
            next.push_back({a, b, d});
        }
        c.polygons = std::move(next);
    }
    return c;
}

// Replaces every triangle by a three-sided spike rising from its centre to `height`.
Clump spiked(const Clump& base, double base_radius, double height) {
    Clump c;
    for (const Vec3& v : base.vertices) c.vertices.push_back(v * base_radius);
    for (const auto& p : base.polygons) {
        Vec3 centre = (base.vertices[p[0]] + base.vertices[p[1]] + base.vertices[p[2]]) * (1.0 / 3);
        c.vertices.push_back(normalised(centre) * height);
        int apex = int(c.vertices.size()) - 1;
        for (int k = 0; k < 3; ++k) c.polygons.push_back({p[k], p[(k + 1) % 3], apex});
    }
    return c;
}

// A hexagonal prism along x from -half to +half, split into `segments` lengths; each
// segment's hexagon may turn by `twist` radians more than the one before.
Clump hex_log(double half, double radius, int segments, double twist) {
    Clump c;
    c.facets = true;
    for (int s = 0; s <= segments; ++s) {
        double x = -half + 2 * half * s / segments;
        for (int k = 0; k < 6; ++k) {
            double a = k * M_PI / 3 + twist * s;
            c.vertices.push_back({x, radius * std::cos(a), radius * std::sin(a)});
        }
    }
    // Around +x the hexagon runs from +y towards +z, which is counter-clockwise seen from -x.
    for (int s = 0; s < segments; ++s)
        for (int k = 0; k < 6; ++k) {
            int a = s * 6 + k, b = s * 6 + (k + 1) % 6;
            c.polygons.push_back({a, b, b + 6, a + 6});
        }
    c.polygons.push_back({5, 4, 3, 2, 1, 0});  // the end at -x
    int last = segments * 6;
    c.polygons.push_back({last, last + 1, last + 2, last + 3, last + 4, last + 5});
    return c;
}

// ---- the rings ------------------------------------------------------------------------

Model rings() {
    static const Vec3 colours[5] = {
        {1.0, 0.78, 0.2}, {0.9, 0.2, 0.25}, {0.2, 0.8, 0.9}, {0.4, 0.9, 0.3}, {0.85, 0.3, 0.9}};
    const double radii[5] = {1.12, 0.9, 0.7, 0.52, 0.36};
    Model model{"Five rings, each the first child of the ring around it", {}, "piece", {}};
    Clump* parent = nullptr;
    for (int i = 0; i < 5; ++i) {
        Clump ring = torus(radii[i], 0.075, 28, 6);
        ring.colour = colours[i];
        ring.surface = Surface{0.35, 0.65, 0.6};
        ring.comment = "ring " + std::to_string(i + 1);
        if (!parent) {
            model.root = ring;
            parent = &model.root;
        } else {
            parent->children.push_back(ring);
            parent = &parent->children.back();
        }
    }
    return model;
}

// ---- the morph forms ------------------------------------------------------------------

// All three use the same grid, so vertex v of one is vertex v of the others.
constexpr int morph_rings = 10;
constexpr int morph_around = 15;  // 2 + 10 * 15 = 152 vertices

Model morph_form(int form) {
    std::function<Vec3(double, double)> at;
    if (form == 0) {  // s8b: a ball with eight soft ridges round its middle
        at = [](double lat, double lon) {
            double r = 1.15 + 0.16 * std::sin(8 * lon) * std::pow(std::sin(lat), 3);
            return direction(lat, lon) * r;
        };
    } else if (form == 1) {  // s8c: a twisted spinning top, wide round its middle, pointed above and below
        at = [](double lat, double lon) {
            double w = 1.5 * std::pow(1 - std::fabs(std::cos(lat)), 0.8);
            double turn = lon + 0.7 * std::cos(lat);
            return Vec3{w * std::cos(turn), 1.1 * std::cos(lat), -w * std::sin(turn)};
        };
    } else {  // s8: a figure of eight, two lobes on the vertical axis
        at = [](double lat, double lon) {
            Vec3 d = direction(lat, lon);
            double waist = 0.25 + 0.75 * std::pow(std::fabs(std::sin(2 * lat)), 0.8);
            return Vec3{d.x * 0.75 * waist, d.y * 1.3, d.z * 0.75 * waist};
        };
    }
    static const char* const titles[3] = {"Morph form 1: ridged ball", "Morph form 2: spinning top",
                                          "Morph form 3: figure of eight"};
    Model model{titles[form], {}, "piece", lat_long(morph_rings, morph_around, at)};
    return model;
}

// ---- spiked balls ----------------------------------------------------------------------

Model spike_ball() { return {"Ball of eighty short spikes", {}, "piece", spiked(icosphere(1), 0.95, 1.45)}; }

Model long_spikes() { return {"Star of twenty long spikes", {}, "piece", spiked(icosphere(0), 0.75, 1.6)}; }

Model urchin() {
    // Every fourth triangle of the subdivided ball rises into a tall needle; the rest stay
    // as the ball's skin.
    Clump base = icosphere(1);
    Clump c = base;
    std::vector<std::vector<int>> polygons;
    for (size_t i = 0; i < base.polygons.size(); ++i) {
        const auto& p = base.polygons[i];
        if (i % 4 != 3) {
            polygons.push_back(p);
            continue;
        }
        Vec3 centre = (base.vertices[p[0]] + base.vertices[p[1]] + base.vertices[p[2]]) * (1.0 / 3);
        c.vertices.push_back(normalised(centre) * 1.75);
        int apex = int(c.vertices.size()) - 1;
        for (int k = 0; k < 3; ++k) polygons.push_back({p[k], p[(k + 1) % 3], apex});
    }
    c.polygons = std::move(polygons);
    return {"Urchin: a ball with needles", {}, "piece", c};
}

// ---- facet cube ------------------------------------------------------------------------

Model facet_cube() {
    // A cube, each of its six faces a 3 x 3 grid of flat facets, so that the light shows each
    // facet; sized to its scene it spans about -0.96..0.96, and the texture lies once across
    // each face. Each face has vertices of its own, shared by its facets only: the styling
    // projects the texture along each vertex's normal, and a vertex shared with another face
    // would take a normal between the two and fold the texture near the face's borders.
    const int n = 3;
    const double h = 1.2;
    Clump c;
    c.facets = true;
    std::map<std::tuple<int, int, int, int>, int> index;
    int face = 0;
    auto vertex = [&](int i, int j, int k) {
        auto key = std::make_tuple(face, i, j, k);
        auto found = index.find(key);
        if (found != index.end()) return found->second;
        c.vertices.push_back({-h + 2 * h * i / n, -h + 2 * h * j / n, -h + 2 * h * k / n});
        return index[key] = int(c.vertices.size()) - 1;
    };
    // For each face: the fixed axis and side, and two in-face axes (a, b) with a x b outward.
    for (int axis = 0; axis < 3; ++axis)
        for (int side = 0; side < 2; ++side, ++face) {
            int a = (axis + 1) % 3, b = (axis + 2) % 3;
            if (side == 0) std::swap(a, b);
            for (int s = 0; s < n; ++s)
                for (int t = 0; t < n; ++t) {
                    auto at = [&](int ds, int dt) {
                        int co[3];
                        co[axis] = side * n;
                        co[a] = s + ds;
                        co[b] = t + dt;
                        return vertex(co[0], co[1], co[2]);
                    };
                    c.polygons.push_back({at(0, 0), at(1, 0), at(1, 1), at(0, 1)});
                }
        }
    return {"Cube of six faceted faces", {}, "piece", c};
}

// ---- hex logs --------------------------------------------------------------------------

Model straight_log() { return {"Hexagonal log", {}, "piece", hex_log(1.5, 0.7, 5, 0)}; }

Model twisted_log() { return {"Twisted hexagonal log", {}, "piece", hex_log(1.5, 0.75, 8, M_PI / 24)}; }

Model log_jack() {
    // Three logs crossing at right angles, one shared piece placed three times.
    Model model{"Three crossed hexagonal logs", hex_log(1.35, 0.42, 3, 0), "log", {}};
    model.root.facets = true;
    model.root.proto_copies = {{{0, 1, 0}, 0, {}}, {{0, 0, 1}, 90, {}}, {{0, 1, 0}, 90, {}}};
    return model;
}

// ---- sizes that fit the scenes ----------------------------------------------------------

// The scenes refresh only a window of the background picture around their shape, so a shape
// turned any way must stay inside it, or the pixels it draws beyond it are never restored.
// How far from its centre each may reach, with a few pixels to spare, seen through the
// camera's view window (0.2 x 0.15 at distance 1 onto 320 x 200):
// - the rings, about 8.4 units away over a 215 x 170 window;
// - the morph forms, the hex logs and the spiked balls, 9 units away over 220 x 180;
// - the facet cube, about 14.4 units away over 200 x 170.
constexpr double rings_reach = 1.0;
constexpr double shape_reach = 1.13;
constexpr double cube_reach = 1.66;

double clump_reach(const Clump& clump) {
    double reach = 0;
    for (const Vec3& v : clump.vertices) reach = std::max(reach, length(v));
    for (const Clump& child : clump.children) reach = std::max(reach, clump_reach(child));
    return reach;
}

void scale_clump(Clump& clump, double k) {
    for (Vec3& v : clump.vertices) v = v * k;
    for (ProtoPlacement& copy : clump.proto_copies) copy.offset = copy.offset * k;
    for (Clump& child : clump.children) scale_clump(child, k);
}

Model scaled(Model model, double k) {
    scale_clump(model.root, k);
    if (model.proto) scale_clump(*model.proto, k);
    return model;
}

Model fitted(Model model, double reach) {
    double k = reach / model_reach(model);
    return scaled(std::move(model), k);
}

}  // namespace

double model_reach(const Model& model) {
    double reach = clump_reach(model.root);
    // A copy of the proto reaches at most as far as its offset and the proto together.
    std::vector<const Clump*> pending = {&model.root};
    while (model.proto && !pending.empty()) {
        const Clump* clump = pending.back();
        pending.pop_back();
        for (const ProtoPlacement& copy : clump->proto_copies)
            reach = std::max(reach, length(copy.offset) + clump_reach(*model.proto));
        for (const Clump& child : clump->children) pending.push_back(&child);
    }
    return reach;
}

std::vector<ShapeFile> shape_files() {
    // The morph forms share one scale, so that the morph keeps their proportions; every blend
    // of two forms lies within the farther of the two.
    const Model forms[3] = {morph_form(0), morph_form(1), morph_form(2)};
    const double morph_scale = shape_reach /
                               std::max({model_reach(forms[0]), model_reach(forms[1]), model_reach(forms[2])});
    return {
        {"5rings.rwx", fitted(rings(), rings_reach)},         {"s8b.rwx", scaled(forms[0], morph_scale)},
        {"s8c.rwx", scaled(forms[1], morph_scale)},           {"s8.rwx", scaled(forms[2], morph_scale)},
        {"spikball.rwx", fitted(spike_ball(), shape_reach)},  {"ravspik1.rwx", fitted(long_spikes(), shape_reach)},
        {"ravspik2.rwx", fitted(urchin(), shape_reach)},      {"facet6.rwx", fitted(facet_cube(), cube_reach)},
        {"hexlog1.rwx", fitted(straight_log(), shape_reach)}, {"hexlog2.rwx", fitted(twisted_log(), shape_reach)},
        {"hexlog3.rwx", fitted(log_jack(), shape_reach)},
    };
}

}  // namespace content
