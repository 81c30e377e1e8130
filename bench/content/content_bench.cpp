// How long each part of the content takes to make, without writing files.
#include <benchmark/benchmark.h>

#include "catalogue.h"
#include "music/score.h"

namespace {

void pictures(benchmark::State& state) {
    // Handing the result to DoNotOptimize keeps the compiler from dropping the call as unused
    // work.
    for (auto _ : state) benchmark::DoNotOptimize(content::picture_files());
}
BENCHMARK(pictures)->Unit(benchmark::kMillisecond);

void textures(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::texture_pictures());
}
BENCHMARK(textures)->Unit(benchmark::kMillisecond);

void shapes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::shape_files());
}
BENCHMARK(shapes)->Unit(benchmark::kMillisecond);

void show_music(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(content::music::show_music());
}
// The count is fixed at two, so the library does not search for an iteration count by running the
// music again and again.
BENCHMARK(show_music)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
