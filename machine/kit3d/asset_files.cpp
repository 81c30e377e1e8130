// Bare-name checks, whole-file reads through the run-time library and refusal reports.
#include "kit3d/asset_files.h"

#include <cerrno>

#include "platform/rtl.h"
#include "settings/settings.h"

namespace machine::kit3d {

bool is_bare_name(const std::string& name) {
    // Two dots in a row are refused anywhere, so "a..b" fails as well as "..".
    if (name.empty() || name.size() > 255 || name == "." || name.find("..") != std::string::npos) return false;
    // Read as unsigned, bytes from 128 up do not turn negative and so pass the c < 32 test.
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c == ':' || c < 32 || c == 127) return false;
    return true;
}

bool read_asset(const std::string& name, size_t limit, std::vector<uint8_t>* bytes, std::string* reason) {
    // Emptied before any check, so a refused name or a failed open leaves no earlier contents
    // behind.
    bytes->clear();
    if (!is_bare_name(name)) {
        *reason = "not a bare file name";
        return false;
    }
    RtlFile* file = open_file(name.c_str(), "rb");
    if (!file) {
        *reason = last_file_error() == ENOENT ? "missing, or not a regular file" : "cannot be opened";
        return false;
    }
    uint8_t chunk[16384];
    bool too_large = false;
    for (;;) {
        // With an element size of 1 the result is a byte count, so a short last chunk is kept
        // whole.
        size_t got = read_file(chunk, 1, sizeof chunk, file);
        if (got == 0) break;
        // Tested before appending, so bytes never grows past limit. With a limit of 20000, a chunk
        // of 16384 fits, but 4000 more would make 20384 and stops the loop; exactly 20000 is
        // accepted.
        if (bytes->size() + got > limit) {
            too_large = true;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
    // Both ways out of the loop come through here, so the file is closed before the size decides
    // the result.
    close_file(file);
    if (too_large) {
        bytes->clear();
        *reason = "larger than " + std::to_string(limit) + " bytes";
        return false;
    }
    return true;
}

void report_refusal(const std::string& name, const std::string& reason) {
    if (machine::debug_enabled("kit3d")) print_error("kit3d: refused \"%s\": %s\n", name.c_str(), reason.c_str());
}

}  // namespace machine::kit3d
