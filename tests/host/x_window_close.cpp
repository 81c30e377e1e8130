// Sends a window the message a window manager sends when its close button is pressed.
#include "x_window_close.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstring>

namespace host_test {

namespace {

// The top-level window of this title, or 0.
Window window_named(Display* x, const char* title) {
    Window found = 0;
    Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !found; ++i) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name && std::strcmp(name, title) == 0) found = children[i];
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
    Display* x = XOpenDisplay(display_name.c_str());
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
    Display* x = XOpenDisplay(display_name.c_str());
    if (!x) return false;
    bool sent = false;
    Window root = DefaultRootWindow(x), parent, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, root, &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count && !sent; ++i) {
            char* name = nullptr;
            if (XFetchName(x, children[i], &name) && name && std::strcmp(name, title) == 0) {
                XEvent close{};
                close.xclient.type = ClientMessage;
                close.xclient.window = children[i];
                close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
                close.xclient.format = 32;
                close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
                close.xclient.data.l[1] = CurrentTime;
                sent = XSendEvent(x, children[i], False, NoEventMask, &close) != 0;
            }
            if (name) XFree(name);
        }
        if (children) XFree(children);
    }
    XCloseDisplay(x);
    return sent;
}

}  // namespace host_test
