// Stills and videos into the capture folder, named by the first free number.
#include "host/capture.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "dos/clock.h"
#include "dos/lost_output.h"
#include "host/png_recorder.h"
#include "host/presentation.h"
#include "settings/outside_text.h"
#include "settings/settings.h"
#include "host/video_recorder.h"

namespace machine::host {

namespace {

std::unique_ptr<VideoRecorder> video;

// "<folder>/<stem>-0001<extension>", the first that does not exist yet; empty, with the
// lost output reported, when the folder cannot be made.
std::string next_free_name(const char* stem, const char* extension) {
    const std::string& folder = settings().capture_dir;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder, failed)) {
        report_lost_output("mode13: cannot make the capture folder " + shown_path(folder));
        return "";
    }
    for (int n = 1; n < 100000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d%s", stem, n, extension);
        if (!std::filesystem::exists(folder + name, failed)) return folder + name;
    }
    report_lost_output("mode13: the capture folder " + shown_path(folder) + " is full of captures");
    return "";
}

}  // namespace

void capture_still() {
    std::string path = next_free_name("still", ".png");
    if (path.empty()) return;
    if (write_indexed_png(path, last_presented_pixels(), last_presented_dac()))
        std::fprintf(stderr, "mode13: still written to %s\n", shown_path(path).c_str());
    else report_lost_output("mode13: cannot write the still " + shown_path(path) + " (the disk may be full)");
}

void toggle_capture_video() {
    if (video) {
        stop_capture_video();
        return;
    }
    std::string path = next_free_name("video", ".mp4");
    if (path.empty()) return;
    const Settings& s = settings();
    auto recorder = std::make_unique<VideoRecorder>();
    std::string error;
    if (!recorder->start(VideoOptions{path, s.record_exact, s.record_scale, false}, clock::host_now_us(), &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    std::fprintf(stderr, "mode13: recording a video to %s (Ctrl+F7 stops it)\n", shown_path(path).c_str());
    video = std::move(recorder);
}

void stop_capture_video() {
    if (!video) return;
    std::string path = video->path();
    if (video->finish(clock::host_now_us()))
        std::fprintf(stderr, "mode13: video written to %s\n", shown_path(path).c_str());
    else report_lost_output("mode13: cannot record " + shown_path(path) + ": ffmpeg failed or the disk is full");
    video.reset();
}

}  // namespace machine::host
