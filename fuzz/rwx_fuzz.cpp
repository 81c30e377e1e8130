// Shape scripts through the 3D kit's reader, then the shape built, drawn once and destroyed.
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit3d/kit_state.h"
#include "platform/kit3d.h"

// Parses the input as a script of the given length, since the bytes carry no terminating zero;
// input that yields no shape ends the run early.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Camera and scene are made on the first input and reused by later ones, so each shape that
    // was built has to be destroyed before returning.
    static Camera camera = [] {
        Camera c = create_camera(320, 200);
        move_camera(c, 0, 0, -8 * fixed_one);
        return c;
    }();
    static Scene scene = [] {
        Scene s = create_scene();
        add_light_to_scene(s, create_point_light(5 * fixed_one, 10 * fixed_one, 10 * fixed_one, fixed_one));
        return s;
    }();
    std::string reason;
    Shape shape = Shape(machine::kit3d::shape_from_script_text(reinterpret_cast<const char*>(data), size, &reason));
    if (shape == Shape::none) return 0;
    add_shape_to_scene(scene, shape);
    begin_camera_update(camera);
    render_scene(scene);
    end_camera_update(camera);
    update_reflection_coordinates(shape);
    int x, y, w, h;
    get_shape_screen_rectangle(shape, camera, &x, &y, &w, &h);
    destroy_shape(shape);
    return 0;
}
