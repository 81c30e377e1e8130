// The start-up's random draws: seeded once from the seconds of the time of day.
#include <gtest/gtest.h>

#include <vector>

#include "assets/assets.h"
#include "machine_reset.h"

namespace {

// The draws of start-up in their order: texture 2, texture 3, shape 2, shape 4, background 0,
// background 1, background 2 (and whatever follows), the intro pair.
const int start_up_ranges[] = {7, 6, 3, 3, 3, 9, 9, 9, 9, 3};

// Replays the ranges in order after one seeding. Order matters because each draw continues the
// sequence left by the one before.
std::vector<int> start_up_draws(const std::string& time) {
    restart_machine("MODE13_TIME=" + time + "\n");
    seed_pending = 1;
    std::vector<int> draws;
    for (int n : start_up_ranges) draws.push_back(random_below(n));
    return draws;
}

}  // namespace

TEST(RandomBelow, TheSameSecondsGiveTheSameDrawsWhateverTheHourAndMinute) {
    std::vector<int> reference = start_up_draws("10:20:33");
    EXPECT_EQ(start_up_draws("03:59:33"), reference);
    EXPECT_EQ(start_up_draws("23:00:33"), reference);
    // The next second must change at least one of the ten draws.
    EXPECT_NE(start_up_draws("10:20:34"), reference);
}

TEST(RandomBelow, SeedsOnlyWhileTheSeedIsPending) {
    restart_machine("MODE13_TIME=12:00:07\n");
    seed_pending = 1;
    // The value is of no interest; the call is made for its effect on the pending flag.
    random_below(9);
    EXPECT_EQ(seed_pending, 0);

    // Without a pending seed the time of day plays no part.
    auto unseeded_draws = [](const std::string& time) {
        restart_machine("MODE13_TIME=" + time + "\n");
        // Cleared after the restart, so the draws run on from the library's reset state and must
        // match for different times.
        seed_pending = 0;
        std::vector<int> draws;
        for (int i = 0; i < 8; ++i) draws.push_back(random_below(1000));
        return draws;
    };
    EXPECT_EQ(unseeded_draws("12:00:07"), unseeded_draws("12:00:41"));
    // The counterpart: with the seed pending, the same two times must give different sequences.
    EXPECT_NE(start_up_draws("12:00:07"), start_up_draws("12:00:41"));
}

class RandomRange : public ::testing::TestWithParam<int> {};

// Sixty seeds of 50 draws make 3000 values, about 333 for each result when n is 9, so a value that
// stays absent points to the range and not to chance. With n = 1, each draw must be 0.
TEST_P(RandomRange, EveryValueLiesFrom0ToNMinus1AndEachTurnsUp) {
    int n = GetParam();
    std::vector<int> seen(n, 0);
    for (int s = 0; s < 60; ++s) {
        restart_machine("MODE13_TIME=12:00:" + std::string(s < 10 ? "0" : "") + std::to_string(s) + "\n");
        seed_pending = 1;
        for (int i = 0; i < 50; ++i) {
            int v = random_below(n);
            // These must be ASSERTs: a value out of range would otherwise index outside seen.
            ASSERT_GE(v, 0);
            ASSERT_LT(v, n);
            ++seen[v];
        }
    }
    for (int v = 0; v < n; ++v) EXPECT_GT(seen[v], 0) << v;
}

INSTANTIATE_TEST_SUITE_P(Catalogue, RandomRange, ::testing::Values(1, 3, 6, 7, 9));

// The second call is told which value to avoid. Trying all 60 seconds covers seeds whose plain
// second draw would have repeated the first.
TEST(RandomBelow, TheSecondBackgroundNeverRepeatsTheFirstDrawValue) {
    for (int s = 0; s < 60; ++s) {
        restart_machine("MODE13_TIME=08:15:" + std::string(s < 10 ? "0" : "") + std::to_string(s) + "\n");
        seed_pending = 1;
        int first = random_below(9);
        EXPECT_NE(random_below_except(9, first), first) << "seconds " << s;
    }
}
