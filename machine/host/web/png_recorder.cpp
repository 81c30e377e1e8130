// The PNG recorder in a browser: there is no libpng for the web build and no folder to write
// to that a user would see, so recording is refused with a message (record with the native build).
#include "host/png_recorder.h"

#include "settings/outside_text.h"

namespace machine::host {

bool start_png_recorder(const std::string& folder, std::string* error) {
    *error = "mode13: MODE13_RECORD=" + shown_path(folder) + " is not available in the web build";
    return false;
}

void stop_png_recorder() {}

bool write_indexed_png(const std::string&, const uint8_t*, const uint8_t*, std::string*) { return false; }

}  // namespace machine::host
