// The CD-ROM side of the machine as the rest of the machine and the tests see it: the
// extensions' configuration, the drives' discs, the samples the first drive plays, and the
// log of requests its driver received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace machine::cdrom {

constexpr uint16_t default_version = 0x0217;  // 2.23
constexpr uint8_t default_letter = 3;          // D:

// Back to program start: the default extensions, one drive whose disc is read from the
// settings' sheet on its first request, nothing playing, the logs empty.
void reset();
// The version the extensions report and their drive letters (0 = A:), in their order.
void configure(uint16_t version, const std::vector<uint8_t>& letters);

// Puts the image of this sheet in the drive (an empty path: no disc). When `as_change`
// the driver answers the next request with an invalid-disk-change error, once.
void insert_disc(int drive, const std::string& sheet_path, bool as_change);
bool disc_present(int drive);

// The first drive's output since the last take, in 44.1 kHz stereo frames (interleaved
// left, right) of clock time: what it played, and silence where it did not. Gives at most
// `frames` frames and keeps the rest for the next take. For the recorder with the virtual
// clock, so that the sound stays locked to the pictures to the sample.
size_t take_samples(int16_t* out, size_t frames);
// The sound device's pull: exactly `frames` frames, continuing where the last pull ended
// and kept within half a second of the clock. Safe to call from the sound thread.
void stream_samples(int16_t* out, size_t frames);

// Every request the driver received, as its bytes on arrival.
struct LoggedRequest {
    int unit;
    std::vector<uint8_t> bytes;
};
const std::vector<LoggedRequest>& request_log();
void clear_request_log();

}  // namespace machine::cdrom
