// The host window: the display shown at 4:3 (or square) pixels, scaled by whole numbers,
// and the host's keyboard and mouse read from its events.
#pragma once

#include <cstdint>
#include <string>

namespace machine::host {

// Opens the window the settings describe. False, with the reason, when the host's video
// cannot start.
bool open_window(std::string* reason);
void close_window();
bool window_is_open();
bool window_is_fullscreen();
// Where the window is on the screen and its size (in full screen: the size it had before).
void window_geometry(int* x, int* y, int* width, int* height, bool* fullscreen);

// Turns display memory and DAC into colours and shows them.
void show_in_window(const uint8_t* pixels, const uint8_t* dac);

// Reads the host's events (keys to the console queue, mouse to the pointer driver, a
// closed window as Escape; the machine's own keys: full screen, captures, pause, phases) and
// keeps the title up to date. Cheap when called often: the events are read at most every
// few milliseconds.
void pump_window_events();

}  // namespace machine::host
