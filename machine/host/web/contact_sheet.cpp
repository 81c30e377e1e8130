// The contact sheet in a browser: there is no libpng for the web build and no folder to write
// to that a user would see, so it is refused with a message (make it with the native build).
#include "host/contact_sheet.h"

#include "settings/outside_text.h"

namespace machine::host {

bool start_contact_sheet(const std::string& path, std::string* error) {
    *error = "mode13: MODE13_CONTACT_SHEET=" + shown_path(path) + " is not available in the web build";
    return false;
}

void stop_contact_sheet() {}

}  // namespace machine::host
