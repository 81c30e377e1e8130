// A failed check names its file, line, condition and values, then aborts; a build without
// the MODE13_CHECKS option leaves the checks out and does not even evaluate them.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "kit2d/kit_state.h"
#include "platform/check.h"

namespace {

#if MODE13_CHECKS
constexpr bool checks_built_in = true;
#else
constexpr bool checks_built_in = false;
#endif

const char* const skip_reason = "built without checks: configure with -DMODE13_CHECKS=ON";

TEST(Check, ItsConditionIsEvaluatedOnlyWhenBuiltIn) {
    int evaluated = 0;
    MODE13_CHECK(++evaluated > 0, "never fails");
    EXPECT_EQ(evaluated, checks_built_in ? 1 : 0);
}

TEST(CheckDeathTest, AFailedCheckPrintsTheFileTheLineAndTheValuesThenAborts) {
    if (!checks_built_in) GTEST_SKIP() << skip_reason;
    int divisor = 0;
    // The check and the line it is expected to name, kept one above the other.
    // clang-format off
    auto fail = [&] { MODE13_CHECK(divisor > 0, "divisor %d of the %s", divisor, "pacing"); };
    const int line = __LINE__ - 1;
    // clang-format on
    const std::string expected = "check_test\\.cpp:" + std::to_string(line) +
                                 ": check failed: divisor > 0: divisor 0 of the pacing";
    EXPECT_EXIT(fail(), testing::KilledBySignal(SIGABRT), expected);
}

// The 2D kit's runs: one inside the drawable area is handed out, one past its edge stops
// the program with the run and the area.
TEST(CheckDeathTest, ARunOutsideTheKitsDrawableAreaIsCaught) {
    uint8_t pixels[8 * 4] = {};
    machine::kit2d::Canvas canvas{pixels, 8, 0, 0, 1, 0, 5, 4, 0, 0, 0};
    EXPECT_EQ(canvas.span(2, 1, 4), pixels + 2 * 8 + 1);
    EXPECT_EQ(canvas.column(4, 0, 4), pixels + 4);
    EXPECT_EQ(canvas.span(3, 7, 0), pixels + 3 * 8 + 7);  // an empty run draws nothing anywhere
    if (!checks_built_in) GTEST_SKIP() << skip_reason;
    EXPECT_EXIT(canvas.span(2, 2, 4), testing::KilledBySignal(SIGABRT),
                "run of 4 from \\(2, 2\\) outside \\[1, 5\\) x \\[0, 4\\)");
    EXPECT_EXIT(canvas.span(4, 1, 1), testing::KilledBySignal(SIGABRT), "outside");
    EXPECT_EXIT(canvas.column(0, 0, 1), testing::KilledBySignal(SIGABRT),
                "column run of 1 from \\(0, 0\\) outside \\[1, 5\\) x \\[0, 4\\)");
}

}  // namespace
