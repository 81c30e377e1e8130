/*
 * Gives a test case a known starting state and builds off-screen ports on request. SetUp clears
 * the faults before opening the kit, since a leftover open fault would fail it. TearDown closes
 * the kit before dropping the handed memory operations, so its blocks go back through the matching
 * release.
 */
#include "kit_fixture.h"

#include "dos/rtl_state.h"
#include "settings/settings.h"

void use_faults(const std::string& faults) {
    std::string error;
    ASSERT_TRUE(machine::load_settings_from("MODE13_FAULT=" + faults + "\n", &error)) << error;
}

void KitTest::SetUp() {
    use_faults("");
    machine::display::reset();
    machine::rtl::reset();
    ASSERT_EQ(open_2d_kit(320, 200, 8, 1), 0);
    screen = current_port();
    ASSERT_NE(screen, nullptr);
}

void KitTest::TearDown() {
    close_2d_kit();
    set_kit_memory_operations(nullptr, nullptr);
    use_faults("");
}

void fill_screen_with_pattern() {
    // Values run from 1 to 254, so neither 0 nor 255 occurs in the pattern.
    for (int y = 0; y < machine::display::height; ++y)
        for (int x = 0; x < machine::display::width; ++x) screen_pixel(x, y) = uint8_t(1 + (x * 7 + y * 13) % 254);
}

MemoryPort make_memory_port(int width, int height) {
    MemoryPort memory;
    memory.bitmap = allocate_bitmap_record();
    memory.port = allocate_port_record();
    EXPECT_NE(memory.bitmap, nullptr);
    EXPECT_NE(memory.port, nullptr);
    // The expectations above do not stop the function, so a half-filled result can reach the
    // caller.
    if (!memory.bitmap || !memory.port) return memory;
    memory.bitmap->width = int16_t(width);
    memory.bitmap->height = int16_t(height);
    memory.bitmap->bits_per_pixel = 8;
    memory.bitmap->planes = 1;
    EXPECT_EQ(init_memory_bitmap(memory.bitmap), 0);
    init_port(memory.port);
    attach_bitmap(memory.bitmap);
    set_port_size(width, height);
    set_clip_rectangle(port_rectangle());
    return memory;
}

void release_memory_port(MemoryPort& memory) {
    release_port_record(memory.port);
    release_bitmap_record(memory.bitmap);
    memory = MemoryPort{};
}
