// Placeholder definitions so that the program links while the kit is being written.
#include "platform/kit3d.h"

#include <cstring>

namespace {
// Gives the kit's calls bodies that draw nothing and load nothing. Matrices, lights, splines,
// scenes and cameras get handles from one shared counter, while shapes and textures come back as
// none and queries answer with zeros. No handle is remembered or checked, so destroying, moving or
// rendering has no effect and calls may come in any order.
int next_handle = 1;
// The first call gives 1 and the next 2, whatever kind of object asks. Destroying an object does
// not give its number back.
int32_t fresh() { return next_handle++; }
// Static storage, so it starts as zeros: 200 rows, each camera_picture_pitch bytes long.
uint8_t stub_picture[200 * camera_picture_pitch];
}  // namespace

int open_3d_kit(const char*) { return 0; }
void close_3d_kit() {}
Matrix create_matrix() { return Matrix(fresh()); }
void destroy_matrix(Matrix) {}
void set_matrix_identity(Matrix) {}
void translate_matrix(Matrix, FixedReal, FixedReal, FixedReal, int) {}
void rotate_matrix(Matrix, FixedReal, FixedReal, FixedReal, FixedReal, int) {}
void reset_modelling_transform() {}
Light create_point_light(FixedReal, FixedReal, FixedReal, FixedReal) { return Light(fresh()); }
void destroy_light(Light) {}
Spline create_spline(int, int, const FixedReal (*)[3]) { return Spline(fresh()); }
void destroy_spline(Spline) {}
// Both outputs are filled, so a caller never reads unset values. The tangent has no length, hence
// no direction to take from it.
void evaluate_spline(Spline, int, FixedReal, FixedReal point[3], FixedReal tangent[3]) {
    for (int i = 0; i < 3; ++i) point[i] = tangent[i] = 0;
}
Scene create_scene() { return Scene(fresh()); }
void destroy_scene(Scene) {}
void add_light_to_scene(Scene, Light) {}
void add_shape_to_scene(Scene, Shape) {}
void remove_shape_from_scene(Shape) {}
void render_scene(Scene) {}
Shape read_shape(const char*) { return Shape::none; }
void destroy_shape(Shape) {}
Shape duplicate_shape(Shape) { return Shape::none; }
Shape first_child_shape(Shape) { return Shape::none; }
void set_shape_read_surface(FixedReal, FixedReal, FixedReal) {}
void set_shape_read_colour(FixedReal, FixedReal, FixedReal) {}
void transform_shape(Shape, Matrix, int) {}
void transform_shape_joint(Shape, Matrix, int) {}
void get_shape_joint_transform(Shape, Matrix) {}
// The operation is never called, which agrees with shapes that have no vertices.
void for_each_polygon(Shape, PolygonOperation, int32_t) {}
int shape_vertex_count(Shape) { return 0; }
void get_vertex_position(Shape, int, FixedReal position[3]) { position[0] = position[1] = position[2] = 0; }
void get_vertex_normal(Shape, int, FixedReal normal[3]) { normal[0] = normal[1] = normal[2] = 0; }
void set_vertex_texture_coordinates(Shape, int, FixedReal, FixedReal) {}
void set_vertex_positions(Shape, int, const int32_t*, const FixedReal (*)[3]) {}
void update_reflection_coordinates(Shape) {}
// An empty rectangle at the origin. All four pointers are written unconditionally, so each must
// point to an int.
void get_shape_screen_rectangle(Shape, Camera, int* x, int* y, int* width, int* rows) {
    *x = *y = *width = *rows = 0;
}
Texture read_texture(const char*) { return Texture::none; }
void destroy_texture(Texture) {}
int texture_frame_count(Texture) { return 0; }
int get_texture_frame(Texture) { return 0; }
void set_texture_frame(Texture, int) {}
void set_texture_frame_step(Texture, int) {}
void advance_texture_frame(Texture) {}
Camera create_camera(int, int) { return Camera(fresh()); }
void destroy_camera(Camera) {}
void set_camera_near_clip(Camera, FixedReal) {}
void set_camera_viewport(Camera, int, int, int, int) {}
void set_camera_view_window(Camera, FixedReal, FixedReal) {}
void set_camera_background_colour(Camera, FixedReal, FixedReal, FixedReal) {}
void move_camera(Camera, FixedReal, FixedReal, FixedReal) {}
// Every camera shares this one buffer: what is written through one camera's pointer shows through
// another's. It lasts for the whole program and must not be freed.
uint8_t* get_camera_picture(Camera) { return stub_picture; }
void begin_camera_update(Camera) {}
void end_camera_update(Camera) {}
void clear_camera_picture(Camera) {}
void mark_camera_area(Camera, int, int, int, int) {}
void unmark_camera_area(Camera, int, int, int, int) {}
void show_camera_picture(Camera) {}
