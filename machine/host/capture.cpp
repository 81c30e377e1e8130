// Stills and videos into the capture folder, named by the first free number.
#include "host/capture.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "dos/clock.h"
#include "dos/lost_output.h"
#include "dos/output_file.h"
#include "host/look.h"
#include "host/png_recorder.h"
#include "host/presentation.h"
#include "settings/outside_text.h"
#include "settings/settings.h"
#include "host/video_recorder.h"

namespace machine::host {

namespace {

std::unique_ptr<VideoRecorder> video;

// Makes "<folder>/<stem>-0001<extension>", the first name that is free (nothing there, not
// even a link), as a new file: its descriptor and name. -1, with the lost output reported,
// when the folder cannot be made or the file cannot be.
int create_next_free(const char* stem, const char* extension, std::string* path) {
    const std::string& folder = settings().capture_dir;
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    if (!std::filesystem::is_directory(folder, failed)) {
        report_lost_output("mode13: cannot make the capture folder " + shown_path(folder));
        return -1;
    }
    for (int n = 1; n < 100000; ++n) {
        char name[64];
        std::snprintf(name, sizeof name, "%s-%04d%s", stem, n, extension);
        std::string why;
        int fd = open_output_file(folder + name, OutputCreation::exclusive, &why);
        if (fd >= 0) {
            *path = folder + name;
            return fd;
        }
        if (errno != EEXIST) {
            report_lost_output("mode13: cannot write " + shown_path(folder + name) + " (" + why + ")");
            return -1;
        }
    }
    report_lost_output("mode13: the capture folder " + shown_path(folder) + " is full of captures");
    return -1;
}

}  // namespace

void capture_still() {
    std::string path, why;
    int fd = create_next_free("still", ".png", &path);
    if (fd < 0) return;
    std::FILE* file = ::fdopen(fd, "wb");
    if (!file) {
        ::close(fd);
        report_lost_output("mode13: cannot write the still " + shown_path(path));
    } else if (write_indexed_png(file, last_presented_pixels(), last_presented_dac(), &why)) {
        std::fprintf(stderr, "mode13: still written to %s\n", shown_path(path).c_str());
    } else {
        report_lost_output("mode13: cannot write the still " + shown_path(path) + " (" + why + ")");
    }
}

void toggle_capture_video() {
    if (video) {
        stop_capture_video();
        return;
    }
    std::string path;
    int output = create_next_free("video", ".mp4", &path);
    if (output < 0) return;
    const Settings& s = settings();
    auto recorder = std::make_unique<VideoRecorder>();
    std::string error;
    VideoOptions options{path, s.record_exact, s.record_scale, false, recording_look(s.record_exact)};
    if (!recorder->start(options, output, clock::host_now_us(), &error)) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);  // made for the video, which never began
        std::fprintf(stderr, "%s\n", error.c_str());
        return;
    }
    std::fprintf(stderr, "mode13: recording a video to %s (Ctrl+F7 stops it)\n", shown_path(path).c_str());
    video = std::move(recorder);
}

void stop_capture_video() {
    if (!video) return;
    std::string path = video->path(), error;
    if (video->finish(clock::host_now_us(), &error))
        std::fprintf(stderr, "mode13: video written to %s\n", shown_path(path).c_str());
    else report_lost_output(error);
    video.reset();
}

}  // namespace machine::host
