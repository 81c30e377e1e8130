// The palette effects: one step per call, with the step counts that exact single- and
// double-precision arithmetic gives.
#include <cmath>
#include <vector>

#include "palette_fixture.h"

namespace {

// The state against which an effect is judged to have done nothing. A further global changed by an
// effect has to be added here, in snapshot and in same, or DoNothingEffect cannot notice it.
struct EngineState {
    float fwd, back, window, fade;
    int count;
    std::array<float, 6> bands;
    Palette working, output, floor_a, floor_b, floor_c, display;
    int done;
};

EngineState snapshot() {
    // The values are matched to the fields by position. The six empty braces stand for bands to
    // floor_c, which the copies below fill, so a reordered field means a reordered list.
    EngineState s{
        cycle_offset_fwd,    cycle_offset_back, window_offset, fade_factor, fade_in_count, {}, {}, {}, {}, {}, {},
        displayed_colours(), effect_done};
    std::memcpy(s.bands.data(), band_phase, sizeof band_phase);
    std::memcpy(s.working.data(), working_palette, sizeof working_palette);
    std::memcpy(s.output.data(), output_palette, sizeof output_palette);
    std::memcpy(s.floor_a.data(), floor_palette_a, sizeof floor_palette_a);
    std::memcpy(s.floor_b.data(), floor_palette_b, sizeof floor_palette_b);
    std::memcpy(s.floor_c.data(), floor_palette_c, sizeof floor_palette_c);
    return s;
}

bool same(const EngineState& a, const EngineState& b) {
    return a.fwd == b.fwd && a.back == b.back && a.window == b.window && a.fade == b.fade && a.count == b.count &&
           a.bands == b.bands && a.working == b.working && a.output == b.output && a.floor_a == b.floor_a &&
           a.floor_b == b.floor_b && a.floor_c == b.floor_c && a.display == b.display && a.done == b.done;
}

// Moves a component from white towards c, reaching it at count 200. The distance is scaled in
// single precision and cut to a whole number: for c = 0 and count 1, 65535 / 200 = 327.675 becomes
// 327, which gives 65208.
uint16_t from_white(uint16_t c, int count) { return uint16_t(0xFFFF - int(float(0xFFFF - c) * float(count) / 200.0f)); }

// For each step, which of the six bands of the floor palette moved.
std::array<int, 6> band_moves(PaletteEntry* floor, int effect, int steps) {
    std::array<int, 6> moves{};
    palette_effect = effect;
    for (int s = 0; s < steps; ++s) {
        // Taken afresh for each step, because a band that has turned all the way round would look
        // unmoved against the starting palette.
        Palette before;
        std::memcpy(before.data(), floor, sizeof before);
        run_palette_effect();
        for (int b = 0; b < 6; ++b) {
            bool moved = false;
            // Band b covers entries 7b to 7b + 6, so the last band ends at 41 and entries 42 to 45
            // must stay put. A turn is seen only if the band holds differing colours.
            for (int k = 7 * b; k < 7 * b + 7; ++k) moved |= !(floor[k] == before[k]);
            moves[b] += moved;
        }
        for (int k = 42; k < 46; ++k) EXPECT_TRUE(floor[k] == before[k]) << "entry " << k;
    }
    return moves;
}

}  // namespace

class DoNothingEffect : public PaletteEngineTest, public ::testing::WithParamInterface<int> {};

TEST_P(DoNothingEffect, ChangesNoStateAndWritesNothing) {
    EngineState before = snapshot();
    run(GetParam(), 3);
    EXPECT_TRUE(same(before, snapshot()));
}

// 3 and 6 are gaps among the numbered effects; the other values lie outside 1 to 11.
INSTANTIATE_TEST_SUITE_P(Values, DoNothingEffect, ::testing::Values(-1, 0, 3, 6, 12));

TEST_F(PaletteEngineTest, Effect1FirstStepFadesTheRotationInFromWhite) {
    // With red at 0 throughout, the expected red is the same 65208 for every entry, whichever one
    // the rotation picks.
    for (int k = 0; k < 256; ++k) working_palette[k].red = 0;
    PaletteEntry entry0 = output_palette[0];
    run(1);
    EXPECT_EQ(fade_in_count, 1);
    EXPECT_EQ(cycle_offset_fwd, 1.0f);
    EXPECT_EQ(cycle_offset_back, 1.0f);
    EXPECT_TRUE(output_palette[0] == entry0);
    for (int i = 1; i <= 255; ++i) {
        // The rotation runs over entries 1 to 255 only. At offset 1 the last entry wraps to 1, not
        // to 0, and entry 0 keeps its colour.
        const PaletteEntry& source = working_palette[i < 255 ? i + 1 : 1];
        EXPECT_EQ(output_palette[i].red, 65208) << i;
        EXPECT_EQ(output_palette[i].green, from_white(source.green, 1)) << i;
        EXPECT_EQ(output_palette[i].blue, from_white(source.blue, 1)) << i;
    }
    Palette shown = displayed_colours();
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(shown[i] == as_displayed(output_palette[i])) << i;
}

TEST_F(PaletteEngineTest, Effect1EndsAsThePlainRotationAndOffset255ActsAsZero) {
    for (int k = 0; k < 256; ++k) working_palette[k].red = 0;
    // The fade takes the first 200 steps and its count stops there, while the offset goes on to
    // 255. At that offset i + 255 - 255 = i, the same picture as offset 0 gives one step later.
    run(1, 255);
    EXPECT_EQ(fade_in_count, 200);
    EXPECT_EQ(cycle_offset_fwd, 255.0f);
    for (int i = 1; i <= 255; ++i) EXPECT_TRUE(output_palette[i] == working_palette[i]) << i;
    run(1);
    EXPECT_EQ(cycle_offset_fwd, 0.0f);
    for (int i = 1; i <= 255; ++i) EXPECT_TRUE(output_palette[i] == working_palette[i]) << i;
    run(1);
    for (int i = 1; i < 255; ++i) EXPECT_TRUE(output_palette[i] == working_palette[i + 1]) << i;
}

TEST_F(PaletteEngineTest, Effect1FadesOnlyOnceInARun) {
    run(1, 200);
    // A spell of another effect must not make effect 1 start its fade again when it returns.
    run(2, 5);
    run(1);
    EXPECT_EQ(fade_in_count, 200);
    for (int i = 1; i <= 255; ++i) {
        // The offset is cut to a whole number and the sum wrapped into 1 to 255: at offset 200,
        // entry 55 reads 255 and entry 56 reads 1.
        int j = i + int(cycle_offset_fwd);
        EXPECT_TRUE(output_palette[i] == working_palette[j > 255 ? j - 255 : j]) << i;
    }
}

TEST_F(PaletteEngineTest, Effect2BlendsTwoRotationsRoundingDownThenAdvances) {
    // Red carries the entry's own index, so a blended red tells which two entries went into it.
    for (int k = 0; k < 256; ++k) working_palette[k] = PaletteEntry{uint16_t(k), 0xFFFF, 0};
    cycle_offset_fwd = 0.0f;
    cycle_offset_back = 1.0f;
    run(2);
    for (int i = 1; i < 255; ++i) {
        EXPECT_EQ(output_palette[i].red, i) << i;         // (i + i + 1) / 2, rounded down
        EXPECT_EQ(output_palette[i].green, 0xFFFF) << i;  // the sum needs 17 bits
    }
    // Offset 0 reads entry 255 and offset 1 wraps to entry 1.
    EXPECT_EQ(output_palette[255].red, (255 + 1) / 2);
    EXPECT_EQ(cycle_offset_fwd, 1.0f);
    // The literal is a double, so the sum is made in double precision and rounded once to float.
    // The comparison is exact and depends on that.
    EXPECT_EQ(cycle_offset_back, float(1.0f + -0.4));
    Palette shown = displayed_colours();
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(shown[i] == as_displayed(output_palette[i])) << i;
}

TEST_F(PaletteEngineTest, Effect2BackwardOffsetWrapsBelowZero) {
    cycle_offset_back = 0.2f;
    run(2);
    // 0.2 - 0.4 is negative, so 256 is added and the offset becomes about 255.8. The difference is
    // rounded to float before the addition.
    EXPECT_EQ(cycle_offset_back, float(double(0.2f) - 0.4) + 256.0f);
}

// Rounding brings the backward offset from 4.0 to exactly 256.0 on the tenth step. That
// offset reads the palette as offset 1 does, and never past its end.
TEST_F(PaletteEngineTest, Effect2BackwardOffset256ActsAsOne) {
    cycle_offset_back = 4.0f;
    run(2, 10);
    // The rest of the test means nothing unless rounding has really produced 256, so a miss ends
    // it here.
    ASSERT_EQ(cycle_offset_back, 256.0f);
    float fwd = cycle_offset_fwd;
    run(2);
    Palette at_256;
    std::memcpy(at_256.data(), output_palette, sizeof output_palette);

    // Effect 2 has moved the forward offset on. Putting it back leaves the backward offset, 256
    // against 1, as the only difference between the two runs.
    cycle_offset_fwd = fwd;
    cycle_offset_back = 1.0f;
    run(2);
    for (int i = 1; i <= 255; ++i) EXPECT_TRUE(at_256[i] == output_palette[i]) << i;
}

TEST_F(PaletteEngineTest, Effect4RotatesEveryEntryOfTheOutputPalette) {
    // Effect 4 takes its colours from the output palette itself, so the old contents must be kept
    // for comparison. Entry 0 takes part here, unlike in effect 1.
    Palette before;
    std::memcpy(before.data(), output_palette, sizeof before);
    run(4);
    for (int i = 0; i < 255; ++i) EXPECT_TRUE(output_palette[i] == before[i + 1]) << i;
    EXPECT_TRUE(output_palette[255] == before[0]);
    Palette shown = displayed_colours();
    for (int i = 0; i < 256; ++i) EXPECT_TRUE(shown[i] == as_displayed(output_palette[i])) << i;
}

TEST_F(PaletteEngineTest, Effect5FirstStepUsesWindowOffset255) {
    Palette before = displayed_colours();
    run(5);
    EXPECT_EQ(window_offset, 255.0f);
    EXPECT_TRUE(output_palette[0] == working_palette[255]);
    // At offset 255, entry i wraps to i + 255 - 255 = i, while entry 0 reads 255 without wrapping.
    // At 254, entry 2 is the first to wrap, to entry 1.
    for (int i = 1; i <= 46; ++i) EXPECT_TRUE(output_palette[i] == working_palette[i]) << i;
    Palette shown = displayed_colours();
    EXPECT_TRUE(shown[210] == as_displayed(working_palette[255]));
    // Output entry k is shown as colour 210 + k, so entry 45 takes the last colour, 255, and entry
    // 46 is worked out but not shown.
    for (int c = 211; c <= 255; ++c) EXPECT_TRUE(shown[c] == as_displayed(working_palette[c - 210])) << c;
    for (int c = 0; c < 210; ++c) EXPECT_TRUE(shown[c] == before[c]) << c;
    run(5);
    EXPECT_EQ(window_offset, 254.0f);
    EXPECT_TRUE(output_palette[0] == working_palette[254]);
    EXPECT_TRUE(output_palette[2] == working_palette[1]);
}

TEST_F(PaletteEngineTest, Effect5OnAPhasesFirstFrameWritesTheRenderPaletteFirst) {
    phase_first_frame = 1;
    run(5, 2);
    // The effect reads the flag but does not clear it.
    EXPECT_EQ(phase_first_frame, 1);
    Palette shown = displayed_colours();
    // Colour c takes entry c here, without the shift by one that show_palette_choice makes.
    for (int c = 0; c < 210; ++c) EXPECT_TRUE(shown[c] == as_displayed(render_palette[c])) << c;
    EXPECT_TRUE(shown[210] == as_displayed(output_palette[0]));
}

TEST_F(PaletteEngineTest, Effect5FadeReachesBlackOnTheTwentiethDecrement) {
    palette_fade_on = 1;
    run(5, 19);
    EXPECT_GT(fade_factor, 0.0f);
    run(5);
    // The factor ends just below zero and then stays there, as the extra step shows. Effect 5 does
    // not raise effect_done when it gets there.
    EXPECT_LT(fade_factor, 0.0f);
    for (int i = 0; i <= 46; ++i) EXPECT_TRUE(output_palette[i] == (PaletteEntry{0, 0, 0})) << i;
    float stays = fade_factor;
    run(5);
    EXPECT_EQ(fade_factor, stays);
    EXPECT_EQ(effect_done, 0);
}

TEST_F(PaletteEngineTest, NegativeFadeFactorGivesBlackNotWrappedColours) {
    // A negative product forced into an unsigned 16-bit component could wrap round to a bright
    // colour, so black is required for the whole window.
    fade_factor = -0.5f;
    run(5);
    for (int i = 0; i <= 46; ++i) EXPECT_TRUE(output_palette[i] == (PaletteEntry{0, 0, 0})) << i;
    palette_fade_on = 1;
    run(9);
    for (int k = 0; k < 46; ++k) EXPECT_TRUE(floor_palette_c[k] == (PaletteEntry{0, 0, 0})) << k;
    // With the factor already below zero, a single step of effect 9 is enough to finish.
    EXPECT_EQ(effect_done, 1);
}

// One effect, the floor palette it turns, and in how many of ten steps each band should move.
struct BandCase {
    int effect;
    PaletteEntry* floor;
    std::array<int, 6> moves;
};

class BandCycling : public PaletteEngineTest, public ::testing::WithParamInterface<BandCase> {};

TEST_P(BandCycling, TenStepsFromRestMoveEachBandItsCount) {
    const BandCase& c = GetParam();
    std::array<int, 6> moves = band_moves(c.floor, c.effect, 10);
    EXPECT_EQ(moves, c.moves);
    Palette shown = displayed_colours();
    // The 46 floor entries fill display colours 210 to 255.
    for (int k = 0; k < 46; ++k) EXPECT_TRUE(shown[210 + k] == as_displayed(c.floor[k])) << k;
}

// Band 0 moves on every step and later bands never more often than the one before. Effects 7 to 9
// share one set of counts, and 10 and 11 another. The last argument names each case after its
// effect number.
INSTANTIATE_TEST_SUITE_P(UpAndDown, BandCycling,
                         ::testing::Values(BandCase{7, floor_palette_a, {10, 8, 7, 7, 6, 5}},
                                           BandCase{8, floor_palette_b, {10, 8, 7, 7, 6, 5}},
                                           BandCase{9, floor_palette_c, {10, 8, 7, 7, 6, 5}},
                                           BandCase{10, floor_palette_b, {10, 9, 9, 7, 7, 6}},
                                           BandCase{11, floor_palette_c, {10, 9, 9, 7, 7, 6}}),
                         [](const auto& info) { return "effect" + std::to_string(info.param.effect); });

TEST_F(PaletteEngineTest, BandsRotateUpAndDownByOneEntry) {
    Palette before;
    std::memcpy(before.data(), floor_palette_a, sizeof before);
    // A single step is enough, as band 0 moves on each one. Effect 7 passes colours to the next
    // higher entry and effect 10 to the next lower, with the end entry wrapping round within the
    // seven.
    run(7);
    EXPECT_TRUE(floor_palette_a[0] == before[6]);
    for (int k = 1; k <= 6; ++k) EXPECT_TRUE(floor_palette_a[k] == before[k - 1]) << k;

    std::memcpy(before.data(), floor_palette_b, sizeof before);
    run(10);
    EXPECT_TRUE(floor_palette_b[6] == before[0]);
    for (int k = 0; k <= 5; ++k) EXPECT_TRUE(floor_palette_b[k] == before[k + 1]) << k;
}

TEST_F(PaletteEngineTest, Effect9FadeSetsEffectDoneOnThe102ndStep) {
    palette_fade_on = 1;
    int steps = 0;
    // The limit of 200 ends the loop with a failed count if effect_done is never set.
    while (!effect_done && steps < 200) {
        run(9);
        ++steps;
    }
    EXPECT_EQ(steps, 102);
    for (int k = 0; k < 46; ++k) EXPECT_TRUE(floor_palette_c[k] == (PaletteEntry{0, 0, 0})) << k;
}

TEST_F(PaletteEngineTest, Effect9WithoutTheFadeRestoresTheFactor) {
    // Stands for a factor left over from an earlier fade. With palette_fade_on unset, one step
    // puts it back to 1.
    fade_factor = 0.25f;
    Palette before;
    std::memcpy(before.data(), floor_palette_c, sizeof before);
    run(9);
    EXPECT_EQ(fade_factor, 1.0f);
    // Entry 43 lies outside the six bands, so it shows that nothing was dimmed; entry 0 shows that
    // the band still turned, at full strength.
    EXPECT_TRUE(floor_palette_c[43] == before[43]);
    EXPECT_TRUE(floor_palette_c[0] == before[6]);
    EXPECT_EQ(effect_done, 0);
}
