// The 3D kit as the show sees it: shapes read from shape scripts, textures, lights, splines,
// matrices, scenes and the camera with its 8-bit picture.
//
// Every object is a handle into the kit's tables. The value 0 is the empty handle; a
// destroyed or empty handle makes every operation on it do nothing.
//
// Sections: types; opening; matrices; lights, splines, scenes; shapes; textures; camera.
#pragma once

#include <cstdint>

// ---- types ---------------------------------------------------------------------------

// Signed 16.16 fixed point: 0x10000 is 1.0.
using FixedReal = int32_t;
constexpr FixedReal fixed_one = 0x10000;

enum class Shape : int32_t { none = 0 };
enum class Texture : int32_t { none = 0 };
enum class Matrix : int32_t { none = 0 };
enum class Light : int32_t { none = 0 };
enum class Spline : int32_t { none = 0 };
enum class Camera : int32_t { none = 0 };
enum class Scene : int32_t { none = 0 };

// How a matrix is combined with the one already there.
constexpr int combine_replace = 1;
constexpr int combine_before = 2;  // in the shape's own frame
constexpr int combine_after = 3;   // in the parent's frame

constexpr int geometry_point_cloud = 1;
constexpr int geometry_wireframe = 2;
constexpr int geometry_solid = 3;
constexpr int light_facet = 1;
constexpr int light_vertex = 2;

constexpr int spline_closed = 2;

// Polygon operations of for_each_polygon.
enum class PolygonOperation : int {
    set_ambient,            // value: FixedReal reflectance
    set_diffuse,            // value: FixedReal reflectance
    set_specular,           // value: FixedReal reflectance
    set_geometry_sampling,  // value: 1, 2 or 3
    set_light_sampling,     // value: 1 or 2
    set_texture,            // value: a Texture handle (0 for none)
};

// ---- opening -------------------------------------------------------------------------

// Opens the kit on the named device; installs the kit's colours in the display palette.
// 0 on success.
int open_3d_kit(const char* device);
void close_3d_kit();

// ---- matrices ------------------------------------------------------------------------

Matrix create_matrix();  // identity
void destroy_matrix(Matrix matrix);
void set_matrix_identity(Matrix matrix);
void translate_matrix(Matrix matrix, FixedReal x, FixedReal y, FixedReal z, int combine);
// Rotation about an axis (need not be of unit length) by an angle in degrees.
void rotate_matrix(Matrix matrix, FixedReal axis_x, FixedReal axis_y, FixedReal axis_z, FixedReal degrees, int combine);
// The kit's current modelling transform, applied to shapes as they are read.
void reset_modelling_transform();

// ---- lights, splines, scenes ---------------------------------------------------------

Light create_point_light(FixedReal x, FixedReal y, FixedReal z, FixedReal brightness);
void destroy_light(Light light);

// A spline of this kind through count control points (x, y, z each); none on failure.
Spline create_spline(int kind, int count, const FixedReal (*points)[3]);
void destroy_spline(Spline spline);
// The point (and tangent) of the path at t (0..1); t = 0 and t = 1 give the first point.
void evaluate_spline(Spline spline, int mode, FixedReal t, FixedReal point[3], FixedReal tangent[3]);

Scene create_scene();
void destroy_scene(Scene scene);
void add_light_to_scene(Scene scene, Light light);
void add_shape_to_scene(Scene scene, Shape shape);
void remove_shape_from_scene(Shape shape);  // the shape lives on, undrawn
void render_scene(Scene scene);             // into the camera being updated

// ---- shapes --------------------------------------------------------------------------

// Reads a shape script found along the kit's search path; none when it cannot be read.
// The search path is the working directory; names are bare file names (no '/', '\', ':' or
// ".."), in read_shape, read_texture and in the scripts, where a texture name without an
// extension gets ".bmp". Polygons that face the camera wind counter-clockwise as it sees
// them; solid polygons facing away are not drawn.
Shape read_shape(const char* name);
void destroy_shape(Shape shape);  // its children go with it
// A new shape in no scene with its own copy of geometry, materials and transforms.
Shape duplicate_shape(Shape shape);
Shape first_child_shape(Shape shape);  // none when it has no child

// Materials given to the polygons of shapes read from now on, where the script says none.
void set_shape_read_surface(FixedReal ambient, FixedReal diffuse, FixedReal specular);
void set_shape_read_colour(FixedReal red, FixedReal green, FixedReal blue);

void transform_shape(Shape shape, Matrix matrix, int combine);        // modelling transform
void transform_shape_joint(Shape shape, Matrix matrix, int combine);  // joint transform
void get_shape_joint_transform(Shape shape, Matrix matrix);

void for_each_polygon(Shape shape, PolygonOperation operation, int32_t value);

// Vertices are numbered from 1.
int shape_vertex_count(Shape shape);
void get_vertex_position(Shape shape, int vertex, FixedReal position[3]);
void get_vertex_normal(Shape shape, int vertex, FixedReal normal[3]);
void set_vertex_texture_coordinates(Shape shape, int vertex, FixedReal u, FixedReal v);
// Sets count vertices (numbers in vertex_numbers) at once; recomputes normals and bounds.
void set_vertex_positions(Shape shape, int count, const int32_t* vertex_numbers, const FixedReal (*positions)[3]);

// Says on standard error, under MODE13_DEBUG=kit3d, why the show leaves a shape as it is
// (a morph it cannot take whole), naming the file the shape was read from. It changes nothing
// the show sees.
void explain_shape_kept(Shape shape, const char* reason);

// Texture coordinates from the way each vertex's normal points in the world:
// u = (1 - N.x) / 2, v = (1 - N.y) / 2.
void update_reflection_coordinates(Shape shape);

// The screen rectangle that the shape's bounding box covers as seen through the camera,
// clipped to the viewport.
void get_shape_screen_rectangle(Shape shape, Camera camera, int* x, int* y, int* width, int* rows);

// ---- textures ------------------------------------------------------------------------

Texture read_texture(const char* name);
void destroy_texture(Texture texture);  // detached from the polygons that wear it
int texture_frame_count(Texture texture);
int get_texture_frame(Texture texture);
void set_texture_frame(Texture texture, int frame);  // refused at or past the frame count
void set_texture_frame_step(Texture texture, int step);
void advance_texture_frame(Texture texture);  // frame = (frame + step) mod frame count

// ---- camera --------------------------------------------------------------------------

constexpr int camera_picture_pitch = 324;

Camera create_camera(int width, int height);  // none on failure
void destroy_camera(Camera camera);
void set_camera_near_clip(Camera camera, FixedReal distance);
void set_camera_viewport(Camera camera, int x, int y, int width, int height);
void set_camera_view_window(Camera camera, FixedReal half_width, FixedReal half_height);
void set_camera_background_colour(Camera camera, FixedReal red, FixedReal green, FixedReal blue);
// Along the camera's own axes. A new camera stands at the origin looking along -z, up +y.
void move_camera(Camera camera, FixedReal side, FixedReal up, FixedReal forward);

// 200 rows of 324 bytes of 8-bit colour indices; 320 columns are the picture.
uint8_t* get_camera_picture(Camera camera);

void begin_camera_update(Camera camera);
void end_camera_update(Camera camera);
// Marked areas take the background colour and are unmarked; the next show still shows them.
void clear_camera_picture(Camera camera);
// Per 32 x 32 tile: mark takes every tile the rectangle touches, unmark only tiles wholly
// inside it. Rectangles are clipped to the picture.
void mark_camera_area(Camera camera, int x, int y, int width, int height);
void unmark_camera_area(Camera camera, int x, int y, int width, int height);
// Marked tiles, and those cleared since the last show, reach the display; marks stay.
// Completes a frame.
void show_camera_picture(Camera camera);
