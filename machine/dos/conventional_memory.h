// Conventional memory: the first megabyte of the machine's address space, of which the part
// below 640 KiB is handed out in whole 16-byte paragraphs to whoever asks the DPMI host.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine::conventional {

constexpr uint32_t size_bytes = 1u << 20;
constexpr uint32_t paragraph_bytes = 16;

// Back to program start: every block free, the low area (interrupt vectors, BIOS data,
// DOS itself and the CD-ROM driver's device header) reserved, the allocation count at 0.
void reset();

// The byte at a real-mode linear address (segment * 16 + offset), below 1 MiB.
uint8_t* at(uint32_t linear);
// Whether [linear, linear + length) lies inside conventional memory.
bool contains(uint32_t linear, size_t length);

// First fit. False when no free block is large enough (or the dos-alloc-fail fault refuses
// this allocation); *largest then holds the largest free block in paragraphs.
bool allocate(uint16_t paragraphs, uint16_t* segment, uint16_t* largest);
// False when no block starts at this segment.
bool release(uint16_t segment);
// The paragraphs of the allocated block that starts at this segment, or 0.
uint16_t block_paragraphs(uint16_t segment);
// Blocks currently allocated, for tests that check nothing is left behind.
int blocks_in_use();

// Where the machine keeps its own real-mode structures (the CD-ROM device header).
constexpr uint16_t device_header_segment = 0x0060;

}  // namespace machine::conventional
