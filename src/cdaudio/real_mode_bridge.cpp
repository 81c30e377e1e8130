// The bridge from protected mode to real-mode services: conventional-memory blocks through
// DPMI and real-mode interrupts with a private stack.
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "show/show.h"

// Lets protected-mode code call real-mode services by way of DPMI (int 31h). Callers place data in
// a block allocated here, pass its segment to call_real_mode_interrupt, read the answer through
// the block's pointer and free it by its selector. Sizes round up to 16-byte paragraphs, so a
// 26-byte request takes 2.
int alloc_dos_block(uint32_t size, DosBlock* block) {
    InterruptRegisters regs;
    regs.eax = 0x0100;
    regs.ebx = (size + 15) / 16;
    protected_mode_interrupt(0x31, regs);
    if (regs.carry) return 1;
    uint16_t selector = static_cast<uint16_t>(regs.edx);
    uint16_t segment = static_cast<uint16_t>(regs.eax);
    if (selector == 0 || segment == 0) fatal_error("Abandon Ship !!!!");
    block->selector = selector;
    block->segment = segment;
    block->pointer = static_cast<uint8_t*>(pointer_from_selector(selector));
    return 0;
}

void free_dos_block(const DosBlock& block) {
    InterruptRegisters regs;
    regs.eax = 0x0101;
    regs.edx = block.selector;
    protected_mode_interrupt(0x31, regs);
}

void call_real_mode_interrupt(int number, InterruptRegisters& regs, uint16_t es, uint16_t ds) {
    // Without its stack the call would run on whatever the segment register last held.
    DosBlock stack;
    if (alloc_dos_block(real_mode_stack_bytes, &stack) != 0) fatal_error("dpmi intr trans failed");

    RealModeCallStructure call;
    std::memset(&call, 0, sizeof call);
    call.edi = regs.edi;
    call.esi = regs.esi;
    call.ebx = regs.ebx;
    call.edx = regs.edx;
    call.ecx = regs.ecx;
    call.eax = regs.eax;
    call.es = es;
    call.ds = ds;
    // The stack grows down from 0x03FC, 4 bytes below the end of the 1024-byte block.
    call.sp = real_mode_stack_pointer;
    call.ss = stack.segment;

    InterruptRegisters dpmi;
    dpmi.eax = 0x0300;
    dpmi.ebx = static_cast<uint32_t>(number & 0xFF);
    // CX 0 means that no words are copied from the caller's stack to the real-mode one.
    dpmi.ecx = 0;
    dpmi.edi = linear_address_of(&call);
    SegmentRegisters segs;
    segs.es = flat_data_selector();
    segs.ds = flat_data_selector();
    protected_mode_interrupt(0x31, dpmi, segs);
    if (dpmi.carry) fatal_error("dpmi intr trans failed");

    // This is the carry the real-mode service left in the structure; dpmi.carry above only says
    // whether DPMI could make the call.
    regs.carry = call.flags & 0x0001;
    free_dos_block(stack);
}
