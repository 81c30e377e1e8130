// The 3D half of the catalogue: the light, the flight spline, the shapes and the textures,
// read in the catalogue's order with the random choices in their places.
#include "assets/assets.h"
#include "assets/fixed_real.h"
#include "platform/rtl.h"
#include "scenes/shape_motion.h"

namespace {

// The lengths of these four tables are repeated as the bounds of random_below further down. A name
// added here is never drawn until its bound grows, and one removed leaves a null pointer to be
// drawn.
const char* const texture2_files[7] = {"tex91.bmp",  "tex181.bmp", "tex161.bmp", "tex171.bmp",
                                       "tex151.bmp", "tex131.bmp", "tex101.bmp"};
const char* const texture3_files[6] = {"machinrw.bmp", "rtexan10.bmp", "bumptext.bmp",
                                       "cylitext.bmp", "eyecube2.bmp", "tornadrw.bmp"};
const char* const shape2_files[3] = {"spikball.rwx", "ravspik1.rwx", "ravspik2.rwx"};
const char* const shape4_files[3] = {"hexlog1.rwx", "hexlog2.rwx", "hexlog3.rwx"};

}  // namespace

void set_reflectances(Shape shape, double ambient, double diffuse, double specular) {
    // to_fixed scales by 65536, so a reflectance of 0.5 is passed as 32768.
    for_each_polygon(shape, PolygonOperation::set_ambient, to_fixed(ambient));
    for_each_polygon(shape, PolygonOperation::set_diffuse, to_fixed(diffuse));
    for_each_polygon(shape, PolygonOperation::set_specular, to_fixed(specular));
}

void create_flight_spline() {
    const FixedReal points[4][3] = {
        {0, 0, 0},
        {to_fixed(-1.0), to_fixed(2.0), to_fixed(-4.0)},
        {to_fixed(-2.0), to_fixed(-1.0), to_fixed(1.0)},
        {to_fixed(2.0), to_fixed(2.0), to_fixed(3.0)},
    };
    flight_spline = create_spline(spline_closed, 4, points);
    // There is no running on without the spline: a failure ends the program here, before any shape
    // or texture is read.
    if (flight_spline == Spline::none) {
        print_out("Create spline failed");
        exit_program(-1);
    }
}

void load_shapes_and_textures() {
    scene_light = create_point_light(to_fixed(5.0), to_fixed(10.0), to_fixed(10.0), to_fixed(1.0));
    create_flight_spline();

    // The rings stand far back at z = -100; the shape approach scene brings them in.
    shape_table[0] = read_shape("5rings.rwx");
    placement_matrix = create_matrix();
    set_matrix_identity(placement_matrix);
    // The matrix now holds only the move, -100.0 being -6553600 in 16.16, and the next call puts
    // it on the rings. placement_matrix is shared and keeps this move after the load.
    translate_matrix(placement_matrix, 0, 0, to_fixed(-100.0), combine_replace);
    transform_shape(shape_table[0], placement_matrix, combine_replace);

    texture_table[0] = read_texture("tex111.bmp");
    texture_table[1] = read_texture("check.bmp");

    // Makes the next random_below seed the generator, even if one was called earlier. The draws
    // then follow in a fixed order, texture 2, texture 3, shape 2, shape 4, so moving one changes
    // what the others receive from the same seed.
    seed_pending = 1;
    texture_table[2] = read_texture(texture2_files[random_below(7)]);
    texture_table[3] = read_texture(texture3_files[random_below(6)]);
    texture_table[4] = read_texture("rtexan.bmp");
    set_texture_frame(texture_table[3], 9);
    set_texture_frame_step(texture_table[4], 1);

    set_shape_read_surface(to_fixed(1.0), to_fixed(0.5), to_fixed(1.0));
    set_shape_read_colour(0, to_fixed(0.1), to_fixed(0.6));

    // Shape 1 morphs through the three forms read here; 2 and 3 serve only as targets.
    shape_table[1] = read_shape("s8b.rwx");
    shape_table[2] = read_shape("s8c.rwx");
    shape_table[3] = read_shape("s8.rwx");
    // The count comes from shape 1 alone. build_morph_deltas takes no arguments, so the count and
    // the three forms are put in their globals before it is called.
    morph_vertex_count = shape_vertex_count(shape_table[1]);
    build_morph_deltas();
    // The targets go only once the deltas are built, and before slots 2 and 3 are filled again
    // below, which would lose their handles.
    destroy_shape(shape_table[2]);
    destroy_shape(shape_table[3]);

    shape_table[2] = read_shape(shape2_files[random_below(3)]);
    shape_table[3] = read_shape("facet6.rwx");
    shape_table[4] = read_shape(shape4_files[random_below(3)]);

    steer_matrix = create_matrix();
    set_matrix_identity(steer_matrix);

    // Starts at 1, leaving the rings in slot 0 with the surface they were read with.
    for (int s = 1; s <= 4; ++s) {
        style_shape(shape_table[s], 0);
        set_reflectances(shape_table[s], 0.5, 0.6, 0.7);
    }
    // Has to follow the loop, which gave shape 3 style 0 like the others.
    style_shape(shape_table[3], 3);
    style_shape(shape_table[4], 0);
}
