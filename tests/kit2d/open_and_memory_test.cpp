// Opening the kit, its records and memory bitmaps, the memory operations it is handed, and
// palette ranges.
#include "kit_fixture.h"

#include <cstdlib>
#include <cstring>
#include <set>

namespace {

TEST_F(KitTest, OpensOnTheScreenWithTheKitDefaults) {
    const Bitmap* bitmap = port_bitmap(screen);
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->pixels, machine::display::memory());
    EXPECT_EQ(bitmap->pitch, 320);
    EXPECT_EQ(bitmap->width, 320);
    EXPECT_EQ(bitmap->height, 200);
    Rect r = port_rectangle();
    EXPECT_EQ(r.x0, 0);
    EXPECT_EQ(r.y0, 0);
    EXPECT_EQ(r.x1, 320);
    EXPECT_EQ(r.y1, 200);
    EXPECT_EQ(std::memcmp(&screen->clip_rect, &screen->port_rect, sizeof(Rect)), 0);
    EXPECT_EQ(screen->pen_width, 1);
    EXPECT_EQ(screen->pen_height, 1);
    EXPECT_EQ(screen->pen_colour, 255);
    EXPECT_EQ(screen->background_colour, 0);
    EXPECT_EQ(screen->raster_op, raster_replace);
}

TEST_F(KitTest, OpenFaultGivesItsErrorNumber) {
    // SetUp has already opened the kit, so it is closed before the opening is tried again under a
    // fault.
    close_2d_kit();
    use_faults("kit2d-open=7");
    EXPECT_EQ(open_2d_kit(320, 200, 8, 1), 7);
    use_faults("");
    // With the fault cleared, this refusal comes from the requested mode alone. The last opening
    // then shows that a refusal does not block a later valid one.
    EXPECT_NE(open_2d_kit(640, 480, 8, 1), 0);
    EXPECT_EQ(open_2d_kit(320, 200, 8, 1), 0);
}

TEST_F(KitTest, RecordsAreZeroedAndRefusedUnderTheirFault) {
    Bitmap* bitmap = allocate_bitmap_record();
    Port* port = allocate_port_record();
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(bitmap->pixels, nullptr);
    EXPECT_EQ(port->bitmap, nullptr);
    release_bitmap_record(bitmap);
    release_port_record(port);

    // Set only now, so that the two allocations above succeed and their records can be checked.
    use_faults("offscreen-records");
    EXPECT_EQ(allocate_bitmap_record(), nullptr);
    EXPECT_EQ(allocate_port_record(), nullptr);
}

TEST_F(KitTest, RecordsComeFromTheRunTimeHeapAndItsRefusal) {
    // The run-time heap counts its allocations from program start; refuse the first one.
    use_faults("heap-fail=1");
    EXPECT_EQ(allocate_port_record(), nullptr);
    // The fault refuses one allocation by its number, so the next succeeds although the fault is
    // still set.
    Port* port = allocate_port_record();
    EXPECT_NE(port, nullptr);
    release_port_record(port);
}

// Hands out blocks full of old rubbish, and remembers what is still out.
std::set<void*> blocks_out;
// Counts every block handed out and does not fall on release, unlike the size of blocks_out.
int blocks_given = 0;
void* dirty_allocate(size_t size) {
    void* block = std::malloc(size);
    std::memset(block, 0xAA, size);
    blocks_out.insert(block);
    ++blocks_given;
    return block;
}
void dirty_release(void* block) {
    blocks_out.erase(block);
    std::free(block);
}

TEST_F(KitTest, MemoryBitmapsAreZeroFilledWithTheirOwnPitchFromTheHandedMemory) {
    // These globals outlive a test case, so both are reset before the kit is given the functions
    // that use them.
    blocks_out.clear();
    blocks_given = 0;
    set_kit_memory_operations(dirty_allocate, dirty_release);
    MemoryPort pan = make_memory_port(520, 400);
    ASSERT_NE(pan.bitmap->pixels, nullptr);
    EXPECT_EQ(pan.bitmap->pitch, 520);
    EXPECT_EQ(blocks_out.count(pan.bitmap->pixels), 1u);
    // The block arrived filled with 0xAA, so zeros here prove that the bitmap's set-up cleared all
    // 208000 bytes.
    std::vector<uint8_t> zeros(520 * 400, 0);
    EXPECT_EQ(std::memcmp(pan.bitmap->pixels, zeros.data(), zeros.size()), 0);

    // Drawing that needs working memory takes it from the same place.
    Point line[] = {{0, 0}, {519, 399}};
    // The end point is drawn too: the pixel at (519, 399), the bitmap's last, must take the pen
    // colour.
    draw_polyline(2, line);
    EXPECT_EQ(pan.at(519, 399), 255);
    release_memory_port(pan);
    // Closed before the counts are checked, so that working memory the kit still holds is
    // returned. TearDown closes it once more, so a second close must be harmless.
    close_2d_kit();
    // The bitmap's pixels account for one block; a second shows that the kit's working memory came
    // from here too.
    EXPECT_GT(blocks_given, 1);
    EXPECT_TRUE(blocks_out.empty());
}

TEST_F(KitTest, MemoryBitmapRefusesUnusableAttributes) {
    Bitmap* bitmap = allocate_bitmap_record();
    ASSERT_NE(bitmap, nullptr);
    *bitmap = Bitmap{0, 200, 8, 1, 0, 0, 0, nullptr};
    EXPECT_NE(init_memory_bitmap(bitmap), 0);
    *bitmap = Bitmap{320, 200, 4, 1, 0, 0, 0, nullptr};
    EXPECT_NE(init_memory_bitmap(bitmap), 0);
    // A refused bitmap owns no pixels, which is why releasing the record is enough here.
    EXPECT_EQ(bitmap->pixels, nullptr);
    release_bitmap_record(bitmap);
}

struct BitmapFaultCase {
    const char* fault;
    // Whether the first and the second call of init_memory_bitmap in the case are expected to
    // succeed.
    bool first_ok, second_ok;
};
void PrintTo(const BitmapFaultCase& c, std::ostream* out) { *out << "faults \"" << c.fault << "\""; }
class BitmapFaultTest : public KitTest, public ::testing::WithParamInterface<BitmapFaultCase> {};

TEST_P(BitmapFaultTest, FaultFailsTheCallItNames) {
    use_faults(GetParam().fault);
    // Both records exist before either bitmap is set up, so a fault that hit the records instead
    // would show at the null check.
    Bitmap* bitmaps[2] = {allocate_bitmap_record(), allocate_bitmap_record()};
    bool expected[2] = {GetParam().first_ok, GetParam().second_ok};
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(bitmaps[i], nullptr);
        *bitmaps[i] = Bitmap{320, 200, 8, 1, 0, 0, 0, nullptr};
        int result = init_memory_bitmap(bitmaps[i]);
        EXPECT_EQ(result == 0, expected[i]) << "call " << i + 1;
        EXPECT_EQ(bitmaps[i]->pixels != nullptr, expected[i]) << "call " << i + 1;
        // Also called after a failed set-up, so close_bitmap has to accept a bitmap whose pixels
        // are null.
        close_bitmap(bitmaps[i]);
        release_bitmap_record(bitmaps[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, BitmapFaultTest,
                         ::testing::Values(BitmapFaultCase{"", true, true}, BitmapFaultCase{"offscreen1", false, true},
                                           BitmapFaultCase{"offscreen2", true, false}));

TEST_F(KitTest, PaletteRangeKeepsTheTopSixBitsAndReadsThemBack) {
    PaletteEntry written[3] = {{0xFFFF, 0x0400, 0x03FF}, {0x8000, 0xC3FF, 0}, {0x1234, 0xABCD, 0x7777}};
    // Both ends of the range are included: 10 to 12 takes three entries.
    ASSERT_EQ(write_palette_range(10, 12, written), 0);
    const uint8_t* dac = machine::display::dac();
    PaletteEntry read[3];
    ASSERT_EQ(read_palette_range(10, 12, read), 0);
    for (int i = 0; i < 3; ++i) {
        const uint16_t in[3] = {written[i].red, written[i].green, written[i].blue};
        const uint16_t out[3] = {read[i].red, read[i].green, read[i].blue};
        for (int c = 0; c < 3; ++c) {
            // The DAC holds three bytes per entry, each the top six bits of a 16-bit component:
            // 0xC3FF is stored as 48 and reads back as 0xC000, while 0x03FF becomes 0.
            EXPECT_EQ(dac[(10 + i) * 3 + c], in[c] >> 10);
            EXPECT_EQ(out[c], (in[c] >> 10) << 10);
        }
    }
    // The red components on either side of the range are still 0, so the write did not spill over.
    EXPECT_EQ(dac[9 * 3], 0);
    EXPECT_EQ(dac[13 * 3], 0);
}

struct RangeCase {
    int first, last;
};
void PrintTo(const RangeCase& c, std::ostream* out) { *out << c.first << ".." << c.last; }
class PaletteRangeRefusal : public KitTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PaletteRangeRefusal, WritesAndReadsNothing) {
    // 300 entries cover the longest range tried, the 257 of 0 to 256, so even a wrongly accepted
    // call stays inside the buffer. All are 0xFFFF while the DAC is zero, so a stray write or read
    // would show.
    std::vector<PaletteEntry> entries(300, PaletteEntry{0xFFFF, 0xFFFF, 0xFFFF});
    EXPECT_NE(write_palette_range(GetParam().first, GetParam().last, entries.data()), 0);
    for (int i = 0; i < 256 * 3; ++i) ASSERT_EQ(machine::display::dac()[i], 0) << i;
    EXPECT_NE(read_palette_range(GetParam().first, GetParam().last, entries.data()), 0);
    EXPECT_EQ(entries[0].red, 0xFFFF);
}

// A reversed range, one entry too many, a range that starts inside and ends outside the palette,
// and a negative start.
INSTANTIATE_TEST_SUITE_P(Ranges, PaletteRangeRefusal,
                         ::testing::Values(RangeCase{5, 4}, RangeCase{0, 256}, RangeCase{250, 300}, RangeCase{-1, 10}));

}  // namespace
