// The real-mode bridge and the discovery of the drives, against the machine's DPMI host and
// CD-ROM extensions.
#include <gtest/gtest.h>

#include <cstring>

#include "cd_test_support.h"
#include "cdaudio/cdaudio.h"
#include "dos/cdrom.h"
#include "dos/conventional_memory.h"
#include "dos/dpmi_host.h"

namespace {

// Drives the lowest layer of the CD code directly and compares the outcome with what the emulated
// machine recorded: DOS blocks with its conventional-memory bookkeeping, a real-mode interrupt
// with the raw bytes its DPMI host logged, and drive discovery with the lists left in globals.
// start_cd puts machine and globals back to program start, so it comes before the calls under
// test, and a fault line in its settings makes a chosen step fail. Paths that end the program run
// in a child process.
TEST(DosBlocks, SizesAreRoundedUpToWholeParagraphs) {
    struct Case {
        uint32_t size;
        uint16_t paragraphs;
    };
    // DOS hands out memory in 16-byte paragraphs, so 17 bytes need (17 + 15) / 16 = 2 of them.
    for (Case c : {Case{1, 1}, Case{5, 1}, Case{16, 1}, Case{17, 2}, Case{26, 2}, Case{1024, 64}}) {
        start_cd({1});
        DosBlock block;
        ASSERT_EQ(alloc_dos_block(c.size, &block), 0) << c.size;
        EXPECT_EQ(machine::conventional::block_paragraphs(block.segment), c.paragraphs) << c.size;
        EXPECT_EQ(block.pointer, machine::conventional::at(uint32_t{block.segment} * 16));
        free_dos_block(block);
        EXPECT_EQ(machine::conventional::blocks_in_use(), 0);
    }
}

TEST(DosBlocks, RefusedBlockGivesResultOne) {
    start_cd({1}, "MODE13_FAULT=dos-memory=64\n");
    DosBlock block;
    EXPECT_EQ(alloc_dos_block(65, &block), 1);
    // A refused request uses up nothing: after 65 bytes went over the limit, the full 64 can still
    // be had.
    EXPECT_EQ(alloc_dos_block(64, &block), 0);
}

TEST(RealModeCall, StructureCarriesTheRegistersSegmentsAndAPrivateStack) {
    start_cd({1});
    InterruptRegisters regs;
    regs.eax = 0x1501;
    regs.ebx = 0x0012;
    regs.ecx = 0x3456;
    regs.edx = 0x789A;
    regs.esi = 0xBCDE;
    regs.edi = 0xF012;
    call_real_mode_interrupt(0x2F, regs, 0x2345, 0x6789);
    ASSERT_EQ(machine::dpmi::call_log().size(), 1u);
    const auto& arrived = machine::dpmi::call_log()[0];
    RealModeCallStructure got;
    std::memcpy(&got, arrived.data(), sizeof got);

    RealModeCallStructure expected;
    // The comparison is over raw bytes, so a field not set below has to arrive as zero.
    std::memset(&expected, 0, sizeof expected);
    expected.edi = regs.edi;
    expected.esi = regs.esi;
    expected.ebx = regs.ebx;
    expected.edx = regs.edx;
    expected.ecx = regs.ecx;
    expected.eax = regs.eax;
    expected.es = 0x2345;
    expected.ds = 0x6789;
    expected.sp = real_mode_stack_pointer;
    // The stack's segment depends on where its block was allocated, so it is copied from the call
    // and only tested for not being zero.
    expected.ss = got.ss;
    EXPECT_EQ(std::memcmp(arrived.data(), &expected, sizeof expected), 0)
        << "every byte but SS as the protocol gives them";
    EXPECT_NE(got.ss, 0);
    EXPECT_EQ(machine::conventional::blocks_in_use(), 0) << "the stack block is freed";
}

TEST(RealModeCall, CarryOfTheServiceComesBack) {
    start_cd({1}, "MODE13_FAULT=cd-devlist\n");
    InterruptRegisters regs;
    regs.eax = 0x1501;
    call_real_mode_interrupt(0x2F, regs, 0x2000, 0x2000);
    EXPECT_EQ(regs.carry, 1u);
    start_cd({1});
    regs = InterruptRegisters{};
    regs.eax = 0x1501;
    call_real_mode_interrupt(0x2F, regs, 0x2000, 0x2000);
    EXPECT_EQ(regs.carry, 0u);
}

TEST(Discovery, SeveralDrivesAreListedInTheExtensionsOrder) {
    start_cd({1});
    const std::vector<uint8_t> letters = {4, 3, 7};
    machine::cdrom::configure(0x020A, letters);
    discover_cd_drives();
    ASSERT_EQ(cd_drive_count, letters.size());
    for (size_t i = 0; i < letters.size(); ++i) {
        // A device list entry is five bytes with the subunit first, so the third drive's is at
        // byte 10.
        EXPECT_EQ(cd_device_list[5 * i], i) << "subunit";
        EXPECT_EQ(cd_drive_letters[i], letters[i]);
    }
    EXPECT_EQ(machine::conventional::blocks_in_use(), 0) << "no block outlives discovery";
}

TEST(Discovery, EveryFailureEndsTheProgramWithItsMessage) {
    struct Case {
        const char* settings;
        const char* message;
    };
    // The allocation faults count from the start of the run: DOS block 1 is the device table, 2
    // the stack of the first real-mode call, 3 the letters. A refused stack therefore gives the
    // same message as a failed DPMI call.
    const Case cases[] = {
        {"MODE13_FAULT=no-cd-extensions\n", "MSCDEX not installed!\n"},
        {"MODE13_FAULT=cd-version=0x0209\n",
         "Sorry you need MSCDEX version 2.10 or greater\n           You currently have version 2.09"},
        {"MODE13_FAULT=cd-version=0x0200\n",
         "Sorry you need MSCDEX version 2.10 or greater\n           You currently have version 2.00"},
        {"MODE13_FAULT=dos-alloc-fail=1\n", "r/p alloc table mem failed!"},
        {"MODE13_FAULT=heap-fail=1\n", "Dev Table malloc failed"},
        {"MODE13_FAULT=dos-alloc-fail=2\n", "dpmi intr trans failed"},
        {"MODE13_FAULT=cd-devlist\n", "MSCDEX Couldn't get Devlist !"},
        {"MODE13_FAULT=dos-alloc-fail=3\n", "r/p alloc letters mem failed"},
        {"MODE13_FAULT=heap-fail=2\n", "Drv Letters malloc failed"},
        {"MODE13_FAULT=dpmi-call\n", "dpmi intr trans failed"},
        {"MODE13_FAULT=zero-selector\n", "Abandon Ship !!!!"},
    };
    for (const Case& c : cases) {
        start_cd({1}, c.settings);
        ChildResult result = run_in_child(discover_cd_drives);
        EXPECT_EQ(result.exit_code, 1) << c.settings;
        EXPECT_EQ(result.err, std::string("Fatal Error - '") + c.message + "'\n") << c.settings;
    }
}

TEST(Discovery, Version210IsEnough) {
    // The low byte is the minor version in binary: 0x0A is 10, hence 2.10.
    start_cd({1}, "MODE13_FAULT=cd-version=0x020A\n");
    ChildResult result = run_in_child(discover_cd_drives);
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.err, "");
}

}  // namespace
