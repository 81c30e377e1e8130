// The drive's output in sample frames of clock time.
#include <gtest/gtest.h>

#include "dos/cdrom.h"
#include "dos/clock.h"
#include "dos_test_support.h"
#include "test_disc.h"

namespace {

TEST(CdromSamples, TakesGiveSilenceThenThePlayedRangeFromItsStartLockedToTheClock) {
    std::vector<uint32_t> tracks = {20, 30};
    start_dos("MODE13_DISC=" + write_test_disc(fresh_scratch_folder("take"), tracks) + "\n");
    std::vector<int16_t> out(2 * 44100);

    machine::clock::charge_us(100000);
    size_t before = machine::cdrom::take_samples(out.data(), 44100);
    EXPECT_EQ(before, 4410u);
    for (size_t i = 0; i < before * 2; ++i) ASSERT_EQ(out[i], 0) << "nothing plays yet";

    drive_request(play_request(0, tracks[0], tracks[1]));
    machine::clock::charge_us(50000);
    size_t first = machine::cdrom::take_samples(out.data(), 1000);
    EXPECT_EQ(first, 1000u) << "no more than asked for";
    size_t rest = machine::cdrom::take_samples(out.data() + 2000, 44100);
    EXPECT_EQ(first + rest, 2205u);
    for (size_t i = 0; i < first + rest; ++i) {
        ASSERT_EQ(out[2 * i], test_sample(2, i, 0)) << i;
        ASSERT_EQ(out[2 * i + 1], test_sample(2, i, 1)) << i;
    }
    EXPECT_EQ(machine::cdrom::take_samples(out.data(), 100), 0u) << "no clock time has passed";
}

TEST(CdromSamples, PauseLeavesSilenceAndResumeContinuesWithTheNextFrame) {
    std::vector<uint32_t> tracks = {20, 30};
    start_dos("MODE13_DISC=" + write_test_disc(fresh_scratch_folder("pause"), tracks) + "\n");
    drive_request(play_request(0, tracks[0], tracks[1]));
    machine::clock::charge_us(10000);  // 441 frames
    drive_request(header_request(0x85));
    machine::clock::charge_us(10000);
    drive_request(header_request(0x88));
    machine::clock::charge_us(10000);
    std::vector<int16_t> out(2 * 2000);
    size_t n = machine::cdrom::take_samples(out.data(), 2000);
    ASSERT_EQ(n, 1323u);
    for (size_t i = 0; i < n; ++i) {
        int16_t expected = i < 441 ? test_sample(2, i, 0) : i < 882 ? 0 : test_sample(2, i - 441, 0);
        ASSERT_EQ(out[2 * i], expected) << i;
    }
}

}  // namespace

namespace {

TEST(CdromSamples, SoundDevicePullingAheadHearsThePlayFromItsFirstFrame) {
    std::vector<uint32_t> tracks = {20, 30};
    start_dos("MODE13_DISC=" + write_test_disc(fresh_scratch_folder("stream"), tracks) + "\n");
    std::vector<int16_t> out(2 * 1024);
    machine::cdrom::stream_samples(out.data(), 1024);  // ahead of the clock, which is at 0
    for (int16_t v : out) ASSERT_EQ(v, 0);
    drive_request(play_request(0, tracks[0], tracks[1]));
    machine::clock::charge_us(10000);
    machine::cdrom::stream_samples(out.data(), 1024);
    for (size_t i = 0; i < 1024; ++i) ASSERT_EQ(out[2 * i], test_sample(2, i, 0)) << i;
}

}  // namespace

namespace {

// While the machine holds the show (a pause), the clock stands and the sound device hears
// silence; released, it goes on with the very next frame of the play, however long the hold.
TEST(CdromSamples, TheSoundDeviceStandsWhileTheMachineHoldsTheShow) {
    std::vector<uint32_t> tracks = {20, 30};
    start_dos("MODE13_DISC=" + write_test_disc(fresh_scratch_folder("held"), tracks) + "\n");
    drive_request(play_request(0, tracks[0], tracks[1]));
    machine::clock::charge_us(10000);
    std::vector<int16_t> out(2 * 512);
    machine::cdrom::stream_samples(out.data(), 256);
    machine::clock::hold();
    uint64_t held_at = machine::clock::now_us();
    for (int pull = 0; pull < 4; ++pull) {
        machine::clock::pass_held_time(10000);
        machine::cdrom::stream_samples(out.data(), 512);
        for (int16_t v : out) ASSERT_EQ(v, 0) << "pull " << pull;
    }
    EXPECT_EQ(machine::clock::now_us(), held_at);
    EXPECT_EQ(machine::clock::held_us(), 40000u);
    machine::clock::release();
    machine::cdrom::stream_samples(out.data(), 256);
    for (size_t i = 0; i < 256; ++i) ASSERT_EQ(out[2 * i], test_sample(2, 256 + i, 0)) << i;
}

}  // namespace
