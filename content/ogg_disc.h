// Writes the disc image in the form a web page downloads: each track an Ogg Vorbis file, about
// a tenth of the raw sectors' size, named by a CUE sheet as WAVE files (the sheet's word for
// any sound file). Each track is padded with silence to whole sectors, as on the BINARY image,
// so that the two discs have the same table of contents and the show the same timeline.
#pragma once

#include <string>
#include <vector>

#include "cue_writer.h"

namespace content {

// The Vorbis quality the page's disc is encoded at (0 to 1): about 110 kbit/s for the music.
constexpr double ogg_disc_quality = 0.3;

// The sheet for tracks written as stem-01.ogg, stem-02.ogg, ...
std::string ogg_cue_sheet_text(const std::string& stem, size_t track_count);

// Writes folder/cue_name and one Ogg file per track. False, with the file that failed in
// *failed, when one cannot be written whole.
bool write_ogg_disc(const std::string& folder, const std::string& cue_name, const std::string& stem,
                    const std::vector<AudioTrack>& tracks, double quality, std::string* failed);

}  // namespace content
