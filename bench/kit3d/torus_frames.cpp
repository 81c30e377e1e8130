// A fixed number of frames of the benchmark's torus, for profilers that count rather than time
// (valgrind --tool=callgrind --toggle-collect='render_picture_frame*'): the benchmark runs as
// many frames as its clock asks for, so its counts cannot be compared from one build to the
// next. The rasterizer works on the widest vector target the processor has (valgrind shows
// the program no 512-bit vectors, so under it that is AVX2 at most), or on the one named
// (the same pixels, other instructions); `none` takes the one-at-a-time paths.
// Usage: kit3d_torus_frames [frames] [triangles] [target]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kit3d/raster.h"
#include "picture_scene.h"

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 100;
    const int triangles = argc > 2 ? std::atoi(argv[2]) : 1000;
    if (argc > 3 && std::string(argv[3]) == "none") {
        machine::kit3d::use_raster_lanes(false);
    } else if (argc > 3 && !machine::kit3d::use_raster_lanes(std::string(argv[3]))) {
        std::fprintf(stderr, "kit3d_torus_frames: this processor has no vector target %s\n", argv[3]);
        return 2;
    }
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(triangles);
    unsigned checksum = 0;
    for (int i = 0; i < frames; ++i) {
        std::memset(get_camera_picture(scene.camera), 0, 200 * camera_picture_pitch);
        render_picture_frame(scene);
        // Every pixel, so that a change of what the renderer draws shows.
        const uint8_t* picture = get_camera_picture(scene.camera);
        for (int k = 0; k < 200 * camera_picture_pitch; ++k) checksum = checksum * 31 + picture[k];
    }
    const char* target = machine::kit3d::raster_lanes_target();
    std::printf("%d frames of %d triangles (%s), checksum %u\n", frames, triangles, target ? target : "no lanes",
                checksum);
    close_3d_kit();
    return 0;
}
