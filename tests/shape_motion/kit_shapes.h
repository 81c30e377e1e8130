// Shapes and textures put straight into the 3D kit's tables, so that the motion can be
// checked on known vertices without shape scripts.
#pragma once

#include <memory>
#include <vector>

#include "kit3d/kit_state.h"
#include "platform/kit3d.h"

using machine::kit3d::kit;
using machine::kit3d::ShapeData;
using machine::kit3d::Vec3;

// Builds shapes and textures as plain data, hands them to the kit's tables, which take ownership,
// and returns the handle. A shape is one polygon using the vertices in order, with normals along
// +z unless given; data_of then reaches it for linking or checking.
inline Shape make_shape(const std::vector<Vec3>& positions, const std::vector<Vec3>& normals = {}) {
    auto data = std::make_unique<ShapeData>();
    data->positions = positions;
    data->normals = normals.empty() ? std::vector<Vec3>(positions.size(), Vec3{0, 0, 1}) : normals;
    data->uvs.assign(positions.size(), {0.0f, 0.0f});
    for (int32_t i = 0; i < int32_t(positions.size()); ++i) data->indices.push_back(i);
    data->polygons.push_back(machine::kit3d::Polygon{0, int(positions.size()), {}});
    return Shape(kit().shapes.add(std::move(data)));
}

inline ShapeData& data_of(Shape shape) { return *kit().shapes.get(int32_t(shape)); }

// Links both ways, by handle, so that the kit can walk down or up the chain.
inline void add_child(Shape parent, Shape child) {
    data_of(parent).children.push_back(int32_t(child));
    data_of(child).parent = int32_t(parent);
}

// Two frames of 4 by 4 pixels make the 32 bytes.
inline Texture make_texture(int step) {
    auto data = std::make_unique<machine::kit3d::TextureData>();
    data->width = data->height = 4;
    data->frame_count = 2;
    data->step = step;
    data->pixels.assign(32, 0);
    return Texture(kit().textures.add(std::move(data)));
}
