// Reads the MODE13_... settings from the environment through the table of settings and
// checks them, so that a typing mistake is reported before the show starts instead of
// silently meaning the default.
#include "settings/settings.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "settings/command_line.h"
#include "settings/outside_text.h"
#include "settings/setting_table.h"
#include "settings/value_kinds.h"

namespace machine {

namespace {

Settings current;
std::vector<std::string> given_names;
std::vector<std::string> fault_list;
std::vector<std::string> debug_list;

using Lookup = std::function<const char*(const char*)>;

// A video, a contact sheet and a replay are made headless; a video and a contact sheet on
// the virtual clock, a replay on the journal's.
void apply_output_modes(Settings& s, bool time_set) {
    bool video = !s.record.empty() && s.record.back() != '/';
    if (video || !s.contact_sheet.empty() || !s.replay.empty()) s.window = s.window_asked = false;
    if ((video || !s.contact_sheet.empty()) && s.replay.empty()) s.virtual_clock = true;
    if (s.virtual_clock && !time_set) s.time_of_day = 12 * 3600;
}

// Settings that are each valid alone but not together.
bool check_together(const Settings& s, std::string* error) {
    // Unpaced, the virtual clock advances only by its reads, so a recording would hold a
    // picture per refresh that never comes.
    auto refused = [&](const char* name, const std::string& value, const char* accepted) {
        *error = std::string("mode13: ") + name + "=" + shown_text(value) + " is not valid (expected " + accepted + ")";
        return false;
    };
    // Stepping is a jump of the virtual clock by whole refreshes; a recording takes a picture
    // per presented frame and the sound of the whole time, so with frames skipped they would part.
    const std::string step = std::to_string(s.frame_step);
    if (s.frame_step > 1 && (!s.virtual_clock || s.refresh_hz == 0))
        return refused("MODE13_FRAME_STEP", step, "the virtual clock with a paced display");
    if (s.frame_step > 1 && !s.record.empty())
        return refused("MODE13_FRAME_STEP", step, "1 while MODE13_RECORD is set");
    if (!s.journal.empty() && !s.replay.empty())
        return refused("MODE13_JOURNAL", s.journal, "no journal while MODE13_REPLAY replays one");
    if (!s.replay.empty() && !s.input_script.empty())
        return refused("MODE13_INPUT", s.input_script, "no input script while MODE13_REPLAY replays a journal");
    // Unpaced, a run makes readings as fast as the processor goes: tens of millions, a journal
    // larger than a replay reads.
    if (s.refresh_hz == 0 && !s.journal.empty())
        return refused("MODE13_JOURNAL", s.journal, "a paced display: no journal while MODE13_REFRESH=0");
    // Unpaced, the virtual clock of the run up to the phase advances only by its reads: minutes
    // of computing for every second of the show.
    if (s.refresh_hz == 0 && s.start_phase > 0) {
        *error = "mode13: MODE13_REFRESH=0 cannot be used with MODE13_START_PHASE=" + std::to_string(s.start_phase) +
                 " (the run up to the phase needs a paced display)";
        return false;
    }
    if (s.refresh_hz == 0 && !s.record.empty()) {
        *error = "mode13: MODE13_REFRESH=0 cannot be used with MODE13_RECORD=" + shown_text(s.record) +
                 " (a recording takes one picture per refresh)";
        return false;
    }
    return true;
}

// Row by row in the table's order, so that the first value refused is the one reported and a
// default sees the rows before it; an unset or empty variable takes the row's default. A value
// of the command line is named as its option, one of the environment as its variable.
bool load(const Lookup& get, const GivenValues& command_line, std::string* error) {
    Settings s;
    std::vector<std::string> given_here;
    auto value_of = [&](const char* name) -> std::string {
        auto option = command_line.find(name);
        if (option != command_line.end()) return option->second;
        const char* given = get(name);
        return given ? given : "";
    };
    for (const SettingRow& row : setting_table()) {
        const std::string value = value_of(row.name);
        if (value.empty()) {
            if (row.apply_default) row.apply_default(s);
            continue;
        }
        given_here.emplace_back(row.name);
        std::string refused = value;
        if (!row.read(value, s, &refused)) {
            std::string named = command_line.count(row.name) ? option_name(row.name) : row.name;
            *error = "mode13: " + named + "=" + shown_text(refused) + " is not valid (expected " + row.accepted + ")";
            return false;
        }
    }
    apply_output_modes(s, !value_of("MODE13_TIME").empty());
    if (!check_together(s, error)) return false;
    current = s;
    given_names = given_here;
    fault_list = kinds::split_list(s.faults);
    debug_list = kinds::split_list(s.debug);
    return true;
}

}  // namespace

bool load_settings(const GivenValues& command_line, std::string* error) {
    return load([](const char* name) { return std::getenv(name); }, command_line, error);
}

bool load_settings(std::string* error) { return load_settings({}, error); }

bool load_settings_from(const std::string& environment_lines, std::string* error) {
    std::map<std::string, std::string> values;
    std::istringstream in(environment_lines);
    std::string line;
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return load(
        [&](const char* name) -> const char* {
            auto it = values.find(name);
            return it == values.end() ? nullptr : it->second.c_str();
        },
        {}, error);
}

const Settings& settings() { return current; }

bool setting_given(const char* name) {
    for (const std::string& given : given_names)
        if (given == name) return true;
    return false;
}

void take_file_names_from(const std::filesystem::path& folder) {
    auto take = [&](std::string& name) {
        if (name.empty() || name.front() == '/') return;
        bool folder_name = name.back() == '/';
        name = (folder / name).lexically_normal().string();
        if (folder_name && name.back() != '/') name += '/';
    };
    for (std::string* name : {&current.input_script, &current.frame_log, &current.record, &current.journal,
                              &current.replay, &current.contact_sheet})
        take(*name);
    // The default disc is the content folder's own; one given is the user's.
    if (setting_given("MODE13_DISC")) take(current.disc);
}

bool fault_active(const char* name) {
    for (const std::string& f : fault_list)
        if (f == name) return true;
    return false;
}

bool fault_value(const char* name, long* value) {
    std::string prefix = std::string(name) + "=";
    for (const std::string& f : fault_list)
        if (f.compare(0, prefix.size(), prefix) == 0)
            return kinds::read_fault_value(name, f.substr(prefix.size()), value);
    return false;
}

bool debug_enabled(const char* area) {
    for (const std::string& d : debug_list)
        if (d == area || d == "all") return true;
    return false;
}

bool display_available() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace machine
