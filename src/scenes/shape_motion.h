// Shape styling and motion: textures projected onto a shape, the morph of shape 1 through its
// three forms, and the mouse steering of the shapes and the rings.
#pragma once

#include <cstdint>

#include "platform/kit3d.h"

extern Matrix steer_matrix;      // scratch matrix of steer_shape and the shape scenes
extern Matrix placement_matrix;  // scratch matrix of steer_rings and the placements

extern int32_t morph_vertex_count;  // vertices of shape 1 when read (the kit's shape_vertex_count)
extern FixedReal morph_deltas[3][160][3];
extern FixedReal morph_positions[160][3];
extern int32_t morph_vertex_numbers[160];
extern int32_t morph_step;
extern int32_t morph_leg;

void style_shape(Shape shape, int texture_index);
void build_morph_deltas();
void morph_step_shape();
void steer_shape();
void steer_rings();
