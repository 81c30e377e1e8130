// Bringing the machine up and down around the program.
#pragma once

#include <string>

namespace machine {

// Exit codes of the machine's own refusals, as in sysexits.
constexpr int exit_usage = 64;        // a bad setting or input script
constexpr int exit_unavailable = 69;  // a device the settings ask for is not there (a window)

// Sets up every device from the settings (clock, display window or headless, pointer and
// keyboard or the input script, recorders, journal). False, with a message and the exit code
// to end with (64 for a bad setting, 69 without ffmpeg or a window asked for, 74 for output
// that cannot be made), when it cannot.
bool start_machine(std::string* error, int* exit_code);
bool start_machine(std::string* error);

// Closes what start_machine opened (window, sound, recorders, journal), writing out what they
// hold; output that cannot be written is reported as lost. Safe to call twice.
void stop_machine();
// The same but for the window, which stays on the screen (a fresh start at another phase
// takes its place).
void stop_machine_keeping_window();

}  // namespace machine
