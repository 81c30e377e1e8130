// A disc image: a CUE sheet and the files it names, seen as a disc of sectors with a table
// of contents (logical sector 0 is the first track's INDEX 01 at 00:02:00) and as a stream
// of 44.1 kHz stereo sample frames, 588 to a sector.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace machine::disc {

constexpr uint32_t sector_bytes = 2352;
constexpr uint32_t frames_per_sector = 588;
constexpr uint32_t lead_in_sectors = 150;  // the 2 seconds before logical sector 0

struct TocEntry {
    int number = 0;
    uint32_t start = 0;       // logical sector of INDEX 01
    uint32_t first = 0;       // logical sector where the track's pregap begins (INDEX 00)
    uint8_t control_adr = 0;  // CONTROL nibble (data, copy, pre-emphasis, 4 ch.) and ADR 1
};

struct DiscSource;  // an opened file of the image

// A run of sectors that comes from one file, or generated silence.
struct DiscExtent {
    uint32_t first_sector = 0;  // logical sector where the run begins
    uint32_t sectors = 0;
    int source = -1;           // index into sources; -1 = silence
    uint64_t file_sector = 0;  // first sector of the run within its file
    uint64_t byte_base = 0;    // raw files: the byte offset of file_sector
    uint32_t bytes_per_sector = sector_bytes;
    bool audio = true;  // data tracks play as silence
};

struct Disc {
    std::vector<TocEntry> tracks;
    uint32_t lead_out = 0;  // logical sector after the last recorded one
    std::vector<DiscExtent> extents;
    std::vector<std::unique_ptr<DiscSource>> sources;

    Disc();
    ~Disc();
    // The track that holds this sector (nullptr past the lead-out).
    const TocEntry* track_at(uint32_t sector) const;
    // Sample frames from a disc position (frame 0 = the start of logical sector 0). Pregaps,
    // data tracks and anything past the lead-out read as silence.
    void read_frames(uint64_t position, int16_t* out, size_t frames) const;
};

// Reads the sheet and opens its files. nullptr, with a reason, when the sheet is missing or
// malformed or a file it names is missing, unreadable, outside the sheet's folder or of the
// wrong sample format: the drive then holds no disc.
std::unique_ptr<Disc> load_disc(const std::string& sheet_path, std::string* reason);
// The same from the sheet's text, with files looked up in this folder (for the fuzz target).
std::unique_ptr<Disc> load_disc_text(const std::string& text, const std::string& folder, std::string* reason);

}  // namespace machine::disc
