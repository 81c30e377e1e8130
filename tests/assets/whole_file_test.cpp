// PCX files held whole: the animation frames, whose failures end the program, and the intro
// pictures, whose failures leave the slot empty.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "assets/assets.h"
#include "machine_reset.h"
#include "pcx_writer.h"
#include "platform/rtl.h"
#include "temp_folder.h"

namespace {

// The show's messages go to standard output; the death tests read standard error.
void with_output_on_stderr() { dup2(2, 1); }

// The smallest useful picture, 8 by 2 in one colour; these tests compare raw bytes and do not
// decode it.
const std::vector<uint8_t> frame_bytes = pcx_bytes(PcxPicture{});

}  // namespace

TEST(AnimationFrame, IsReadWholeIntoItsSlot) {
    restart_machine();
    TempFolder folder{"mode13-assets", TempFolder::enter};
    write_bytes("2gurl05.pcx", frame_bytes);
    // Slots count from 0 while file names count from 1, so frame 05 goes to slot 4.
    load_animation_frame(animation_bank_a, 4, "2gurl05.pcx");
    // ASSERT on the pointer and the length keeps the memcmp below from reading a null or shorter
    // buffer.
    ASSERT_NE(animation_bank_a[4].bytes, nullptr);
    ASSERT_EQ(animation_bank_a[4].length, long(frame_bytes.size()));
    EXPECT_EQ(std::memcmp(animation_bank_a[4].bytes, frame_bytes.data(), frame_bytes.size()), 0);
    EXPECT_EQ(open_file_count(), 0);
}

// One way for a load to fail: what stands under the file's name, what the settings inject, and the
// positive errno value expected.
struct FrameFailure {
    const char* what;
    const char* environment;
    bool make_file;
    bool make_folder;
    int error;
};

class AnimationFrameFailure : public ::testing::TestWithParam<FrameFailure> {};

// The file or folder is made in the parent; the load then runs in a child process, which must
// print the message and exit with status 1.
TEST_P(AnimationFrameFailure, EndsWithTheNegatedErrorCode) {
    const FrameFailure& c = GetParam();
    restart_machine(c.environment);
    TempFolder folder{"mode13-assets", TempFolder::enter};
    if (c.make_file) write_bytes("elbo01.pcx", frame_bytes);
    if (c.make_folder) std::filesystem::create_directory("elbo01.pcx");
    // The code is printed negated: where ENOENT is 2, a missing file gives "File Load Error = -2".
    std::string message = "File Load Error = " + std::to_string(-c.error) + "\n";
    EXPECT_EXIT(
        {
            with_output_on_stderr();
            load_animation_frame(animation_bank_b, 0, "elbo01.pcx");
        },
        ::testing::ExitedWithCode(1), message);
}

// The refused buffer needs a real file, so that the load gets as far as asking for memory.
INSTANTIATE_TEST_SUITE_P(Cases, AnimationFrameFailure,
                         ::testing::Values(FrameFailure{"missing", "", false, false, ENOENT},
                                           FrameFailure{"refused_buffer", "MODE13_FAULT=heap-fail=1\n", true, false,
                                                        ENOMEM},
                                           // A folder is no file: refused like a missing one.
                                           FrameFailure{"folder", "", false, true, ENOENT}),
                         [](const auto& info) { return std::string(info.param.what); });

// Unlike an animation frame, a missing intro picture must let the program go on. Slot 0 is loaded
// beside it to show that the failure stays with slot 1.
TEST(IntroPicture, AMissingFileLeavesTheSlotEmpty) {
    restart_machine();
    TempFolder folder{"mode13-assets", TempFolder::enter};
    write_bytes("vulture.pcx", frame_bytes);
    load_intro_picture(0, "vulture.pcx");
    load_intro_picture(1, "monster.pcx");
    EXPECT_EQ(intro_pictures[0].length, long(frame_bytes.size()));
    EXPECT_EQ(intro_pictures[1].bytes, nullptr);
    EXPECT_EQ(intro_pictures[1].length, 0);
    // Holds after one success and one failure, so neither path leaves a file open.
    EXPECT_EQ(open_file_count(), 0);
}
