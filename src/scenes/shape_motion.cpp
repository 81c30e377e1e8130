// Shape styling and motion: projected texture coordinates, the endless morph of shape 1 and
// the mouse steering of the shapes and the rings, all through the 3D kit.
#include "scenes/shape_motion.h"

#include <cstdio>
#include <cstdlib>

#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "platform/check.h"
#include "show/frame_input.h"
#include "show/show_state.h"

Matrix steer_matrix;
Matrix placement_matrix;

int32_t morph_vertex_count;
FixedReal morph_deltas[3][160][3];
FixedReal morph_positions[160][3];
int32_t morph_vertex_numbers[160];
int32_t morph_step;
int32_t morph_leg;

namespace {

constexpr int morph_legs = 3;
constexpr int morph_steps_per_leg = 10;
constexpr int32_t morph_table_last = 159;  // the tables hold vertex numbers 1..159

// The vertices that morph: all of shape 1's, or none when the tables cannot hold them all
// (a morph of only some of them would tear the mesh apart).
int morph_vertices() {
    return morph_vertex_count >= 0 && morph_vertex_count <= morph_table_last ? morph_vertex_count : 0;
}

// (p + 1) / 2 in 16.16.
FixedReal half_of_one_plus(long long p) { return static_cast<FixedReal>((p + fixed_one) / 2); }
// (1 - q) / 2 in 16.16.
FixedReal half_of_one_minus(long long q) { return static_cast<FixedReal>((fixed_one - q) / 2); }

void rotate_into_joint(Shape shape, Matrix matrix, FixedReal ax, FixedReal ay, float degrees) {
    rotate_matrix(matrix, ax, ay, 0, to_fixed(degrees), combine_replace);
    transform_shape_joint(shape, matrix, combine_after);
}

}  // namespace

void style_shape(Shape shape, int texture_index) {
    MODE13_CHECK(texture_index >= 0 && texture_index < 5, "texture %d", texture_index);
    Texture texture = texture_table[texture_index];
    set_texture_frame_step(texture, 0);

    // Planar projection along the dominant axis of each vertex normal: a shape spanning
    // -1..1 maps onto the whole texture once.
    int count = shape_vertex_count(shape);
    for (int v = 1; v <= count; ++v) {
        FixedReal position[3] = {0, 0, 0};
        FixedReal normal[3] = {0, 0, 0};
        get_vertex_position(shape, v, position);
        get_vertex_normal(shape, v, normal);
        long long nx = std::llabs(normal[0]);
        long long ny = std::llabs(normal[1]);
        long long nz = std::llabs(normal[2]);
        long long p = position[0];
        long long q = position[1];
        if (nx > ny && nx > nz) {
            p = position[2];
        } else if (ny >= nx && ny > nz) {
            q = position[2];
        }
        set_vertex_texture_coordinates(shape, v, half_of_one_plus(p), half_of_one_minus(q));
    }
    for_each_polygon(shape, PolygonOperation::set_texture, static_cast<int32_t>(texture));
    for_each_polygon(shape, PolygonOperation::set_geometry_sampling, geometry_solid);
}

// A target that is missing, or has fewer vertices than shape 1, would have its missing
// vertices read as the origin and pull shape 1 out of shape; then no leg moves at all, so
// that shape 1 keeps its own form. So it does when it has more vertices than the tables hold.
void build_morph_deltas() {
    int n = morph_vertices();
    bool targets_complete = shape_vertex_count(shape_table[2]) >= n && shape_vertex_count(shape_table[3]) >= n;
    char reason[128];
    if (morph_vertex_count > morph_table_last) {
        std::snprintf(reason, sizeof reason, "keeps its form: %d vertices, more than the %d a morph can move",
                      static_cast<int>(morph_vertex_count), static_cast<int>(morph_table_last));
        explain_shape_kept(shape_table[1], reason);
    } else if (!targets_complete) {
        std::snprintf(reason, sizeof reason,
                      "keeps its form: a form it morphs into is missing or has fewer than its %d vertices", n);
        explain_shape_kept(shape_table[1], reason);
    }
    for (int k = 0; k < morph_legs; ++k) {
        Shape source = shape_table[k + 1];
        Shape target = k == 2 ? shape_table[1] : shape_table[k + 2];
        for (int v = 1; v <= n; ++v) {
            FixedReal p[3] = {0, 0, 0};
            FixedReal q[3] = {0, 0, 0};
            get_vertex_position(source, v, p);
            get_vertex_position(target, v, q);
            for (int c = 0; c < 3; ++c) {
                long long difference = targets_complete ? static_cast<long long>(q[c]) - p[c] : 0;
                morph_deltas[k][v][c] = static_cast<FixedReal>(difference / 10);
            }
            if (k == 0) {
                for (int c = 0; c < 3; ++c) morph_positions[v][c] = p[c];
                morph_vertex_numbers[v] = v;
            }
        }
    }
}

// The leg changes before the tenth call's step is added, so from load the first leg gets
// nine steps and every later leg ten.
void morph_step_shape() {
    if (++morph_step >= morph_steps_per_leg) {
        morph_step = 0;
        if (++morph_leg >= morph_legs) morph_leg = 0;
    }
    int n = morph_vertices();
    for (int v = 1; v <= n; ++v) {
        for (int c = 0; c < 3; ++c) morph_positions[v][c] += morph_deltas[morph_leg][v][c];
    }
    set_vertex_positions(shape_table[1], n, &morph_vertex_numbers[1], &morph_positions[1]);
}

void steer_shape() {
    if (shape_slot < 0 || shape_slot > 4) return;
    Shape shape = shape_table[shape_slot];
    float sign = static_cast<float>(steer_sign);
    float a = steer_speed_x * 0.25f * sign;
    float b = steer_speed_y * 0.25f * sign;
    rotate_into_joint(shape, steer_matrix, fixed_one, 0, b);
    rotate_into_joint(shape, steer_matrix, 0, fixed_one, -a);
}

// With the cascade on, each nested ring takes the x turn on top of its parent's, so the
// deeper a ring lies the faster it turns; the y turn goes to the outer ring only.
void steer_rings() {
    Shape rings = shape_table[0];
    float a = steer_speed_x * 0.25f;
    float b = steer_speed_y * 0.125f;
    rotate_into_joint(rings, placement_matrix, fixed_one, 0, b);
    if (rings_cascade) {
        Shape ring = rings;
        for (int level = 0; level < 4; ++level) {
            ring = first_child_shape(ring);
            if (ring == Shape::none) break;
            transform_shape_joint(ring, placement_matrix, combine_after);
        }
    }
    rotate_into_joint(rings, placement_matrix, 0, fixed_one, -a);
}
