// The machine's settings, read once from the command line and the environment (MODE13_...) by
// the table of settings (setting_table.h). The show reads no command line and none of these;
// they shape the machine it runs on.
#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace machine {

struct Settings {
    bool window = false;              // MODE13_VIDEO: window or headless
    bool window_asked = false;        // MODE13_VIDEO=window said so: no falling back to headless
    int scale = 0;                    // MODE13_SCALE: integer scale, 0 = largest that fits
    bool fullscreen = false;          // MODE13_FULLSCREEN
    bool aspect_4_3 = true;           // MODE13_ASPECT: 4:3 or square
    bool look_crt = false;            // MODE13_LOOK: crt, or sharp pixels
    double refresh_hz = 70.086;       // MODE13_REFRESH: 0 = unpaced
    int frame_step = 1;               // MODE13_FRAME_STEP: refresh intervals a completed frame advances
    bool virtual_clock = true;        // MODE13_CLOCK: real or virtual
    int time_of_day = -1;             // MODE13_TIME in seconds since midnight; -1 = real time
    std::string input_script;         // MODE13_INPUT
    bool sound = true;                // MODE13_SOUND
    std::string disc = "mode13.cue";  // MODE13_DISC
    std::string content;              // MODE13_CONTENT: the show's files when the folder started in has none
    int cd_version = 0x0217;          // MODE13_CD_VERSION "2.23": major in the high byte, minor in the low
    std::string cd_drives = "D";      // MODE13_CD_DRIVES: the CD-ROM drive letters, in order
    std::string frame_log;            // MODE13_FRAME_LOG
    std::string record;               // MODE13_RECORD: a folder ending in '/', or a .mp4/.mkv video
    bool record_exact = false;        // MODE13_RECORD_QUALITY: standard or exact (lossless)
    int record_scale = 0;             // MODE13_RECORD_SCALE: 0 = 5x6 (1600 x 1200), 1 = 320 x 200
    std::string capture_dir;          // MODE13_CAPTURE_DIR: Ctrl+F5 stills and Ctrl+F7 videos
    std::string journal;              // MODE13_JOURNAL: write down what the show was handed
    std::string replay;               // MODE13_REPLAY: run on a journal's readings
    int start_phase = 0;              // MODE13_START_PHASE: 1..34, 0 = from the start
    std::string contact_sheet;        // MODE13_CONTACT_SHEET: a PNG of one frame per phase
    std::string faults;               // MODE13_FAULT, comma-separated
    std::string debug;                // MODE13_DEBUG, comma-separated areas
};

// Values given on the command line, by variable name (MODE13_START_PHASE for --start-phase).
using GivenValues = std::map<std::string, std::string>;

// Reads and checks every setting, each from the command line's values when given there, else
// from the environment. On an unknown or malformed value returns false with a message naming
// the setting as it was given (MODE13_SCALE=... or --scale=...).
bool load_settings(const GivenValues& command_line, std::string* error);
bool load_settings(std::string* error);
const Settings& settings();
// For tests: replace the settings as if the environment said so (same checks).
bool load_settings_from(const std::string& environment_lines, std::string* error);

// Whether the settings gave this variable a value of its own rather than its default.
bool setting_given(const char* name);
// Takes the file names of the settings that were given relatively (a script, a disc, a
// journal, the outputs) from this folder, the one the program was started in, so that they
// mean the same after the program moves to its content folder.
void take_file_names_from(const std::filesystem::path& folder);

// A fault of MODE13_FAULT, e.g. fault_active("no-pointer").
bool fault_active(const char* name);
// A fault with a value, e.g. fault_value("kit2d-open", &n) for "kit2d-open=N".
bool fault_value(const char* name, long* value);
// MODE13_DEBUG includes this area (e.g. "kit3d").
bool debug_enabled(const char* area);

// Whether a display is there to open a window on (DISPLAY or WAYLAND_DISPLAY is set).
bool display_available();

}  // namespace machine
