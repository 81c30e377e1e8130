// Reads the input script and plays it into the keyboard and the pointer by the clock.
#include "host/input_script.h"

#include <cctype>
#include <cstdint>
#include <sstream>

#include "devices/pointer.h"
#include "dos/console.h"
#include "dos/regular_file.h"
#include "host/pause.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

// Far more than a recorded session of the whole show holds.
constexpr size_t largest_script_bytes = 64 << 20;

std::vector<ScriptEvent> script;
size_t next_event = 0;

// Whole numbers in decimal, or hexadecimal after 0x; a leading '-' only where allowed.
bool parse_integer(const std::string& text, bool allow_negative, int64_t* value) {
    size_t at = 0;
    bool negative = false;
    if (allow_negative && !text.empty() && text[0] == '-') {
        negative = true;
        at = 1;
    }
    int base = 10;
    if (text.compare(at, 2, "0x") == 0 || text.compare(at, 2, "0X") == 0) {
        base = 16;
        at += 2;
    }
    // Up to ten digits: the clock's ticks reach 4294967295.
    if (at >= text.size() || text.size() - at > 10) return false;
    int64_t v = 0;
    for (size_t i = at; i < text.size(); ++i) {
        int digit = std::isdigit(static_cast<unsigned char>(text[i])) ? text[i] - '0'
                    : base == 16 && std::isxdigit(static_cast<unsigned char>(text[i]))
                        ? std::tolower(static_cast<unsigned char>(text[i])) - 'a' + 10
                        : -1;
        if (digit < 0) return false;
        v = v * base + digit;
    }
    *value = negative ? -v : v;
    return true;
}

bool in_range(const std::string& text, int64_t low, int64_t high, int64_t* value) {
    return parse_integer(text, low < 0, value) && *value >= low && *value <= high;
}

// One line's event, or a reason why it is not one.
bool parse_line(const std::vector<std::string>& words, ScriptEvent* event, std::string* reason) {
    int64_t tick;
    if (!in_range(words[0], 0, 0xFFFFFFFF, &tick)) {
        const std::string word = shown_text(words[0]);
        *reason = "'" + word + "' is not a tick";
        return false;
    }
    *event = ScriptEvent{};
    event->tick = static_cast<uint32_t>(tick);
    const std::string& kind = words.size() > 1 ? words[1] : std::string();
    int64_t a, b, c;
    if (kind == "key") {
        event->is_key = true;
        if (words.size() == 3 && in_range(words[2], 1, 255, &a)) {
            event->key_bytes[0] = static_cast<int>(a);
            event->key_byte_count = 1;
            return true;
        }
        if (words.size() == 4 && in_range(words[2], 0, 0, &a) && in_range(words[3], 1, 255, &b)) {
            event->key_bytes[0] = 0;
            event->key_bytes[1] = static_cast<int>(b);
            event->key_byte_count = 2;
            return true;
        }
        *reason = "expected '<tick> key <code 1..255>' or '<tick> key 0 <scan code 1..255>'";
        return false;
    }
    if (kind == "pointer") {
        if (words.size() == 5 && in_range(words[2], -99999, 99999, &a) && in_range(words[3], -99999, 99999, &b) &&
            in_range(words[4], 0, 3, &c)) {
            event->x = static_cast<int>(a);
            event->y = static_cast<int>(b);
            event->buttons = static_cast<int>(c);
            return true;
        }
        *reason = "expected '<tick> pointer <x> <y> <buttons 0..3>'";
        return false;
    }
    if (kind == "pause") {
        event->is_pause = true;
        if (words.size() == 2) return true;
        *reason = "expected '<tick> pause' alone";
        return false;
    }
    *reason = "expected 'key', 'pointer' or 'pause' after the tick";
    return false;
}

}  // namespace

bool parse_input_script(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                        std::string* error) {
    std::istringstream in(text);
    std::string line;
    int line_number = 0;
    uint32_t previous_tick = 0;
    events->clear();
    while (std::getline(in, line)) {
        ++line_number;
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::vector<std::string> words;
        for (std::string w; fields >> w;) words.push_back(w);
        if (words.empty()) continue;

        ScriptEvent event;
        std::string reason;
        if (parse_line(words, &event, &reason) && event.tick < previous_tick)
            reason = "tick " + std::to_string(event.tick) + " comes before the previous tick " +
                     std::to_string(previous_tick);
        if (!reason.empty()) {
            *error = "mode13: MODE13_INPUT " + shown_path(name) + ", line " + std::to_string(line_number) + ": " +
                     reason;
            return false;
        }
        previous_tick = event.tick;
        events->push_back(event);
    }
    return true;
}

bool load_input_script(const std::string& path, std::string* error) {
    std::string text, reason;
    if (!read_regular_file(path, largest_script_bytes, &text, &reason)) {
        *error = "mode13: MODE13_INPUT=" + shown_path(path) + " cannot be read (" + reason + ")";
        return false;
    }
    std::vector<ScriptEvent> events;
    if (!parse_input_script(text, path, &events, error)) return false;
    script = std::move(events);
    next_event = 0;
    return true;
}

void clear_input_script() {
    script.clear();
    next_event = 0;
}

void apply_due_script_events(uint32_t now_ticks) {
    while (next_event < script.size() && script[next_event].tick <= now_ticks) {
        const ScriptEvent& e = script[next_event++];
        if (e.is_pause) {
            toggle_pause();
        } else if (!e.is_key) {
            pointer::host_place(e.x, e.y, e.buttons);
        } else if (e.key_byte_count == 2) {
            console::push_extended_key(e.key_bytes[1]);
        } else {
            console::push_key(e.key_bytes[0]);
            // Escape ends a pause, so that the show reads it and ends.
            if (e.key_bytes[0] == 27) end_pause();
        }
    }
}

bool script_events_left() { return next_event < script.size(); }

}  // namespace machine::host
