// Writes an audio disc image: one BINARY file of raw 2352-byte sectors (16-bit little-endian
// stereo at 44.1 kHz) and the CUE sheet that names its tracks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace content {

constexpr int sector_bytes = 2352;
constexpr int frames_per_sector = sector_bytes / 4;  // stereo 16-bit sample frames
constexpr int sectors_per_second = 75;
constexpr int sample_rate = 44100;

// One track's audio: interleaved left, right samples.
struct AudioTrack {
    std::vector<int16_t> samples;
};

// Sectors a track takes on the disc: its samples, padded with silence to whole sectors.
int track_sectors(const AudioTrack& track);
// The first sector of each track within the BINARY file, in track order.
std::vector<int> track_start_sectors(const std::vector<AudioTrack>& tracks);
// "mm:ss:ff" for a sector count (75 frames to the second).
std::string cue_time(int sectors);
std::string cue_sheet_text(const std::string& binary_name, const std::vector<AudioTrack>& tracks);

// Writes folder/cue_name and folder/binary_name; false when either cannot be written.
bool write_disc_image(const std::string& folder, const std::string& cue_name, const std::string& binary_name,
                      const std::vector<AudioTrack>& tracks);

}  // namespace content
