#include "scenes/shape_motion.h"

Matrix steer_matrix;
Matrix placement_matrix;
int32_t morph_vertex_count;
FixedReal morph_deltas[3][160][3];
FixedReal morph_positions[160][3];
int32_t morph_vertex_numbers[160];
int32_t morph_step;
int32_t morph_leg;

void style_shape(Shape, int) {}
void build_morph_deltas() {}
void morph_step_shape() {}
void steer_shape() {}
void steer_rings() {}
