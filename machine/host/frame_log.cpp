// Writes a line per presented frame: "<frame> <ticks> <phase> <hash>", the hash being the
// 64-bit FNV-1a of the 64000 bytes of display memory followed by the 768 of the DAC.
#include "host/frame_log.h"

#include <cinttypes>
#include <cstdio>

#include "devices/display.h"
#include "dos/rtl_state.h"
#include "host/presentation.h"

namespace machine::host {

namespace {

std::FILE* log_file = nullptr;
int hook_id = 0;

uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void log_frame(const PresentedFrame& frame) {
    uint64_t hash = fnv1a(0xcbf29ce484222325ull, frame.pixels, display::width * display::height);
    hash = fnv1a(hash, frame.dac, 256 * 3);
    std::fprintf(log_file, "%" PRIu64 " %" PRIu32 " %d %016" PRIx64 "\n", frame.number,
                 frame.ticks, rtl::show_phase(), hash);
}

}  // namespace

bool start_frame_log(const std::string& path, std::string* error) {
    stop_frame_log();
    log_file = std::fopen(path.c_str(), "w");
    if (!log_file) {
        *error = "mode13: MODE13_FRAME_LOG=" + path + " cannot be written";
        return false;
    }
    hook_id = add_frame_hook(log_frame);
    return true;
}

void stop_frame_log() {
    if (!log_file) return;
    remove_frame_hook(hook_id);
    std::fclose(log_file);
    log_file = nullptr;
}

}  // namespace machine::host
