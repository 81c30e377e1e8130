// Bringing the machine up and down around the program.
#pragma once

#include <string>

namespace machine {

// Sets up every device from the settings (clock, display window or headless, pointer and
// keyboard or the input script, recorder). False, with a message, when it cannot.
bool start_machine(std::string* error);

// Closes what start_machine opened (window, sound, recorder). Safe to call twice.
void stop_machine();

}  // namespace machine
