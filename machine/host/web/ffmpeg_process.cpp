// ffmpeg in a browser: a page cannot start a child process, so a video is refused before the
// show starts (record it with the native build) and no encoder is ever started.
#include "host/ffmpeg_process.h"

#include "settings/outside_text.h"

namespace machine::host {

std::string find_ffmpeg() { return ""; }

bool can_record_video(const std::string& record, std::string* error) {
    *error = "mode13: MODE13_RECORD=" + shown_path(record) + " is not available in the web build";
    return false;
}

bool FfmpegProcess::start(const std::string&, const std::vector<std::string>&, int, std::string* reason) {
    *reason = "a web page cannot start ffmpeg";
    return false;
}

bool FfmpegProcess::write(int, const void*, size_t) { return false; }

bool FfmpegProcess::finish(std::string* reason) {
    *reason = "a web page cannot start ffmpeg";
    return false;
}

FfmpegProcess::~FfmpegProcess() = default;

}  // namespace machine::host
