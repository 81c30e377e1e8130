// The show's shapes, built as closed meshes whose polygons wind counter-clockwise as seen
// from outside, each sized to fill much of its scene's background window and, turned any
// way, to stay inside it.
#pragma once

#include <string>
#include <vector>

#include "mesh.h"

namespace content {

constexpr int morph_vertex_limit = 159;

struct ShapeFile {
    std::string name;  // with ".rwx"
    Model model;
};

// How far the shape reaches from its centre (proto copies included).
double model_reach(const Model& model);

// Every shape of the catalogue, in the order they are written.
std::vector<ShapeFile> shape_files();

}  // namespace content
