// The table of settings. To add one: a field in Settings, then one row here, in the place
// where its default can see the rows it depends on, with a reader of its kind from
// value_kinds.h (a new kind of value is one more reader there), the values it accepts as the
// refusal message says them, and the default and meaning as the README's table of settings
// has them (a test holds the README to this table).
#include "settings/setting_table.h"

#include <cstring>
#include <filesystem>

#include "settings/value_kinds.h"

namespace machine {

namespace {

using namespace kinds;
using Text = const std::string&;

bool read_video(Text v, Settings& s, std::string*) {
    if (!read_either(v, "window", "headless", &s.window)) return false;
    s.window_asked = s.window;
    return true;
}

// 0 for unpaced, else 1 to 1000 Hz: a rate near 0 would make one refresh last for ever.
bool read_refresh(Text v, Settings& s, std::string*) {
    double hz;
    if (!read_real(v, 0, 1000, &hz) || !(hz == 0 || hz >= 1)) return false;
    s.refresh_hz = hz;
    return true;
}

// A name with the given ending and something before it.
bool ends_with(Text text, const char* tail) { return text.size() > std::strlen(tail) && text.ends_with(tail); }

// Not a name of blanks alone before its ending ("/" alone, the root folder, is a name).
bool named(Text text, size_t ending) {
    std::string name;
    return text.size() == ending || read_file_name(text.substr(0, text.size() - ending), &name);
}

bool read_record(Text v, Settings& s, std::string*) {
    bool folder = v.back() == '/';
    if (!folder && !ends_with(v, ".mp4") && !ends_with(v, ".mkv")) return false;
    if (!named(v, folder ? 1 : 4)) return false;
    s.record = v;
    return true;
}

// 5x6 is 1600 x 1200 (scale 0, the default), 1 is the display's own 320 x 200.
bool read_record_scale(Text v, Settings& s, std::string*) {
    bool own_size = false;
    if (!read_either(v, "1", "5x6", &own_size)) return false;
    s.record_scale = own_size ? 1 : 0;
    return true;
}

// A capture folder is taken from the folder the program was started from, and kept whole,
// so that a later change of folder does not move it.
void set_capture_dir(const std::filesystem::path& given, Settings& s) {
    std::error_code failed;
    std::filesystem::path here = std::filesystem::current_path(failed);
    std::filesystem::path folder = given.is_relative() && !failed ? here / given : given;
    s.capture_dir = folder.string();
    if (s.capture_dir.back() != '/') s.capture_dir += '/';
}

bool read_capture_dir(Text v, Settings& s, std::string*) {
    std::string name;
    if (!read_file_name(v, &name)) return false;
    set_capture_dir(name, s);
    return true;
}

void default_capture_dir(Settings& s) { set_capture_dir("capture", s); }

// A content folder must be there; it is kept whole, taken from the folder started in.
bool read_content(Text v, Settings& s, std::string*) {
    std::error_code failed;
    std::filesystem::path folder = std::filesystem::absolute(v, failed);
    if (failed || !std::filesystem::is_directory(folder, failed)) return false;
    s.content = folder.lexically_normal().string();
    return true;
}

bool read_contact_sheet(Text v, Settings& s, std::string*) {
    if (!ends_with(v, ".png") || !named(v, 4)) return false;
    s.contact_sheet = v;
    return true;
}

bool read_faults(Text v, Settings& s, std::string* refused) {
    if (!read_known_items(v, is_known_fault, refused)) return false;
    s.faults = v;
    return true;
}

bool read_debug(Text v, Settings& s, std::string* refused) {
    if (!read_known_items(v, is_known_debug_area, refused)) return false;
    s.debug = v;
    return true;
}

}  // namespace

const std::vector<SettingRow>& setting_table() {
    static const std::vector<SettingRow> rows = {
        {"MODE13_VIDEO", read_video, "window or headless", "`window` when a display is there, else `headless`",
         "`window` or `headless`; `window` said outright ends the program at once with exit code 69 when no window can "
         "open (the default falls back to headless, saying so)",
         [](Settings& s) { s.window = display_available(); }},
        {"MODE13_SCALE", [](Text v, Settings& s, std::string*) { return read_whole(v, 1, 16, &s.scale); }, "1 to 16",
         "the largest integer scale that fits the screen",
         "window scale, 1 to 16; a scale larger than the screen is reduced to the largest that fits, saying so",
         nullptr},
        {"MODE13_FULLSCREEN", [](Text v, Settings& s, std::string*) { return read_switch(v, &s.fullscreen); },
         "on or off", "`off`", "start in full screen (`on`/`off`)", nullptr},
        {"MODE13_ASPECT",
         [](Text v, Settings& s, std::string*) { return read_either(v, "4:3", "square", &s.aspect_4_3); },
         "4:3 or square", "`4:3`", "`4:3` (each pixel 1.2 times as tall as wide, as on the VGA display) or `square`",
         nullptr},
        {"MODE13_LOOK", [](Text v, Settings& s, std::string*) { return read_either(v, "crt", "sharp", &s.look_crt); },
         "sharp or crt", "`sharp`",
         "`sharp`: each pixel a block of one colour; `crt`: as a VGA monitor showed the mode, scan lines, soft edges "
         "and a little glow, in the window from 3 screen pixels per display row on, and in video recordings (below); "
         "F9 switches between them in the window",
         nullptr},
        {"MODE13_REFRESH", read_refresh, "0, or 1 to 1000 Hz", "`70.086`",
         "display refresh in Hz, 1 to 1000; a completed frame waits for the next refresh; `0` runs unpaced: for "
         "measuring speed. With the virtual clock, unpaced time moves only 10 µs a clock read, so the whole show "
         "becomes millions of frames (in the first phase about 25,000 for each second of the show) and runs many times "
         "longer than the show; `0` is refused together with `MODE13_RECORD` or `MODE13_START_PHASE` (exit code 64)",
         nullptr},
        {"MODE13_CLOCK",
         [](Text v, Settings& s, std::string*) { return read_either(v, "virtual", "real", &s.virtual_clock); },
         "real or virtual", "`real` in a window, `virtual` headless",
         "`virtual` time is advanced by the machine itself: runs are deterministic and never wait",
         [](Settings& s) { s.virtual_clock = !s.window; }},
        {"MODE13_FRAME_STEP", [](Text v, Settings& s, std::string*) { return read_whole(v, 1, 100, &s.frame_step); },
         "1 to 100", "`1`",
         "with the virtual clock and a paced display, without a recording: each completed frame advances the clock "
         "this many refreshes (1 to 100), so that a quick run passes every phase in about 1/K of the frames (`8` keeps "
         "every phase; the tests use it)",
         nullptr},
        {"MODE13_TIME", [](Text v, Settings& s, std::string*) { return read_time_of_day(v, &s.time_of_day); },
         "HH:MM:SS", "the real time of day; `12:00:00` with the virtual clock",
         "`HH:MM:SS`, the time of day at start (the start-up random choices are seeded from its seconds)",
         [](Settings& s) {
             if (s.virtual_clock) s.time_of_day = 12 * 3600;
         }},
        {"MODE13_INPUT", [](Text v, Settings& s, std::string*) { return read_file_name(v, &s.input_script); }, "a file",
         "none", "an input script for the pointer and keys (below)", nullptr},
        {"MODE13_SOUND", [](Text v, Settings& s, std::string*) { return read_switch(v, &s.sound); }, "on or off",
         "`on`", "`off` plays the disc silently", nullptr},
        {"MODE13_DISC", [](Text v, Settings& s, std::string*) { return read_file_name(v, &s.disc); }, "a CUE sheet",
         "`mode13.cue`", "the CUE sheet of the disc in the drive", nullptr},
        {"MODE13_CONTENT", read_content, "a folder that exists",
         "the folder started in when it holds the show's files, else the install's `share/mode13/`",
         "the folder of the show's pictures, textures, shapes and disc image, used when the folder the program is "
         "started in holds no picture, texture or shape file (`.pcx`, `.bmp`, `.rwx`); outputs and files named in "
         "other settings are still taken from the folder started in",
         nullptr},
        {"MODE13_CD_VERSION", [](Text v, Settings& s, std::string*) { return read_cd_version(v, &s.cd_version); },
         "major.minor with two minor digits, e.g. 2.23", "`2.23`", "the version the CD-ROM extensions report", nullptr},
        {"MODE13_CD_DRIVES", [](Text v, Settings& s, std::string*) { return read_drive_letters(v, &s.cd_drives); },
         "distinct drive letters, e.g. D or D,E", "`D`",
         "the CD-ROM drive letters the extensions report, e.g. `D,E`; the show plays the first", nullptr},
        {"MODE13_FRAME_LOG", [](Text v, Settings& s, std::string*) { return read_file_name(v, &s.frame_log); },
         "a file", "none",
         "a file: one line per presented frame: number, clock ticks, phase, and the XXH3 hash (64 bits, hexadecimal) "
         "of display memory followed by the palette",
         nullptr},
        {"MODE13_RECORD", read_record, "a folder ending in '/', or a video file ending in .mp4 or .mkv", "none",
         "a video file ending in `.mp4` or `.mkv`: the show with its music through ffmpeg, headless on the virtual "
         "clock (below); or a folder ending in `/`: every presented frame as an indexed PNG (`frame-000001.png`, ...), "
         "and the sound the drive played as `sound.wav`, locked to the pictures with the virtual clock",
         nullptr},
        {"MODE13_RECORD_QUALITY",
         [](Text v, Settings& s, std::string*) { return read_either(v, "exact", "standard", &s.record_exact); },
         "standard or exact", "`standard`",
         "`standard`: H.264 in yuv420p with AAC sound, which plays anywhere, browsers included; `exact`: lossless "
         "H.264 in RGB with lossless sound (FLAC in .mkv, ALAC in .mp4), which decodes to the display's pictures and "
         "the drive's sound byte for byte, for keeping",
         nullptr},
        {"MODE13_RECORD_SCALE", read_record_scale, "5x6 (1600 x 1200) or 1 (320 x 200)", "`5x6`",
         "`5x6`: each pixel 5 x 6, nearest neighbour, 1600 x 1200 (exact pixels at 4:3); `1`: 320 x 200 with a 5:6 "
         "sample aspect",
         nullptr},
        {"MODE13_CAPTURE_DIR", read_capture_dir, "a folder", "`capture/` in the folder the program was started from",
         "where Ctrl+F5 stills (`still-0001.png`, ...) and Ctrl+F7 videos (`video-0001.mp4`, ...) go",
         default_capture_dir},
        {"MODE13_START_PHASE", [](Text v, Settings& s, std::string*) { return read_whole(v, 1, 34, &s.start_phase); },
         "a phase, 1 to 34", "none",
         "`1` to `34`: runs silent and fast on the virtual clock up to the phase's first frame, then goes on from "
         "there as asked (in a window with the real clock and the music from the same point of the track, or "
         "recording); the frame log and the recorders begin at that frame",
         nullptr},
        {"MODE13_JOURNAL", [](Text v, Settings& s, std::string*) { return read_file_name(v, &s.journal); }, "a file",
         "none",
         "a file: the run writes down everything the machine hands the show from outside (clock readings, time of day, "
         "pointer readings, key reads), to replay later; not with `MODE13_REFRESH=0` (unpaced, a run makes more "
         "readings than a journal holds)",
         nullptr},
        {"MODE13_REPLAY", [](Text v, Settings& s, std::string*) { return read_file_name(v, &s.replay); },
         "a journal file", "none",
         "a journal: runs the show headless on its readings instead of the clock, the pointer and the keys, presenting "
         "the same frames as the run that wrote it (can record it); a journal that is damaged, holds readings no live "
         "run makes, or comes from another build of the program or other settings is refused with exit code 64 (see "
         "\"What a journal binds\" below)",
         nullptr},
        {"MODE13_CONTACT_SHEET", read_contact_sheet, "a file ending in .png", "none",
         "a `.png` file: a headless run that writes one picture with a frame from the middle of each of the 34 phases, "
         "at 4:3, labelled with its phase and show time",
         nullptr},
        {"MODE13_FAULT", read_faults, "a known machine fault", "none",
         "comma-separated machine faults for trying the failure paths (below)", nullptr},
        {"MODE13_DEBUG", read_debug, "kit2d, kit3d, cdrom, sound, window or all", "none",
         "comma-separated areas that explain on standard error: `kit2d` (refused PCX pictures), `kit3d` (refused "
         "shapes and textures, textures a shape names, and morph forms that cannot morph), `cdrom` (disc images), "
         "`sound` and `window` (the sound and video libraries' own messages while they look for a device), or `all`",
         nullptr},
    };
    return rows;
}

}  // namespace machine
