// The show's music and the two short tracks before it on the disc.
#pragma once

#include <vector>

#include "cue_writer.h"
#include "show/phase_marks.h"

namespace content::music {

// Where the show's time origin falls in track 3, in seconds: the pre-roll after the track starts.
constexpr double origin_seconds = pre_roll_ticks / 100.0;
// Length of track 3 in seconds.
constexpr double show_track_seconds = 332.0;

// Seconds into track 3 at which a show mark of t ticks falls.
constexpr double mark_seconds(int ticks) { return (ticks + int(pre_roll_ticks)) / 100.0; }

// The marks (ticks after the origin) at which the music changes section, in order; the
// first section starts with the track.
const std::vector<int>& section_marks();

// Lengths of tracks 1 and 2 in seconds.
constexpr double opening_jingle_seconds = 6.0;
constexpr double interlude_seconds = 8.0;

AudioTrack show_music();
AudioTrack opening_jingle();  // track 1
AudioTrack interlude();       // track 2

}  // namespace content::music
