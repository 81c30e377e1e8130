// The journal's file: a text header (format, program version, the settings that shape what
// the show sees), then each stream of readings as runs of values that step evenly (a run of
// equal readings steps by 0), each run a step and a count in variable-length numbers, and
// last a checksum of everything before it, so that a damaged file is refused.
#include "dos/journal.h"

#include <xxhash.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "dos/lost_output.h"
#include "settings/settings.h"

#ifndef MODE13_BUILD_ID
#define MODE13_BUILD_ID "unknown"
#endif

namespace machine {

namespace {

constexpr const char* format_line = "mode13 journal 1";
constexpr size_t stream_count = static_cast<size_t>(JournalStream::count);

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

// What a replay must share with its live run for the show to see the same things.
std::string settings_line() {
    const Settings& s = settings();
    char line[400];
    std::snprintf(line, sizeof line, "settings refresh=%.6g cd-version=%d cd-drives=%s faults=%s", s.refresh_hz,
                  s.cd_version, s.cd_drives.c_str(), s.faults.c_str());
    return line;
}

std::string header() {
    return std::string(format_line) + "\nprogram " + MODE13_BUILD_ID + "\n" + settings_line() + "\n";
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

// The streams of a journal's text, or the reason it is refused.
bool decode(const std::string& text, std::string* reason) {
    size_t end_of_format = text.find('\n');
    if (end_of_format == std::string::npos || text.rfind("mode13 journal ", 0) != 0) {
        *reason = "is not a journal of mode13";
        return false;
    }
    if (text.substr(0, end_of_format) != format_line) {
        *reason = "is a journal of another format (" + text.substr(0, end_of_format) + ")";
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
    std::string format, program, settings_text;
    std::getline(lines, format);
    std::getline(lines, program);
    std::getline(lines, settings_text);
    if (program != std::string("program ") + MODE13_BUILD_ID) {
        *reason = "was written by another version of mode13 (" + program + ", this is " + MODE13_BUILD_ID + ")";
        return false;
    }
    if (settings_text != settings_line()) {
        *reason = "was written with other settings (" + settings_text + "; now " + settings_line() + ")";
        return false;
    }
    size_t at = static_cast<size_t>(lines.tellg());
    for (Stream& s : streams) {
        uint64_t run_count = 0;
        if (!get_number(body, &at, &run_count) || run_count > body.size()) {
            *reason = "is damaged (cut short)";
            return false;
        }
        s = Stream{};
        for (uint64_t i = 0; i < run_count; ++i) {
            uint64_t step, count;
            if (!get_number(body, &at, &step) || !get_number(body, &at, &count)) {
                *reason = "is damaged (cut short)";
                return false;
            }
            s.runs.push_back({unzigzag(step), count});
        }
    }
    if (at != body.size()) {
        *reason = "is damaged (data after its end)";
        return false;
    }
    return true;
}

}  // namespace

bool start_journal(const std::string& path, std::string* error) {
    stop_journal();
    journal_file = std::fopen(path.c_str(), "wb");
    if (!journal_file) {
        *error = "mode13: MODE13_JOURNAL=" + path + " cannot be written";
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
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    if (file) text << file.rdbuf();
    std::string reason = "cannot be read";
    if (!file || !decode(text.str(), &reason)) {
        *error = "mode13: MODE13_REPLAY=" + path + " " + reason;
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
    if (was != Mode::writing) return true;
    std::string text = encode();
    bool written = std::fwrite(text.data(), 1, text.size(), journal_file) == text.size();
    if (std::fclose(journal_file) != 0) written = false;
    journal_file = nullptr;
    if (!written) report_lost_output("mode13: cannot write the journal " + journal_path);
    return written;
}

const char* program_build_id() { return MODE13_BUILD_ID; }

bool journaling() { return mode == Mode::writing; }
bool replaying() { return mode == Mode::replaying; }

uint64_t journal_value(JournalStream stream, uint64_t live_value) {
    if (mode == Mode::off || std::this_thread::get_id() != machine_thread) return live_value;
    Stream& s = streams[static_cast<size_t>(stream)];
    if (mode == Mode::writing) {
        s.add(live_value);
        return live_value;
    }
    uint64_t value;
    if (!s.take(&value))
        end_run(64, "mode13: MODE13_REPLAY=" + journal_path +
                        " ends before the run does (it is not a journal of this show with these settings)");
    return value;
}

}  // namespace machine
