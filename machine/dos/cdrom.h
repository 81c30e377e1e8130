// The CD-ROM side of the machine as the rest of the machine and the tests see it: the
// extensions' configuration, the drives' discs, the samples the first drive plays, and the
// log of requests its driver received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace machine::disc {
struct Disc;
}

namespace machine::cdrom {

// Back to program start: the extensions' version and drive letters from the settings, the
// first drive's disc read from the settings' sheet on its first request (the others
// empty), nothing playing, the request log empty.
void reset();
// The version the extensions report and their drive letters (0 = A:), in their order; one
// drive a letter, each empty until a disc is inserted.
void configure(uint16_t version, const std::vector<uint8_t>& letters);

// The output starts again from clock frame 0, for a clock that starts again. Resetting the
// drive leaves the output where it is, so that what was taken is never handed out twice.
void reset_output();

// Puts the image of this sheet in the drive (an empty path: no disc). When `as_change`
// the driver answers the next request with an invalid-disk-change error, once.
void insert_disc(int drive, const std::string& sheet_path, bool as_change);
bool disc_present(int drive);
// Puts a disc made in memory in the drive (for tests of tables of contents no sheet can
// describe).
void insert_disc_image(int drive, std::unique_ptr<disc::Disc> image);
// The drive answers the next `times` requests with invalid disk change (a drive that keeps
// doing so, for tests of the repeat's bound).
void answer_disk_change(int drive, int times);

// The first drive's output since the last take, in 44.1 kHz stereo frames (interleaved
// left, right) of clock time: what it played, and silence where it did not. Gives at most
// `frames` frames and keeps the rest for the next take. For the recorder with the virtual
// clock, so that the sound stays locked to the pictures to the sample.
size_t take_samples(int16_t* out, size_t frames);
// The first drive's output over clock frames [from, from + frames), without taking it: for
// recorders that keep their own place (a video, a capture beside the sound device).
void read_output(uint64_t from, int16_t* out, size_t frames);
// The sound device's pull: exactly `frames` frames, continuing where the last pull ended
// and kept within half a second of the clock. Safe to call from the sound thread.
void stream_samples(int16_t* out, size_t frames);

// Every request the driver received, as its bytes on arrival.
struct LoggedRequest {
    int unit;
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> control_block;  // IOCTL input: the control block on arrival
};
const std::vector<LoggedRequest>& request_log();
void clear_request_log();

}  // namespace machine::cdrom
