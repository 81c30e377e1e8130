// Reads the MODE13_... settings from the environment and checks them, so that a typing
// mistake is reported before the show starts instead of silently meaning the default.
#include "host/settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

namespace machine {

namespace {

Settings current;
std::vector<std::string> fault_list;
std::vector<std::string> debug_list;

// Faults the machine knows. A name ending in '=' takes a value.
const char* const known_faults[] = {
    "no-pointer",   "kit2d-open=",   "spline",        "camera",          "offscreen-records",
    "offscreen1",   "offscreen2",    "no-cd-extensions", "cd-version=",  "dos-memory=",
    "dos-alloc-fail=", "heap-fail=", "dpmi-call",     "zero-selector",   "no-disc",
    "disc-changed", "cd-devlist",
};

std::vector<std::string> split_list(const std::string& text) {
    std::vector<std::string> items;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, ',')) {
        size_t a = item.find_first_not_of(" \t");
        size_t b = item.find_last_not_of(" \t");
        if (a != std::string::npos) items.push_back(item.substr(a, b - a + 1));
    }
    return items;
}

bool parse_number(const std::string& text, long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0') return false;
    *value = v;
    return true;
}

bool parse_real(const std::string& text, double* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (*end != '\0') return false;
    *value = v;
    return true;
}

bool parse_switch(const std::string& text, bool* value) {
    if (text == "on" || text == "1" || text == "yes" || text == "true") { *value = true; return true; }
    if (text == "off" || text == "0" || text == "no" || text == "false") { *value = false; return true; }
    return false;
}

bool parse_time(const std::string& text, int* seconds) {
    int h, m, s;
    char tail;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
    if (text.size() != 8 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    *seconds = h * 3600 + m * 60 + s;
    return true;
}

// "2.23" as the CD-ROM extensions report it: 2 in the high byte, 23 in the low.
bool parse_cd_version(const std::string& text, int* version) {
    int major, minor;
    char tail;
    size_t dot = text.find('.');
    if (dot == std::string::npos || text.size() - dot != 3) return false;
    if (std::sscanf(text.c_str(), "%3d.%2d%c", &major, &minor, &tail) != 2) return false;
    if (major < 0 || major > 255 || minor < 0 || minor > 99) return false;
    *version = major << 8 | minor;
    return true;
}

// "D", "DE" or "D,E": distinct letters A to Z, kept upper case in their order.
bool parse_drive_letters(const std::string& text, std::string* letters) {
    std::string result;
    for (char c : text) {
        if (c == ',') continue;
        char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (letter < 'A' || letter > 'Z' || result.find(letter) != std::string::npos) return false;
        result += letter;
    }
    if (result.empty()) return false;
    *letters = result;
    return true;
}

bool check_fault(const std::string& fault) {
    for (const char* known : known_faults) {
        size_t n = std::strlen(known);
        if (known[n - 1] == '=') {
            long v;
            if (fault.compare(0, n, known) == 0 && parse_number(fault.substr(n), &v)) return true;
        } else if (fault == known) {
            return true;
        }
    }
    return false;
}

using Lookup = std::function<const char*(const char*)>;
using Refusal = std::function<bool(const char* name, const std::string& value, const char* expected)>;

bool ends_with(const std::string& text, const char* tail) {
    size_t n = std::strlen(tail);
    return text.size() > n && text.compare(text.size() - n, n, tail) == 0;
}

// ---- recording, capture, journal and start phase: each setting on its own ----

bool parse_record(const std::string& value, Settings* s, const Refusal& bad) {
    if (!value.empty() && value.back() != '/' && !ends_with(value, ".mp4") && !ends_with(value, ".mkv"))
        return bad("MODE13_RECORD", value, "a folder ending in '/', or a video file ending in .mp4 or .mkv");
    s->record = value;
    return true;
}

bool parse_record_quality(const std::string& value, Settings* s, const Refusal& bad) {
    if (value.empty() || value == "standard") s->record_exact = false;
    else if (value == "exact") s->record_exact = true;
    else return bad("MODE13_RECORD_QUALITY", value, "standard or exact");
    return true;
}

bool parse_record_scale(const std::string& value, Settings* s, const Refusal& bad) {
    if (value.empty() || value == "5x6") s->record_scale = 0;
    else if (value == "1") s->record_scale = 1;
    else return bad("MODE13_RECORD_SCALE", value, "5x6 (1600 x 1200) or 1 (320 x 200)");
    return true;
}

// Relative to the folder the program was started from; by default its "capture/".
bool parse_capture_dir(const std::string& value, Settings* s, const Refusal& bad) {
    std::error_code failed;
    std::filesystem::path here = std::filesystem::current_path(failed);
    if (value.empty() && failed) return bad("MODE13_CAPTURE_DIR", value, "a folder (the present one is unknown)");
    std::filesystem::path folder = value.empty() ? here / "capture" : std::filesystem::path(value);
    if (folder.is_relative() && !failed) folder = here / folder;
    s->capture_dir = folder.string();
    if (s->capture_dir.back() != '/') s->capture_dir += '/';
    return true;
}

bool parse_start_phase(const std::string& value, Settings* s, const Refusal& bad) {
    if (value.empty()) return true;
    long v;
    if (!parse_number(value, &v) || v < 1 || v > 34) return bad("MODE13_START_PHASE", value, "a phase, 1 to 34");
    s->start_phase = static_cast<int>(v);
    return true;
}

bool parse_contact_sheet(const std::string& value, Settings* s, const Refusal& bad) {
    if (!value.empty() && !ends_with(value, ".png")) return bad("MODE13_CONTACT_SHEET", value, "a file ending in .png");
    s->contact_sheet = value;
    return true;
}

bool parse_journal_and_replay(const std::string& journal, const std::string& replay, Settings* s,
                              const Refusal& bad) {
    if (!journal.empty() && !replay.empty())
        return bad("MODE13_JOURNAL", journal, "no journal while MODE13_REPLAY replays one");
    if (!replay.empty() && !s->input_script.empty())
        return bad("MODE13_INPUT", s->input_script, "no input script while MODE13_REPLAY replays a journal");
    s->journal = journal;
    s->replay = replay;
    return true;
}

// A video, a contact sheet and a replay are made headless; a video and a contact sheet on
// the virtual clock, a replay on the journal's.
void apply_output_modes(Settings* s, bool time_set) {
    bool video = !s->record.empty() && s->record.back() != '/';
    if (video || !s->contact_sheet.empty() || !s->replay.empty()) s->window = false;
    if ((video || !s->contact_sheet.empty()) && s->replay.empty()) s->virtual_clock = true;
    if (s->virtual_clock && !time_set) s->time_of_day = 12 * 3600;
}

bool load(const Lookup& get, std::string* error) {
    Settings s;
    Refusal bad = [&](const char* name, const std::string& value, const char* expected) {
        *error = std::string("mode13: ") + name + "=" + value + " is not valid (expected " +
                 expected + ")";
        return false;
    };
    auto value_of = [&](const char* name) -> std::string {
        const char* v = get(name);
        return v ? v : "";
    };

    std::string video = value_of("MODE13_VIDEO");
    if (video.empty()) s.window = display_available();
    else if (video == "window") s.window = true;
    else if (video == "headless") s.window = false;
    else return bad("MODE13_VIDEO", video, "window or headless");

    std::string scale = value_of("MODE13_SCALE");
    if (!scale.empty()) {
        long v;
        if (!parse_number(scale, &v) || v < 1 || v > 16) return bad("MODE13_SCALE", scale, "1 to 16");
        s.scale = static_cast<int>(v);
    }

    std::string fullscreen = value_of("MODE13_FULLSCREEN");
    if (!fullscreen.empty() && !parse_switch(fullscreen, &s.fullscreen))
        return bad("MODE13_FULLSCREEN", fullscreen, "on or off");

    std::string aspect = value_of("MODE13_ASPECT");
    if (aspect.empty() || aspect == "4:3") s.aspect_4_3 = true;
    else if (aspect == "square") s.aspect_4_3 = false;
    else return bad("MODE13_ASPECT", aspect, "4:3 or square");

    std::string refresh = value_of("MODE13_REFRESH");
    if (!refresh.empty()) {
        double v;
        if (!parse_real(refresh, &v) || v < 0 || v > 1000) return bad("MODE13_REFRESH", refresh, "0 to 1000 Hz");
        s.refresh_hz = v;
    }

    std::string clock = value_of("MODE13_CLOCK");
    if (clock.empty()) s.virtual_clock = !s.window;
    else if (clock == "real") s.virtual_clock = false;
    else if (clock == "virtual") s.virtual_clock = true;
    else return bad("MODE13_CLOCK", clock, "real or virtual");

    std::string time = value_of("MODE13_TIME");
    if (!time.empty()) {
        if (!parse_time(time, &s.time_of_day)) return bad("MODE13_TIME", time, "HH:MM:SS");
    } else if (s.virtual_clock) {
        s.time_of_day = 12 * 3600;
    }

    s.input_script = value_of("MODE13_INPUT");

    std::string sound = value_of("MODE13_SOUND");
    if (!sound.empty() && !parse_switch(sound, &s.sound)) return bad("MODE13_SOUND", sound, "on or off");

    std::string disc = value_of("MODE13_DISC");
    if (!disc.empty()) s.disc = disc;

    std::string cd_version = value_of("MODE13_CD_VERSION");
    if (!cd_version.empty() && !parse_cd_version(cd_version, &s.cd_version))
        return bad("MODE13_CD_VERSION", cd_version, "major.minor with two minor digits, e.g. 2.23");
    std::string cd_drives = value_of("MODE13_CD_DRIVES");
    if (!cd_drives.empty() && !parse_drive_letters(cd_drives, &s.cd_drives))
        return bad("MODE13_CD_DRIVES", cd_drives, "distinct drive letters, e.g. D or D,E");

    s.frame_log = value_of("MODE13_FRAME_LOG");
    if (!parse_record(value_of("MODE13_RECORD"), &s, bad) ||
        !parse_record_quality(value_of("MODE13_RECORD_QUALITY"), &s, bad) ||
        !parse_record_scale(value_of("MODE13_RECORD_SCALE"), &s, bad) ||
        !parse_capture_dir(value_of("MODE13_CAPTURE_DIR"), &s, bad) ||
        !parse_start_phase(value_of("MODE13_START_PHASE"), &s, bad) ||
        !parse_contact_sheet(value_of("MODE13_CONTACT_SHEET"), &s, bad) ||
        !parse_journal_and_replay(value_of("MODE13_JOURNAL"), value_of("MODE13_REPLAY"), &s, bad))
        return false;
    apply_output_modes(&s, !time.empty());

    s.faults = value_of("MODE13_FAULT");
    std::vector<std::string> faults = split_list(s.faults);
    for (const std::string& f : faults)
        if (!check_fault(f)) return bad("MODE13_FAULT", f, "a known machine fault");

    s.debug = value_of("MODE13_DEBUG");

    current = s;
    fault_list = faults;
    debug_list = split_list(s.debug);
    return true;
}

}  // namespace

bool load_settings(std::string* error) {
    return load([](const char* name) { return std::getenv(name); }, error);
}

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
        error);
}

const Settings& settings() { return current; }

bool fault_active(const char* name) {
    for (const std::string& f : fault_list)
        if (f == name) return true;
    return false;
}

bool fault_value(const char* name, long* value) {
    std::string prefix = std::string(name) + "=";
    for (const std::string& f : fault_list)
        if (f.compare(0, prefix.size(), prefix) == 0) return parse_number(f.substr(prefix.size()), value);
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
