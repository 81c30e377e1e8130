// Bringing the machine up and down around the program.
#pragma once

#include <string>

namespace machine {

// Exit codes of the machine's own refusals, as in sysexits.
constexpr int exit_usage = 64;        // a bad setting or input script
constexpr int exit_unavailable = 69;  // a device the settings ask for is not there (a window)

// Sets up every device from the settings (clock, display window or headless, pointer and
// keyboard or the input script, recorder). False, with a message and the exit code to end
// with, when it cannot.
bool start_machine(std::string* error, int* exit_code);
bool start_machine(std::string* error);

// Closes what start_machine opened (window, sound, recorder). Safe to call twice.
void stop_machine();

}  // namespace machine
