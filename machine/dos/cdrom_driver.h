// The CD-ROM device driver: answers one request in conventional memory, as the CD-ROM
// extensions hand it over, and sets its status word.
#pragma once

#include <cstdint>

namespace machine::cdrom {

// Status word bits.
constexpr uint16_t status_error = 0x8000;
constexpr uint16_t status_busy = 0x0200;
constexpr uint16_t status_done = 0x0100;

// Error codes of the status word's low byte.
constexpr uint8_t error_not_ready = 0x02;
constexpr uint8_t error_unknown_command = 0x03;
constexpr uint8_t error_bad_length = 0x05;
constexpr uint8_t error_sector_not_found = 0x08;
constexpr uint8_t error_general_failure = 0x0C;
constexpr uint8_t error_disk_change = 0x0F;

// The request at this real-mode linear address, for this unit of the driver.
void handle_request(int unit, uint32_t request_linear);

}  // namespace machine::cdrom
