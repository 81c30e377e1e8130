// Shared set-up of the DOS machine tests: settings, a fresh clock and devices, and a way to
// hand the drive a request the way the CD-ROM extensions are called from real mode.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/real_mode.h"

// Settings lines as the environment would give them ("MODE13_FAULT=no-disc\n..."), the
// virtual clock at 0 and every DOS device at program start.
void start_dos(const std::string& settings_lines = "");

// Runs int 2Fh in real mode with these registers.
machine::RealModeCall multiplex(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t es = 0);

// Places the request (and, for IOCTL input, the control block, whose address it fills in)
// in conventional memory, sends it to drive letter D: through 1510h and gives back the
// answered request; the answered control block lands in *control_block.
std::vector<uint8_t> drive_request(std::vector<uint8_t> request, std::vector<uint8_t>* control_block = nullptr);
// The 26-byte IOCTL input request and the 13-byte header-only requests.
std::vector<uint8_t> ioctl_request();
std::vector<uint8_t> header_request(uint8_t command);
std::vector<uint8_t> play_request(uint8_t mode, uint32_t start, uint32_t sectors);
uint16_t status_of(const std::vector<uint8_t>& request);
uint32_t dword_at(const std::vector<uint8_t>& bytes, size_t offset);
// Red Book address of a logical sector.
uint32_t red_book_of(uint32_t sector);
