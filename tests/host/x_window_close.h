// Closing a window from outside, as a window manager's close button does (Xlib stays in
// its own file: its macros clash with the test framework's names).
#pragma once

#include <string>

namespace host_test {

// Sends WM_DELETE_WINDOW to the top-level window of this title on the X display; false when
// there is no such window.
bool close_window_named(const std::string& display_name, const char* title);

}  // namespace host_test
