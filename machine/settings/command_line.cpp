// Reads the command line against the table of settings, so that every setting has its option
// and no option exists that the table does not know.
#include "settings/command_line.h"

#include <cctype>
#include <cstring>

#include "settings/outside_text.h"
#include "settings/setting_table.h"
#include "settings/value_kinds.h"

namespace machine {

namespace {

const char* const help_pointer = "; mode13 --help lists the options";

const SettingRow* row_of_option(const std::string& option) {
    for (const SettingRow& row : setting_table())
        if (option_name(row.name) == option) return &row;
    return nullptr;
}

bool refuse(const std::string& what, std::string* error) {
    *error = "mode13: " + what + help_pointer;
    return false;
}

}  // namespace

std::string option_name(const char* variable) {
    std::string name = "--";
    for (const char* c = variable + std::strlen("MODE13_"); *c; ++c)
        name += *c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}

bool is_switch_setting(const SettingRow& row) { return std::strcmp(row.accepted, "on or off") == 0; }

bool read_command_line(const std::vector<std::string>& arguments, CommandLine* line, std::string* error) {
    *line = CommandLine{};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help") {
            line->help = true;
            continue;
        }
        if (argument == "--version") {
            line->version = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0 || argument.size() == 2) {
            if (!argument.empty() && argument[0] == '-') return refuse("unknown option " + shown_text(argument), error);
            return refuse("unexpected argument '" + shown_text(argument) + "'", error);
        }
        size_t equals = argument.find('=');
        std::string option = argument.substr(0, equals);
        if (option == "--help" || option == "--version") return refuse(option + " takes no value", error);
        if (const SettingRow* row = row_of_option(option)) {
            std::string value;
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (is_switch_setting(*row)) {
                // A bare switch is on; a word after it is its value only when it reads as one.
                bool on;
                value = "on";
                if (i + 1 < arguments.size() && kinds::read_switch(arguments[i + 1], &on)) value = arguments[++i];
            } else if (i + 1 < arguments.size() && arguments[i + 1].rfind("--", 0) != 0) {
                value = arguments[++i];
            } else {
                return refuse(option + " needs a value", error);
            }
            line->values[row->name] = value;
            continue;
        }
        const SettingRow* negated = option.rfind("--no-", 0) == 0 ? row_of_option("--" + option.substr(5)) : nullptr;
        if (negated && is_switch_setting(*negated)) {
            if (equals != std::string::npos) return refuse(option + " takes no value", error);
            line->values[negated->name] = "off";
            continue;
        }
        return refuse("unknown option " + shown_text(option), error);
    }
    return true;
}

}  // namespace machine
