// The show's shapes, built as closed meshes whose polygons wind counter-clockwise as seen
// from outside, sized to fill much of the screen from 8 to 14 units away.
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

// Every shape of the catalogue, in the order they are written.
std::vector<ShapeFile> shape_files();

}  // namespace content
