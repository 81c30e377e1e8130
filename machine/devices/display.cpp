// The display memory and the DAC, and the display's pacing: a completed frame waits for the
// next refresh boundary, palette writes cost display time and are presented at the refresh
// rate. The show never waits; this is where the machine's time passes.
#include "devices/display.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dos/clock.h"
#include "platform/check.h"
#include "settings/settings.h"

namespace machine::display {

namespace {

uint8_t display_memory[width * height];
uint8_t dac_table[256 * 3];
uint64_t frames = 0;
void (*presenter)(const PresentedFrame&) = nullptr;
// The refresh boundary of the last presentation; -1 before the first.
int64_t last_presented_refresh = -1;
// The DAC has changed since the last presentation.
bool palette_pending = false;

constexpr uint64_t dac_cost_us_per_colour = 3;
// The VGA mode's refresh, which also limits palette-only presentations when frames are unpaced.
constexpr double standard_refresh_hz = 70.086;

double refresh_hz() {
    double hz = settings().refresh_hz;
    return hz > 0 ? hz : standard_refresh_hz;
}

// Boundary k lies at k / hz seconds from the clock's start: its first whole microsecond.
uint64_t refresh_boundary_us(int64_t k, double hz) {
    MODE13_CHECK(hz > 0, "refresh rate %g Hz", hz);
    return static_cast<uint64_t>(std::ceil(static_cast<double>(k) * 1e6 / hz));
}

// The last boundary at or before the moment.
int64_t refresh_index_at(uint64_t moment, double hz) {
    MODE13_CHECK(hz > 0, "refresh rate %g Hz", hz);
    auto k = static_cast<int64_t>(std::floor(static_cast<double>(moment) * hz / 1e6));
    while (refresh_boundary_us(k + 1, hz) <= moment) ++k;
    while (k > 0 && refresh_boundary_us(k, hz) > moment) --k;
    return k;
}

void present(int64_t refresh) {
    last_presented_refresh = refresh;
    palette_pending = false;
    ++frames;
    PresentedFrame frame{display_memory, dac_table, frames, static_cast<uint32_t>(clock::now_us() / 10000)};
    if (presenter) presenter(frame);
}

// The part of first..first+count-1 that lies inside the DAC.
bool clip_dac_range(int* first, int* count) {
    int start = std::max(*first, 0);
    int end = std::min(*first + std::max(*count, 0), 256);
    if (start >= end) return false;
    *count = end - start;
    *first = start;
    MODE13_CHECK(*first >= 0 && *first + *count <= 256, "DAC colours %d to %d", *first, *first + *count - 1);
    return true;
}

}  // namespace

void set_presenter(void (*present)(const PresentedFrame& frame)) { presenter = present; }

uint8_t* memory() { return display_memory; }
const uint8_t* dac() { return dac_table; }

void write_dac(int first, int count, const uint8_t* rgb6) {
    int start = first, n = count;
    if (!clip_dac_range(&start, &n)) return;
    const uint8_t* source = rgb6 + (start - first) * 3;
    for (int i = 0; i < n * 3; ++i) dac_table[start * 3 + i] = source[i] & 63;

    clock::wait_until_us(clock::now_us() + dac_cost_us_per_colour * static_cast<uint64_t>(n));
    palette_pending = true;
    show_pending_palette();
}

void show_pending_palette() {
    if (!palette_pending) return;
    int64_t refresh = refresh_index_at(clock::now_us(), refresh_hz());
    if (refresh > last_presented_refresh) present(refresh);
}

void read_dac(int first, int count, uint8_t* rgb6) {
    int start = first, n = count;
    if (!clip_dac_range(&start, &n)) return;
    std::memcpy(rgb6 + (start - first) * 3, dac_table + start * 3, static_cast<size_t>(n) * 3);
}

void complete_frame() {
    uint64_t now = clock::now_us();
    if (settings().refresh_hz <= 0) {
        present(refresh_index_at(now, standard_refresh_hz));
        return;
    }
    double hz = settings().refresh_hz;
    // With a frame step of K (virtual clock only) the frame is shown K refreshes on, so that
    // a quick run passes through every phase in about 1/K of the frames.
    int64_t next = std::max(refresh_index_at(now, hz) + settings().frame_step, last_presented_refresh + 1);
    clock::wait_until_us(refresh_boundary_us(next, hz));
    present(next);
}

uint64_t presented_frames() { return frames; }

void reset() {
    std::memset(display_memory, 0, sizeof display_memory);
    std::memset(dac_table, 0, sizeof dac_table);
    frames = 0;
    last_presented_refresh = -1;
    palette_pending = false;
}

}  // namespace machine::display
