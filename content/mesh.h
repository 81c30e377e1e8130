// Shapes as the generator builds them: vertices, polygons and materials of one clump, with
// child clumps nested inside it, ready for the shape script writer.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace content {

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator*(Vec3 a, double k) { return {a.x * k, a.y * k, a.z * k}; }
Vec3 cross(Vec3 a, Vec3 b);
double dot(Vec3 a, Vec3 b);
double length(Vec3 a);
Vec3 normalised(Vec3 a);

struct Surface {
    double ambient = 0.5, diffuse = 0.6, specular = 0.3;
};

// Placement of a proto's copy inside a clump: rotation about an axis, then a translation.
struct ProtoPlacement {
    Vec3 axis{0, 1, 0};
    double degrees = 0;
    Vec3 offset{};
};

struct Clump {
    std::string comment;  // written as a # line before the clump
    std::vector<Vec3> vertices;
    std::vector<std::array<double, 2>> uvs;    // empty, or one per vertex
    std::vector<std::vector<int>> polygons;    // vertex numbers from 0, counter-clockwise
                                               // as seen from outside
    std::optional<Vec3> colour;                // none: the reader's default colour
    std::optional<Surface> surface;            // none: the reader's default reflectances
    bool facets = false;                       // light sampled per facet, not per vertex
    std::vector<ProtoPlacement> proto_copies;  // copies of the model's proto in this clump
    std::vector<Clump> children;
};

struct Model {
    std::string title;
    std::optional<Clump> proto;  // one shared piece, placed by proto_copies
    std::string proto_name = "piece";
    Clump root;
};

}  // namespace content
