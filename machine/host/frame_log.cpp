// Writes a line per presented frame: "<frame> <ticks> <phase> <hash>".
#include "host/frame_log.h"

#include <xxhash.h>

#include <cinttypes>
#include <cstdio>

#include "devices/display.h"
#include "dos/rtl_state.h"
#include "dos/lost_output.h"
#include "host/presentation.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

std::FILE* log_file = nullptr;
std::string log_path;
int hook_id = 0;

void log_frame(const PresentedFrame& frame) {
    int written = std::fprintf(log_file, "%" PRIu64 " %" PRIu32 " %d %016" PRIx64 "\n", frame.number, frame.ticks,
                               rtl::show_phase(), frame_hash(frame.pixels, frame.dac));
    if (written >= 0 && !std::ferror(log_file)) return;
    // Closed here, so that ending the run does not report it a second time.
    std::fclose(log_file);
    log_file = nullptr;
    remove_frame_hook(hook_id);
    end_for_lost_output("mode13: cannot write the frame log " + shown_path(log_path) + " (the disk may be full)");
}

}  // namespace

uint64_t frame_hash(const uint8_t* pixels, const uint8_t* dac) {
    static XXH3_state_t* const state = XXH3_createState();
    XXH3_64bits_reset(state);
    XXH3_64bits_update(state, pixels, display::width * display::height);
    XXH3_64bits_update(state, dac, 256 * 3);
    return XXH3_64bits_digest(state);
}

bool start_frame_log(const std::string& path, bool append, std::string* error) {
    stop_frame_log();
    log_file = std::fopen(path.c_str(), append ? "a" : "w");
    if (!log_file) {
        *error = "mode13: MODE13_FRAME_LOG=" + shown_path(path) + " cannot be written";
        return false;
    }
    log_path = path;
    hook_id = add_frame_hook(log_frame);
    return true;
}

void stop_frame_log() {
    if (!log_file) return;
    remove_frame_hook(hook_id);
    bool failed = std::ferror(log_file) != 0;
    if (std::fclose(log_file) != 0) failed = true;
    log_file = nullptr;
    if (failed)
        report_lost_output("mode13: cannot write the frame log " + shown_path(log_path) + " (the disk may be full)");
}

}  // namespace machine::host
