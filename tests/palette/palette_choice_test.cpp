// The two ways of bringing in the palette that palette_choice selects.
#include "palette_fixture.h"

namespace {
// Valid for choices 0 to 6 only: 0 to 5 index show_palettes directly, and 6 is held in an array of
// its own.
const PaletteEntry* palette_of_choice(int choice) { return choice == 6 ? render_palette : show_palettes[choice]; }
}  // namespace

class PaletteChoice : public PaletteEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(PaletteChoice, InstallCopiesTheChosenPaletteIntoTheWorkingPalette) {
    palette_choice = GetParam();
    // Installing may change only working_palette, so the display is recorded first and compared at
    // the end.
    Palette shown = displayed_colours();
    install_palette_choice();
    for (int k = 0; k < 256; ++k) EXPECT_TRUE(working_palette[k] == palette_of_choice(GetParam())[k]) << k;
    EXPECT_EQ(displayed_colours(), shown);
}

TEST_P(PaletteChoice, ShowWritesColours1To209OffsetByOne) {
    palette_choice = GetParam();
    Palette working;
    std::memcpy(working.data(), working_palette, sizeof working);
    // Known colours go to the whole display first, so that the ones show_palette_choice must leave
    // alone, 0 and 210 to 255, can be recognised.
    fill_marked(output_palette, 77);
    write_palette_range(0, 255, output_palette);
    show_palette_choice();
    Palette shown = displayed_colours();
    const PaletteEntry* chosen = palette_of_choice(GetParam());
    // Colour 1 shows entry 0 and colour 209 shows entry 208.
    for (int c = 1; c <= 209; ++c) EXPECT_TRUE(shown[c] == as_displayed(chosen[c - 1])) << c;
    EXPECT_TRUE(shown[0] == as_displayed(output_palette[0]));
    for (int c = 210; c < 256; ++c) EXPECT_TRUE(shown[c] == as_displayed(output_palette[c])) << c;
    for (int k = 0; k < 256; ++k) EXPECT_TRUE(working_palette[k] == working[k]) << k;
}

// The end of Range is exclusive, so this runs choices 0 to 6.
INSTANTIATE_TEST_SUITE_P(Choices, PaletteChoice, ::testing::Range(0, 7));

class NoPaletteChoice : public PaletteEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(NoPaletteChoice, ChangesNothing) {
    palette_choice = GetParam();
    Palette working;
    std::memcpy(working.data(), working_palette, sizeof working);
    Palette shown = displayed_colours();
    install_palette_choice();
    show_palette_choice();
    for (int k = 0; k < 256; ++k) EXPECT_TRUE(working_palette[k] == working[k]) << k;
    EXPECT_EQ(displayed_colours(), shown);
}

// -1 and 7 lie directly either side of the valid choices.
INSTANTIATE_TEST_SUITE_P(Choices, NoPaletteChoice, ::testing::Values(-1, 7, 12));
