// Every early end of the program through the real binary: its exact message, the stream it
// goes to, and the exit code; and a bad setting, refused before start-up.
#include <algorithm>
#include <fstream>
#include <iterator>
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
    return printed.size() > before.size() + after.size() && printed.starts_with(before) && printed.ends_with(after);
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
        ProgramResult result = run_program(run_dir(), {{"MODE13_FAULT", c.faults}, {"MODE13_DISC", disc}});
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

// The run folder as links, but for the files the test writes itself or leaves out.
std::filesystem::path linked_run_folder(const std::string& name, const std::vector<std::string>& left_out) {
    std::filesystem::path folder = fresh_scratch_folder(name);
    for (const auto& entry : std::filesystem::directory_iterator(run_dir()))
        if (std::find(left_out.begin(), left_out.end(), entry.path().filename()) == left_out.end())
            std::filesystem::create_symlink(entry.path(), folder / entry.path().filename());
    return folder;
}

// A shape, texture or picture that is refused still does not stop the show; with the kit's
// debug area on, each is listed once with its reason. At 12:00:05 the random choice of the
// fourth texture falls on "tornadrw.bmp".
TEST(FailurePaths, RefusedShapesTexturesAndPicturesAreListedWithTheirReasonUnderDebug) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    std::filesystem::path folder = linked_run_folder(
        "refused-files", {"s8.rwx", "tornadrw.bmp", "facet6.rwx", "pln_flr.pcx", "dl_back.pcx"});
    std::ofstream(folder / "s8.rwx") << "garbage 1 2 3\n\x7f\x80 noise\n";
    std::ifstream shape(run_dir() / "facet6.rwx");
    std::string text((std::istreambuf_iterator<char>(shape)), {});
    for (size_t at; (at = text.find("Texture NULL")) != std::string::npos;) text.replace(at, 12, "Texture absent");
    std::ofstream(folder / "facet6.rwx") << text;
    std::ofstream(folder / "pln_flr.pcx") << "\x0a\x05\x01\x08 too short";
    std::filesystem::create_directory(folder / "dl_back.pcx");

    std::filesystem::path scratch = fresh_scratch_folder("refused-files-disc");
    std::vector<std::pair<std::string, std::string>> settings = {
        {"MODE13_DISC", disc_for_run(scratch)}, {"MODE13_TIME", "12:00:05"}, {"MODE13_FRAME_STEP", "8"}};
    ProgramResult quiet = run_program(folder, settings);
    EXPECT_EQ(quiet.exit_code, 0);
    EXPECT_EQ(quiet.out, "");
    EXPECT_EQ(quiet.err, "") << "nothing is said without the debug areas";

    settings.emplace_back("MODE13_DEBUG", "kit3d,kit2d");
    ProgramResult told = run_program(folder, settings);
    EXPECT_EQ(told.exit_code, 0);
    EXPECT_EQ(told.out, "");
    EXPECT_EQ(told.err,
              "kit3d: refused \"tornadrw.bmp\": missing, or not a regular file\n"
              "kit3d: refused \"s8.rwx\": no shape script statement in it\n"
              "kit3d: \"s8b.rwx\": keeps its form: a form it morphs into is missing or has fewer than its 152 "
              "vertices\n"
              "kit3d: refused \"absent.bmp\": named by facet6.rwx: missing, or not a regular file\n"
              "kit2d: refused \"pln_flr.pcx\": shorter than a PCX header\n"
              "kit2d: refused \"dl_back.pcx\": missing, or not a regular file\n");
}

// Morph forms of more vertices than a morph can move (here 160: the generated ones with eight
// more, unused) do not morph; the show plays on, and the kit's debug area says why.
TEST(FailurePaths, MorphFormsTooLargeToMorphKeepTheirFormAndSaySo) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    const std::vector<std::string> forms = {"s8b.rwx", "s8c.rwx", "s8.rwx"};
    std::filesystem::path folder = linked_run_folder("large-morph-forms", forms);
    for (const std::string& form : forms) {
        std::ifstream in(run_dir() / form);
        std::string text((std::istreambuf_iterator<char>(in)), {}), extra;
        for (int i = 0; i < 8; ++i) extra += "    Vertex 0 0 0\n";
        size_t first_polygon = text.find("    Triangle");
        ASSERT_NE(first_polygon, std::string::npos) << form;
        text.insert(first_polygon, extra);
        std::ofstream(folder / form) << text;
    }
    std::filesystem::path scratch = fresh_scratch_folder("large-morph-forms-disc");
    ProgramResult result = run_program(
        folder, {{"MODE13_DISC", disc_for_run(scratch)}, {"MODE13_FRAME_STEP", "8"}, {"MODE13_DEBUG", "kit3d"}});
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "kit3d: \"s8b.rwx\": keeps its form: 160 vertices, more than the 159 a morph can move\n");
}

// With a frame step the show passes through every phase in far fewer frames: the same
// phases show frames as in the full run, the open-ended ones end by their own conditions,
// and consecutive frames lie the step's refreshes apart.
TEST(FailurePaths, AFrameStepKeepsEveryPhase) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    std::filesystem::path scratch = fresh_scratch_folder("frame-step");
    ProgramResult result = run_program(run_dir(), {{"MODE13_DISC", disc_for_run(scratch)},
                                                   {"MODE13_FRAME_STEP", "8"},
                                                   {"MODE13_FRAME_LOG", (scratch / "frames.log").string()}});
    ASSERT_EQ(result.exit_code, 0) << result.err;
    std::vector<LoggedFrame> frames = read_frame_log(scratch / "frames.log");
    ASSERT_GT(frames.size(), 1000u);
    ASSERT_LT(frames.size(), 4000u) << "about an eighth of the full show's 23,000 frames";
    int per_phase[35] = {};
    for (const LoggedFrame& f : frames)
        if (f.phase >= 0 && f.phase <= 34) ++per_phase[f.phase];
    for (int p = 1; p <= 34; ++p)
        if (p != 19) {
            EXPECT_GT(per_phase[p], 0) << "phase " << p;
        }
    EXPECT_EQ(per_phase[13], 101);
    EXPECT_EQ(per_phase[18], 101);
    int stepped = 0;
    for (size_t i = 1; i < frames.size(); ++i)
        if (frames[i].phase == frames[i - 1].phase && frames[i].phase >= 5 && frames[i].phase <= 33)
            stepped += frames[i].ticks - frames[i - 1].ticks >= 11;  // 8 refreshes are 11.4 ticks
    EXPECT_GT(stepped, int(frames.size()) / 2);
}

TEST(FailurePaths, FatalErrorFramesItsMessageOnStandardError) {
    std::filesystem::path scratch = fresh_scratch_folder("fatal");
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    ProgramResult result = run_program(run_dir(),
                                       {{"MODE13_FAULT", "no-cd-extensions"}, {"MODE13_DISC", disc_for_run(scratch)}});
    EXPECT_TRUE(matches_message(result.err, "Fatal Error - '%s'\n")) << "printed: " << result.err;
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
