// Writes shape scripts (.rwx text) in the subset the 3D kit reads: ModelBegin/End,
// ClumpBegin/End, ProtoBegin/End/Instance, Vertex with UV, Triangle, Quad, Polygon, Color,
// Surface, LightSampling, GeometrySampling, Texture, TransformBegin/End, Rotate, Translate.
#pragma once

#include <string>

#include "mesh.h"

namespace content {

std::string rwx_text(const Model& model);
bool write_rwx(const std::string& path, const Model& model);

}  // namespace content
