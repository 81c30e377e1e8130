// Shared set-up of the DOS machine tests.
#include "dos_test_support.h"

#include <cstring>

#include "dos/cdrom.h"
#include "dos/clock.h"
#include "dos/conventional_memory.h"
#include "dos/dos_devices.h"
#include "settings/settings.h"

// Puts the machine into a known state and speaks to its drive as a real-mode program would.
// start_dos loads the settings, then starts the clock, then resets the devices and the drive's
// output, and a test calls it before anything else. The request builders lay out the bytes,
// drive_request places them in conventional memory and sends them through multiplex, and status_of
// and dword_at read the answer.
void start_dos(const std::string& settings_lines) {
    std::string error;
    machine::load_settings_from("MODE13_VIDEO=headless\nMODE13_CLOCK=virtual\n" + settings_lines, &error);
    machine::clock::start(true);
    machine::dos::reset_devices();
    machine::cdrom::reset_output();
}

machine::RealModeCall multiplex(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t es) {
    machine::RealModeCall call{};
    call.eax = ax;
    call.ebx = bx;
    call.ecx = cx;
    call.es = es;
    machine::real_mode_interrupt(0x2F, call);
    return call;
}

namespace {
// Fixed places in conventional memory for the test's request and control block.
constexpr uint16_t request_segment = 0x2000;
// 0x100 paragraphs above the request, which leaves the request 4096 bytes before it would run into
// the control block.
constexpr uint16_t block_segment = 0x2100;
}  // namespace

// The request is a copy, so the caller's bytes stay as they were and the answer is the returned
// vector. When the call sets carry the result is empty and *control_block is left unchanged.
std::vector<uint8_t> drive_request(std::vector<uint8_t> request, std::vector<uint8_t>* control_block) {
    uint8_t* at = machine::conventional::at(uint32_t{request_segment} * 16);
    if (control_block) {
        std::memcpy(machine::conventional::at(uint32_t{block_segment} * 16), control_block->data(),
                    control_block->size());
        request[0x0E] = 0;
        request[0x0F] = 0;
        // The block's address goes in as offset 0 and then its segment, low byte first. Only the
        // low byte of the length is written, so a block may have at most 255 bytes.
        request[0x10] = static_cast<uint8_t>(block_segment);
        request[0x11] = static_cast<uint8_t>(block_segment >> 8);
        request[0x12] = static_cast<uint8_t>(control_block->size());
    }
    std::memcpy(at, request.data(), request.size());
    // CX counts drives from A: as 0, so 3 is D:. ES:BX points at the request, which starts at
    // offset 0 of its segment.
    machine::RealModeCall call = multiplex(0x1510, 0, 3, request_segment);
    if (call.flags & machine::carry_flag) return {};
    std::vector<uint8_t> answered(at, at + request.size());
    if (control_block)
        std::memcpy(control_block->data(), machine::conventional::at(uint32_t{block_segment} * 16),
                    control_block->size());
    return answered;
}

std::vector<uint8_t> ioctl_request() {
    std::vector<uint8_t> r(26, 0);
    r[0] = 26;
    r[2] = 0x03;
    return r;
}

std::vector<uint8_t> header_request(uint8_t command) {
    std::vector<uint8_t> r(13, 0);
    r[0] = 13;
    r[2] = command;
    return r;
}

std::vector<uint8_t> play_request(uint8_t mode, uint32_t start, uint32_t sectors) {
    std::vector<uint8_t> r(22, 0);
    r[0] = 22;
    r[2] = 0x84;
    r[13] = mode;
    // Both numbers are stored low byte first: a start of 20 becomes 14 00 00 00 in hex.
    for (int i = 0; i < 4; ++i) {
        r[14 + i] = static_cast<uint8_t>(start >> (8 * i));
        r[18 + i] = static_cast<uint8_t>(sectors >> (8 * i));
    }
    return r;
}

// An empty request, as drive_request gives on carry, also reads as status 0.
uint16_t status_of(const std::vector<uint8_t>& request) {
    return request.size() < 5 ? 0 : static_cast<uint16_t>(request[3] | request[4] << 8);
}

uint32_t dword_at(const std::vector<uint8_t>& bytes, size_t offset) {
    // The top byte is widened first, because shifting it as an int could reach the sign bit.
    return bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 |
           static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

uint32_t red_book_of(uint32_t sector) {
    // Addresses count from 150 frames (two seconds) before sector 0, so sector 0 gives 0x000200
    // and sector 4350 gives 0x010000: minute, second and frame from the third byte down.
    uint32_t f = sector + 150;
    return (f / 4500) << 16 | (f / 75 % 60) << 8 | f % 75;
}
