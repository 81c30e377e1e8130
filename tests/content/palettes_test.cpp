// The palettes the show rotates flow without a seam, the floor palettes hold six bands of
// seven, and the pictures keep to the colours the phases that show them animate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "backgrounds.h"
#include "catalogue.h"
#include "intro_pictures.h"
#include "kit3d/kit_palette.h"
#include "palettes.h"

using namespace content;

namespace {

int step_between(const Rgb& a, const Rgb& b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

TEST(Palettes, RotatedSchemesAreClosedLoopsOfSmallSteps) {
    for (int k = 0; k < show_scheme_count; ++k) {
        Palette p = show_scheme(k);
        // Entries 1..255 rotate among themselves, so 255 is followed by 1.
        for (int i = 1; i <= 255; ++i) EXPECT_LE(step_between(p[i], p[i == 255 ? 1 : i + 1]), 24) << k << " at " << i;
    }
    for (int k = 0; k < pan_scheme_count; ++k) {
        Palette p = pan_scheme(k);
        for (int i = 0; i <= 255; ++i) EXPECT_LE(step_between(p[i], p[(i + 1) & 0xFF]), 24) << k << " at " << i;
    }
}

// The twin shapes' phase writes each palette choice one entry off: colour c shows entry c - 1.
// Through every choice it cycles through (the six schemes and the kit's own palette), each
// shade of a kit ramp must then show as a neighbouring shade of its own ramp, or as a dark
// colour, never as another ramp's bright end.
TEST(Palettes, TheTwinShapesShiftShowsEveryShadeNearItsOwnOrDark) {
    std::vector<Palette> choices;
    for (int k = 0; k < show_scheme_count; ++k) choices.push_back(show_scheme(k));
    choices.push_back(kit_palette_8bit());
    auto dark = [](const Rgb& c) { return std::max({c.r, c.g, c.b}) <= 48; };
    for (size_t choice = 0; choice < choices.size(); ++choice) {
        const Palette& p = choices[choice];
        for (int ramp = 0; ramp < machine::kit3d::ramp_count; ++ramp)
            for (int shade = 0; shade < machine::kit3d::ramp_length; ++shade) {
                const Rgb& shown = p[kit_colour(ramp, shade) - 1];
                int nearest = 1 << 30;
                for (int s = std::max(shade - 1, 0); s <= std::min(shade + 1, machine::kit3d::ramp_length - 1); ++s)
                    nearest = std::min(nearest, step_between(shown, p[kit_colour(ramp, s)]));
                EXPECT_TRUE(dark(shown) || nearest <= 24)
                    << "choice " << choice << ", ramp " << ramp << " shade " << shade << " shows (" << int(shown.r)
                    << ", " << int(shown.g) << ", " << int(shown.b) << "), " << nearest << " from its neighbours";
            }
    }
}

TEST(Palettes, FloorBandsAreSixRunsOfSevenDistinctColours) {
    for (int k = 0; k < floor_scheme_count; ++k) {
        Palette p = floor_scheme(k);
        for (int band = 0; band < band_count; ++band)
            for (int s = 0; s + 1 < band_length; ++s) {
                int i = band_first_colour + band * band_length + s;
                EXPECT_NE(p[i], p[i + 1]) << "floor " << k << " band " << band;
            }
    }
}

TEST(Pictures, EachKeepsToTheColoursItsPhasesShow) {
    for (const PictureFile& file : picture_files()) {
        const std::string& n = file.name;
        int low = 0, high = 255;
        if (n.rfind("texbg", 0) == 0) low = 1, high = 209;       // shown through the kit palette alone
        else if (n.rfind("raveb", 0) == 0) low = 1, high = 209;  // smooth runs within the kit's range
        else if (n.rfind("ravbg", 0) == 0) low = 1;              // kit colours and the upper block
        for (uint8_t c : file.picture.image.pixels) {
            ASSERT_GE(c, low) << n;
            ASSERT_LE(c, high) << n;
        }
    }
}

TEST(Pictures, TheFloorIsDrawnInTheBandsBelowItsHorizon) {
    IndexedPicture floor = floor_picture();
    int band_pixels = 0;
    for (int y = 0; y < floor.image.height; ++y)
        for (int x = 0; x < floor.image.width; ++x) {
            int c = floor.image.at(x, y);
            if (c >= band_first_colour && c < band_first_colour + band_count * band_length) ++band_pixels;
        }
    EXPECT_GT(band_pixels, floor.image.width * floor.image.height / 3);
}

TEST(Pictures, IntroPicturesFitTheirRectangleAndShowInkAsColour255) {
    for (int k = 0; k < intro_picture_count; ++k) {
        IndexedPicture p = intro_picture(k);
        EXPECT_LE(p.image.width, 240);
        EXPECT_LE(p.image.height, 199);
        size_t ink = 0;
        for (uint8_t c : p.image.pixels) {
            ASSERT_TRUE(c == intro_ink || c == intro_paper) << intro_picture_name(k);
            ink += c == intro_ink;
        }
        // Bold: a good share of ink and of paper.
        EXPECT_GT(ink, p.image.pixels.size() / 8) << intro_picture_name(k);
        EXPECT_LT(ink, p.image.pixels.size() * 7 / 8) << intro_picture_name(k);
        EXPECT_EQ(p.palette[intro_ink], (Rgb{0, 0, 0}));
    }
}

TEST(Pictures, AnimationFramesSwingSmoothlyInSize) {
    for (int bank = 0; bank < 2; ++bank) {
        for (int f = 0; f + 1 < 18; ++f) {
            IndexedPicture a = animation_frame(bank, f), b = animation_frame(bank, f + 1);
            EXPECT_LE(a.image.width, 320);
            EXPECT_LE(a.image.height, 200);
            // Neighbouring frames differ, by no more than a tenth of the screen.
            EXPECT_TRUE(a.image.width != b.image.width || a.image.height != b.image.height) << bank << " " << f;
            EXPECT_LE(std::abs(a.image.width - b.image.width), 32) << bank << " " << f;
            EXPECT_LE(std::abs(a.image.height - b.image.height), 20) << bank << " " << f;
        }
    }
}

}  // namespace
