// DOS services and the DPMI host as the show sees them: the direct console input service,
// software interrupts issued from protected mode (int 21h, int 2Fh, int 31h), and the
// translation between the show's pointers and 32-bit linear addresses.
#pragma once

#include <cstdint>

// The register set handed to a software interrupt. Only the low 16 bits matter to the DOS
// services used; carry is nonzero when the service returned with the carry flag set.
struct InterruptRegisters {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0;
    uint32_t carry = 0;
};

// Segment registers that accompany an interrupt. In protected mode they hold selectors.
struct SegmentRegisters {
    uint16_t es = 0, ds = 0;
};

// int 21h, AH = 06h, DL = FFh: one byte from the keyboard without waiting, or -1 when no
// key is waiting. Escape is 27; an extended key arrives as 0, then its scan code.
int direct_console_input();

// A software interrupt issued from protected mode. The extender passes int 2Fh functions
// that carry no buffer to real mode and back; int 31h is the DPMI host.
void protected_mode_interrupt(int number, InterruptRegisters& regs);
// The same with segment registers: DPMI 0300h takes the call structure at ES:EDI.
void protected_mode_interrupt(int number, InterruptRegisters& regs, SegmentRegisters& segs);

// The flat model: the selector of the program's own data, under which a 32-bit offset is
// the linear address of the show's memory.
uint16_t flat_data_selector();
uint32_t linear_address_of(const void* pointer);
void* pointer_at_linear(uint32_t linear);

// The show's pointer to selector:0 (a DPMI DOS block's selector).
void* pointer_from_selector(uint16_t selector);
