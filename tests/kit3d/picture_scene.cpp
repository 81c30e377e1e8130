#include "picture_scene.h"

#include <cmath>
#include <cstdio>

#include "kit3d/kit_palette.h"
#include "kit3d/kit_state.h"
#include "kit3d/textures.h"

using namespace machine::kit3d;

std::string torus_script(int around, int across, double u_repeats, double v_repeats) {
    std::string s = "modelbegin\nclumpbegin\nlightsampling vertex\nsurface 0.4 0.7 0.6\ncolor 1 1 1\n";
    char line[160];
    const double two_pi = 6.283185307179586;
    for (int i = 0; i <= around; ++i)
        for (int j = 0; j <= across; ++j) {
            double u = two_pi * i / around, v = two_pi * j / across;
            double ring = 0.8 + 0.3 * std::cos(v);
            std::snprintf(line, sizeof line, "vertex %.6f %.6f %.6f uv %.6f %.6f\n", ring * std::cos(u),
                          ring * std::sin(u), 0.3 * std::sin(v), u_repeats * i / around, v_repeats * j / across);
            s += line;
        }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < across; ++j) {
            int a = i * (across + 1) + j + 1, b = (i + 1) * (across + 1) + j + 1;
            std::snprintf(line, sizeof line, "triangle %d %d %d\ntriangle %d %d %d\n", a, b, b + 1, a, b + 1, a + 1);
            s += line;
        }
    return s + "clumpend\nmodelend\n";
}

Texture checked_texture() {
    DecodedPicture picture;
    picture.width = picture.height = 64;
    picture.pixels.resize(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            bool check = ((x >> 3) ^ (y >> 3)) & 1;
            bool edge = (x & 7) == 0 || (y & 7) == 0;
            picture.pixels[y * 64 + x] = uint8_t(edge    ? ramp_colour(ramp_grey, 1)
                                                 : check ? ramp_colour(ramp_gold, 8)
                                                         : ramp_colour(ramp_blue, 7));
        }
    return Texture(create_texture(picture));
}

PictureScene build_picture_scene(int triangles) {
    PictureScene p;
    p.camera = create_camera(320, 200);
    set_camera_near_clip(p.camera, 6554);
    set_camera_viewport(p.camera, 0, 0, 320, 200);
    set_camera_view_window(p.camera, 13107, 9830);
    set_camera_background_colour(p.camera, 0, 0, 0);
    move_camera(p.camera, 0, 0, -8 * fixed_one);
    // 2 * around * across triangles, about five times as many round the ring as across it.
    int across = std::max(2, int(std::lround(std::sqrt(triangles / 10.0))));
    int around = std::max(3, triangles / (2 * across));
    std::string script = torus_script(around, across, 8, 2);
    std::string reason;
    p.shape = Shape(shape_from_script_text(script.data(), script.size(), &reason));
    for_each_polygon(p.shape, PolygonOperation::set_texture, int32_t(checked_texture()));
    p.scene = create_scene();
    add_light_to_scene(p.scene, create_point_light(-3 * fixed_one, 3 * fixed_one, 6 * fixed_one, fixed_one));
    add_shape_to_scene(p.scene, p.shape);
    p.turn = create_matrix();
    // A starting pose that shows the hole, the tube and the light's highlight.
    rotate_matrix(p.turn, fixed_one, 0, 0, -55 * fixed_one, combine_replace);
    transform_shape_joint(p.shape, p.turn, combine_after);
    rotate_matrix(p.turn, 0, fixed_one, 0, 20 * fixed_one, combine_replace);
    transform_shape_joint(p.shape, p.turn, combine_after);
    return p;
}

void paint_background(Camera camera) {
    uint8_t* picture = get_camera_picture(camera);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < camera_picture_pitch; ++x)
            picture[y * camera_picture_pitch + x] = uint8_t(((x + y) / 12) % 2 ? ramp_colour(ramp_teal, 3)
                                                                               : ramp_colour(ramp_violet, 2));
}

void render_picture_frame(const PictureScene& p) {
    rotate_matrix(p.turn, fixed_one, 0, 0, fixed_one / 2, combine_replace);
    transform_shape_joint(p.shape, p.turn, combine_after);
    rotate_matrix(p.turn, 0, fixed_one, 0, 58982, combine_replace);  // 0.9 degrees
    transform_shape_joint(p.shape, p.turn, combine_after);
    begin_camera_update(p.camera);
    render_scene(p.scene);
    end_camera_update(p.camera);
}
