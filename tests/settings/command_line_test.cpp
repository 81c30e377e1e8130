// The command line read against the table of settings: every setting has its option, in each
// form, and what cannot be taken is named in one line pointing to --help. The README's table
// of keys is the one --help and the man page print.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "settings/command_line.h"
#include "settings/help_text.h"
#include "settings/setting_table.h"

namespace {

using Values = std::map<std::string, std::string>;

struct GoodCase {
    std::vector<std::string> arguments;
    Values values;
    bool help = false, version = false;
};

TEST(CommandLine, OptionsGiveTheirSettingsValues) {
    const GoodCase cases[] = {
        {{}, {}},
        {{"--start-phase=20"}, {{"MODE13_START_PHASE", "20"}}},
        {{"--start-phase", "20"}, {{"MODE13_START_PHASE", "20"}}},
        {{"--record=show.mp4", "--replay", "run.journal"},
         {{"MODE13_RECORD", "show.mp4"}, {"MODE13_REPLAY", "run.journal"}}},
        {{"--record-quality=exact", "--cd-drives", "D,E"},
         {{"MODE13_RECORD_QUALITY", "exact"}, {"MODE13_CD_DRIVES", "D,E"}}},
        {{"--scale=2", "--scale=3"}, {{"MODE13_SCALE", "3"}}},
        {{"--fullscreen"}, {{"MODE13_FULLSCREEN", "on"}}},
        {{"--no-fullscreen"}, {{"MODE13_FULLSCREEN", "off"}}},
        {{"--fullscreen", "off", "--sound"}, {{"MODE13_FULLSCREEN", "off"}, {"MODE13_SOUND", "on"}}},
        {{"--sound=no", "--no-sound", "--sound"}, {{"MODE13_SOUND", "on"}}},
        // An empty value is the default, as an empty variable is.
        {{"--start-phase="}, {{"MODE13_START_PHASE", ""}}},
        {{"--input", "-keys.txt"}, {{"MODE13_INPUT", "-keys.txt"}}},
        {{"--fault=kit2d-open=3"}, {{"MODE13_FAULT", "kit2d-open=3"}}},
        {{"--help"}, {}, true},
        {{"--version", "--scale=2"}, {{"MODE13_SCALE", "2"}}, false, true},
    };
    for (const GoodCase& c : cases) {
        machine::CommandLine line;
        std::string error;
        std::string shown = c.arguments.empty() ? "(none)" : c.arguments.front();
        ASSERT_TRUE(machine::read_command_line(c.arguments, &line, &error)) << shown << ": " << error;
        EXPECT_EQ(line.values, c.values) << shown;
        EXPECT_EQ(line.help, c.help) << shown;
        EXPECT_EQ(line.version, c.version) << shown;
    }
}

// Every setting of the table, and no other, is an option.
TEST(CommandLine, EverySettingIsAnOption) {
    for (const machine::SettingRow& row : machine::setting_table()) {
        machine::CommandLine line;
        std::string error;
        std::string option = machine::option_name(row.name);
        ASSERT_TRUE(machine::read_command_line({option + "=x"}, &line, &error)) << error;
        EXPECT_EQ(line.values, (Values{{row.name, "x"}})) << option;
        EXPECT_EQ(machine::read_command_line({"--no-" + option.substr(2)}, &line, &error),
                  machine::is_switch_setting(row))
            << option;
    }
    EXPECT_EQ(machine::option_name("MODE13_RECORD_QUALITY"), "--record-quality");
}

struct BadCase {
    std::vector<std::string> arguments;
    const char* message;  // before "; mode13 --help lists the options"
};

TEST(CommandLine, WhatCannotBeTakenIsNamedInOneLine) {
    const BadCase cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--scale=2", "--bogus=1"}, "unknown option --bogus"},
        {{"--record"}, "--record needs a value"},
        {{"--record", "--scale=2"}, "--record needs a value"},
        {{"show.mp4"}, "unexpected argument 'show.mp4'"},
        {{"--sound", "loud"}, "unexpected argument 'loud'"},
        {{""}, "unexpected argument ''"},
        {{"-x"}, "unknown option -x"},
        {{"-"}, "unknown option -"},
        {{"--"}, "unknown option --"},
        {{"--no-scale"}, "unknown option --no-scale"},
        {{"--no-sound=off"}, "--no-sound takes no value"},
        {{"--help=all"}, "--help takes no value"},
        {{"--version="}, "--version takes no value"},
        {{"--MODE13_SCALE=2"}, "unknown option --MODE13_SCALE"},
        {{"--scale\n2"}, "unknown option --scale\\n2"},
        {{std::string("--") + std::string(200, 'a')}, nullptr},
    };
    for (const BadCase& c : cases) {
        machine::CommandLine line;
        std::string error;
        EXPECT_FALSE(machine::read_command_line(c.arguments, &line, &error)) << c.arguments.front();
        EXPECT_TRUE(error.ends_with("; mode13 --help lists the options")) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
        if (c.message) EXPECT_EQ(error, std::string("mode13: ") + c.message + "; mode13 --help lists the options");
        else EXPECT_LT(error.size(), 160u) << "a long argument is cut short";
    }
}

// The tables' texts are the README's, but the usage and the man page have none of the README's
// later sections: nothing in them points below.
TEST(HelpText, PointsToNoSectionItDoesNotHave) {
    for (const std::string& text : {machine::help_text(), machine::man_page()}) {
        size_t at = text.find("below");
        EXPECT_EQ(at, std::string::npos) << text.substr(at < 100 ? 0 : at - 100, 110);
    }
}

// The rows of the table under "## Keys and mouse" of the README.
std::vector<std::pair<std::string, std::string>> readme_keys() {
    std::ifstream in(MODE13_README);
    std::vector<std::pair<std::string, std::string>> rows;
    bool in_section = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("## ", 0) == 0) in_section = line == "## Keys and mouse";
        if (!in_section || line.rfind("| ", 0) != 0 || line.rfind("| input ", 0) == 0 || line.rfind("| ---", 0) == 0)
            continue;
        std::string body = line.substr(2, line.size() - 4);
        size_t bar = body.find(" | ");
        if (bar == std::string::npos) continue;
        rows.emplace_back(body.substr(0, bar), body.substr(bar + 3));
    }
    return rows;
}

TEST(KeyTable, TheReadmeSaysWhatTheTableSays) {
    std::vector<std::pair<std::string, std::string>> table;
    for (const machine::KeyRow& row : machine::key_table()) table.emplace_back(row.input, row.action);
    EXPECT_EQ(readme_keys(), table);
}

}  // namespace
