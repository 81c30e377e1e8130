// The machine's settings as one table: each MODE13_... variable with the kind of value it
// takes, the values it accepts, its default and what it does. The loader reads and checks
// the environment row by row; the README's table of settings is checked against it.
#pragma once

#include <string>
#include <vector>

#include "settings/settings.h"

namespace machine {

// How a row reads its value into the settings. False when the value is not one the row
// accepts; *refused may then name the part refused (one fault of a list), else the whole
// value is named.
using ReadValue = bool (*)(const std::string& value, Settings& settings, std::string* refused);
// The default of a row that depends on the rows before it, applied when the variable is
// unset or empty; nullptr when the Settings initialiser is the default.
using ApplyDefault = void (*)(Settings& settings);

struct SettingRow {
    const char* name;          // the environment variable
    ReadValue read;            // the kind of value, e.g. read_switch or a row's own choice
    const char* accepted;      // the values accepted, as the message on a refused value says them
    const char* default_text;  // the default, as the README says it
    const char* help;          // what it does, as the README says it
    ApplyDefault apply_default;
};

// Every setting, in the order the loader reads them (a default may depend on earlier rows).
const std::vector<SettingRow>& setting_table();

}  // namespace machine
