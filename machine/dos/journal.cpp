// The journal's file: a text header (format, program version, the settings that shape what
// the show sees, how the run ended: by the show, or cut short by the machine), then each
// stream of readings as runs of values that step evenly (a run of equal readings steps by 0),
// each run a step and a count in variable-length numbers, and last a checksum of everything
// before it, so that a damaged file is refused.
#include "dos/journal.h"

#include <xxhash.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>
#include <vector>

#include "dos/build_id.h"
#include "dos/cdrom_drive.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "dos/regular_file.h"
#include "dos/run_signals.h"
#include "machine.h"
#include "platform/rtl.h"
#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine {

namespace {

constexpr const char* format_line = "mode13 journal 2";
// How the run ended: the show ended it (its end, or Escape), or the machine cut it short (a
// signal, lost output); a replay of a run cut short ends where its readings do.
constexpr const char* ended_by_show = "ended by the show";
constexpr const char* cut_short_line = "cut short by the machine";
constexpr size_t stream_count = static_cast<size_t>(JournalStream::count);

// What a live run can hand the show, by which a replayed journal is checked.
//
// Longer than any run of the show: its timed phases end 327 s in, and its phases that count
// frames instead bring it to 343 s even at the slowest refresh, a frame a second; the rest
// is room for a machine slower than that.
constexpr uint64_t longest_show_us = uint64_t{600} * 1000000;
// Each frame reads the clock through the run-time library, which takes at least 10 us of
// the clock (the virtual clock's cost of a read; a real clock read of the same hundredth
// rests longer), with a few more readings beside it; a run of the whole show unpaced on the
// virtual clock, the densest there is, makes 1.2 readings of its clock per 10 us.
constexpr uint64_t readings_per_10_us = 4;
constexpr uint64_t readings_at_start = 10000;
constexpr uint64_t seconds_a_day = 86400;
constexpr uint64_t last_key_byte = 256;  // no key is 0, the console's bytes 0..255 are 1..256
constexpr uint64_t last_start_phase = 34;

struct Run {
    int64_t step;
    uint64_t count;
};

// One stream of readings, folded into runs as they come, and read back run by run.
struct Stream {
    std::vector<Run> runs;
    uint64_t last = 0;  // the value before the first run is 0
    size_t next_run = 0;
    uint64_t left_in_run = 0;

    void add(uint64_t value) {
        auto step = static_cast<int64_t>(value - last);
        if (!runs.empty() && runs.back().step == step) ++runs.back().count;
        else runs.push_back({step, 1});
        last = value;
    }
    uint64_t readings() const {
        uint64_t n = 0;
        for (const Run& r : runs) n += r.count;
        return n;
    }
    bool take(uint64_t* value) {
        while (left_in_run == 0) {
            if (next_run >= runs.size()) return false;
            left_in_run = runs[next_run++].count;
        }
        --left_in_run;
        last += static_cast<uint64_t>(runs[next_run - 1].step);
        *value = last;
        return true;
    }
};

enum class Mode { off, writing, replaying };
Mode mode = Mode::off;
std::string journal_path;
std::FILE* journal_file = nullptr;  // open while writing
std::array<Stream, stream_count> streams;
std::thread::id machine_thread;
bool replay_cut_short = false;  // the journal replayed is of a run cut short

// A number as its shortest text that reads back as the same double, so that two rates
// never share one text.
std::string exact_number(double value) {
    char text[40];
    for (int digits = 6; digits <= 17; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    return text;
}

// What a replay must share with its live run for the show to see the same things.
std::string settings_line() {
    const Settings& s = settings();
    return "settings refresh=" + exact_number(s.refresh_hz) + " frame-step=" + std::to_string(s.frame_step) +
           " cd-version=" + std::to_string(s.cd_version) + " cd-drives=" + s.cd_drives + " faults=" + s.faults;
}

std::string header() {
    return std::string(format_line) + "\nprogram " + build_id + "\n" + settings_line() + "\n" +
           (run_ends_early() ? cut_short_line : ended_by_show) + "\n";
}

void put_number(std::string* out, uint64_t v) {
    while (v >= 0x80) {
        out->push_back(static_cast<char>((v & 0x7F) | 0x80));
        v >>= 7;
    }
    out->push_back(static_cast<char>(v));
}

bool get_number(const std::string& in, size_t* at, uint64_t* v) {
    *v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (*at >= in.size()) return false;
        auto byte = static_cast<uint8_t>(in[(*at)++]);
        *v |= uint64_t{byte & 0x7Fu} << shift;
        if (!(byte & 0x80)) return true;
    }
    return false;
}

// Steps as zigzag numbers, so that small steps back are small too.
uint64_t zigzag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }
int64_t unzigzag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

std::string checksum_line(const std::string& body) {
    char line[40];
    std::snprintf(line, sizeof line, "xxh3 %016" PRIx64 "\n",
                  static_cast<uint64_t>(XXH3_64bits(body.data(), body.size())));
    return line;
}

std::string encode() {
    std::string body = header();
    for (const Stream& s : streams) {
        put_number(&body, s.runs.size());
        for (const Run& r : s.runs) {
            put_number(&body, zigzag(r.step));
            put_number(&body, r.count);
        }
    }
    return body + checksum_line(body);
}

const char* const stream_names[stream_count] = {"clock", "time of day", "key", "pointer", "sound output",
                                                "start phase"};

const Stream& stream_of(JournalStream s) { return streams[static_cast<size_t>(s)]; }

// Checks of single readings: a value within [0, most], or a pointer reading on the screen.
struct AtMost {
    uint64_t most;
    static constexpr bool range_is_enough = true;  // a run between two such values holds only such values
    bool operator()(__int128 v) const { return v >= 0 && v <= static_cast<__int128>(most); }
};
struct OnScreen {
    static constexpr bool range_is_enough = false;  // the fields of the values between may not be
    bool operator()(__int128 v) const {
        if (v < 0 || v >= (static_cast<__int128>(1) << 48)) return false;
        int x, y, buttons;
        pointer_from_reading(static_cast<uint64_t>(v), &x, &y, &buttons);
        return x >= 0 && x < journal_pointer_width && y >= 0 && y < journal_pointer_height && buttons >= 0 &&
               buttons <= 3;
    }
};

// Whether the check takes every value of the stream, counted exactly (not modulo 2^64).
template <typename Check>
bool every_value(const Stream& stream, Check possible) {
    __int128 value = 0;
    for (const Run& r : stream.runs) {
        __int128 last = value + static_cast<__int128>(r.step) * r.count;
        if (!possible(value + r.step) || !possible(last)) return false;
        if (!Check::range_is_enough && r.step != 0)
            for (uint64_t k = 2; k < r.count; ++k)
                if (!possible(value + static_cast<__int128>(r.step) * k)) return false;
        value = last;
    }
    return true;
}

// Whether the readings are ones a live run can make, else the reason they are not.
bool readings_possible(std::string* reason) {
    auto refuse = [&](const std::string& why) {
        *reason = "holds readings that no run of mode13 makes (" + why + ")";
        return false;
    };
    __int128 now = 0;
    for (const Run& r : stream_of(JournalStream::clock).runs) {
        if (r.step < 0) return refuse("its clock goes back by " + std::to_string(-(r.step + 1) + uint64_t{1}) + " us");
        now += static_cast<__int128>(r.step) * r.count;
        if (now > static_cast<__int128>(longest_show_us))
            return refuse("its clock runs past " + std::to_string(longest_show_us / 1000000) +
                          " s, longer than any showing");
    }
    // No live run makes more readings in the time its clock shows.
    const auto clock_us = static_cast<uint64_t>(now);
    const uint64_t most_readings = readings_at_start + clock_us / 10 * readings_per_10_us;
    for (size_t i = 0; i < stream_count; ++i)
        if (streams[i].readings() > most_readings)
            return refuse(std::to_string(streams[i].readings()) + " " + stream_names[i] + " readings in " +
                          std::to_string(clock_us / 1000000) + " s of its clock");
    if (!every_value(stream_of(JournalStream::time_of_day), AtMost{seconds_a_day - 1}))
        return refuse("a time of day past 23:59:59");
    if (!every_value(stream_of(JournalStream::keys), AtMost{last_key_byte}))
        return refuse("a key code outside the console's 0 to 255");
    if (!every_value(stream_of(JournalStream::pointer), OnScreen{}))
        return refuse("a pointer outside the 320 x 200 screen, or buttons other than 0 to 3");
    if (!every_value(stream_of(JournalStream::drive_output), AtMost{longest_show_us / 1000000 * cdrom::sample_rate}))
        return refuse("sound output past the longest showing");
    if (!every_value(stream_of(JournalStream::start_phase), AtMost{last_start_phase}))
        return refuse("a start phase past the last phase, 34");
    return true;
}

// The streams of a journal's text, or the reason it is refused.
bool decode(const std::string& text, std::string* reason) {
    size_t end_of_format = text.find('\n');
    if (end_of_format == std::string::npos || text.rfind("mode13 journal ", 0) != 0) {
        *reason = "is not a journal of mode13";
        return false;
    }
    if (text.substr(0, end_of_format) != format_line) {
        *reason = "is a journal of another format (" + shown_text(text.substr(0, end_of_format)) + ")";
        return false;
    }
    constexpr size_t checksum_size = 22;  // "xxh3 " + 16 digits + newline
    if (text.size() < checksum_size || text.compare(text.size() - checksum_size, checksum_size,
                                                    checksum_line(text.substr(0, text.size() - checksum_size))) != 0) {
        *reason = "is damaged (its checksum does not match)";
        return false;
    }
    std::string body = text.substr(0, text.size() - checksum_size);
    std::istringstream lines(body);
    std::string format, program, settings_text, ending;
    std::getline(lines, format);
    std::getline(lines, program);
    std::getline(lines, settings_text);
    std::getline(lines, ending);
    if (program != std::string("program ") + build_id) {
        *reason = "was written by another version of mode13 (" + shown_text(program) + ", this is " + build_id + ")";
        return false;
    }
    if (settings_text != settings_line()) {
        *reason = "was written with other settings (" + shown_text(settings_text, 2 * shown_text_limit) + "; now " +
                  settings_line() + ")";
        return false;
    }
    if (ending != ended_by_show && ending != cut_short_line) {
        *reason = "is damaged (no ending of its run)";
        return false;
    }
    replay_cut_short = ending == cut_short_line;
    size_t at = static_cast<size_t>(lines.tellg());
    for (Stream& s : streams) {
        uint64_t run_count = 0;
        if (!get_number(body, &at, &run_count) || run_count > body.size()) {
            *reason = "is damaged (cut short)";
            return false;
        }
        s = Stream{};
        uint64_t readings = 0;
        for (uint64_t i = 0; i < run_count; ++i) {
            uint64_t step, count;
            if (!get_number(body, &at, &step) || !get_number(body, &at, &count)) {
                *reason = "is damaged (cut short)";
                return false;
            }
            // The writer never makes an empty run, and no run of the show makes 2^62 readings.
            if (count == 0 || count > (uint64_t{1} << 62) - readings) {
                *reason = "is damaged (a run of " + std::to_string(count) + " readings)";
                return false;
            }
            readings += count;
            s.runs.push_back({unzigzag(step), count});
        }
    }
    if (at != body.size()) {
        *reason = "is damaged (data after its end)";
        return false;
    }
    return readings_possible(reason);
}

// Readings a replay has not taken, by stream, as a message's words; empty when none are left.
std::string readings_left() {
    std::string left;
    for (size_t i = 0; i < stream_count; ++i) {
        Stream& s = streams[i];
        uint64_t n = s.left_in_run;
        for (size_t r = s.next_run; r < s.runs.size(); ++r) n += s.runs[r].count;
        if (n > 0) left += (left.empty() ? "" : ", ") + std::to_string(n) + " " + stream_names[i];
    }
    return left;
}

}  // namespace

uint64_t pointer_reading(int x, int y, int buttons) {
    return uint64_t{static_cast<uint16_t>(x)} << 32 | uint64_t{static_cast<uint16_t>(y)} << 16 |
           static_cast<uint16_t>(buttons);
}

void pointer_from_reading(uint64_t reading, int* x, int* y, int* buttons) {
    *x = static_cast<int16_t>(reading >> 32 & 0xFFFF);
    *y = static_cast<int16_t>(reading >> 16 & 0xFFFF);
    *buttons = static_cast<int>(reading & 0xFFFF);
}

bool start_journal(const std::string& path, std::string* error) {
    stop_journal();
    std::string why;
    journal_file = open_output_stream(path, OutputCreation::replace, &why);
    if (!journal_file) {
        *error = "mode13: MODE13_JOURNAL=" + shown_path(path) + " cannot be written (" + why + ")";
        return false;
    }
    streams = {};
    journal_path = path;
    machine_thread = std::this_thread::get_id();
    mode = Mode::writing;
    return true;
}

bool start_replay(const std::string& path, std::string* error) {
    mode = Mode::off;
    std::string text, why;
    std::string reason;
    if (!read_regular_file(path, journal_size_limit, &text, &why)) reason = "cannot be read (" + why + ")";
    else if (decode(text, &reason)) reason.clear();
    if (!reason.empty()) {
        streams = {};
        *error = "mode13: MODE13_REPLAY=" + shown_path(path) + " " + reason;
        return false;
    }
    journal_path = path;
    machine_thread = std::this_thread::get_id();
    mode = Mode::replaying;
    return true;
}

bool stop_journal() {
    Mode was = mode;
    mode = Mode::off;
    if (was == Mode::replaying) {
        // A show that ran to its end and left readings over did not take what its live run
        // took: the frames may differ.
        std::string left = run_ends_early() ? std::string() : readings_left();
        streams = {};
        if (left.empty()) return true;
        report_refused_input("mode13: MODE13_REPLAY=" + shown_path(journal_path) +
                             " holds readings after the run's end (" + left +
                             "): it is not a journal of this show with these settings");
        return false;
    }
    if (was != Mode::writing) return true;
    // Checked as a replay will check it, so that a journal written can be replayed.
    std::string text = encode(), refused;
    if (text.size() > journal_size_limit)
        refused = "larger than a replay reads, " + std::to_string(journal_size_limit) + " bytes";
    else readings_possible(&refused);
    errno = 0;
    bool written = refused.empty() && std::fwrite(text.data(), 1, text.size(), journal_file) == text.size();
    if (std::fclose(journal_file) != 0) written = false;
    journal_file = nullptr;
    streams = {};
    if (!refused.empty())
        report_lost_output("mode13: cannot write the journal " + shown_path(journal_path) + ": it " + refused);
    else if (!written)
        report_lost_output("mode13: cannot write the journal " + shown_path(journal_path) + " (" +
                           write_failure(errno) + ")");
    return written;
}

const char* program_build_id() { return build_id; }

bool journaling() { return mode == Mode::writing; }
bool replaying() { return mode == Mode::replaying; }

uint64_t journal_value(JournalStream stream, uint64_t live_value) {
    run_signals::act_on_caught_signal();
    if (mode == Mode::off || std::this_thread::get_id() != machine_thread) return live_value;
    Stream& s = streams[static_cast<size_t>(stream)];
    if (mode == Mode::writing) {
        s.add(live_value);
        return live_value;
    }
    uint64_t value;
    bool taken = s.take(&value);
    if (!taken && replay_cut_short) {
        mode = Mode::off;
        std::fprintf(stderr, "mode13: MODE13_REPLAY=%s ends here, where its run was cut short\n",
                     shown_path(journal_path).c_str());
        exit_program(0);
    }
    if (!taken) {
        mode = Mode::off;
        end_run(exit_usage, "mode13: MODE13_REPLAY=" + shown_path(journal_path) +
                                " ends before the run does (it is not a journal of this show with these settings)");
    }
    return value;
}

}  // namespace machine
