// The DPMI host's functions that the program uses: DOS memory blocks (0100h, 0101h) and
// the simulation of a real-mode interrupt from a call structure (0300h).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/dos.h"

namespace machine::dpmi {

// Back to program start: no blocks, no selectors but the program's, the call log empty.
void reset();

// int 31h. `segs` is null when the caller passed no segment registers.
void interrupt(InterruptRegisters& regs, const SegmentRegisters* segs);

// Every real-mode call structure that 0300h was handed, as its 50 bytes on arrival.
const std::vector<std::array<uint8_t, 50>>& call_log();

}  // namespace machine::dpmi
