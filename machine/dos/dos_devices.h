// Bringing the DOS side of the machine (conventional memory, the DPMI host, the CD-ROM
// extensions and drive) to its program-start state.
#pragma once

namespace machine::dos {

// Resets every DOS device from the current settings. The first interrupt the program
// issues does this by itself; tests call it between cases.
void reset_devices();

}  // namespace machine::dos
