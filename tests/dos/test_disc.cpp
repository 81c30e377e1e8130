// Test disc images.
#include "test_disc.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

// Writes discs whose samples follow from track, frame and channel, so that a test can work out
// what any read should give. The spread stays in 0 to 59999, and taking off 30000 makes it fit 16
// bits: track 2, frame 0, left is 8198 - 30000 = -21802. The files are closed when write_test_disc
// returns, before a caller loads them.
int16_t test_sample(int track, uint64_t frame_in_track, int channel) {
    uint64_t spread = (frame_in_track * 3 + static_cast<uint64_t>(track) * 4099 + static_cast<uint64_t>(channel) * 17) %
                      60000;
    return static_cast<int16_t>(static_cast<int64_t>(spread) - 30000);
}

std::string write_test_disc(const std::filesystem::path& folder, const std::vector<uint32_t>& track_sectors) {
    std::ofstream bin(folder / "test.bin", std::ios::binary);
    std::ofstream cue(folder / "test.cue");
    cue << "FILE \"test.bin\" BINARY\n";
    uint64_t sector = 0;
    for (size_t t = 0; t < track_sectors.size(); ++t) {
        int number = static_cast<int>(t) + 1;
        char line[64];
        // Index times count sectors from the start of the file: with {20, 30} the second track is
        // at 00:00:20.
        std::snprintf(line, sizeof line, "  TRACK %02d AUDIO\n    INDEX 01 %02d:%02d:%02d\n", number,
                      static_cast<int>(sector / 4500), static_cast<int>(sector / 75 % 60),
                      static_cast<int>(sector % 75));
        cue << line;
        for (uint64_t f = 0; f < uint64_t{track_sectors[t]} * 588; ++f) {
            for (int channel = 0; channel < 2; ++channel) {
                uint16_t v = static_cast<uint16_t>(test_sample(number, f, channel));
                // Low byte first, the order in which a BINARY file's samples are read.
                char bytes[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
                bin.write(bytes, 2);
            }
        }
        sector += track_sectors[t];
    }
    return (folder / "test.cue").string();
}
