// Closing a window from outside, as a window manager's close button does (Xlib stays in
// its own file: its macros clash with the test framework's names).
#pragma once

#include <string>
#include <vector>

namespace host_test {

// A window is found by the start of its title ("mode13" finds "mode13 - phase 3 of 34 - 0:05").

// Sends WM_DELETE_WINDOW to the top-level window of this title on the X display; false when
// there is no such window.
bool close_window_named(const std::string& display_name, const char* title);

// The whole title of the window whose title starts so; empty when there is none.
std::string window_title_starting(const std::string& display_name, const char* title);
// Every top-level window whose title starts so: its id and its whole title.
struct NamedWindow {
    unsigned long id;
    std::string title;
};
std::vector<NamedWindow> windows_starting(const std::string& display_name, const char* title);
// Where that window is on the screen and its size; false when there is none.
bool window_geometry_named(const std::string& display_name, const char* title, int* x, int* y, int* width,
                           int* height);

// Sends the window of this title a key press and release (X key symbol), with the left Ctrl
// key held around it when `with_ctrl`, as the X server sends a keyboard's; false when there
// is no such window.
// The X key symbols of F5, F7, F9, Space, Page Up and Page Down, without Xlib's header here.
constexpr unsigned long XK_F5_symbol = 0xffc2;
constexpr unsigned long XK_F7_symbol = 0xffc4;
constexpr unsigned long XK_F9_symbol = 0xffc6;
constexpr unsigned long XK_space_symbol = 0x0020;
constexpr unsigned long XK_Page_Up_symbol = 0xff55;
constexpr unsigned long XK_Page_Down_symbol = 0xff56;
bool send_key_to_window_named(const std::string& display_name, const char* title, unsigned long keysym, bool with_ctrl);

}  // namespace host_test
