// The program's command line and where it works, through the real program: --help and
// --version, options and the environment and which wins, refused arguments, and a program
// started anywhere that finds the show's files and writes its outputs where it was started.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "program_run.h"
#include "settings/command_line.h"
#include "settings/setting_table.h"

namespace {

namespace fs = std::filesystem;

ProgramResult run_with(const std::vector<std::string>& arguments, const fs::path& folder,
                       const std::vector<std::pair<std::string, std::string>>& settings = {}) {
    return run_binary(MODE13_BINARY, arguments, folder, settings);
}

TEST(CommandLine, HelpListsEverySettingWithItsValuesAndDefaultAndTheKeys) {
    ProgramResult help = run_with({"--help"}, fresh_scratch_folder("help"));
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_EQ(help.err, "");
    EXPECT_EQ(help.out.rfind("Usage: mode13 [OPTION]...\n", 0), 0u) << help.out.substr(0, 200);
    for (const machine::SettingRow& row : machine::setting_table()) {
        std::string option = machine::option_name(row.name);
        size_t at = help.out.find("\n  " + option);
        ASSERT_NE(at, std::string::npos) << option;
        std::string entry = help.out.substr(at, help.out.find("\n  --", at + 1) - at);
        EXPECT_NE(entry.find(std::string("(") + row.name + ")"), std::string::npos) << entry;
        EXPECT_NE(entry.find(std::string("takes ") + row.accepted), std::string::npos) << entry;
        EXPECT_NE(entry.find("default: "), std::string::npos) << entry;
    }
    for (const char* key : {"Space or Pause", "Page Down, Page Up", "Home", "Escape, or closing the window"})
        EXPECT_NE(help.out.find("\n  " + std::string(key) + "\n"), std::string::npos) << key;
}

// The version and the build's id, which is the one a journal of the same program names.
TEST(CommandLine, VersionNamesTheBuildThatJournalsCarry) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    fs::path scratch = fresh_scratch_folder("version");
    ProgramResult version = run_with({"--version"}, scratch);
    EXPECT_EQ(version.exit_code, 0);
    std::ofstream(scratch / "keys.txt") << "100 key 27\n";
    ASSERT_EQ(run_with({"--journal=" + (scratch / "run.journal").string(), "--input=" + (scratch / "keys.txt").string()},
                       run_dir())
                  .exit_code,
              0);
    std::istringstream journal(read_whole(scratch / "run.journal"));
    std::string format, program;
    std::getline(journal, format);
    std::getline(journal, program);
    ASSERT_EQ(program.rfind("program ", 0), 0u) << program;
    EXPECT_EQ(version.out, "mode13 1.0.0 (build " + program.substr(8) + ")\n");
}

// The first phase a run logs says which start phase it was given.
int first_logged_phase(const fs::path& log) {
    std::vector<LoggedFrame> frames = read_frame_log(log);
    return frames.empty() ? -1 : frames.front().phase;
}

TEST(CommandLine, AnOptionWinsOverTheEnvironmentInEitherForm) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    fs::path scratch = fresh_scratch_folder("precedence");
    std::string log = (scratch / "log.txt").string();
    struct Case {
        std::vector<std::string> arguments;
        std::vector<std::pair<std::string, std::string>> environment;
        int exit_code, first_phase;
    };
    const Case cases[] = {
        {{}, {{"MODE13_START_PHASE", "33"}}, 0, 33},
        {{"--start-phase=34"}, {{"MODE13_START_PHASE", "33"}}, 0, 34},
        {{"--start-phase", "34"}, {{"MODE13_START_PHASE", "33"}}, 0, 34},
        {{"--start-phase=33", "--start-phase=34"}, {}, 0, 34},
        // The environment's bad value is never read when an option gives the setting.
        {{"--start-phase=34"}, {{"MODE13_START_PHASE", "99"}}, 0, 34},
        {{"--start-phase=34", "--no-fullscreen"}, {{"MODE13_FULLSCREEN", "maybe"}}, 0, 34},
        {{"--start-phase=34", "--fullscreen", "off"}, {{"MODE13_FULLSCREEN", "maybe"}}, 0, 34},
        {{"--start-phase=34"}, {{"MODE13_FULLSCREEN", "maybe"}}, 64, -1},
    };
    for (const Case& c : cases) {
        fs::remove(log);
        auto environment = c.environment;
        environment.emplace_back("MODE13_FRAME_LOG", log);
        environment.emplace_back("MODE13_FRAME_STEP", "8");
        ProgramResult result = run_with(c.arguments, run_dir(), environment);
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        EXPECT_EQ(result.exit_code, c.exit_code) << shown << "\n" << result.err;
        EXPECT_EQ(first_logged_phase(log), c.first_phase) << shown;
    }
}

// A bad argument is named in one line with a pointer to --help; the show never starts.
TEST(CommandLine, ABadArgumentEndsTheProgramWith64NamingIt) {
    fs::path scratch = fresh_scratch_folder("bad-arguments");
    std::string log = (scratch / "log.txt").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string help = "; mode13 --help lists the options\n";
    const Case cases[] = {
        {{"--bogus"}, "mode13: unknown option --bogus" + help},
        {{"--bogus=3"}, "mode13: unknown option --bogus" + help},
        {{"--record"}, "mode13: --record needs a value" + help},
        {{"--record", "--scale=2"}, "mode13: --record needs a value" + help},
        {{"show.mp4"}, "mode13: unexpected argument 'show.mp4'" + help},
        {{"--sound", "loud"}, "mode13: unexpected argument 'loud'" + help},
        {{"-h"}, "mode13: unknown option -h" + help},
        {{"--no-scale"}, "mode13: unknown option --no-scale" + help},
        {{"--no-sound=on"}, "mode13: --no-sound takes no value" + help},
        {{"--"}, "mode13: unknown option --" + help},
        {{"--\x1b]0;owned\x07"}, "mode13: unknown option --\\x1b]0;owned\\x07" + help},
        {{"--start-phase=35"}, "mode13: --start-phase=35 is not valid (expected a phase, 1 to 34)\n"},
        {{"--content", (scratch / "nowhere").string()},
         "mode13: --content=" + (scratch / "nowhere").string() + " is not valid (expected a folder that exists)\n"},
    };
    for (const Case& c : cases) {
        ProgramResult result = run_with(c.arguments, scratch, {{"MODE13_FRAME_LOG", log}});
        EXPECT_EQ(result.exit_code, 64) << c.arguments.front();
        EXPECT_EQ(result.err, c.message);
        EXPECT_EQ(result.out, "");
        EXPECT_FALSE(fs::exists(log)) << "the show did not start: " << c.arguments.front();
    }
}

// Started in a folder without the show's files, the build's program plays those beside it
// (build/run); names given relatively, in options and settings, are taken from where it
// was started, and its outputs are written there.
TEST(CommandLine, StartedAnywhereTheProgramPlaysAndWritesWhereItWasStarted) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    fs::path scratch = fresh_scratch_folder("anywhere");
    fs::path here = scratch / "here";
    fs::create_directories(here / "out");
    std::ofstream(here / "keys.txt") << "900 key 27\n";
    ProgramResult away = run_with({"--frame-log", "out/log.txt", "--journal=run.journal"}, here,
                                  {{"MODE13_INPUT", "keys.txt"}});
    EXPECT_EQ(away.exit_code, 0) << away.err;
    EXPECT_EQ(away.err, "");
    ProgramResult home = run_with({"--frame-log=" + (scratch / "home.txt").string()}, run_dir(),
                                  {{"MODE13_INPUT", (here / "keys.txt").string()}});
    ASSERT_EQ(home.exit_code, 0) << home.err;
    std::string log = read_whole(here / "out/log.txt");
    EXPECT_GT(std::count(log.begin(), log.end(), '\n'), 300);
    EXPECT_EQ(log, read_whole(scratch / "home.txt")) << "the same show as in the run folder";
    EXPECT_TRUE(fs::exists(here / "run.journal"));
}

// MODE13_CONTENT names the folder of the show's files for a program started in a folder
// without them; one that holds none is named before the show's own message.
TEST(CommandLine, TheContentSettingNamesTheFolderOfTheShowsFiles) {
    if (!content_present()) GTEST_SKIP() << "no generated content in " << run_dir();
    fs::path scratch = fresh_scratch_folder("content-setting");
    fs::path empty = scratch / "empty", here = scratch / "here";
    fs::create_directories(empty);
    fs::create_directories(here);
    std::ofstream(here / "keys.txt") << "300 key 27\n";
    ProgramResult played = run_with({"--content=" + run_dir().string(), "--input=keys.txt", "--frame-log=log.txt"},
                                    here);
    EXPECT_EQ(played.exit_code, 0) << played.err;
    EXPECT_FALSE(read_frame_log(here / "log.txt").empty());

    ProgramResult nothing = run_with({"--input=keys.txt"}, here, {{"MODE13_CONTENT", empty.string()}});
    EXPECT_EQ(nothing.exit_code, 1);
    EXPECT_EQ(nothing.out, "File Load Error = -2\n");
    EXPECT_NE(nothing.err.find("mode13: " + fs::canonical(empty).string() + " holds no picture, texture or shape"),
              std::string::npos)
        << nothing.err;
}

}  // namespace
