// Shared set-up for the 2D kit's tests: a fresh display and an open kit for every case, and
// helpers for memory ports and screen pixels.
#pragma once

#include "devices/display.h"
#include "platform/kit2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Replaces the machine faults for the cases that follow.
void use_faults(const std::string& faults);

class KitTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    Port* screen = nullptr;
};

inline uint8_t& screen_pixel(int x, int y) { return machine::display::memory()[y * machine::display::width + x]; }
inline std::vector<uint8_t> screen_copy() {
    const uint8_t* m = machine::display::memory();
    return std::vector<uint8_t>(m, m + machine::display::width * machine::display::height);
}
// Fills the screen with a pattern of nonzero values that differ from pixel to pixel.
void fill_screen_with_pattern();

// A port on a memory bitmap of its own, current after creation.
struct MemoryPort {
    Bitmap* bitmap = nullptr;
    Port* port = nullptr;
    uint8_t& at(int x, int y) const { return bitmap->pixels[long(y) * bitmap->pitch + x]; }
};
MemoryPort make_memory_port(int width, int height);
void release_memory_port(MemoryPort& memory);

// Rectangles as test parameters print as their corners.
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x0 << ", " << r.y0 << ", " << r.x1 << ", " << r.y1 << ")";
}
