// The capture keys in a browser: stills need libpng and videos ffmpeg, neither of which a page
// has, so the keys only say so (the page's console shows the machine's messages).
#include "host/capture.h"

#include <cstdio>

namespace machine::host {

void capture_still() { std::fprintf(stderr, "mode13: Ctrl+F5 stills are not available in the web build\n"); }

void toggle_capture_video() { std::fprintf(stderr, "mode13: Ctrl+F7 videos are not available in the web build\n"); }

void stop_capture_video() {}

}  // namespace machine::host
