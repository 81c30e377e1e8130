// Software interrupts from protected mode, as the extender dispatches them, the real-mode
// services behind DPMI 0300h, and the flat model's translation of pointers.
#include "platform/dos.h"

#include "dos/cdrom.h"
#include "dos/conventional_memory.h"
#include "dos/dos_devices.h"
#include "dos/dpmi_host.h"
#include "dos/flat_memory.h"
#include "dos/real_mode.h"

namespace machine {

namespace {

bool devices_ready = false;

void ensure_devices() {
    if (!devices_ready) dos::reset_devices();
}

// int 2Fh functions whose registers carry a buffer address: the extender does not
// translate a selector into a segment for them, so from protected mode they are refused.
bool passes_buffer(uint32_t eax) {
    uint16_t ax = static_cast<uint16_t>(eax);
    return ax == 0x1501 || ax == 0x150D || ax == 0x1510;
}

// The extender's reflection of a protected-mode int 2Fh to real mode and back.
void reflect_multiplex(InterruptRegisters& regs) {
    if (passes_buffer(regs.eax)) {
        regs.eax = (regs.eax & 0xFFFF0000u) | 0x0001;
        regs.carry = 1;
        return;
    }
    RealModeCall call{};
    call.eax = regs.eax;
    call.ebx = regs.ebx;
    call.ecx = regs.ecx;
    call.edx = regs.edx;
    call.esi = regs.esi;
    call.edi = regs.edi;
    real_mode_interrupt(0x2F, call);
    regs.eax = call.eax;
    regs.ebx = call.ebx;
    regs.ecx = call.ecx;
    regs.edx = call.edx;
    regs.esi = call.esi;
    regs.edi = call.edi;
    regs.carry = call.flags & carry_flag;
}

}  // namespace

void real_mode_interrupt(int number, RealModeCall& call) {
    if (number == 0x2F) cdrom::extensions_interrupt(call);
}

namespace dos {
void reset_devices() {
    devices_ready = true;
    conventional::reset();
    flat::reset();
    dpmi::reset();
    cdrom::reset();
}
}  // namespace dos

}  // namespace machine

using namespace machine;

void protected_mode_interrupt(int number, InterruptRegisters& regs) {
    ensure_devices();
    if (number == 0x31) dpmi::interrupt(regs, nullptr);
    else if (number == 0x2F) reflect_multiplex(regs);
}

void protected_mode_interrupt(int number, InterruptRegisters& regs, SegmentRegisters& segs) {
    ensure_devices();
    if (number == 0x31) dpmi::interrupt(regs, &segs);
    else if (number == 0x2F) reflect_multiplex(regs);
}

uint16_t flat_data_selector() { return flat::data_selector(); }

uint32_t linear_address_of(const void* pointer) { return flat::linear_of(pointer); }

void* pointer_at_linear(uint32_t linear) { return flat::host_at(linear); }

void* pointer_from_selector(uint16_t selector) {
    ensure_devices();
    uint32_t base;
    return flat::selector_base(selector, &base) ? flat::host_at(base) : nullptr;
}
