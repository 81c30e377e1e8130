// The DPMI host's DOS memory blocks, its real-mode call, and the flat address space.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "dos/conventional_memory.h"
#include "dos/dpmi_host.h"
#include "dos/flat_memory.h"
#include "dos_test_support.h"
#include "platform/dos.h"
#include "settings/settings.h"

namespace {

// Calls the DPMI services through int 31h as the program does and compares the answers with the
// machine's own view of memory. allocate and release wrap the two DOS memory services; the first
// gives a segment in AX and a selector in DX, and release takes the selector. The later tests turn
// host pointers into linear addresses and back, which is also how the real-mode call finds its
// register block. Each test begins with start_dos, whose settings can ask for a fault.
InterruptRegisters allocate(uint16_t paragraphs) {
    InterruptRegisters regs;
    regs.eax = 0x0100;
    regs.ebx = paragraphs;
    protected_mode_interrupt(0x31, regs);
    return regs;
}

bool release(uint16_t selector) {
    InterruptRegisters regs;
    regs.eax = 0x0101;
    regs.edx = selector;
    protected_mode_interrupt(0x31, regs);
    return regs.carry == 0;
}

TEST(DosMemory, BlocksAreWholeParagraphsWithASelectorOnTheirSegment) {
    start_dos();
    InterruptRegisters a = allocate(3);
    InterruptRegisters b = allocate(1);
    ASSERT_EQ(a.carry, 0u);
    ASSERT_EQ(b.carry, 0u);
    uint16_t segment_a = static_cast<uint16_t>(a.eax), segment_b = static_cast<uint16_t>(b.eax);
    EXPECT_EQ(segment_b, segment_a + 3) << "first fit places the second block right after the first";
    EXPECT_EQ(machine::conventional::block_paragraphs(segment_a), 3);
    // Selector and segment must lead to the same byte: the selector's base is the segment times
    // 16.
    uint8_t* through_selector = static_cast<uint8_t*>(pointer_from_selector(static_cast<uint16_t>(a.edx)));
    EXPECT_EQ(through_selector, machine::conventional::at(uint32_t{segment_a} * 16));
    EXPECT_EQ(linear_address_of(through_selector), uint32_t{segment_a} * 16);
}

TEST(DosMemory, FreedBlockIsReusedFirstFitAndUnknownSelectorIsRefused) {
    start_dos();
    InterruptRegisters a = allocate(4);
    // Holds the paragraphs just after the first block, so that freeing that block leaves a hole of
    // exactly 4.
    allocate(2);
    ASSERT_TRUE(release(static_cast<uint16_t>(a.edx)));
    EXPECT_FALSE(release(static_cast<uint16_t>(a.edx))) << "a freed selector is gone";
    InterruptRegisters c = allocate(4);
    EXPECT_EQ(c.eax & 0xFFFF, a.eax & 0xFFFF);
    // A valid selector that belongs to no DOS memory block has to be refused as well.
    EXPECT_FALSE(release(flat_data_selector()));
}

TEST(DosMemory, FullMemoryFailsWithCarryAndTheLargestFreeBlock) {
    start_dos("MODE13_FAULT=dos-memory=1600\n");  // 100 paragraphs
    InterruptRegisters a = allocate(60);
    ASSERT_EQ(a.carry, 0u);
    // 60 of the 100 paragraphs are taken, so 41 is one too many. The failure gives error 8 in AX
    // and the 40 still free in BX.
    InterruptRegisters b = allocate(41);
    EXPECT_EQ(b.carry, 1u);
    EXPECT_EQ(b.eax & 0xFFFF, 0x0008u);
    EXPECT_EQ(b.ebx & 0xFFFF, 40u);
    // Exactly what is left fits, which also shows that the refused request took nothing.
    EXPECT_EQ(allocate(40).carry, 0u);
}

TEST(DosMemory, ChosenAllocationIsRefusedAndZeroSelectorFaultGivesSelectorZero) {
    start_dos("MODE13_FAULT=dos-alloc-fail=2\n");
    EXPECT_EQ(allocate(1).carry, 0u);
    // The fault counts allocations from 1 and strikes only the second; the third succeeds again.
    EXPECT_EQ(allocate(1).carry, 1u);
    EXPECT_EQ(allocate(1).carry, 0u);
    start_dos("MODE13_FAULT=zero-selector\n");
    InterruptRegisters z = allocate(1);
    EXPECT_EQ(z.carry, 0u);
    EXPECT_EQ(z.edx & 0xFFFF, 0u);
    // The call reports success and gives a real segment, so only the selector tells the caller of
    // this fault.
    EXPECT_NE(z.eax & 0xFFFF, 0u);
}

TEST(FlatMemory, PointersOfEveryKindBecomeLinearAddressesAndBack) {
    start_dos();
    static int in_statics = 1;
    int on_stack = 2;
    auto on_heap = std::make_unique<int>(3);
    // Statics, stack and heap lie far apart in the host's address space, and each address must fit
    // into 32 bits and lead back to the same pointer.
    for (void* p :
         {static_cast<void*>(&in_statics), static_cast<void*>(&on_stack), static_cast<void*>(on_heap.get())}) {
        uint32_t linear = linear_address_of(p);
        EXPECT_GE(linear, 1u << 20) << "the program's own memory lies above conventional memory";
        EXPECT_EQ(pointer_at_linear(linear), p);
    }
    EXPECT_EQ(pointer_at_linear(0x00FFFFF0), nullptr) << "nothing is mapped there";
}

TEST(FlatMemory, AnObjectAcrossAHostWindowStaysContiguous) {
    start_dos();
    std::vector<uint8_t> big(3 << 20);
    uintptr_t base = reinterpret_cast<uintptr_t>(big.data());
    // Rounding base + 2 MB down to a whole megabyte gives a boundary more than 1 MB and at most 2
    // MB into the 3 MB buffer, so 8 bytes on either side of it are still inside.
    uintptr_t boundary = (base + (2 << 20)) & ~uintptr_t{(1 << 20) - 1};
    uint8_t* object = reinterpret_cast<uint8_t*>(boundary - 8);
    for (int i = 0; i < 16; ++i) object[i] = static_cast<uint8_t>(i + 1);
    uint8_t copy[16] = {};
    ASSERT_TRUE(machine::flat::read_linear(linear_address_of(object), copy, sizeof copy));
    EXPECT_EQ(std::memcmp(copy, object, sizeof copy), 0);
}

TEST(Dpmi, RealModeCallRunsTheInterruptAndReturnsItsFlags) {
    start_dos();
    machine::RealModeCall call{};
    call.eax = 0x150C;
    InterruptRegisters regs;
    regs.eax = 0x0300;
    regs.ebx = 0x2F;
    // Service 0300h takes the interrupt number in BL and the address of the real-mode registers in
    // ES:EDI, so the answer comes back in call and not in regs.
    regs.edi = linear_address_of(&call);
    SegmentRegisters segs;
    segs.es = flat_data_selector();
    protected_mode_interrupt(0x31, regs, segs);
    ASSERT_EQ(regs.carry, 0u);
    EXPECT_EQ(call.ebx & 0xFFFF, static_cast<uint32_t>(machine::settings().cd_version));
    ASSERT_EQ(machine::dpmi::call_log().size(), 1u);
    // EAX lies at byte 28 of the register block, and the log keeps the block as it was before the
    // interrupt changed it.
    EXPECT_EQ(machine::dpmi::call_log()[0][28], 0x0C) << "EAX's low byte as it arrived";

    start_dos("MODE13_FAULT=dpmi-call\n");
    protected_mode_interrupt(0x31, regs, segs);
    EXPECT_EQ(regs.carry, 1u);
}

}  // namespace
