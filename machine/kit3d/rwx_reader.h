// Reading shape scripts (.rwx) into a tree of clumps, before the kit turns them into shapes.
//
// The subset read: ModelBegin/End, ClumpBegin/End (each clump a child), ProtoBegin/End and
// ProtoInstance, Vertex x y z [UV u v], Triangle, Quad, Polygon n ..., Color, Surface,
// Ambient, Diffuse, Specular, LightSampling, GeometrySampling, Texture name|NULL, Transform
// (16 numbers, translation last), Translate, Rotate, Scale, Identity, TransformBegin/End and
// AttributeBegin/End. Keywords in any case, '#' starts a comment, other keywords are skipped.
// Vertices are placed by the transform in force when they are declared; vertex numbers count
// from 1 within their clump (within a proto, from the proto's first vertex).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "kit3d/kit_state.h"

namespace machine::kit3d {

struct ScriptPolygon {
    int first = 0, count = 0;  // into ScriptClump::indices
    Material material;         // texture left 0; the name is in texture_name
    std::string texture_name;  // as the script wrote it, "" for none
};

struct ScriptClump {
    std::vector<Vec3> positions;
    std::vector<std::array<float, 2>> uvs;
    std::vector<int32_t> indices;  // 0-based vertex positions in this clump
    std::vector<ScriptPolygon> polygons;
    std::vector<ScriptClump> children;
};

// Limits that keep a hostile script from taking the machine's memory.
constexpr size_t largest_script_bytes = 4 << 20;
constexpr int most_script_vertices = 1 << 18;
constexpr int most_script_polygons = 1 << 19;
constexpr int most_polygon_vertices = 256;
constexpr int deepest_clump_nesting = 64;
constexpr int deepest_proto_nesting = 8;
constexpr int most_script_clumps = 4096;
// The work a script may cause: each statement executed (inside proto instances too) and each
// polygon corner costs one. Each costs at least two bytes of text, so a script that uses
// no protos stays well inside; only protos instanced within protos reach it.
constexpr long most_script_work = long(largest_script_bytes);

// The model: a clump holding what lies outside any clump, with the top clumps as children.
// False, with a one-line reason, for a malformed script.
bool parse_shape_script(const char* text, size_t size, const Material& defaults, const Mat& start_transform,
                        ScriptClump* model, std::string* reason);

}  // namespace machine::kit3d
