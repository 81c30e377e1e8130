// The video recorder: one picture per display refresh at a constant rate, whatever was
// presented last by then (a refresh with no new frame repeats the picture, as a display
// does), and the drive's sound of each refresh's stretch of clock time, so that picture and
// sound never drift; encoded by ffmpeg.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/crt_look.h"
#include "host/ffmpeg_process.h"
#include "host/look.h"
#include "host/presentation.h"

namespace machine::host {

struct VideoOptions {
    std::string path;       // ending in .mp4 or .mkv
    bool exact = false;     // lossless RGB and lossless sound, for keeping
    int scale = 0;          // 0: 5 x 6 to 1600 x 1200; 1: 320 x 200 with a 5:6 sample aspect
    bool progress = false;  // a progress line on standard error
    Look look = Look::sharp;  // crt: the crt look at 1600 x 1200 (at 320 x 200 it is too small for it)
};

// Whether a name asks for a video (.mp4 or .mkv).
bool is_video_name(const std::string& path);
// The ffmpeg arguments for a recording at this refresh rate, with pictures in the crt look
// (at 1600 x 1200, made here) or sharp (320 x 200, scaled by ffmpeg).
std::vector<std::string> ffmpeg_arguments(const VideoOptions& options, double refresh_hz, bool crt);

class VideoRecorder {
public:
    // Starts ffmpeg on `output`, the video file open for writing (closed here), and takes
    // frames from the clock's moment `from_us` on. False, with a message, when ffmpeg cannot
    // start.
    bool start(const VideoOptions& options, int output, uint64_t from_us, std::string* error);
    // Writes the pictures and sound up to the moment and waits for ffmpeg. False, with the
    // message, when any of it was lost (ffmpeg failed, stopped or was killed; the disk is full).
    bool finish(uint64_t until_us, std::string* error);
    // Starts over from this moment, taking nothing before it (the end of a fast run).
    void begin_at(uint64_t from_us);
    bool active() const { return hook_id != 0; }
    const std::string& path() const { return options.path; }
    ~VideoRecorder();

private:
    void take_frame(const PresentedFrame& frame);
    // Pictures of refreshes [next_refresh, end) from the held picture, each after its sound.
    bool write_refreshes_until(int64_t end);
    void hold_picture(const uint8_t* pixels, const uint8_t* dac);
    const void* held_bytes() const { return crt ? static_cast<const void*>(crt_picture.data()) : picture.data(); }
    size_t held_size() const { return crt ? crt_picture.size() * sizeof(uint32_t) : picture.size(); }
    void show_progress(bool last);

    VideoOptions options;
    FfmpegProcess ffmpeg;
    int hook_id = 0;
    int64_t next_refresh = 0;
    uint64_t sound_written = 0;    // clock frame
    bool crt = false;                    // the pictures are in the crt look
    CrtLook crt_look;
    std::vector<uint8_t> picture;        // rgb24, sharp
    std::vector<uint32_t> crt_picture;   // bgra at 1600 x 1200, in the crt look
    uint64_t pictures_written = 0;
    std::chrono::steady_clock::time_point started, last_progress;
    int progress_phase = -1;
};

}  // namespace machine::host
