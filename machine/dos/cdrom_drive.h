// A CD-ROM drive that plays disc images by itself: the audio state machine of the device
// driver protocol (play, stop that pauses, stop that ends, resume), its position, which
// follows the clock, and the record of what it played for the sound output.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dos/disc_image.h"

namespace machine::cdrom {

constexpr uint32_t sample_rate = 44100;

// The clock in sample frames.
uint64_t clock_frame();

struct PlaySegment {
    uint64_t clock_begin;  // clock frame at which the drive began playing this stretch
    uint64_t clock_end;    // clock frame at which it stopped (or will reach the end)
    uint64_t disc_from;    // disc frame played at clock_begin
};

struct Drive {
    std::unique_ptr<disc::Disc> disc;
    std::string sheet;               // where the disc comes from
    bool load_pending = false;       // read the sheet on the first request
    int change_answers = 0;          // requests still to be answered with invalid disk change
    bool change_unreported = false;  // for the media-changed control block

    bool playing = false;
    bool paused = false;
    bool has_range = false;    // start/end hold a range (the last play, or the next resume)
    uint32_t range_start = 0;  // logical sectors
    uint32_t range_end = 0;
    uint64_t resume_frame = 0;  // disc frame where a resume continues
    uint64_t idle_frame = 0;    // disc frame of the head when nothing plays

    std::vector<PlaySegment> played;  // what the sound output has yet to take

    // Reads the sheet if it is still to be read.
    void load_if_pending();
    // Ends a play whose range is used up (the state after a completed play).
    void update(uint64_t now);
    // The disc frame under the head.
    uint64_t position(uint64_t now) const;

    // The protocol's operations; false with an error code for the request's status.
    bool play(uint32_t start_sector, uint32_t sectors, uint64_t now, uint8_t* error);
    void stop(uint64_t now);
    bool resume(uint64_t now, uint8_t* error);

private:
    void begin_segment(uint64_t from_frame, uint64_t end_frame, uint64_t now);
    void end_segment(uint64_t now);
};

std::vector<Drive>& drives();
// Held by every request and by the sound output, which runs on its own thread.
std::mutex& drive_mutex();
// The clock frame up to which the first drive's output has been handed out. The sound
// device pulls a little ahead of the clock, so a play begins no earlier than this.
uint64_t output_position();

}  // namespace machine::cdrom
