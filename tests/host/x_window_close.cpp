// Sends a window the message a window manager sends when its close button is pressed.
#include "x_window_close.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <string>

namespace host_test {

namespace {

// A window may go while it is looked at (a program that ends, or opens a window for a moment):
// the X server's error then means "no such window", not the end of the test program, which is
// what Xlib's own handler makes of it.
int ignore_error(Display*, XErrorEvent*) { return 0; }

Display* open_display(const std::string& name) {
    XSetErrorHandler(ignore_error);
    return XOpenDisplay(name.c_str());
}

// The top-level window whose title starts so, or 0; its whole title in *whole.
Window window_named(Display* x, const char* title, std::string* whole = nullptr) {
    Window found = 0;
    Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name && std::strncmp(name, title, std::strlen(title)) == 0) {
                found = children[i];
                if (whole) *whole = name;
            }
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    return found;
}

void send_key(Display* x, Window w, KeySym keysym, unsigned state, bool press) {
    XEvent key{};
    key.xkey.type = press ? KeyPress : KeyRelease;
    key.xkey.display = x;
    key.xkey.window = w;
    key.xkey.root = DefaultRootWindow(x);
    key.xkey.time = CurrentTime;
    key.xkey.same_screen = True;
    key.xkey.state = state;
    key.xkey.keycode = XKeysymToKeycode(x, keysym);
    XSendEvent(x, w, True, press ? KeyPressMask : KeyReleaseMask, &key);
}

}  // namespace

bool send_key_to_window_named(const std::string& display_name, const char* title, unsigned long keysym,
                              bool with_ctrl) {
    Display* x = open_display(display_name);
    if (!x) return false;
    Window w = window_named(x, title);
    if (w) {
        unsigned held = with_ctrl ? ControlMask : 0;
        if (with_ctrl) send_key(x, w, XK_Control_L, 0, true);
        send_key(x, w, keysym, held, true);
        send_key(x, w, keysym, held, false);
        if (with_ctrl) send_key(x, w, XK_Control_L, held, false);
        XFlush(x);
    }
    XCloseDisplay(x);
    return w != 0;
}

bool close_window_named(const std::string& display_name, const char* title) {
    Display* x = open_display(display_name);
    if (!x) return false;
    bool sent = false;
    if (Window w = window_named(x, title)) {
        XEvent close{};
        close.xclient.type = ClientMessage;
        close.xclient.window = w;
        close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
        close.xclient.format = 32;
        close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
        close.xclient.data.l[1] = CurrentTime;
        sent = XSendEvent(x, w, False, NoEventMask, &close) != 0;
    }
    XCloseDisplay(x);
    return sent;
}

std::string window_title_starting(const std::string& display_name, const char* title) {
    Display* x = open_display(display_name);
    if (!x) return "";
    std::string whole;
    window_named(x, title, &whole);
    XCloseDisplay(x);
    return whole;
}

std::vector<NamedWindow> windows_starting(const std::string& display_name, const char* title) {
    std::vector<NamedWindow> found;
    Display* x = open_display(display_name);
    if (!x) return found;
    Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name && std::strncmp(name, title, std::strlen(title)) == 0)
                found.push_back({children[i], name});
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(x);
    return found;
}

bool window_geometry_named(const std::string& display_name, const char* title, int* x_at, int* y_at, int* width,
                           int* height) {
    Display* x = open_display(display_name);
    if (!x) return false;
    Window w = window_named(x, title);
    XWindowAttributes a{};
    bool found = w && XGetWindowAttributes(x, w, &a);
    if (found) *x_at = a.x, *y_at = a.y, *width = a.width, *height = a.height;
    XCloseDisplay(x);
    return found;
}

}  // namespace host_test
