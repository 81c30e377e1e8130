// The MODE13_ settings: good values land in the settings, bad ones are refused with a
// message naming the setting, and the program then exits 64 before it starts.
#include <gtest/gtest.h>

#include <functional>

#include "host_test_support.h"
#include "settings/settings.h"

namespace {

// One text of settings and a test of the result. The std::function lets each row of the table hold
// its own lambda, called with the loaded settings.
struct GoodCase {
    const char* lines;
    std::function<bool(const machine::Settings&)> holds;
};

bool fault_is(const char* name, long value) {
    long n;
    return machine::fault_value(name, &n) && n == value;
}

TEST(Settings, GoodValuesAreTaken) {
    const GoodCase cases[] = {
        {"MODE13_VIDEO=window", [](auto& s) { return s.window && !s.virtual_clock; }},
        {"MODE13_VIDEO=headless", [](auto& s) { return !s.window && s.virtual_clock; }},
        {"MODE13_VIDEO=window\nMODE13_CLOCK=virtual", [](auto& s) { return s.window && s.virtual_clock; }},
        {"MODE13_SCALE=3", [](auto& s) { return s.scale == 3; }},
        {"MODE13_FULLSCREEN=on", [](auto& s) { return s.fullscreen; }},
        {"MODE13_ASPECT=square", [](auto& s) { return !s.aspect_4_3; }},
        {"MODE13_ASPECT=4:3", [](auto& s) { return s.aspect_4_3; }},
        {"MODE13_REFRESH=0", [](auto& s) { return s.refresh_hz == 0; }},
        {"MODE13_REFRESH=60", [](auto& s) { return s.refresh_hz == 60; }},
        {"MODE13_REFRESH=1", [](auto& s) { return s.refresh_hz == 1; }},
        {"MODE13_REFRESH=1000", [](auto& s) { return s.refresh_hz == 1000; }},
        {"MODE13_VIDEO=headless", [](auto& s) { return s.frame_step == 1; }},
        {"MODE13_FRAME_STEP=8", [](auto& s) { return s.frame_step == 8; }},
        // Numbers are decimal: a leading 0 is no octal.
        {"MODE13_START_PHASE=010", [](auto& s) { return s.start_phase == 10; }},
        {"MODE13_START_PHASE=09", [](auto& s) { return s.start_phase == 9; }},
        {"MODE13_SCALE=010", [](auto& s) { return s.scale == 10; }},
        {"MODE13_FRAME_STEP=010", [](auto& s) { return s.frame_step == 10; }},
        {"MODE13_FAULT=heap-fail=010", [](auto&) { return fault_is("heap-fail", 10); }},
        {"MODE13_FAULT=cd-version=0x0209", [](auto&) { return fault_is("cd-version", 0x209); }},
        {"MODE13_REFRESH=350.0004", [](auto& s) { return s.refresh_hz == 350.0004; }},
        {"MODE13_CD_VERSION=2.10", [](auto& s) { return s.cd_version == 0x020A; }},
        {"MODE13_RECORD=/", [](auto& s) { return s.record == "/"; }},
        {"MODE13_CLOCK=real", [](auto& s) { return !s.virtual_clock; }},
        {"MODE13_TIME=23:59:58", [](auto& s) { return s.time_of_day == 23 * 3600 + 59 * 60 + 58; }},
        {"MODE13_VIDEO=headless", [](auto& s) { return s.time_of_day == 12 * 3600; }},
        {"MODE13_SOUND=off", [](auto& s) { return !s.sound; }},
        {"MODE13_INPUT=keys.txt", [](auto& s) { return s.input_script == "keys.txt"; }},
        {"MODE13_FAULT=no-pointer,kit2d-open=3", [](auto& s) { return s.faults == "no-pointer,kit2d-open=3"; }},
        {"MODE13_DEBUG=kit3d, cdrom",
         [](auto&) { return machine::debug_enabled("cdrom") && !machine::debug_enabled("kit2d"); }},
        {"MODE13_REFRESH=0\nMODE13_FRAME_LOG=log.txt", [](auto& s) { return s.refresh_hz == 0; }},
        // A video, a contact sheet and a replay run headless; the first two on the virtual clock.
        {"MODE13_VIDEO=window\nMODE13_CLOCK=real\nMODE13_RECORD=show.mp4",
         [](auto& s) { return !s.window && s.virtual_clock && s.record == "show.mp4" && s.time_of_day == 12 * 3600; }},
        {"MODE13_VIDEO=window\nMODE13_CONTACT_SHEET=sheet.png", [](auto& s) { return !s.window && s.virtual_clock; }},
        {"MODE13_VIDEO=window\nMODE13_REPLAY=run.journal",
         [](auto& s) { return !s.window && s.replay == "run.journal"; }},
        {"MODE13_RECORD=frames/",
         [](auto& s) { return s.record == "frames/" && !s.record_exact && s.record_scale == 0; }},
        {"MODE13_RECORD_QUALITY=exact\nMODE13_RECORD_SCALE=1",
         [](auto& s) { return s.record_exact && s.record_scale == 1; }},
        {"MODE13_START_PHASE=34", [](auto& s) { return s.start_phase == 34; }},
        {"MODE13_JOURNAL=run.journal", [](auto& s) { return s.journal == "run.journal"; }},
        {"MODE13_CAPTURE_DIR=/tmp/shots", [](auto& s) { return s.capture_dir == "/tmp/shots/"; }},
        {"MODE13_CAPTURE_DIR=shots",
         [](auto& s) { return s.capture_dir.front() == '/' && s.capture_dir.ends_with("/shots/"); }},
        {"MODE13_SOUND=on", [](auto& s) { return s.capture_dir.ends_with("/capture/"); }},
    };
    for (const GoodCase& c : cases) {
        std::string error;
        ASSERT_TRUE(machine::load_settings_from(c.lines, &error)) << c.lines << ": " << error;
        EXPECT_TRUE(c.holds(machine::settings())) << c.lines;
    }
}

TEST(Settings, FaultsAreKnownByNameAndValue) {
    std::string error;
    // The blank after the comma is accepted between faults, though blanks inside a number are not.
    ASSERT_TRUE(machine::load_settings_from("MODE13_FAULT=no-pointer, kit2d-open=7", &error)) << error;
    long value = 0;
    EXPECT_TRUE(machine::fault_active("no-pointer"));
    // A fault that was not asked for reads as inactive, even while others are set.
    EXPECT_FALSE(machine::fault_active("spline"));
    // Asserted, not just expected, because value means something only when the fault is set.
    ASSERT_TRUE(machine::fault_value("kit2d-open", &value));
    EXPECT_EQ(value, 7);
}

struct BadCase {
    const char* name;
    const char* value;
};
const BadCase bad_cases[] = {
    {"MODE13_VIDEO", "tv"},
    {"MODE13_SCALE", "0"},
    {"MODE13_SCALE", "17"},
    {"MODE13_SCALE", "2x"},
    {"MODE13_FULLSCREEN", "maybe"},
    {"MODE13_ASPECT", "16:9"},
    {"MODE13_REFRESH", "-1"},
    {"MODE13_REFRESH", "fast"},
    {"MODE13_CLOCK", "slow"},
    {"MODE13_TIME", "25:00:00"},
    {"MODE13_TIME", "12:00"},
    {"MODE13_SOUND", "loud"},
    {"MODE13_FAULT", "no-mouse"},
    {"MODE13_FAULT", "kit2d-open=x"},
    // A rate that makes a refresh last for ever, or that is no number at all.
    {"MODE13_REFRESH", "nan"},
    {"MODE13_REFRESH", "1e-300"},
    {"MODE13_REFRESH", "5e-324"},
    {"MODE13_REFRESH", "0.5"},
    {"MODE13_REFRESH", "inf"},
    {"MODE13_REFRESH", "1001"},
    // Blanks and signs that the C library's readers let through.
    {"MODE13_SCALE", " 2"},
    {"MODE13_SCALE", "+2"},
    {"MODE13_TIME", "+1:+1:+1"},
    {"MODE13_TIME", " 1:02:03"},
    // An error number 0 would say that the kit opened.
    {"MODE13_FAULT", "kit2d-open=0"},
    {"MODE13_FRAME_STEP", "0"},
    {"MODE13_FRAME_STEP", "101"},
    {"MODE13_FRAME_STEP", "2.5"},
    {"MODE13_DEBUG", "nonsense"},
    {"MODE13_RECORD", "show.avi"},
    {"MODE13_RECORD_QUALITY", "best"},
    {"MODE13_RECORD_SCALE", "2"},
    {"MODE13_START_PHASE", "0"},
    {"MODE13_START_PHASE", "35"},
    {"MODE13_START_PHASE", "3x"},
    {"MODE13_CONTACT_SHEET", "sheet.jpg"},
    // Numbers in decimal digits alone: no other base, sign, blank, exponent or hex float.
    {"MODE13_SCALE", "0x2"},
    {"MODE13_START_PHASE", "0x10"},
    {"MODE13_FAULT", "kit2d-open=0x10"},
    {"MODE13_FAULT", "heap-fail=+1"},
    {"MODE13_FAULT", "cd-version=521"},
    {"MODE13_FAULT", "cd-version=0x10000"},
    {"MODE13_CD_VERSION", "2.+3"},
    {"MODE13_CD_VERSION", "2. 3"},
    {"MODE13_CD_VERSION", " 2.23"},
    {"MODE13_CD_VERSION", "+2.23"},
    {"MODE13_CD_VERSION", "-2.23"},
    {"MODE13_CD_VERSION", "256.00"},
    {"MODE13_REFRESH", " 70"},
    {"MODE13_REFRESH", "70 "},
    {"MODE13_REFRESH", "+70"},
    {"MODE13_REFRESH", "0x1p3"},
    {"MODE13_REFRESH", "7e1"},
    {"MODE13_REFRESH", "70."},
    // A file or folder name of blanks alone.
    {"MODE13_INPUT", "   "},
    {"MODE13_DISC", " "},
    {"MODE13_FRAME_LOG", "  "},
    {"MODE13_JOURNAL", " "},
    {"MODE13_REPLAY", " "},
    {"MODE13_CAPTURE_DIR", " "},
    {"MODE13_RECORD", "  /"},
    {"MODE13_RECORD", " .mp4"},
    {"MODE13_CONTACT_SHEET", "  .png"},
};

TEST(Settings, BadValuesAreRefusedNamingTheSetting) {
    for (const BadCase& c : bad_cases) {
        std::string error;
        std::string line = std::string(c.name) + "=" + c.value;
        EXPECT_FALSE(machine::load_settings_from(line, &error)) << line;
        // The message must repeat the setting just as it was given, blanks and signs included;
        // what stands before it is left open here.
        EXPECT_NE(error.find(line + " is not valid"), std::string::npos) << error;
    }
}

// The frame step is a virtual clock's: a real clock, or an unpaced display, has no refresh
// intervals to skip, and a recording's pictures would part from its sound.
TEST(Settings, FrameStepNeedsThePacedVirtualClock) {
    // A step of 8 is good by itself, as GoodValuesAreTaken shows, so each refusal here comes from
    // the other setting on the line. The message must still name the frame step, not its partner.
    for (const char* lines : {"MODE13_CLOCK=real\nMODE13_FRAME_STEP=8", "MODE13_REFRESH=0\nMODE13_FRAME_STEP=8",
                              "MODE13_RECORD=/tmp/show/\nMODE13_FRAME_STEP=8"}) {
        std::string error;
        EXPECT_FALSE(machine::load_settings_from(lines, &error)) << lines;
        EXPECT_NE(error.find("MODE13_FRAME_STEP=8 is not valid"), std::string::npos) << error;
    }
}

// A value refused is said cut short, with the control characters that would steer the
// terminal (retitle it, clear it) escaped.
TEST(Settings, ARefusedValueIsShownCutShortWithItsControlCharactersEscaped) {
    struct Case {
        std::string value, shown;
    };
    const Case cases[] = {
        {"\x1b]0;owned\x07\x1b[2J", "\\x1b]0;owned\\x07\\x1b[2J"},
        {std::string(3 << 20, '9'), std::string(80, '9') + "..."},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(machine::load_settings_from("MODE13_SCALE=" + c.value, &error));
        EXPECT_EQ(error, "mode13: MODE13_SCALE=" + c.shown + " is not valid (expected 1 to 16)");
    }
}

// Unpaced, a run makes tens of millions of readings: a journal larger than a replay reads.
TEST(Settings, AJournalNeedsAPacedDisplay) {
    std::string error;
    EXPECT_FALSE(machine::load_settings_from("MODE13_REFRESH=0\nMODE13_JOURNAL=run.journal", &error));
    EXPECT_NE(error.find("MODE13_JOURNAL=run.journal is not valid"), std::string::npos) << error;
}

TEST(Settings, AJournalAndAReplayOrAScriptAndAReplayAreRefusedTogether) {
    std::string error;
    // Neither file needs to exist, for the clash is found from the settings alone while they load.
    // The message names the journal, and in the second pair the input script, rather than the
    // replay.
    EXPECT_FALSE(machine::load_settings_from("MODE13_JOURNAL=a\nMODE13_REPLAY=b", &error));
    EXPECT_NE(error.find("MODE13_JOURNAL=a is not valid"), std::string::npos) << error;
    EXPECT_FALSE(machine::load_settings_from("MODE13_INPUT=keys\nMODE13_REPLAY=b", &error));
    EXPECT_NE(error.find("MODE13_INPUT=keys is not valid"), std::string::npos) << error;
}

// Unpaced, the run up to a start phase would take minutes of computing per second of the show.
TEST(Settings, AStartPhaseNeedsAPacedDisplay) {
    std::string error;
    EXPECT_FALSE(machine::load_settings_from("MODE13_REFRESH=0\nMODE13_START_PHASE=33", &error));
    EXPECT_EQ(error,
              "mode13: MODE13_REFRESH=0 cannot be used with MODE13_START_PHASE=33 "
              "(the run up to the phase needs a paced display)");
    EXPECT_TRUE(machine::load_settings_from("MODE13_REFRESH=35\nMODE13_START_PHASE=33", &error)) << error;
}

TEST(Settings, ProgramExits64OnABadSettingBeforeItStarts) {
    // These are MODE13_SCALE=0, MODE13_ASPECT=16:9 and MODE13_FAULT=no-mouse. The value reaches
    // the shell without quotes, so a row with a blank in it, such as a scale of " 2", would be
    // split into two words and would not test the same thing.
    for (const BadCase& c : {bad_cases[1], bad_cases[5], bad_cases[12]}) {
        // HOST_DRIVER is a string literal joined to the text before it, and its leading blank
        // keeps it apart from the frame log's path. The settings reach the driver through the
        // environment, not from text as in the tests above.
        auto result = host_test::run_command(std::string("env MODE13_VIDEO=headless ") + c.name + "=" + c.value +
                                             " MODE13_FRAME_LOG=/dev/stdout " HOST_DRIVER);
        EXPECT_EQ(result.exit_code, 64) << c.name;
        // The message alone, one line, and no frame logged: the program never ran.
        std::string message = std::string("mode13: ") + c.name + "=" + c.value + " is not valid";
        // Matches only at the very start of the output, so nothing may be printed ahead of the
        // message.
        EXPECT_EQ(result.output.rfind(message, 0), 0u) << result.output;
        EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << result.output;
    }
}

}  // namespace
