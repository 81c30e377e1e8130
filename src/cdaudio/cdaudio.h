// CD audio: the real-mode bridge, the discovery of the CD-ROM drives and the controls that
// play, pause, resume and stop the show's track.
#pragma once

#include <cstdint>

#include "platform/dos.h"

// Discovers the drives, plays track 3 of drive 0 and pauses it at once.
void start_cd_audio();

void play_track(int drive, int track);
void pause_playback(int drive);
void resume_playback(int drive);
void stop_playback(int drive);

// ---- The real-mode bridge -------------------------------------------------------------

// A conventional-memory block: its selector (the program's pointer to it is selector:0),
// that pointer, and its real-mode segment (its real-mode address is segment:0).
struct DosBlock {
    uint16_t selector = 0;
    uint16_t segment = 0;
    uint8_t* pointer = nullptr;
};

// 0 on success, 1 when DPMI refused. Whole paragraphs: (size + 15) / 16.
int alloc_dos_block(uint32_t size, DosBlock* block);
void free_dos_block(const DosBlock& block);
// The interrupt in real mode on a private stack, with these registers and ES and DS; only
// the carry flag comes back (in regs.carry).
void call_real_mode_interrupt(int number, InterruptRegisters& regs, uint16_t es, uint16_t ds);

#pragma pack(push, 1)
// The DPMI real-mode call structure.
struct RealModeCallStructure {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeCallStructure) == 50);

constexpr uint32_t real_mode_stack_bytes = 1024;
constexpr uint16_t real_mode_stack_pointer = 0x03FC;

// ---- Discovery (set once by discover_cd_drives, kept until the program ends) -----------

extern uint16_t cd_drive_count;    // drives the extensions serve
extern uint8_t* cd_device_list;    // 5 bytes a drive: subunit, device header address
extern uint8_t* cd_drive_letters;  // a byte a drive: 0 = A:, 1 = B:, ...

void discover_cd_drives();

// ---- Device requests ----------------------------------------------------------------

#pragma pack(push, 1)
struct RequestHeader {
    uint8_t length;
    uint8_t subunit;
    uint8_t command;
    uint16_t status;  // bit 15 error, low byte the error code
    uint8_t reserved[8];
};
struct IoctlRequest {
    RequestHeader header;
    uint8_t media_descriptor;
    uint32_t transfer_address;  // real-mode offset (low word), then segment
    uint16_t transfer_bytes;
    uint16_t start_sector;
    uint32_t volume_id_address;
};
struct PlayRequest {
    RequestHeader header;
    uint8_t addressing_mode;  // 0 HSG, 1 Red Book
    uint32_t start;
    uint32_t frames;  // a count of sectors
};
// Audio disk info (control code 10).
struct DiscInfo {
    uint8_t code;
    uint8_t lowest_track;
    uint8_t highest_track;
    uint32_t lead_out;  // Red Book
};
// Audio track info (control code 11).
struct TrackRecord {
    uint8_t code;
    uint8_t track;
    uint32_t start;  // Red Book
    uint8_t control;
};
// Audio status info (control code 15).
struct AudioStatusInfo {
    uint8_t code;
    uint16_t status;  // bit 0: paused
    uint32_t start;
    uint32_t end;
};
#pragma pack(pop)
static_assert(sizeof(RequestHeader) == 13);
static_assert(sizeof(IoctlRequest) == 26);
static_assert(sizeof(PlayRequest) == 22);
static_assert(sizeof(DiscInfo) == 7);
static_assert(sizeof(TrackRecord) == 7);
static_assert(sizeof(AudioStatusInfo) == 11);

constexpr uint8_t command_ioctl_input = 0x03;
constexpr uint8_t command_play_audio = 0x84;
constexpr uint8_t command_stop_audio = 0x85;
constexpr uint8_t command_resume_audio = 0x88;

constexpr uint8_t control_disc_info = 10;
constexpr uint8_t control_track_info = 11;
constexpr uint8_t control_audio_status = 15;

constexpr uint16_t audio_paused = 0x0001;

// An invalid-disk-change answer is repeated at most this many times; the next one fails
// like any other error.
constexpr int disk_change_repeats = 10;

extern DiscInfo disc_info;
// Indexed by track number; the entry after the highest track holds the lead-out, so the
// table has room for entry 100 after a 99-track disc.
extern TrackRecord track_table[101];
extern int32_t toc_valid;

// Sends one request and copies the answered request back over `request`. Returns only on
// success; every error ends the program.
void send_device_request(int drive, void* request, int length, uint8_t command);
void ioctl_input(int drive, void* control_block, int length, uint8_t code);
void play_audio(int drive, uint32_t start, int32_t frames, uint8_t addressing_mode);
void stop_audio(int drive);
void resume_audio(int drive);
void read_audio_status(int drive, uint16_t* status, uint32_t* start, uint32_t* end);
void read_toc(int drive);
// (minute * 60 + second) * 75 + frame, with no two-second offset.
int32_t redbook_to_frames(uint32_t red_book);
