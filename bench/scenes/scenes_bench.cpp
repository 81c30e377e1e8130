// One frame of each of the twelve scene renderers, as the show runs it: the show started up
// in the generated content folder, headless, unpaced and on the virtual clock, each scene
// in the phases whose switches and 3D world change its work, at a moment of its phase.
//
// Each case first runs warm-up frames (fly-ins arrive, stars grow), then times single
// frames. Reported per repetition: the mean frame (the benchmark's own time) and the median
// and 90th percentile of the single frames (counters, in microseconds); run with
// repetitions to get their medians over the repetitions.
//
// The open-ended scenes end after a fixed run of frames (the row reveal after 101, the wipe
// after 17), and the twin shapes drift towards the camera for 1742 frames of a paced show:
// these cases play their run over and over, putting the scene's counter (or the shapes'
// depth) back where the run starts, untimed, so that every timed frame is one frame of the
// run and the mean is the run's time divided by its frames.
//
// The program pins itself to the one processor it starts on.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "assets/assets.h"
#include "display/surfaces.h"
#include "platform/kit3d.h"
#include "scenes/scenes.h"
#include "scenes/shape_motion.h"
#include "show/show_state.h"
#include "show_phases.h"

namespace {

// What is done, untimed, before the frame numbered `frame` (counted from the first warm-up
// frame) of a case.
using BeforeFrame = void (*)(long frame);

struct SceneCase {
    const char* name;
    int phase;
    uint32_t show_time;  // pinned before every frame
    void (*frame)();
    BeforeFrame before = nullptr;
    long run_frames = 0;  // a case that replays a run times a whole number of runs
};

constexpr long warm_up_frames = 300;
constexpr long timed_frames = 3000;

// ---- the open-ended runs --------------------------------------------------------------

constexpr long reveal_run = 101;  // rows 1..100, then the frame that ends the phase
constexpr long wipe_run = 17;     // widths 20..340; the last one ends the phase
constexpr long twin_drift_run = 1742;
constexpr int32_t wipe_step = 20;

void row_reveal_position(long frame) {
    reveal_count = static_cast<int32_t>(frame % reveal_run);
    effect_done = 0;
}

void wipe_position(long frame) {
    wipe_count = static_cast<int32_t>(wipe_step * (frame % wipe_run));
    effect_done = 0;
}

void reveal_mode_position(long frame) {
    wipe_count = static_cast<int32_t>(frame % reveal_run);
    effect_done = 0;
}

void intro_picture_frame(long) { phase_first_frame = 1; }

// The drift starts with both shapes at the origin, where the reflective shape's fly-in left
// them.
void twin_drift_position(long frame) {
    if (frame % twin_drift_run != 0) return;
    translate_matrix(steer_matrix, 0, 0, 0, combine_replace);
    transform_shape(shape_table[1], steer_matrix, combine_replace);
    transform_shape(shape_table[2], steer_matrix, combine_replace);
}

// ---- the cases, in show order -----------------------------------------------------------

const SceneCase scene_cases[] = {
    // 2D scenes
    {"intro_bars/phase_4_all_bars", 4, 1400, intro_bars_frame},
    {"intro_bars/phase_4_first_frame_with_picture", 4, 1400, intro_bars_frame, intro_picture_frame},
    {"rotating_stars/phase_7_pulsing", 7, 5000, rotating_stars_frame},
    {"wave_lines/phase_8", 8, 6100, wave_lines_frame},
    {"wave_lines/phase_9_drift", 9, 6400, wave_lines_frame},
    {"orbiting_discs/phase_12", 12, 8000, orbiting_discs_frame},
    // 3D scenes
    {"row_reveal/phase_13_whole_run", 13, 8700, row_reveal_frame, row_reveal_position, reveal_run},
    {"shape_approach/phase_14", 14, 9500, shape_approach_frame},
    {"shape_approach/phase_15_cascade", 15, 11000, shape_approach_frame},
    {"wipe_reveal/phase_16_wipe_whole_run", 16, 11180, wipe_reveal_frame, wipe_position, wipe_run},
    {"animated_texture/phase_17_window", 17, 12000, animated_texture_frame},
    {"wipe_reveal/phase_18_reveal_whole_run", 18, 12540, wipe_reveal_frame, reveal_mode_position, reveal_run},
    {"shape_over_background/phase_20", 20, 14000, shape_over_background_frame},
    {"shape_over_background/phase_21_morph", 21, 15000, shape_over_background_frame},
    {"shape_over_background/phase_22_fade_bands", 22, 16500, shape_over_background_frame},
    {"shape_over_background/phase_23_textured", 23, 18000, shape_over_background_frame},
    {"reflective_shape/phase_24_shape_4", 24, 19100, reflective_shape_frame},
    {"reflective_shape/phase_25_shape_2", 25, 20600, reflective_shape_frame},
    {"twin_shapes/phase_26_drift_whole_run", 26, 22000, twin_shapes_frame, twin_drift_position, twin_drift_run},
    {"twin_shapes/phase_26_random_depths", 26, 23650, twin_shapes_frame},
    // 2D again
    {"quadrant_pan/phase_27_whole", 27, 25000, quadrant_pan_frame},
    {"quadrant_pan/phase_28_quadrants", 28, 26000, quadrant_pan_frame},
    {"quadrant_pan/phase_29_palette_hits", 29, 27000, quadrant_pan_frame},
    // 3D again
    {"animated_texture/phase_30_backdrop", 30, 29000, animated_texture_frame},
    {"animated_texture/phase_31_backdrop_spline", 31, 30000, animated_texture_frame},
    // 2D at the end
    {"quadrant_pan/phase_32_standing_view", 32, 31000, quadrant_pan_frame},
    {"quadrant_pan/phase_33_standing_view_hits", 33, 32500, quadrant_pan_frame},
};

double microseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double quantile(std::vector<double> values, double q) {
    if (values.empty()) return 0;
    auto at = values.begin() + static_cast<long>(q * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

void run_case(benchmark::State& state, const SceneCase& c) {
    std::string error;
    if (!bring_up_show(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    if (!enter_phase(c.phase)) {
        state.SkipWithError("phases run forward only: run the cases in show order");
        return;
    }
    set_morph_as_phase_begins(c.phase);
    long frame = 0;
    auto one_frame = [&] {
        if (c.before) c.before(frame);
        ++frame;
        pin_show_time(c.show_time);
    };
    for (long i = 0; i < warm_up_frames; ++i) {
        one_frame();
        c.frame();
    }
    // The replayed runs start at their beginning.
    if (c.run_frames) frame = 0;

    std::vector<double> frame_us;
    frame_us.reserve(size_t(state.max_iterations));
    for (auto _ : state) {
        one_frame();
        auto start = std::chrono::steady_clock::now();
        c.frame();
        auto elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
        frame_us.push_back(microseconds(elapsed));
    }
    state.counters["median_us"] = quantile(frame_us, 0.5);
    state.counters["p90_us"] = quantile(frame_us, 0.9);
}

// The frames of a run go to one processor, so that they are not moved between caches.
void pin_to_current_processor() {
    int processor = sched_getcpu();
    if (processor < 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(processor, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) std::perror("sched_setaffinity");
}

}  // namespace

int main(int argc, char** argv) {
    pin_to_current_processor();
    for (const SceneCase& c : scene_cases) {
        long frames = c.run_frames ? (timed_frames + c.run_frames - 1) / c.run_frames * c.run_frames : timed_frames;
        benchmark::RegisterBenchmark(c.name, [&c](benchmark::State& state) { run_case(state, c); })
            ->Iterations(frames)
            ->UseManualTime()
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
