// Start-up and shutdown in one program run: what start-up leaves for the show (a white
// screen with colour 0 black, the pointer open and tracking at ratio 2, the first background
// window over the rings), and a shutdown that leaves no file open.
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "assets/assets.h"
#include "display/surfaces.h"
#include "platform/rtl.h"
#include "show/show.h"
#include "show_test_machine.h"

namespace {

class StartUp : public ShowTestMachine {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(MODE13_RUN_DIR) / "2gurl01.pcx"))
            GTEST_SKIP() << "no generated content in " << MODE13_RUN_DIR;
        ShowTestMachine::SetUp();
        // The show finds its files in the working folder.
        ASSERT_EQ(chdir(MODE13_RUN_DIR), 0);
    }
};

TEST_F(StartUp, LeavesAWhiteScreenThePointerAndTheFirstWindowThenShutsDownClean) {
    start_up();

    uint8_t dac[256 * 3];
    machine::display::read_dac(0, 256, dac);
    EXPECT_EQ(dac[0] | dac[1] | dac[2], 0) << "colour 0 stays black";
    for (int i = 3; i < 256 * 3; ++i) ASSERT_EQ(dac[i], 63) << "colour " << i / 3;

    int x, y, buttons;
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(x, 160);
    EXPECT_EQ(y, 100);
    // Ratio 2 follows the host's motion one to one; tracking is on, so it moves at all.
    machine::pointer::host_motion(10, 6);
    read_pointer_state(&x, &y, &buttons);
    EXPECT_EQ(x, 170);
    EXPECT_EQ(y, 106);

    int rx, ry, rwidth, rrows;
    get_shape_screen_rectangle(shape_table[0], show_camera, &rx, &ry, &rwidth, &rrows);
    EXPECT_GT(rwidth, 0);
    EXPECT_GT(rrows, 0);
    EXPECT_EQ(bg_window_x, rx);
    EXPECT_EQ(bg_window_y, ry);
    EXPECT_EQ(bg_window_width, rwidth);
    EXPECT_EQ(bg_window_rows, rrows);

    testing::internal::CaptureStdout();
    shut_down();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(open_file_count(), 0);
}

}  // namespace
