// The first drive's output as sample frames of clock time, for the recorder and the sound
// device: the stretches it played, read from the disc, and silence in between.
#include <algorithm>

#include "dos/cdrom.h"
#include "dos/cdrom_drive.h"
#include "dos/clock.h"

namespace machine::cdrom {

namespace {

uint64_t taken_until = 0;  // clock frame up to which the output has been handed out
constexpr uint64_t kept_frames = uint64_t{sample_rate} * 10;

// Renders clock frames [from, from + frames) of the first drive's output.
void render(Drive& drive, uint64_t from, int16_t* out, size_t frames) {
    std::fill(out, out + frames * 2, int16_t{0});
    uint64_t to = from + frames;
    for (const PlaySegment& s : drive.played) {
        uint64_t a = std::max(from, s.clock_begin);
        uint64_t b = std::min(to, s.clock_end);
        if (a >= b || !drive.disc) continue;
        drive.disc->read_frames(s.disc_from + (a - s.clock_begin), out + (a - from) * 2, static_cast<size_t>(b - a));
    }
    // Stretches handed out entirely some time ago are done with; recent ones stay for a
    // recorder that reads a little behind the sound device.
    auto done = [&](const PlaySegment& s) { return s.clock_end + kept_frames <= to && &s != &drive.played.back(); };
    drive.played.erase(std::remove_if(drive.played.begin(), drive.played.end(), done), drive.played.end());
}

}  // namespace

void reset_output() { taken_until = 0; }

uint64_t output_position() { return taken_until; }

size_t take_samples(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    uint64_t now = clock_frame();
    if (now <= taken_until || drives().empty()) return 0;
    size_t n = static_cast<size_t>(std::min<uint64_t>(frames, now - taken_until));
    render(drives()[0], taken_until, out, n);
    taken_until += n;
    return n;
}

void read_output(uint64_t from, int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    if (drives().empty()) {
        std::fill(out, out + frames * 2, int16_t{0});
        return;
    }
    render(drives()[0], from, out, frames);
}

void stream_samples(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> hold(drive_mutex());
    uint64_t now = clock_frame();
    constexpr uint64_t slack = sample_rate / 2;
    if (taken_until + slack < now) taken_until = now;
    // While the machine holds the show (a pause) the sound stands with the clock, so that it
    // goes on from the same sample.
    if (drives().empty() || taken_until > now + slack || clock::held()) {
        std::fill(out, out + frames * 2, int16_t{0});
        return;
    }
    render(drives()[0], taken_until, out, frames);
    taken_until += frames;
}

}  // namespace machine::cdrom
