// The discovery of the CD-ROM extensions and their drives, and the start-up step that
// starts the show's track and holds it paused.
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "platform/rtl.h"
#include "show/show.h"

// Asks the CD-ROM extensions through int 2Fh for their drive count and version, then fetches the
// device list and the drive letters into heap buffers that send_device_request later indexes by
// drive. Both lists pass through conventional-memory blocks, because a real-mode service cannot
// write through a protected-mode heap pointer. A failed check ends the program.
uint16_t cd_drive_count = 0;
uint8_t* cd_device_list = nullptr;
uint8_t* cd_drive_letters = nullptr;

void discover_cd_drives() {
    InterruptRegisters regs;
    // The count and the version come back in BX, so these two calls use protected_mode_interrupt;
    // call_real_mode_interrupt hands back only the carry flag.
    regs.eax = 0x1500;
    regs.ebx = 0;
    protected_mode_interrupt(0x2F, regs);
    if ((regs.ebx & 0xFFFF) == 0) fatal_error("MSCDEX not installed!\n");
    cd_drive_count = static_cast<uint16_t>(regs.ebx);

    regs = InterruptRegisters{};
    regs.eax = 0x150C;
    regs.ebx = 0;
    protected_mode_interrupt(0x2F, regs);
    // The major version is in the high byte and the minor in the low: 0x020A is 2.10, while 0x0209
    // is refused as 2.09.
    uint16_t version = static_cast<uint16_t>(regs.ebx);
    if (version < 0x020A)
        fatal_error("Sorry you need MSCDEX version 2.10 or greater\n           You currently have version %d.%02d",
                    version >> 8, version & 0xFF);

    uint32_t list_bytes = 5u * cd_drive_count;
    DosBlock table;
    if (alloc_dos_block(list_bytes, &table) != 0) fatal_error("r/p alloc table mem failed!");
    cd_device_list = static_cast<uint8_t*>(heap_allocate(list_bytes));
    if (!cd_device_list) fatal_error("Dev Table malloc failed");
    regs = InterruptRegisters{};
    regs.eax = 0x1501;
    regs.ebx = 0;
    call_real_mode_interrupt(0x2F, regs, table.segment, table.segment);
    if (regs.carry) fatal_error("MSCDEX Couldn't get Devlist !");
    std::memcpy(cd_device_list, table.pointer, list_bytes);
    free_dos_block(table);

    DosBlock letters;
    if (alloc_dos_block(cd_drive_count, &letters) != 0) fatal_error("r/p alloc letters mem failed");
    cd_drive_letters = static_cast<uint8_t*>(heap_allocate(cd_drive_count));
    if (!cd_drive_letters) fatal_error("Drv Letters malloc failed");
    // Zeroed first, so that a service that writes fewer letters leaves no stale bytes.
    std::memset(letters.pointer, 0, cd_drive_count);
    regs = InterruptRegisters{};
    regs.eax = 0x150D;
    regs.ebx = 0;
    call_real_mode_interrupt(0x2F, regs, letters.segment, letters.segment);
    std::memcpy(cd_drive_letters, letters.pointer, cd_drive_count);
    free_dos_block(letters);
}

// Discovery comes first, because send_device_request refuses every drive while the count is 0.
void start_cd_audio() {
    discover_cd_drives();
    play_track(0, 3);
    pause_playback(0);
}
