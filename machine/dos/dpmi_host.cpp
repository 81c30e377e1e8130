// The DPMI host: DOS memory blocks with a selector each, and real-mode interrupts run
// from a call structure in the program's memory.
#include "dos/dpmi_host.h"

#include <cstring>

#include "dos/conventional_memory.h"
#include "dos/flat_memory.h"
#include "dos/real_mode.h"
#include "settings/settings.h"

namespace machine::dpmi {

namespace {

std::vector<std::array<uint8_t, 50>> calls;

constexpr uint16_t error_insufficient_memory = 0x0008;
constexpr uint16_t error_invalid_selector = 0x8022;
constexpr uint16_t error_invalid_value = 0x8021;
constexpr uint16_t error_unavailable = 0x8012;

uint16_t low16(uint32_t reg) { return static_cast<uint16_t>(reg); }
void set_low16(uint32_t& reg, uint16_t value) { reg = (reg & 0xFFFF0000u) | value; }

void fail(InterruptRegisters& regs, uint16_t code) {
    set_low16(regs.eax, code);
    regs.carry = 1;
}

void allocate_dos_memory(InterruptRegisters& regs) {
    uint16_t segment = 0, largest = 0;
    if (!conventional::allocate(low16(regs.ebx), &segment, &largest)) {
        set_low16(regs.ebx, largest);
        fail(regs, error_insufficient_memory);
        return;
    }
    uint16_t selector = flat::create_selector(uint32_t{segment} * 16);
    if (selector == 0) {
        conventional::release(segment);
        fail(regs, error_insufficient_memory);
        return;
    }
    // The zero-selector fault: a host that hands back a block without a usable selector.
    set_low16(regs.edx, fault_active("zero-selector") ? 0 : selector);
    set_low16(regs.eax, segment);
    regs.carry = 0;
}

void free_dos_memory(InterruptRegisters& regs) {
    uint16_t selector = low16(regs.edx);
    uint32_t base;
    if (!flat::selector_base(selector, &base) || selector == flat::data_selector() ||
        !conventional::release(static_cast<uint16_t>(base / 16))) {
        fail(regs, error_invalid_selector);
        return;
    }
    flat::free_selector(selector);
    regs.carry = 0;
}

void simulate_real_mode_interrupt(InterruptRegisters& regs, const SegmentRegisters* segs) {
    uint32_t base;
    if (!segs || !flat::selector_base(segs->es, &base)) {
        fail(regs, error_invalid_selector);
        return;
    }
    if (fault_active("dpmi-call")) {
        fail(regs, error_unavailable);
        return;
    }
    uint32_t address = base + regs.edi;
    RealModeCall call;
    if ((regs.ecx & 0xFFFF) != 0 || !flat::read_linear(address, &call, sizeof call)) {
        fail(regs, error_invalid_value);
        return;
    }
    std::array<uint8_t, 50> bytes;
    std::memcpy(bytes.data(), &call, sizeof call);
    calls.push_back(bytes);
    real_mode_interrupt(regs.ebx & 0xFF, call);
    flat::write_linear(address, &call, sizeof call);
    regs.carry = 0;
}

}  // namespace

void reset() { calls.clear(); }

const std::vector<std::array<uint8_t, 50>>& call_log() { return calls; }

void interrupt(InterruptRegisters& regs, const SegmentRegisters* segs) {
    switch (low16(regs.eax)) {
        case 0x0100: allocate_dos_memory(regs); break;
        case 0x0101: free_dos_memory(regs); break;
        case 0x0300: simulate_real_mode_interrupt(regs, segs); break;
        default: fail(regs, 0x8001); break;  // unsupported function
    }
}

}  // namespace machine::dpmi
