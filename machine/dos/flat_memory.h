// The extender's flat 32-bit address space. Linear 0 to 1 MiB is conventional memory; the
// program's other memory (its stack, statics and heap, anywhere in a 64-bit host's space) is
// mapped above 1 MiB on demand, a 1 MiB window of host memory at a time, so that a 32-bit
// register can address it as it would under the extender. Selectors name a base address.
#pragma once

#include <cstddef>
#include <cstdint>

namespace machine::flat {

// Back to program start: only the program's flat data selector exists. Host memory already
// mapped keeps its linear address, so pointers turned into addresses stay valid.
void reset();

uint16_t data_selector();
// A new selector whose base is this linear address, or 0 when the table is full.
uint16_t create_selector(uint32_t base);
bool free_selector(uint16_t selector);
// False for a selector that does not exist.
bool selector_base(uint16_t selector, uint32_t* base);

// The linear address of a host byte (mapping its window on first use); 0 only when the
// 32-bit space is exhausted.
uint32_t linear_of(const void* pointer);
// The host byte at a linear address, or nullptr where nothing is mapped.
uint8_t* host_at(uint32_t linear);

// Copies between host memory and a linear range, byte range by byte range, so that a range
// crossing from one window into the next is read and written where it really lies. False
// when some byte of the range is not mapped.
bool read_linear(uint32_t linear, void* out, size_t length);
bool write_linear(uint32_t linear, const void* in, size_t length);

}  // namespace machine::flat
