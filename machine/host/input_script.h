// The input script: keys and pointer positions at given clock ticks, so that a run without
// a person at the keyboard (headless, tests, recordings) can still be steered.
//
// One event a line:
//   <tick> key <code>                 a character byte, 1..255 (decimal or 0x hex)
//   <tick> key 0 <scan>               an extended key: 0, then its scan code
//   <tick> pointer <x> <y> <buttons>  absolute position (confined) and held buttons 0..3
//   <tick> pause                      pauses the show, or resumes it when paused
// '#' starts a comment; blank lines are skipped. Ticks are hundredths of a second since start
// and never go backwards; they count the time paused too, which the show's clock leaves out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace machine::host {

struct ScriptEvent {
    uint32_t tick;
    bool is_pause;
    bool is_key;
    int key_bytes[2];  // keys: 1 byte, or 0 and the scan code
    int key_byte_count;
    int x, y, buttons;  // pointer events
};

// Reads a script's text. False, with a message naming the script and the line, on the first
// malformed line.
bool parse_input_script(const std::string& text, const std::string& name, std::vector<ScriptEvent>* events,
                        std::string* error);

// Reads the file and makes it the running script.
bool load_input_script(const std::string& path, std::string* error);
void clear_input_script();

// Hands every event due by this tick to the keyboard queue, the pointer driver and the pause.
void apply_due_script_events(uint32_t now_ticks);
// Whether events are still to come.
bool script_events_left();

}  // namespace machine::host
