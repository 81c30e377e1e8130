// The copy of the background window into the camera picture: exactly the window's bytes at
// the same offsets, and never a byte outside either picture, whatever the window holds.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "assets/assets.h"
#include "display/surfaces.h"
#include "show/show_state.h"

namespace {

// The tests fill four pictures with known bytes, point the copy's globals at them, set a window,
// run copy_background_window and compare the whole camera buffer with a simple per-pixel model.
// Picture rows start after a 12-byte header and are 324 bytes apart, of which 320 are visible. The
// globals are shared with the code under test, so the fixture sets them before each test and takes
// them back afterwards.
constexpr int pitch = 324;
constexpr int rows = 200;
constexpr int header = 12;

struct Window {
    const char* what;
    int x, y, width, rows;
};

class BackgroundCopy : public ::testing::TestWithParam<Window> {
protected:
    void SetUp() override {
        // Exactly the pictures' sizes, so that a stray byte is caught by the sanitizers.
        for (int slot = 0; slot < 4; ++slot) {
            pictures[slot].assign(header + pitch * rows, 0);
            // Slot s holds the values 50 * s + 1 to 50 * s + 47, so a byte shows which picture it
            // came from. One row further on shifts the pattern by 324 % 47 = 42, so a copy from
            // the wrong row shows too.
            for (int i = 0; i < pitch * rows; ++i) pictures[slot][header + i] = uint8_t(slot * 50 + i % 47 + 1);
            background_images[slot] = pictures[slot].data();
        }
        // 0xEE (238) is above the highest picture value, 197, so an untouched camera byte can be
        // told from a copied one.
        camera.assign(pitch * rows, 0xEE);
        camera_raster = camera.data();
        background_slot = 2;
    }
    void TearDown() override {
        // The globals point into this fixture's vectors, which are freed after the test.
        for (uint8_t*& p : background_images) p = nullptr;
        camera_raster = nullptr;
        background_slot = 1;
    }

    void set_window(const Window& w) {
        bg_window_x = w.x;
        bg_window_y = w.y;
        bg_window_width = w.width;
        bg_window_rows = w.rows;
    }

    // The picture a per-pixel copy of the window, clipped to the visible 320 x 200, gives.
    std::vector<uint8_t> expected(const Window& w) const {
        // Starts from the camera as it is now, so this has to run before the copy. Bytes outside
        // the window keep their old value.
        std::vector<uint8_t> out = camera;
        for (long long r = 0; r < rows; ++r) {
            for (long long c = 0; c < 320; ++c) {
                // The sums are made in long long because x + width overflows an int in the "huge"
                // case.
                bool inside = r >= w.y && r < (long long)w.y + w.rows && c >= w.x && c < (long long)w.x + w.width;
                if (inside) out[r * pitch + c] = pictures[background_slot][header + r * pitch + c];
            }
        }
        return out;
    }

    std::vector<uint8_t> pictures[4];
    std::vector<uint8_t> camera;
};

}  // namespace

TEST_P(BackgroundCopy, CopiesTheWindowClippedToThePicture) {
    const Window& w = GetParam();
    set_window(w);
    std::vector<uint8_t> want = w.rows > 0 ? expected(w) : camera;
    copy_background_window();
    EXPECT_EQ(camera, want);
}

// Clipping examples: x 300 with width 40 leaves columns 300 to 319, and x -30 with width 50 leaves
// columns 0 to 19. "everything" ends at INT_MIN + INT_MAX = -1, just before the picture, so
// nothing is copied.
INSTANTIATE_TEST_SUITE_P(
    Windows, BackgroundCopy,
    ::testing::Values(Window{"rings_rectangle", 120, 70, 81, 61}, Window{"whole_picture", 0, 0, 320, 200},
                      Window{"odd_width", 3, 5, 7, 3}, Window{"width_0", 10, 10, 0, 50},
                      Window{"rows_0", 10, 10, 100, 0}, Window{"rows_negative", 10, 10, 100, -4},
                      Window{"past_right_edge", 300, 10, 40, 5}, Window{"past_bottom", 10, 190, 20, 30},
                      Window{"left_of_picture", -30, 10, 50, 5}, Window{"above_picture", 10, -5, 20, 10},
                      Window{"negative_width", 50, 50, -20, 10},
                      Window{"huge", INT_MAX - 5, INT_MAX - 5, INT_MAX, INT_MAX},
                      Window{"everything", INT_MIN, INT_MIN, INT_MAX, INT_MAX}, Window{"covering", -10, -10, 400, 400}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(BackgroundCopy, ReadsThePictureThatTheSlotChooses) {
    set_window(Window{"", 0, 0, 320, 200});
    for (int slot = 0; slot < 4; ++slot) {
        background_slot = slot;
        copy_background_window();
        // Row 100, column 100 holds 24, 74, 124 and 174 in slots 0 to 3.
        EXPECT_EQ(camera[pitch * 100 + 100], pictures[slot][header + pitch * 100 + 100]) << slot;
    }
}

TEST_F(BackgroundCopy, ASlotOutsideTheFourOrAReleasedPictureCopiesNothing) {
    set_window(Window{"", 0, 0, 320, 200});
    std::vector<uint8_t> before = camera;
    for (int slot : {-1, 4, 1000}) {
        background_slot = slot;
        copy_background_window();
    }
    // Slot 3 is in range here, so the null picture pointer is what has to stop the copy.
    background_slot = 3;
    background_images[3] = nullptr;
    copy_background_window();
    EXPECT_EQ(camera, before);
}
