// Every early end of the program through the real binary: its exact message, the stream it
// goes to, and the exit code; and a bad setting, refused before start-up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

// The printed text against a message format whose one "%s", if any, stands for any text
// that is not empty.
bool matches_message(const std::string& printed, const std::string& format) {
    size_t hole = format.find("%s");
    if (hole == std::string::npos) return printed == format;
    std::string before = format.substr(0, hole), after = format.substr(hole + 2);
    return printed.size() > before.size() + after.size() && printed.starts_with(before) &&
           printed.ends_with(after);
}

struct FailureCase {
    const char* name;
    const char* faults;  // MODE13_FAULT
    const char* out;     // standard output, as matches_message takes it
    int exit_code;
};

void check_failures(const std::vector<FailureCase>& cases) {
    std::filesystem::path scratch = fresh_scratch_folder("failures");
    std::string disc = disc_for_run(scratch);
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result =
            run_program(run_dir(), {{"MODE13_FAULT", c.faults}, {"MODE13_DISC", disc}});
        EXPECT_TRUE(matches_message(result.out, c.out)) << "printed: " << result.out;
        EXPECT_EQ(result.err, "");
        EXPECT_EQ(result.exit_code, c.exit_code);
    }
}

TEST(FailurePaths, EachFailureBeforeLoadingPrintsItsMessageAndExitsWithItsCode) {
    check_failures({
        {"2D kit", "kit2d-open=3", "Graphics Initialization error #3\n", 2},
        // Nothing else is attempted: the missing pointer is never found out.
        {"2D kit before pointer", "kit2d-open=7,no-pointer", "Graphics Initialization error #7\n", 2},
        {"pointer", "no-pointer", "Mouse input device not located", 1},
        {"spline", "spline", "Create spline failed", 255},
        {"camera", "camera", "CreateCamera failed!\n", 255},
    });
}

TEST(FailurePaths, EachFailureAfterLoadingPrintsItsMessageAndExitsWithItsCode) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    check_failures({
        {"off-screen records", "offscreen-records", "ERROR: Unable to malloc offscreen structures\n", 1},
        {"off-screen bitmap 1", "offscreen1", "ERROR: Unable to launch offscreen1 %s system\n", 1},
        {"off-screen bitmap 2", "offscreen2", "ERROR: Unable to launch offscreen2 %s system\n", 1},
    });
}

TEST(FailurePaths, MissingAnimationFrameEndsStartUpWithTheNegatedSystemCode) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    // The run folder as links, all but the one frame.
    std::filesystem::path folder = fresh_scratch_folder("missing-frame");
    for (const auto& entry : std::filesystem::directory_iterator(run_dir()))
        if (entry.path().filename() != "2gurl05.pcx")
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());

    ProgramResult result = run_program(folder, {});
    EXPECT_EQ(result.out, "File Load Error = -2\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(result.exit_code, 1);
}

TEST(FailurePaths, FatalErrorFramesItsMessageOnStandardError) {
    std::filesystem::path scratch = fresh_scratch_folder("fatal");
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ProgramResult result = run_program(
        run_dir(), {{"MODE13_FAULT", "no-cd-extensions"}, {"MODE13_DISC", disc_for_run(scratch)}});
    EXPECT_TRUE(matches_message(result.err, "Fatal Error - '%s'\n"))
        << "printed: " << result.err;
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.exit_code, 1);
}

TEST(FailurePaths, BadSettingIsRefusedBeforeStartUp) {
    ProgramResult result = run_program(run_dir(), {{"MODE13_CLOCK", "sideways"}});
    EXPECT_EQ(result.exit_code, 64);
    EXPECT_EQ(result.out, "") << "the show never started";
    EXPECT_NE(result.err.find("MODE13_CLOCK"), std::string::npos) << result.err;
}

}  // namespace
