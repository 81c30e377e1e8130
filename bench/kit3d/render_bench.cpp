// Frames of the turning torus: clear the picture and the depth buffer, turn, render. The
// argument is the number of triangles (200, 1000 and 5000, as the peer measures).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "kit3d/raster.h"
#include "picture_scene.h"

static void BM_TorusFrame(benchmark::State& state) {
    close_3d_kit();
    open_3d_kit("DOS");
    PictureScene scene = build_picture_scene(int(state.range(0)));
    for (auto _ : state) {
        std::memset(get_camera_picture(scene.camera), 0, 200 * camera_picture_pitch);
        render_picture_frame(scene);
        benchmark::DoNotOptimize(get_camera_picture(scene.camera)[100 * camera_picture_pitch + 160]);
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    close_3d_kit();
}
BENCHMARK(BM_TorusFrame)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same frames drawn without the rasterizer's vector lanes, as on a processor without them.
static void BM_TorusFrameWithoutLanes(benchmark::State& state) {
    machine::kit3d::use_raster_lanes(false);
    BM_TorusFrame(state);
    machine::kit3d::use_raster_lanes(true);
}
BENCHMARK(BM_TorusFrameWithoutLanes)->Arg(200)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

// The same frames on each vector target of this processor (BM_TorusFrame/AVX2/200 and so on),
// as on a processor whose widest target it is.
static const bool each_target_registered = [] {
    for (const std::string& target : machine::kit3d::raster_lane_targets())
        benchmark::RegisterBenchmark(("BM_TorusFrame/" + target).c_str(),
                                     [target](benchmark::State& state) {
                                         machine::kit3d::use_raster_lanes(target);
                                         BM_TorusFrame(state);
                                         machine::kit3d::use_raster_lanes(true);
                                     })
            ->Arg(200)
            ->Arg(1000)
            ->Arg(5000)
            ->Unit(benchmark::kMicrosecond);
    return true;
}();
