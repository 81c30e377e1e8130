// The drive's audio state machine and the stretches of disc it played.
#include "dos/cdrom_drive.h"

#include <algorithm>
#include <cstdio>

#include "dos/clock.h"
#include "dos/journal.h"
#include "settings/outside_text.h"
#include "settings/settings.h"

namespace machine::cdrom {

namespace {
std::vector<Drive> all_drives(1);
std::mutex lock;

// The show plays track 3.
bool has_audio_track_3(const disc::Disc& disc) {
    for (const disc::TocEntry& track : disc.tracks)
        if (track.number == 3) return (track.control_adr & 0x40) == 0;
    return false;
}

}  // namespace

std::vector<Drive>& drives() { return all_drives; }
std::mutex& drive_mutex() { return lock; }

uint64_t clock_frame() { return clock::now_us() * sample_rate / 1000000; }

void Drive::load_if_pending() {
    if (!load_pending) return;
    load_pending = false;
    disc.reset();
    if (sheet.empty()) return;
    std::string reason;
    disc = disc::load_disc(sheet, &reason);
    // The show's own messages say only that the drive failed, or nothing when it plays on
    // without music; this line says why.
    if (!disc) {
        std::fprintf(stderr, "mode13: no disc in the drive: %s\n", reason.c_str());
    } else if (!has_audio_track_3(*disc)) {
        std::fprintf(stderr, "mode13: %s: the disc has no audio track 3, so the show plays without music\n",
                     shown_path(sheet).c_str());
    }
}

uint64_t Drive::position(uint64_t now) const {
    if (playing && !played.empty()) {
        const PlaySegment& s = played.back();
        uint64_t until = std::min(now, s.clock_end);
        return until > s.clock_begin ? s.disc_from + (until - s.clock_begin) : s.disc_from;
    }
    return paused ? resume_frame : idle_frame;
}

void Drive::update(uint64_t now) {
    if (!playing || played.empty() || now < played.back().clock_end) return;
    idle_frame = position(now);
    playing = false;
    paused = false;
    has_range = false;
    range_start = range_end = 0;
}

void Drive::begin_segment(uint64_t from_frame, uint64_t end_frame, uint64_t now) {
    // Output already handed to the sound device stays as it was: the play starts after it,
    // from its first frame.
    uint64_t output = journal_value(JournalStream::drive_output, output_position());
    uint64_t begin = this == &all_drives.front() ? std::max(now, output) : now;
    played.push_back(PlaySegment{begin, begin + (end_frame - from_frame), from_frame});
}

void Drive::end_segment(uint64_t now) {
    if (playing && !played.empty()) played.back().clock_end = std::min(played.back().clock_end, now);
}

bool Drive::play(uint32_t start_sector, uint32_t sectors, uint64_t now, uint8_t* error) {
    if (!disc || start_sector >= disc->lead_out || sectors > disc->lead_out - start_sector) {
        *error = 0x08;  // sector not found: the range is not on the disc
        return false;
    }
    idle_frame = position(now);
    end_segment(now);
    playing = false;
    if (sectors == 0) {
        // No play, not an error: the head moves to the start.
        paused = false;
        has_range = false;
        range_start = range_end = 0;
        idle_frame = uint64_t{start_sector} * disc::frames_per_sector;
        return true;
    }
    range_start = start_sector;
    range_end = start_sector + sectors;
    has_range = true;
    paused = false;
    playing = true;
    begin_segment(uint64_t{start_sector} * disc::frames_per_sector, uint64_t{range_end} * disc::frames_per_sector, now);
    return true;
}

void Drive::stop(uint64_t now) {
    if (playing) {
        resume_frame = position(now);
        end_segment(now);
        range_start = static_cast<uint32_t>(resume_frame / disc::frames_per_sector);
        playing = false;
        paused = true;
        return;
    }
    if (paused) idle_frame = resume_frame;
    playing = false;
    paused = false;
    has_range = false;
    range_start = range_end = 0;
}

bool Drive::resume(uint64_t now, uint8_t* error) {
    if (!paused || !disc) {
        *error = 0x0C;  // general failure: nothing to resume
        return false;
    }
    paused = false;
    playing = true;
    begin_segment(resume_frame, uint64_t{range_end} * disc::frames_per_sector, now);
    return true;
}

}  // namespace machine::cdrom
