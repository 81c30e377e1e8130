// The pointer: only the DOS mouse driver is there (and not under the no-pointer fault); it
// opens centred, follows host motion x 2 / ratio, stays on the screen, and reads no buttons
// while tracking is off.
#include <gtest/gtest.h>

#include "devices/pointer.h"
#include "host_test_support.h"
#include "machine.h"
#include "platform/kit2d.h"

namespace {

namespace pointer = machine::pointer;

struct Reading {
    int x, y, buttons;
};
Reading read() {
    Reading r;
    read_pointer_state(&r.x, &r.y, &r.buttons);
    return r;
}

// Each test begins with a fresh machine and a centred pointer that is tracking. The ratio of 2 in
// both directions makes one unit of host motion one pixel, which the tests below count on.
class Pointer : public ::testing::Test {
protected:
    void SetUp() override {
        host_test::start_machine_with("");
        open_pointer_device(mouse);
        set_pointer_motion_ratio(2, 2);
        set_pointer_tracking(true);
    }
    void TearDown() override { machine::stop_machine(); }
    PointerDevice mouse{PointerKind::dos_driver, 0, 0};
};

TEST_F(Pointer, OnlyTheDosDriverIsPresent) {
    const PointerDevice probe_order[] = {
        {PointerKind::serial_microsoft, 0x3F8, 4},
        {PointerKind::serial_microsoft, 0x2F8, 3},
        {PointerKind::serial_mouse_systems, 0x3F8, 4},
        {PointerKind::serial_mouse_systems, 0x2F8, 3},
        {PointerKind::none, 0, 0},
    };
    for (const PointerDevice& d : probe_order) EXPECT_FALSE(pointer_device_present(d)) << static_cast<int>(d.kind);
    EXPECT_TRUE(pointer_device_present(mouse));
    // Starting again with the fault takes the driver away: the same mouse record that was present
    // a line earlier is now absent.
    host_test::start_machine_with("MODE13_FAULT=no-pointer");
    EXPECT_FALSE(pointer_device_present(mouse));
}

TEST_F(Pointer, OpeningCentresIt) {
    // Moves it off the centre first, so that the reading below can only come from opening the
    // device again.
    move_pointer(3, 4);
    open_pointer_device(mouse);
    Reading r = read();
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 100);
}

TEST_F(Pointer, HostMotionIsScaledByTheRatio) {
    struct Case {
        int ratio_x, ratio_y;
        double dx, dy;
        int moved_x, moved_y;  // host motion x 2 / ratio
    };
    // The third case has a different ratio in each direction: 10 x 2 / 4 is 5 across, and -8 x 2 /
    // 8 is -2 down.
    const Case cases[] = {
        {2, 2, 10, -7, 10, -7},
        {1, 1, 10, -7, 20, -14},
        {4, 8, 10, -8, 5, -2},
        {3, 3, 9, 9, 6, 6},
    };
    for (const Case& c : cases) {
        // Back to the centre for each case, so that the moves of the case before do not add to
        // this one.
        move_pointer(160, 100);
        set_pointer_motion_ratio(c.ratio_x, c.ratio_y);
        pointer::host_motion(c.dx, c.dy);
        Reading r = read();
        EXPECT_EQ(r.x - 160, c.moved_x) << c.ratio_x;
        EXPECT_EQ(r.y - 100, c.moved_y) << c.ratio_y;
    }
}

TEST_F(Pointer, SlowMotionAddsUp) {
    // Ten steps of 0.5 make 5 pixels across. Ten of -0.25 make -2.5, which reads as -2: fractions
    // are kept between calls, and only whole pixels show.
    for (int i = 0; i < 10; ++i) pointer::host_motion(0.5, -0.25);
    Reading r = read();
    EXPECT_EQ(r.x, 165);
    EXPECT_EQ(r.y, 100 - 2);
}

TEST_F(Pointer, StaysOnTheScreen) {
    pointer::host_motion(-1000, -1000);
    Reading r = read();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    pointer::host_motion(5000, 5000);
    r = read();
    EXPECT_EQ(r.x, 319);
    EXPECT_EQ(r.y, 199);
    // One step back from the edge moves at once: pushing past it stored nothing.
    pointer::host_motion(-1, -1);
    r = read();
    EXPECT_EQ(r.x, 318);
    EXPECT_EQ(r.y, 198);
    // Placing the pointer directly is confined in the same way as motion: -40 becomes 0 and 900
    // becomes 199.
    move_pointer(-40, 900);
    r = read();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 199);
}

TEST_F(Pointer, ButtonsAreHeldStates) {
    pointer::host_buttons(1);
    EXPECT_EQ(read().buttons, 1);
    // Reading does not use a press up; the state stays until the host reports another.
    EXPECT_EQ(read().buttons, 1);
    pointer::host_buttons(3);
    EXPECT_EQ(read().buttons, 3);
    // Each report replaces the whole state, so going from 3 to 2 releases the button of value 1.
    pointer::host_buttons(2);
    EXPECT_EQ(read().buttons, 2);
    pointer::host_buttons(0);
    EXPECT_EQ(read().buttons, 0);
}

TEST_F(Pointer, TrackingOffReadsNoButtonsAndIgnoresMotion) {
    pointer::host_buttons(3);
    set_pointer_tracking(false);
    // Motion while tracking is off is dropped, not saved up: the pointer is still at the centre
    // below.
    pointer::host_motion(30, 30);
    Reading r = read();
    EXPECT_EQ(r.buttons, 0);
    EXPECT_EQ(r.x, 160);
    EXPECT_EQ(r.y, 100);
    // The show places the pointer with tracking off; the next read gives that place.
    move_pointer(40, 50);
    r = read();
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 50);
    set_pointer_tracking(true);
    r = read();
    EXPECT_EQ(r.x, 40);
    // The host has sent no new button report since the 3 above, so the held state was kept and
    // only hidden while tracking was off.
    EXPECT_EQ(r.buttons, 3);
}

TEST_F(Pointer, ARatioBelowOneIsNotTaken) {
    // The ratio of 2 from SetUp stays in force, so 10 units still move the pointer 10 pixels, to
    // 170 and 110.
    set_pointer_motion_ratio(0, -2);
    pointer::host_motion(10, 10);
    Reading r = read();
    EXPECT_EQ(r.x, 170);
    EXPECT_EQ(r.y, 110);
}

}  // namespace
