// The program's command line: every setting of the table as an option (MODE13_START_PHASE is
// --start-phase=VALUE or --start-phase VALUE; an on/off setting also --fullscreen and
// --no-fullscreen), and --help and --version. An option wins over the environment.
#pragma once

#include <string>
#include <vector>

#include "settings/setting_table.h"
#include "settings/settings.h"

namespace machine {

struct CommandLine {
    bool help = false;
    bool version = false;
    GivenValues values;  // by variable name; a later option wins over an earlier one
};

// Reads the arguments after the program's name. False, with one line naming the first
// argument it cannot take and pointing to --help, on an unknown option, an option without
// its value or a stray argument.
bool read_command_line(const std::vector<std::string>& arguments, CommandLine* line, std::string* error);

// The option of a variable: MODE13_START_PHASE gives "--start-phase".
std::string option_name(const char* variable);
// Whether the row takes on or off, and so also the bare --name and --no-name.
bool is_switch_setting(const SettingRow& row);

}  // namespace machine
