// The CD-ROM device driver: IOCTL input with its control blocks, PLAY AUDIO, STOP AUDIO
// and RESUME AUDIO, the media-change and no-disc answers, and the status word.
#include "dos/cdrom_driver.h"

#include <cstring>

#include "dos/cdrom.h"
#include "dos/cdrom_drive.h"
#include "dos/conventional_memory.h"

namespace machine::cdrom {

namespace {

// Answers device driver requests in place in conventional memory. handle_request logs the request,
// takes the drive mutex, brings the drive up to date, and then either answers a pending disk
// change or lets run carry out the command. run checks the lengths, passes IOCTL input to
// ioctl_input and leaves the audio commands to the Drive. Failures come back as false plus an
// error code, which handle_request folds into the status word at offset 3, the last thing it
// writes.
std::vector<LoggedRequest> received;

// Command codes, from byte 2 of the request; run answers other values with unknown command.
constexpr uint8_t command_ioctl_input = 0x03;
constexpr uint8_t command_input_flush = 0x07;
constexpr uint8_t command_device_open = 0x0D;
constexpr uint8_t command_device_close = 0x0E;
constexpr uint8_t command_play_audio = 0x84;
constexpr uint8_t command_stop_audio = 0x85;
constexpr uint8_t command_resume_audio = 0x88;

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The high half is widened before the shift, since a 16-bit value would be promoted to a signed
// int.
uint32_t get32(const uint8_t* p) { return get16(p) | static_cast<uint32_t>(get16(p + 2)) << 16; }
void put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    put16(p, static_cast<uint16_t>(v));
    put16(p + 2, static_cast<uint16_t>(v >> 16));
}

// A logical sector as a Red Book address (frame, second, minute, 0), with the lead-in.
uint32_t red_book(uint32_t sector) {
    // For f = 4650: minute 4650 / 4500 = 1, second 62 % 60 = 2, frame 0, giving 0x00010200.
    uint32_t f = sector + disc::lead_in_sectors;
    return (f / 4500) << 16 | (f / 75 % 60) << 8 | f % 75;
}

// Two decimal digits in one byte, 42 becoming 0x42; holds for 0 to 99.
uint8_t bcd(int value) { return static_cast<uint8_t>((value / 10) << 4 | value % 10); }

// The sizes of the control blocks this driver fills.
int control_block_size(uint8_t code) {
    // Sizes count the code byte itself. 0 marks a code the driver does not fill, which run refuses
    // before ioctl_input sees it, even with no disc.
    switch (code) {
        case 0: return 5;
        case 1: return 6;
        case 6: return 5;
        case 7: return 4;
        case 8: return 5;
        case 9: return 2;
        case 10: return 7;
        case 11: return 7;
        case 12: return 11;
        case 15: return 11;
        default: return 0;
    }
}

// Fills one IOCTL input control block; false with an error code.
bool ioctl_input(Drive& drive, uint8_t* block, uint64_t now, uint8_t* error) {
    uint8_t code = block[0];
    const disc::Disc* d = drive.disc.get();
    // Device status must be answerable with an empty drive; past this check the other cases may
    // use d without testing it.
    if (!d && code != 6) {
        *error = error_not_ready;
        return false;
    }
    switch (code) {
        // A far pointer to the device header: segment in the high word, offset 0 in the low word.
        case 0: put32(block + 1, static_cast<uint32_t>(conventional::device_header_segment) << 16); return true;
        case 1: {
            // The position is in sample frames, so it is divided down to the sector that contains
            // it.
            uint32_t sector = static_cast<uint32_t>(drive.position(now) / disc::frames_per_sector);
            put32(block + 2, block[1] == 1 ? red_book(sector) : sector);
            return true;
        }
        case 6:
            // Reads raw and cooked, plays audio, Red Book addressing; bit 11 when no disc.
            put32(block + 1, 0x00000212u | (d ? 0 : 0x00000800u));
            return true;
        case 7: put16(block + 2, static_cast<uint16_t>(block[1] == 1 ? disc::sector_bytes : 2048)); return true;
        case 8: put32(block + 1, d->lead_out + disc::lead_in_sectors); return true;
        case 9:
            // Reading the answer uses it up: 0xFF once after a change, then 1. This flag is
            // separate from change_answers, which fails whole requests.
            block[1] = drive.change_unreported ? 0xFF : 0x01;
            drive.change_unreported = false;
            return true;
        case 10:
            // The first and last list entries supply the lowest and highest track numbers, so the
            // list must be in track order and not empty.
            block[1] = static_cast<uint8_t>(d->tracks.front().number);
            block[2] = static_cast<uint8_t>(d->tracks.back().number);
            put32(block + 3, red_book(d->lead_out));
            return true;
        case 11:
            for (const disc::TocEntry& t : d->tracks) {
                if (t.number != block[1]) continue;
                // The address fills bytes 2 to 5, and the control byte follows it.
                put32(block + 2, red_book(t.start));
                block[6] = t.control_adr;
                return true;
            }
            *error = error_sector_not_found;
            return false;
        case 12: {
            uint32_t sector = static_cast<uint32_t>(drive.position(now) / disc::frames_per_sector);
            const disc::TocEntry* t = d->track_at(sector);
            // Clears bytes 1 to 10, so the track fields read 0 when the head is in no track, and
            // byte 7 stays 0 in either case.
            std::memset(block + 1, 0, 10);
            if (t) {
                block[1] = t->control_adr;
                block[2] = bcd(t->number);
                block[3] = bcd(sector < t->start ? 0 : 1);
                // Before the track's start the index is 0 and the time is the distance still to
                // go, so it counts down; from the start on it counts up. 5000 sectors in gives 1
                // minute, 6 seconds, 50 frames.
                uint32_t into = sector < t->start ? t->start - sector : sector - t->start;
                block[4] = static_cast<uint8_t>(into / 4500);
                block[5] = static_cast<uint8_t>(into / 75 % 60);
                block[6] = static_cast<uint8_t>(into % 75);
            }
            uint32_t absolute = red_book(sector);
            // Minute comes first here, the reverse of the byte order put32 would give.
            block[8] = static_cast<uint8_t>(absolute >> 16);
            block[9] = static_cast<uint8_t>(absolute >> 8);
            block[10] = static_cast<uint8_t>(absolute);
            return true;
        }
        case 15:
            put16(block + 1, drive.paused ? 1 : 0);
            // After a pause the start is where a resume will continue, because Drive::stop moves
            // range_start there; without a range both addresses are 0.
            put32(block + 3, drive.has_range ? red_book(drive.range_start) : 0);
            put32(block + 7, drive.has_range ? red_book(drive.range_end) : 0);
            return true;
        default: *error = error_unknown_command; return false;
    }
}

// Red Book or HSG start address of a PLAY request as a logical sector.
bool play_start(uint8_t mode, uint32_t address, uint32_t* sector, uint8_t* error) {
    if (mode == 0) {
        *sector = address;
        return true;
    }
    uint32_t minute = address >> 16 & 0xFF, second = address >> 8 & 0xFF, frame = address & 0xFF;
    // The inverse of red_book: 0x00010200 gives (1 * 60 + 2) * 75 + 0 = 4650, from which the
    // lead-in is then taken off.
    uint32_t frames = (minute * 60 + second) * 75 + frame;
    // An address inside the lead-in has no logical sector, and the unsigned subtraction below
    // would wrap. Addresses beyond the disc are left for Drive::play to refuse.
    if (mode != 1 || second > 59 || frame > 74 || frames < disc::lead_in_sectors) {
        *error = mode != 1 ? error_general_failure : error_sector_not_found;
        return false;
    }
    *sector = frames - disc::lead_in_sectors;
    return true;
}

// Runs the command; false with an error code.
bool run(Drive& drive, uint8_t* request, uint8_t length, uint64_t now, uint8_t* error) {
    uint8_t command = request[2];
    switch (command) {
        case command_ioctl_input: {
            // A break out of the switch, here and below, ends in the bad length answer.
            if (length < 0x1A) break;
            uint32_t address = get32(request + 0x0E);
            // Segment times 16 plus offset: 1234h:0010h becomes 12350h.
            uint32_t linear = (address >> 16) * 16 + (address & 0xFFFF);
            uint16_t count = get16(request + 0x12);
            // At least one byte must be readable before block[0] is used to look up the size.
            if (count == 0 || !conventional::contains(linear, count)) break;
            uint8_t* block = conventional::at(linear);
            int needed = control_block_size(block[0]);
            if (needed == 0) {
                *error = error_unknown_command;
                return false;
            }
            // Keeps ioctl_input from writing past the buffer the caller offered.
            if (count < needed) break;
            if (!ioctl_input(drive, block, now, error)) return false;
            // Reports the bytes filled, which may be fewer than were offered; on failure the
            // caller's count stays.
            put16(request + 0x12, static_cast<uint16_t>(needed));
            return true;
        }
        case command_play_audio: {
            if (length < 0x16) break;
            uint32_t sector;
            // Tested before the address, so an empty drive answers not ready whatever start was
            // asked for.
            if (!drive.disc) {
                *error = error_not_ready;
                return false;
            }
            if (!play_start(request[0x0D], get32(request + 0x0E), &sector, error)) return false;
            return drive.play(sector, get32(request + 0x12), now, error);
        }
        // Stopping has no failure, even with nothing playing or no disc.
        case command_stop_audio: drive.stop(now); return true;
        case command_resume_audio: return drive.resume(now, error);
        case command_input_flush:
        case command_device_open:
        case command_device_close: return true;
        default: *error = error_unknown_command; return false;
    }
    *error = error_bad_length;
    return false;
}

}  // namespace

const std::vector<LoggedRequest>& request_log() { return received; }
void clear_request_log() { received.clear(); }

void handle_request(int unit, uint32_t request_linear) {
    // Without room for the 13-byte header there is nowhere to put a status, so the request is
    // neither logged nor answered.
    if (!conventional::contains(request_linear, 13)) return;
    uint8_t* request = conventional::at(request_linear);
    uint8_t length = request[0];
    // A stated length that runs out of memory is cut to the header, so commands that need more
    // fail with bad length.
    if (!conventional::contains(request_linear, length)) length = 13;
    // At least the header is logged, even when the stated length is shorter.
    LoggedRequest logged{unit, std::vector<uint8_t>(request, request + std::max<uint8_t>(length, 13)), {}};
    // The control block is copied now because the driver is about to overwrite it.
    if (request[2] == command_ioctl_input && length >= 0x1A) {
        uint32_t address = get32(request + 0x0E);
        uint32_t linear = (address >> 16) * 16 + (address & 0xFFFF);
        uint16_t count = get16(request + 0x12);
        if (conventional::contains(linear, count))
            logged.control_block.assign(conventional::at(linear), conventional::at(linear) + count);
    }
    received.push_back(std::move(logged));

    // Held to the end, since the sound thread reads the same drive and its played stretches.
    std::lock_guard<std::mutex> hold(drive_mutex());
    uint8_t error = 0;
    bool ok = false;
    uint64_t now = clock_frame();
    if (unit < 0 || unit >= static_cast<int>(drives().size())) {
        error = 0x01;  // unknown unit
    } else {
        Drive& drive = drives()[unit];
        // Loading comes first so the disc tests below see the disc, and update ends a play that
        // has run out, so that it is not reported as busy.
        drive.load_if_pending();
        drive.update(now);
        if (length < 13) {
            error = error_bad_length;
        } else if (drive.disc && drive.change_answers > 0) {
            // Counted down only for a request of proper length with a disc present; the command
            // itself is not run.
            --drive.change_answers;
            error = error_disk_change;
        } else {
            ok = run(drive, request, length, now, &error);
        }
    }
    uint16_t status = status_done;
    // Looked up after the command, so a successful PLAY already answers 0x0300 and a STOP no
    // longer shows busy.
    if (unit >= 0 && unit < static_cast<int>(drives().size()) && drives()[unit].playing) status |= status_busy;
    // Not ready on a silent drive gives 0x8102.
    if (!ok) status |= status_error | error;
    put16(request + 3, status);
}

}  // namespace machine::cdrom
