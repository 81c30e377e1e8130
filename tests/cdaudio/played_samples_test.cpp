// With the virtual clock, the drive's samples show exactly when the show's track plays.
#include <gtest/gtest.h>

#include "cd_test_support.h"
#include "cdaudio/cdaudio.h"
#include "dos/cdrom.h"
#include "dos/clock.h"
#include "test_disc.h"

namespace {

TEST(PlayedSamples, Track3PlaysFromItsStartOnceResumedAndNotBefore) {
    start_cd({40, 30, 75 * 4});
    start_cd_audio();
    std::vector<int16_t> out(2 * 44100);
    machine::clock::charge_us(970000);  // the paused drive through the pre-roll's length
    size_t paused = machine::cdrom::take_samples(out.data(), 44100);
    ASSERT_GT(paused, 0u);
    for (size_t i = 0; i < paused * 2; ++i) ASSERT_EQ(out[i], 0) << "nothing is heard before the resume";

    resume_playback(0);
    machine::clock::charge_us(500000);
    size_t played = machine::cdrom::take_samples(out.data(), 44100);
    ASSERT_EQ(played, 22050u);
    for (size_t i = 0; i < played; ++i) {
        ASSERT_EQ(out[2 * i], test_sample(3, i, 0)) << i;
        ASSERT_EQ(out[2 * i + 1], test_sample(3, i, 1)) << i;
    }
}

}  // namespace
