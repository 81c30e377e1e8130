// The display memory and the DAC.
#include "kit2d/display.h"

#include <cstring>

namespace machine::display {

namespace {
// Holds the picture and its palette in static arrays that memory() and dac() expose directly, so
// the pointers stay valid for the whole run. Palette entries go in and out in runs, and a counter
// records completed frames.
uint8_t display_memory[width * height];
uint8_t dac_table[256 * 3];
uint64_t frames = 0;
}  // namespace

uint8_t* memory() { return display_memory; }
const uint8_t* dac() { return dac_table; }

// Entries past 255 are dropped: first 250 with count 10 writes six. A negative first is not
// caught.
void write_dac(int first, int count, const uint8_t* rgb6) {
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c) dac_table[(first + i) * 3 + c] = rgb6[i * 3 + c] & 63;
}

void read_dac(int first, int count, uint8_t* rgb6) {
    for (int i = 0; i < count && first + i < 256; ++i)
        for (int c = 0; c < 3; ++c) rgb6[i * 3 + c] = dac_table[(first + i) * 3 + c];
}

void complete_frame() { ++frames; }

uint64_t presented_frames() { return frames; }

void reset() {
    std::memset(display_memory, 0, sizeof display_memory);
    std::memset(dac_table, 0, sizeof dac_table);
    frames = 0;
}

}  // namespace machine::display
