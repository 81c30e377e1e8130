// Software interrupts from protected mode and the flat model's addresses (being written).
#include "platform/dos.h"

void protected_mode_interrupt(int, InterruptRegisters& regs) { regs.carry = 1; }
void protected_mode_interrupt(int, InterruptRegisters& regs, SegmentRegisters&) { regs.carry = 1; }
uint16_t flat_data_selector() { return 0; }
uint32_t linear_address_of(const void*) { return 0; }
void* pointer_at_linear(uint32_t) { return nullptr; }
void* pointer_from_selector(uint16_t) { return nullptr; }
