// What a user meets first, through the real programs: a run started in the wrong folder is
// told where the program belongs, settings the machine cannot keep end it at once with their
// exit code, and the content generator without arguments prints its usage.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "program_run.h"

namespace {

// Each test starts a built program as a child process through run_program or run_binary and
// compares its captured standard output, standard error and exit code with the expected text. The
// machine's own messages are looked for on standard error and the show's on standard output, so
// the refusal test takes an empty output as the sign that the show never began. Counting a text,
// rather than just finding it, lets a test demand a message exactly once. The search moves on one
// character after a hit, so overlapping hits count: "aa" is in "aaa" twice.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The program would find the build's own folder beside it: the content setting points it to
// an empty one instead, as a folder of one's own files that is not one.
TEST(FirstRun, AFolderWithoutPicturesTexturesOrShapesIsNamedBeforeTheShowsOwnMessage) {
    std::filesystem::path scratch = fresh_scratch_folder("first-run");
    std::filesystem::path empty = scratch / "empty";
    std::filesystem::create_directories(empty);
    std::ofstream(empty / "notes.txt") << "not a picture\n";
    ProgramResult result =
        run_program(empty, {{"MODE13_DISC", disc_for_run(scratch)}, {"MODE13_CONTENT", empty.string()}});

    EXPECT_EQ(result.out, "File Load Error = -2\n") << "the show's message stays as it is";
    EXPECT_EQ(result.exit_code, 1);
    std::string line = "mode13: " + std::filesystem::canonical(empty).string() +
                       " holds no picture, texture or shape file (.pcx, .bmp, .rwx); name the "
                       "folder of the show's files with --content or MODE13_CONTENT, or start the "
                       "show with scripts/play, which builds them\n";
    EXPECT_EQ(occurrences(result.err, line), 1u) << result.err;
}

TEST(FirstRun, TheGeneratedFolderIsNotCalledEmpty) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    // Escape at once: the show loads everything, then ends.
    std::filesystem::path scratch = fresh_scratch_folder("first-run-full");
    std::ofstream(scratch / "keys.txt") << "0 key 27\n";
    ProgramResult result = run_program(
        run_dir(), {{"MODE13_DISC", disc_for_run(scratch)}, {"MODE13_INPUT", (scratch / "keys.txt").string()}});
    EXPECT_EQ(result.exit_code, 0);
    // Only this phrase is searched for, since the folder's path stands before it in the message.
    EXPECT_EQ(result.err.find("holds no picture"), std::string::npos) << result.err;
}

struct RefusedCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> settings;
    // Only a prefix, because what follows can vary, such as the path of the recording.
    const char* message_start;  // of the one line on standard error
    int exit_code;
};

TEST(FirstRun, SettingsTheMachineCannotKeepEndTheRunBeforeTheShowStarts) {
    std::filesystem::path scratch = fresh_scratch_folder("first-run-refused");
    const std::string log = (scratch / "frames.log").string();
    const RefusedCase cases[] = {
        {"unknown debug area",
         {{"MODE13_DEBUG", "kit3d,nonsense"}},
         "mode13: MODE13_DEBUG=nonsense is not valid (expected ",
         64},
        // run_program leaves the display out: there is none to open a window on.
        {"window without a display",
         {{"MODE13_VIDEO", "window"}},
         "mode13: MODE13_VIDEO=window, but there is no display",
         69},
        {"unpaced recording",
         {{"MODE13_REFRESH", "0"}, {"MODE13_RECORD", (scratch / "frames/").string()}},
         "mode13: MODE13_REFRESH=0 cannot be used with MODE13_RECORD=",
         64},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A log left by an earlier case would make the last check of this one fail; removing a
        // file that does not exist is no error.
        std::filesystem::remove(log);
        auto settings = c.settings;
        settings.emplace_back("MODE13_FRAME_LOG", log);
        ProgramResult result = run_program(run_dir(), settings);
        EXPECT_EQ(result.exit_code, c.exit_code);
        EXPECT_EQ(result.out, "") << "the show never started";
        EXPECT_TRUE(result.err.starts_with(c.message_start)) << result.err;
        // Together with the prefix check, a single line break means that nothing but the refusal
        // was printed.
        EXPECT_EQ(occurrences(result.err, "\n"), 1u) << result.err;
        EXPECT_FALSE(std::filesystem::exists(log)) << "no frame was presented";
    }
}

TEST(FirstRun, TheContentGeneratorWithoutAFolderPrintsItsUsage) {
    std::filesystem::path scratch = fresh_scratch_folder("first-run-content");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{}, {"--contact-sheet"}, {"--no-such-option", "folder"}, {"--ogg-disc"},
          {"--ogg-disc", "folder", "--contact-sheet", "sheet.png"}, {"--ogg-disc", "--ogg-disc", "folder"}}) {
        ProgramResult result = run_binary(MODE13_CONTENT_BINARY, arguments, scratch, {});
        EXPECT_EQ(result.exit_code, 64) << arguments.size();
        EXPECT_TRUE(result.err.starts_with("usage: mode13-content FOLDER [--contact-sheet SHEET.png]\n")) << result.err;
        EXPECT_EQ(result.out, "");
        EXPECT_TRUE(std::filesystem::is_empty(scratch)) << "nothing was written";
    }
}

}  // namespace
