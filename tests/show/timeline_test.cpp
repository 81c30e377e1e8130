// The timeline's own steps: the final fade, the point list reset, and a show whose Escape
// came before the first frame (every loop runs no frame, the transitions still run except
// the guarded blocks, and no fade).
#include <cstring>

#include "assets/assets.h"
#include "display/palette_effects.h"
#include "display/surfaces.h"
#include "dos/rtl_state.h"
#include "platform/rtl.h"
#include "show/show.h"
#include "show/show_state.h"
#include "show_test_machine.h"

namespace {

using Timeline = ShowTestMachine;

TEST_F(Timeline, FinalFadeDarkensAllButColour255InFullWrites) {
    for (PaletteEntry& e : output_palette) e = {0xFFFF, 0xFFFF, 0xFFFF};
    output_palette[255] = {0xFC00, 0x8000, 0x0400};
    effect_done = 0;
    uint64_t start_us = machine::clock::now_us();

    final_fade();

    const uint16_t last_value = 65535 - 64 * 1023;
    for (int i = 0; i < 255; ++i) {
        ASSERT_EQ(output_palette[i].red, last_value) << i;
        ASSERT_EQ(output_palette[i].blue, last_value) << i;
    }
    uint8_t dac[256 * 3];
    machine::display::read_dac(0, 256, dac);
    for (int i = 0; i < 255 * 3; ++i) ASSERT_EQ(dac[i], 0) << "component " << i;
    EXPECT_EQ(dac[255 * 3 + 0], 0xFC00 >> 10);
    EXPECT_EQ(dac[255 * 3 + 1], 0x8000 >> 10);
    EXPECT_EQ(dac[255 * 3 + 2], 0x0400 >> 10);
    EXPECT_EQ(effect_done, 1);

    // Each write of all 256 colours costs the display 3 us a colour: the elapsed virtual
    // time shows that 1024 whole-palette writes were made, no fewer and no more.
    uint64_t elapsed = machine::clock::now_us() - start_us;
    EXPECT_GE(elapsed, 1024u * 256 * 3);
    EXPECT_LT(elapsed, 1025u * 256 * 3);
}

TEST_F(Timeline, ResetPointListsLaysPointListBFlat) {
    for (Point& p : point_list_b) p = {-7, 99};
    reset_point_lists();
    for (int i = 0; i <= 40; ++i) {
        EXPECT_EQ(point_list_b[i].x, 8 * i);
        EXPECT_EQ(point_list_b[i].y, 0);
    }
}

TEST_F(Timeline, EscapeBeforeTheFirstFrameRunsTheTransitionsButNoFrameAndNoFade) {
    // The timeline resumes the track that start-up began.
    find_cd_drives();
    machine::display::reset();

    for (uint8_t*& picture : background_images) picture = static_cast<uint8_t*>(heap_allocate(64));
    for (WholeFile& picture : intro_pictures) picture = {static_cast<uint8_t*>(heap_allocate(64)), 64};
    for (PaletteEntry& e : render_palette) e = {0xFFFF, 0xFFFF, 0xFFFF};
    for (Point& p : point_list_b) p = {-7, 99};
    palette_choice = 0;
    shape_slot = 1;
    animation_backdrop = 0;
    effect_done = 0;
    quit_requested = 1;
    uint64_t frames_before = machine::display::presented_frames();

    run_show_timeline();

    EXPECT_EQ(machine::display::presented_frames(), frames_before) << "no frame and no palette write";
    uint8_t dac[256 * 3];
    machine::display::read_dac(0, 256, dac);
    for (int i = 0; i < 256 * 3; ++i) ASSERT_EQ(dac[i], 0) << "the guarded palette writes ran";
    EXPECT_EQ(effect_done, 0) << "the final fade ran";

    // The unguarded steps of the transitions and the table still ran, in order.
    for (uint8_t* picture : background_images) EXPECT_EQ(picture, nullptr);
    for (const WholeFile& picture : intro_pictures) EXPECT_EQ(picture.bytes, nullptr);
    EXPECT_EQ(point_list_b[40].x, 320);
    EXPECT_EQ(palette_choice, 1);
    EXPECT_EQ(pan_variant, 2);
    EXPECT_EQ(spline_flight, 1);
    // Transition T7 is skipped whole: its shape slot and backdrop switch are not set.
    EXPECT_EQ(shape_slot, 2);
    EXPECT_EQ(animation_backdrop, 0);

    EXPECT_EQ(current_phase, 0);
    EXPECT_EQ(machine::rtl::show_phase(), 0);
    quit_requested = 0;
}

}  // namespace
