// Real mode as the DPMI host reaches it: the 50-byte real-mode call structure of DPMI
// function 0300h and the real-mode interrupt services behind it.
#pragma once

#include <cstdint>

namespace machine {

#pragma pack(push, 1)
struct RealModeCall {
    uint32_t edi, esi, ebp, reserved, ebx, edx, ecx, eax;
    uint16_t flags, es, ds, fs, gs, ip, cs, sp, ss;
};
#pragma pack(pop)
static_assert(sizeof(RealModeCall) == 50);

constexpr uint16_t carry_flag = 0x0001;

// Runs a software interrupt in real mode; the service sets the registers and FLAGS.
void real_mode_interrupt(int number, RealModeCall& call);

namespace cdrom {
// int 2Fh AH = 15h: the CD-ROM extensions. False when the call is not theirs (or they are
// not installed), leaving the registers as they were.
bool extensions_interrupt(RealModeCall& call);
}  // namespace cdrom

}  // namespace machine
