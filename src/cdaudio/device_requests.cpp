// Device driver requests through the CD-ROM extensions (int 2Fh, 1510h), the IOCTL input
// control blocks, and the disc's table of contents.
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "show/show.h"

// Passes requests to a drive's driver through one routine, which copies them into conventional
// memory, repeats them after a disk change and ends the program on other errors. ioctl_input adds
// a second block for the data the driver fills in, and the status and contents reads go through
// it. toc_valid ties this to the controls: read_toc sets it, a disk change clears it, and
// play_track reads the table again when it finds 0.
DiscInfo disc_info = {};
TrackRecord track_table[101] = {};
int32_t toc_valid = 0;

namespace {

constexpr uint16_t status_error = 0x8000;
// The error bit with error code 0Fh. Used as a mask it ignores the other high status bits, so
// 0x810F counts as a disk change too.
constexpr uint16_t disk_change_status = 0x800F;

}  // namespace

void send_device_request(int drive, void* request, int length, uint8_t command) {
    // The drive number indexes both discovery lists, so this bound keeps the reads below inside
    // them.
    if (drive < 0 || drive >= cd_drive_count) fatal_error("Trying to access a invalid drive");
    DosBlock block;
    if (alloc_dos_block(static_cast<uint32_t>(length), &block) != 0) fatal_error("io_hdr alloc\n");
    std::memcpy(block.pointer, request, static_cast<size_t>(length));

    RequestHeader* header = reinterpret_cast<RequestHeader*>(block.pointer);
    // The header is filled in anew on each pass, because the driver answers in the same block.
    // Repeats run from 0 to 10, so a lasting disk change is sent 11 times before it fails.
    for (int repeats = 0;; ++repeats) {
        header->length = static_cast<uint8_t>(length);
        header->subunit = cd_device_list[drive * 5];
        header->command = command;
        header->status = 0;
        std::memset(header->reserved, 0, sizeof header->reserved);

        InterruptRegisters regs;
        regs.eax = 0x1510;
        regs.ebx = 0;
        regs.ecx = cd_drive_letters[drive];
        call_real_mode_interrupt(0x2F, regs, block.segment, block.segment);
        // Carry: the driver was never called, so the request did not succeed.
        if (regs.carry) header->status |= status_error;

        if ((header->status & disk_change_status) != disk_change_status) break;
        toc_valid = 0;
        if (repeats == disk_change_repeats) break;
    }
    if (header->status & status_error) fatal_error("ioctl (%d) failed error code %x\n", command, header->status);

    std::memcpy(request, block.pointer, static_cast<size_t>(length));
    free_dos_block(block);
}

void ioctl_input(int drive, void* control_block, int length, uint8_t code) {
    DosBlock block;
    if (alloc_dos_block(static_cast<uint32_t>(length), &block) != 0) fatal_error("buffer alloc\n");
    std::memcpy(block.pointer, control_block, static_cast<size_t>(length));
    // Byte 0 tells the driver which information is wanted; it writes the answer into this same
    // block, hence the copy back after the request.
    block.pointer[0] = code;

    IoctlRequest request;
    std::memset(&request, 0, sizeof request);
    request.media_descriptor = 0;
    // The segment goes in the high word and offset 0 in the low: segment 0x1234 gives 0x12340000.
    request.transfer_address = static_cast<uint32_t>(block.segment) << 16;
    request.transfer_bytes = static_cast<uint16_t>(length);
    request.start_sector = 0;
    request.volume_id_address = 0;
    send_device_request(drive, &request, sizeof request, command_ioctl_input);

    std::memcpy(control_block, block.pointer, static_cast<size_t>(length));
    free_dos_block(block);
}

void play_audio(int drive, uint32_t start, int32_t frames, uint8_t addressing_mode) {
    PlayRequest request;
    std::memset(&request, 0, sizeof request);
    request.addressing_mode = addressing_mode;
    request.start = start;
    request.frames = static_cast<uint32_t>(frames);
    send_device_request(drive, &request, sizeof request, command_play_audio);
}

void stop_audio(int drive) {
    RequestHeader request;
    std::memset(&request, 0, sizeof request);
    send_device_request(drive, &request, sizeof request, command_stop_audio);
}

void resume_audio(int drive) {
    RequestHeader request;
    std::memset(&request, 0, sizeof request);
    send_device_request(drive, &request, sizeof request, command_resume_audio);
}

void read_audio_status(int drive, uint16_t* status, uint32_t* start, uint32_t* end) {
    AudioStatusInfo info;
    std::memset(&info, 0, sizeof info);
    ioctl_input(drive, &info, sizeof info, control_audio_status);
    *status = info.status;
    *start = info.start;
    *end = info.end;
}

void read_toc(int drive) {
    ioctl_input(drive, &disc_info, sizeof disc_info, control_disc_info);
    // Cleared so that no start from an earlier, longer disc survives.
    for (TrackRecord& entry : track_table) {
        entry.track = 0;
        entry.start = 0;
    }
    // Tracks past 99 are beyond what an audio disc holds and beyond the table: ignored.
    int highest = disc_info.highest_track > 99 ? 99 : disc_info.highest_track;
    // On a 12-track disc entry 13 gets the lead-out, so play_track can measure track 12 as entry
    // 13 minus entry 12.
    track_table[highest + 1].start = disc_info.lead_out;
    for (int t = disc_info.lowest_track; t <= highest; ++t) {
        // The track number is input to the request, so it is set before the call.
        track_table[t].track = static_cast<uint8_t>(t);
        ioctl_input(drive, &track_table[t], sizeof track_table[t], control_track_info);
    }
    toc_valid = 1;
}

// For example 0x00020A05 is minute 2, second 10, frame 5: (2 * 60 + 10) * 75 + 5 = 9755.
int32_t redbook_to_frames(uint32_t red_book) {
    int32_t minute = static_cast<int32_t>(red_book >> 16 & 0xFF);
    int32_t second = static_cast<int32_t>(red_book >> 8 & 0xFF);
    int32_t frame = static_cast<int32_t>(red_book & 0xFF);
    return (minute * 60 + second) * 75 + frame;
}
