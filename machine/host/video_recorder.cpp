// Turns presented frames into a constant-rate stream of pictures and sound for ffmpeg.
#include "host/video_recorder.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "dos/cdrom.h"
#include "dos/rtl_state.h"
#include "dos/lost_output.h"
#include "host/picture_conversion.h"
#include "host/sound_recorder.h"
#include "devices/display.h"
#include "settings/outside_text.h"

namespace machine::host {

namespace {

constexpr int show_phases = 34;
constexpr int picture_bytes = display::width * display::height * 3;
// The crt look of a recording: 5 x 6 the display, as the sharp recording's pixels are.
constexpr int crt_width = 1600, crt_height = 1200;
constexpr auto progress_interval = std::chrono::milliseconds(250);

bool ends_with(const std::string& text, const std::string& tail) {
    return text.size() > tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

bool is_video_name(const std::string& path) { return ends_with(path, ".mp4") || ends_with(path, ".mkv"); }

std::vector<std::string> ffmpeg_arguments(const VideoOptions& o, double refresh_hz, bool crt) {
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.6g", refresh_hz);
    bool mp4 = ends_with(o.path, ".mp4");
    // Nearest neighbour 5 x 6 gives exact pixels at 4:3; at scale 1 the player stretches them.
    // The crt look comes at its size already.
    std::string picture = crt ? "setsar=1" : o.scale == 1 ? "setsar=5/6" : "scale=1600:1200:flags=neighbor,setsar=1";
    std::string format = crt ? "bgra" : "rgb24";
    std::string size = crt ? std::to_string(crt_width) + "x" + std::to_string(crt_height) : "320x200";
    std::vector<std::string> a = {"-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  // Both inputs are raw and described in full here: ffmpeg need not read ahead in one
                                  // of them to learn what it holds, which would leave the other waiting.
                                  "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pix_fmt", format,
                                  "-video_size", size, "-framerate", rate, "-thread_queue_size", "64", "-i",
                                  "pipe:3", "-probesize", "32", "-analyzeduration", "0", "-f", "s16le", "-ar", "44100",
                                  "-ac", "2", "-thread_queue_size", "1024", "-i", "pipe:4", "-map", "0:v:0", "-map",
                                  "1:a:0", "-vf", picture};
    if (o.exact) {
        // The pictures stay in RGB from the pipe to the file, with no conversion to YUV and
        // back: a decoded picture is the display's, byte for byte.
        a.insert(a.end(), {"-c:v", "libx264rgb", "-preset", "veryfast", "-qp", "0", "-pix_fmt", "rgb24", "-c:a",
                           mp4 ? "alac" : "flac"});
    } else {
        // yuv420p plays anywhere, browsers included. The fastest preset keeps a whole recording
        // within three minutes on two cores; its arithmetic coding (CABAC, which that preset
        // leaves off) makes the file a fifth smaller for a few per cent more time, and the
        // picture stays as it was.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "ultrafast", "-x264-params", "cabac=1", "-crf", "23",
                           "-pix_fmt", "yuv420p", "-c:a", "aac", "-b:a", "192k"});
    }
    if (mp4) a.insert(a.end(), {"-movflags", "+faststart"});
    // The file the machine opened, under a name that says nothing of its kind: said here.
    a.insert(a.end(), {"-f", mp4 ? "mp4" : "matroska", FfmpegProcess::output_name});
    return a;
}

bool VideoRecorder::start(const VideoOptions& o, int output, uint64_t from_us, std::string* error) {
    options = o;
    crt = o.scale == 1 ? crt_look_shown_at(o.look, display::width, display::height)
                       : crt_look_shown_at(o.look, crt_width, crt_height);
    std::string program = find_ffmpeg();
    std::string reason = "ffmpeg is not on the PATH";
    bool running = !program.empty() &&
                   ffmpeg.start(program, ffmpeg_arguments(o, display::refresh_rate(), crt), output, &reason);
    ::close(output);
    if (!running) {
        *error = "mode13: cannot record " + shown_path(o.path) + ": " + reason;
        return false;
    }
    begin_at(from_us);
    started = last_progress = std::chrono::steady_clock::now();
    hook_id = add_frame_hook([this](const PresentedFrame& frame) { take_frame(frame); });
    return true;
}

void VideoRecorder::begin_at(uint64_t from_us) {
    next_refresh = display::refresh_at(from_us);
    sound_written = sound_frame_at(display::refresh_start_us(next_refresh));
    hold_picture(last_presented_pixels(), last_presented_dac());
}

void VideoRecorder::hold_picture(const uint8_t* pixels, const uint8_t* dac) {
    if (crt) {
        crt_picture.resize(static_cast<size_t>(crt_width) * crt_height);
        crt_look.draw(pixels, dac, crt_width, crt_height, crt_picture.data(), crt_width, PixelOrder::argb);
        return;
    }
    uint8_t colours[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) colours[i][c] = widen_dac_component(dac[i * 3 + c]);
    picture.resize(picture_bytes);
    uint8_t* out = picture.data();
    for (int i = 0; i < display::width * display::height; ++i, out += 3) {
        const uint8_t* rgb = colours[pixels[i]];
        out[0] = rgb[0];
        out[1] = rgb[1];
        out[2] = rgb[2];
    }
}

bool VideoRecorder::write_refreshes_until(int64_t end) {
    std::vector<int16_t> sound;
    for (; next_refresh < end; ++next_refresh) {
        uint64_t sound_end = sound_frame_at(display::refresh_start_us(next_refresh + 1));
        sound.resize((sound_end - sound_written) * 2);
        cdrom::read_output(sound_written, sound.data(), sound_end - sound_written);
        sound_written = sound_end;
        if (!ffmpeg.write(1, sound.data(), sound.size() * sizeof(int16_t)) ||
            !ffmpeg.write(0, held_bytes(), held_size()))
            return false;
        ++pictures_written;
    }
    return true;
}

void VideoRecorder::take_frame(const PresentedFrame& frame) {
    if (!write_refreshes_until(frame.refresh)) {
        remove_frame_hook(hook_id);
        hook_id = 0;
        std::string reason;
        ffmpeg.finish(&reason);
        end_for_lost_output("mode13: cannot record " + shown_path(options.path) + ": " + reason);
    }
    hold_picture(frame.pixels, frame.dac);
    if (options.progress) show_progress(false);
}

bool VideoRecorder::finish(uint64_t until_us, std::string* error) {
    if (!active()) return true;
    remove_frame_hook(hook_id);
    hook_id = 0;
    write_refreshes_until(display::refresh_at(until_us) + 1);
    // What was not taken shows in how ffmpeg ends.
    std::string reason;
    bool written = ffmpeg.finish(&reason);
    if (options.progress) show_progress(true);
    if (!written) *error = "mode13: cannot record " + shown_path(options.path) + ": " + reason;
    return written;
}

void VideoRecorder::show_progress(bool last) {
    auto now = std::chrono::steady_clock::now();
    // After the show's shutdown its phase reads 0: the closing line names the last one shown.
    // A run cut short in a phase closes with that phase, not with the show's end.
    bool show_ended = last && rtl::show_phase() == 0;
    int phase = show_ended ? progress_phase : rtl::show_phase();
    bool terminal = ::isatty(2) != 0;
    bool due = terminal ? now - last_progress >= progress_interval : phase != progress_phase;
    if (!due && !last) return;
    last_progress = now;
    progress_phase = phase;
    double seconds = std::chrono::duration<double>(now - started).count();
    double shown = static_cast<double>(next_refresh) / display::refresh_rate();
    int percent = show_ended ? 100 : std::max(0, phase - 1) * 100 / show_phases;
    std::fprintf(stderr, "%smode13: recording %s: phase %2d, show time %d:%02d, %3d%%, %4.0f fps%s",
                 terminal ? "\r" : "", shown_path(options.path).c_str(), phase, static_cast<int>(shown) / 60,
                 static_cast<int>(shown) % 60, percent, seconds > 0 ? pictures_written / seconds : 0.0,
                 terminal && !last ? "" : "\n");
}

VideoRecorder::~VideoRecorder() {
    if (hook_id) remove_frame_hook(hook_id);
}

}  // namespace machine::host
