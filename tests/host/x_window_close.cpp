// Sends a window the message a window manager sends when its close button is pressed.
#include "x_window_close.h"

#include <X11/Xlib.h>

#include <cstring>

namespace host_test {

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
