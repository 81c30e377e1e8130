// Writes a line per presented frame: "<frame> <ticks> <phase> <hash>".
#include "host/frame_log.h"

#include <xxhash.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include "devices/display.h"
#include "dos/rtl_state.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "host/presentation.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

std::FILE* log_file = nullptr;
std::string log_path;
int hook_id = 0;
int write_error = 0;  // errno of the first write that failed

std::string lost_message() {
    return "mode13: cannot write the frame log " + shown_path(log_path) + " (" + write_failure(write_error) + ")";
}

void log_frame(const PresentedFrame& frame) {
    errno = 0;
    int written = std::fprintf(log_file, "%" PRIu64 " %" PRIu32 " %d %016" PRIx64 "\n", frame.number, frame.ticks,
                               rtl::show_phase(), frame_hash(frame.pixels, frame.dac));
    if (written >= 0 && !std::ferror(log_file)) return;
    write_error = errno;
    // Closed here, so that ending the run does not report it a second time.
    std::fclose(log_file);
    log_file = nullptr;
    remove_frame_hook(hook_id);
    end_for_lost_output(lost_message());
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
    std::string why;
    log_file = open_output_stream(path, append ? OutputCreation::append : OutputCreation::replace, &why);
    if (!log_file) {
        *error = "mode13: MODE13_FRAME_LOG=" + shown_path(path) + " cannot be written (" + why + ")";
        return false;
    }
    log_path = path;
    write_error = 0;
    hook_id = add_frame_hook(log_frame);
    return true;
}

void stop_frame_log() {
    if (!log_file) return;
    remove_frame_hook(hook_id);
    errno = 0;
    bool failed = std::ferror(log_file) != 0;
    if (std::fclose(log_file) != 0) failed = true;
    log_file = nullptr;
    if (failed) {
        write_error = errno;
        report_lost_output(lost_message());
    }
}

}  // namespace machine::host
