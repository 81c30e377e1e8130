// Reads the MODE13_... settings from the environment and checks them, so that a typing
// mistake is reported before the show starts instead of silently meaning the default.
#include "host/settings.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

// A whole number written as digits alone (decimal, or hexadecimal after 0x): no sign and
// no blanks, which strtol would let through.
bool parse_number(const std::string& text, long* value) {
    if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(text.c_str(), &end, 0);
    if (*end != '\0' || errno == ERANGE) return false;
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
    // HH:MM:SS, two digits each: sscanf alone would take signs and blanks.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    int h, m, s;
    char tail;
    if (std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return false;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return false;
    *seconds = h * 3600 + m * 60 + s;
    return true;
}

// 0 for unpaced, else 1 to 1000 Hz: a rate near 0 would make one refresh last for ever, and
// NaN compares false with every bound.
bool parse_refresh(const std::string& text, double* hz) {
    double v;
    if (!parse_real(text, &v) || !std::isfinite(v) || !(v == 0 || (v >= 1 && v <= 1000))) return false;
    *hz = v;
    return true;
}

// Refresh intervals a completed frame advances the virtual clock: 1 to 100.
bool parse_frame_step(const std::string& text, int* step) {
    long v;
    if (!parse_number(text, &v) || v < 1 || v > 100) return false;
    *step = static_cast<int>(v);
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
            // The kit's error number 0 would mean that it opened.
            bool zero_allowed = std::strcmp(known, "kit2d-open=") != 0;
            if (fault.compare(0, n, known) == 0 && parse_number(fault.substr(n), &v) && (v != 0 || zero_allowed))
                return true;
        } else if (fault == known) {
            return true;
        }
    }
    return false;
}

using Lookup = std::function<const char*(const char*)>;

bool load(const Lookup& get, std::string* error) {
    Settings s;
    auto bad = [&](const char* name, const std::string& value, const char* expected) {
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
        if (!parse_refresh(refresh, &s.refresh_hz)) return bad("MODE13_REFRESH", refresh, "0, or 1 to 1000 Hz");
    }

    std::string clock = value_of("MODE13_CLOCK");
    if (clock.empty()) s.virtual_clock = !s.window;
    else if (clock == "real") s.virtual_clock = false;
    else if (clock == "virtual") s.virtual_clock = true;
    else return bad("MODE13_CLOCK", clock, "real or virtual");

    std::string frame_step = value_of("MODE13_FRAME_STEP");
    if (!frame_step.empty()) {
        if (!parse_frame_step(frame_step, &s.frame_step)) return bad("MODE13_FRAME_STEP", frame_step, "1 to 100");
        if (!s.virtual_clock || s.refresh_hz == 0)
            return bad("MODE13_FRAME_STEP", frame_step, "the virtual clock with a paced display");
    }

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
    s.record = value_of("MODE13_RECORD");
    // A recording takes a picture per presented frame and the sound of the whole time: with
    // frames skipped, pictures and sound would part.
    if (s.frame_step > 1 && !s.record.empty())
        return bad("MODE13_FRAME_STEP", frame_step, "1 while MODE13_RECORD is set");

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
