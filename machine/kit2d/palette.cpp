// Palette ranges between the show's 16-bit PaletteEntry values and the DAC's 6-bit colours.
// Writing keeps each component's top 6 bits; reading gives the 6-bit value in the top bits
// (c6 << 10), so a range read and written back leaves the DAC as it was.
#include "devices/display.h"
#include "kit2d/kit_state.h"

namespace {

bool range_ok(int first, int last, const void* entries) {
    return entries && first >= 0 && first <= last && last <= 255;
}

}  // namespace

int write_palette_range(int first, int last, const PaletteEntry* entries) {
    if (!range_ok(first, last, entries)) return machine::kit2d::error_bad_range;
    int count = last - first + 1;
    uint8_t rgb6[256 * 3];
    for (int i = 0; i < count; ++i) {
        rgb6[i * 3 + 0] = uint8_t(entries[i].red >> 10);
        rgb6[i * 3 + 1] = uint8_t(entries[i].green >> 10);
        rgb6[i * 3 + 2] = uint8_t(entries[i].blue >> 10);
    }
    machine::display::write_dac(first, count, rgb6);
    return 0;
}

int read_palette_range(int first, int last, PaletteEntry* entries) {
    if (!range_ok(first, last, entries)) return machine::kit2d::error_bad_range;
    int count = last - first + 1;
    uint8_t rgb6[256 * 3];
    machine::display::read_dac(first, count, rgb6);
    for (int i = 0; i < count; ++i)
        entries[i] = PaletteEntry{uint16_t(rgb6[i * 3 + 0] << 10), uint16_t(rgb6[i * 3 + 1] << 10),
                                  uint16_t(rgb6[i * 3 + 2] << 10)};
    return 0;
}
