// The crt look: where it applies, what each of its parts does to a picture (scan lines that
// widen with brightness, edges softened over a third of a column and no further, the grille
// only where there is room for it, the light of a flat colour kept), and every pixel against
// its model worked out directly in doubles.
#include "host/crt_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

using machine::host::CrtLook;
using machine::host::PixelOrder;
namespace model = machine::host::crt_model;

struct Frame {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200, 0);
    std::vector<uint8_t> dac = std::vector<uint8_t>(768, 0);
};

// One colour everywhere: a grey of this 6-bit level.
Frame flat(int level) {
    Frame f;
    std::fill(f.pixels.begin(), f.pixels.end(), 1);
    f.dac[3] = f.dac[4] = f.dac[5] = static_cast<uint8_t>(level);
    return f;
}

// Blocks of random colours, a band of noise and a band of one colour: flat areas, edges
// everywhere and the worst case of all.
Frame busy() {
    Frame f;
    std::mt19937 random(26);
    for (uint8_t& c : f.dac) c = static_cast<uint8_t>(random() % 64);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            uint8_t block = static_cast<uint8_t>((x / 8 * 37 + y / 8 * 101) % 256);
            f.pixels[y * 320 + x] = y >= 80 && y < 100 ? static_cast<uint8_t>(random()) : y >= 150 && y < 160 ? 7 : block;
        }
    return f;
}

std::vector<uint32_t> draw(const Frame& f, int width, int height, PixelOrder order = PixelOrder::argb) {
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    CrtLook look;
    look.draw(f.pixels.data(), f.dac.data(), width, height, out.data(), width, order);
    return out;
}

// Channel 0 red, 1 green, 2 blue of an argb pixel.
int channel(uint32_t argb, int c) { return static_cast<int>(argb >> (16 - 8 * c) & 0xFF); }

double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }
double light_of(int byte) { return srgb_to_linear(byte / 255.0); }
double light_of_level(int level) { return srgb_to_linear(((level << 2) | (level >> 4)) / 255.0); }

TEST(CrtLook, ShowsFromThreeOutputRowsPerDisplayRowOn) {
    struct Case {
        int width, height;
        bool fits;
    };
    for (Case c : {Case{640, 480, false}, Case{799, 599, false}, Case{800, 600, true}, Case{960, 720, true},
                   Case{1600, 1200, true}, Case{720, 600, true}, Case{1920, 599, false}})
        EXPECT_EQ(machine::host::crt_look_fits(c.width, c.height), c.fits) << c.width << " x " << c.height;
}

// ---- the model, directly ----------------------------------------------------------------

// The look as its model says, for one output pixel at a time: the display's values in linear
// light split into their dark and bright parts, the glow blurred from the bright part (at
// half the size), each
// output column's mix of its two display columns, each row's light from every scan line
// near it, and the grille.
class Model {
public:
    Model(const Frame& f, int width, int height) : width(width), height(height) {
        for (int p = 0; p < 320 * 200; ++p)
            for (int c = 0; c < 3; ++c) {
                double v = light_of_level(f.dac[f.pixels[p] * 3 + c]);
                dark[p * 3 + c] = v * (1 - v);
                bright[p * 3 + c] = v * v;
            }
        // The glow: the bright part at half the size (each value the mean of 2 x 2), blurred
        // there, then at 320 columns again by linear interpolation, with nothing beyond.
        double per_column = width / 320.0, per_row = height / 200.0;
        auto kernel = [](double sigma) {
            std::vector<double> w;
            double sum = 0;
            for (int k = -model::glow_radius; k <= model::glow_radius; ++k)
                sum += w.emplace_back(std::exp(-0.5 * k * k / (sigma * sigma)));
            for (double& x : w) x /= sum;
            return w;
        };
        std::vector<double> across = kernel(model::glow_spread / 2),
                            down = kernel(model::glow_spread * per_column / per_row / 2);
        const int r3 = model::glow_radius;
        std::vector<double> small(160 * 100 * 3), blurred(160 * 100 * 3), smooth(160 * 100 * 3);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c) {
                    auto at = [&](int dy, int dx) { return bright[((2 * y + dy) * 320 + 2 * x + dx) * 3 + c]; };
                    small[(y * 160 + x) * 3 + c] = (at(0, 0) + at(0, 1) + at(1, 0) + at(1, 1)) / 4;
                }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int k = -r3; k <= r3; ++k)
                        if (x + k >= 0 && x + k < 160) sum += across[k + r3] * small[(y * 160 + x + k) * 3 + c];
                    blurred[(y * 160 + x) * 3 + c] = sum;
                }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 160; ++x)
                for (int c = 0; c < 3; ++c) {
                    double sum = 0;
                    for (int k = -r3; k <= r3; ++k)
                        if (y + k >= 0 && y + k < 100) sum += down[k + r3] * blurred[((y + k) * 160 + x) * 3 + c];
                    smooth[(y * 160 + x) * 3 + c] = sum;
                }
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 320; ++x)
                for (int c = 0; c < 3; ++c) {
                    auto at = [&](int j) { return j < 0 || j >= 160 ? 0.0 : smooth[(y * 160 + j) * 3 + c]; };
                    int j = x / 2;
                    glow[(y * 320 + x) * 3 + c] = x % 2 == 0 ? (at(j - 1) + 3 * at(j)) / 4 : (3 * at(j) + at(j + 1)) / 4;
                }
        plan_lines();
        plan_columns();
    }

    // The sRGB byte of channel c at (x, y).
    int byte(int x, int y, int c) const {
        bool grille = width >= 5 * 320;
        double gain = grille ? 3 / (1 + 2 * model::grille_other_light) : 1.0;
        double beam = 0;
        for (const LineLight& l : lines_on[y])
            beam += across(dark, l.row, x, c) * l.dark + (1 - model::glow_share) * across(bright, l.row, x, c) * l.bright;
        double per_row = height / 200.0, at = (y + 0.5) / per_row / 2 - 0.5;
        int above = std::clamp(static_cast<int>(std::floor(at)), 0, 98);
        double share = std::clamp(at - above, 0.0, 1.0);
        double glowing = (1 - share) * across(glow, above, x, c) + share * across(glow, above + 1, x, c);
        double light = gain * (beam + model::glow_share * glowing);
        int b = static_cast<int>(std::lround(255 * linear_to_srgb(std::min(1.0, light))));
        return grille && c != x % 3 ? b - (b >> 3) : b;
    }

private:
    // The light that the scan lines of a display row throw on an output row, for a unit of
    // the dark part and of the bright part: each line's profile over the row's span.
    struct LineLight {
        int row;
        double dark, bright;
    };
    void plan_lines() {
        double per_row = height / 200.0;
        int lines = per_row >= 5 ? 2 : 1;
        double pitch = per_row / lines;
        double dark_sigma = std::hypot(model::dark_beam * pitch, model::row_blur);
        double bright_sigma = std::hypot(model::bright_beam * pitch, model::row_blur);
        auto below = [](double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); };
        for (int y = 0; y < height; ++y) {
            int row = static_cast<int>(y / per_row);
            for (int r = std::max(0, row - 3); r <= std::min(199, row + 3); ++r) {
                LineLight l{r, 0, 0};
                for (int line = lines * r; line < lines * (r + 1); ++line) {
                    double centre = (line + 0.5) * pitch;
                    l.dark += pitch * (below((y + 1 - centre) / dark_sigma) - below((y - centre) / dark_sigma));
                    l.bright += pitch * (below((y + 1 - centre) / bright_sigma) - below((y - centre) / bright_sigma));
                }
                lines_on[y].push_back(l);
            }
        }
    }
    // Each output column's two display columns either side of the nearest edge, and the
    // ramp's share of the second over the output column's span.
    void plan_columns() {
        double per_column = width / 320.0;
        for (int x = 0; x < width; ++x) {
            double left = x / per_column, right = (x + 1) / per_column;
            int edge = static_cast<int>(std::lround((left + right) / 2));
            double share = 0;
            constexpr int samples = 256;
            for (int s = 0; s < samples; ++s) {
                double u = (left + (right - left) * (s + 0.5) / samples - edge) / model::edge_ramp + 0.5;
                u = std::clamp(u, 0.0, 1.0);
                share += u * u * (3 - 2 * u) / samples;
            }
            columns_at[x] = {std::clamp(edge - 1, 0, 319), std::clamp(edge, 0, 319), share};
        }
    }
    double across(const std::vector<double>& values, int r, int x, int c) const {
        const ColumnMix& m = columns_at[x];
        return (1 - m.share) * values[(r * 320 + m.before) * 3 + c] + m.share * values[(r * 320 + m.after) * 3 + c];
    }

    struct ColumnMix {
        int before, after;
        double share;
    };
    int width, height;
    std::vector<double> dark = std::vector<double>(320 * 200 * 3), bright = dark, glow = std::vector<double>(320 * 100 * 3);
    std::vector<std::vector<LineLight>> lines_on = std::vector<std::vector<LineLight>>(height);
    std::vector<ColumnMix> columns_at = std::vector<ColumnMix>(width);
};

TEST(CrtLook, EveryPixelIsItsModelsWithinTwoLevels) {
    const Frame f = busy();
    struct Size {
        int width, height;
    };
    // 4:3 at scales 3, 5 and 6, full screen on 1080 and 1440 lines, and square pixels.
    for (Size s : {Size{960, 720}, Size{1600, 1200}, Size{1920, 1440}, Size{1440, 1080}, Size{960, 600}}) {
        std::vector<uint32_t> out = draw(f, s.width, s.height);
        Model expected(f, s.width, s.height);
        // Every third row and every seventh column: all phases of the rows and the ramps. Each
        // value within 2 levels of the model's (the fixed point's rounding), none off the same
        // way throughout: on average within a quarter of a level.
        double off = 0;
        int checked = 0;
        for (int y = 0; y < s.height; y += 3)
            for (int x = 0; x < s.width; x += 7)
                for (int c = 0; c < 3; ++c, ++checked) {
                    int difference = channel(out[static_cast<size_t>(y) * s.width + x], c) - expected.byte(x, y, c);
                    ASSERT_LE(std::abs(difference), 2) << s.width << " x " << s.height << " at " << x << ", " << y << " channel " << c;
                    off += difference;
                }
        EXPECT_LT(std::abs(off / checked), 0.25) << s.width << " x " << s.height;
    }
}

// ---- its parts ----------------------------------------------------------------------------

// Linear light of one channel down one output column, over display rows 90 to 109.
std::vector<double> column_light(const std::vector<uint32_t>& out, int width, int height, int x, int c) {
    std::vector<double> light;
    for (int y = 90 * height / 200; y < 110 * height / 200; ++y)
        light.push_back(light_of(channel(out[static_cast<size_t>(y) * width + x], c)));
    return light;
}

int peaks(const std::vector<double>& v) {
    int n = 0;
    for (size_t i = 1; i + 1 < v.size(); ++i) n += v[i] > v[i - 1] && v[i] >= v[i + 1];
    return n;
}

// Two scan lines to a display row from 5 output rows a display row on, one below (at scale 3,
// 1.8 output rows a line would only beat with the output's rows); their gaps darker for a
// dark grey than for a light one.
TEST(CrtLook, EachDisplayRowIsTwoScanLinesWhoseGapsCloseAsTheyBrighten) {
    struct Case {
        int width, height, lines;  // in 20 display rows
    };
    for (Case s : {Case{800, 600, 20}, Case{960, 720, 20}, Case{1600, 1200, 40}, Case{1920, 1440, 40},
                   Case{1440, 1080, 40}}) {
        double depth[2] = {};
        const int levels[2] = {14, 50};  // sRGB 56 and 203
        for (int k = 0; k < 2; ++k) {
            std::vector<uint32_t> out = draw(flat(levels[k]), s.width, s.height);
            // Green, in a column where the grille (if any) leaves it whole.
            std::vector<double> light = column_light(out, s.width, s.height, s.width / 2 / 3 * 3 + 1, 1);
            EXPECT_EQ(peaks(light), s.lines) << s.width << " x " << s.height << " level " << levels[k];
            depth[k] = *std::min_element(light.begin(), light.end()) / *std::max_element(light.begin(), light.end());
        }
        EXPECT_LT(depth[0], 0.6) << s.width << ": the dark grey's gaps are dark";
        EXPECT_LT(depth[0] + 0.1, depth[1]) << s.width << ": the light grey's gaps are lighter";
    }
}

// A flat colour keeps its light, on the whole: the scan lines, the glow and the grille move it
// about (the grille's lost light is given back to all three primaries). Within 6%: in the
// darkest greys 7/8 of an sRGB value is more than 3/4 of its light, so that the grille gives
// back a little more than it took.
TEST(CrtLook, AFlatColourKeepsItsLight) {
    for (int level : {8, 32, 48})
        for (int width : {960, 1440, 1600, 1920}) {
            int height = width * 3 / 4;
            std::vector<uint32_t> out = draw(flat(level), width, height);
            double sum = 0;
            for (int y = height / 4; y < height * 3 / 4; ++y)
                for (int x = width / 4; x < width * 3 / 4; ++x)
                    for (int c = 0; c < 3; ++c) sum += light_of(channel(out[static_cast<size_t>(y) * width + x], c));
            double mean = sum / (3.0 * (height / 2) * (width / 2));
            EXPECT_NEAR(mean / light_of_level(level), 1.0, 0.06) << "level " << level << " at " << width;
        }
}

// Black on the left, a light grey on the right: across the edge the light rises within a
// sixth of a column either side of it (a ramp a third of a column wide) and beyond that the
// black side has only the glow. Each output pixel is taken against the same row of the grey
// alone, which takes the scan lines and the grille out.
TEST(CrtLook, EdgesSoftenOverAThirdOfAColumnAndNoFurther) {
    Frame edge = flat(48), grey = flat(48);
    for (int y = 0; y < 200; ++y) std::fill_n(&edge.pixels[y * 320], 160, 0);
    for (int width : {960, 1440, 1600, 1920}) {
        int height = width * 3 / 4;
        std::vector<uint32_t> with_edge = draw(edge, width, height), alone = draw(grey, width, height);
        double per_column = width / 320.0, at = 160 * per_column, reach = per_column * model::edge_ramp / 2;
        int y = height / 2;
        int between = 0;
        for (int x = static_cast<int>(at - 3 * per_column); x < static_cast<int>(at + 3 * per_column); ++x) {
            size_t i = static_cast<size_t>(y) * width + x;
            double share = light_of(channel(with_edge[i], 1)) / light_of(channel(alone[i], 1));
            if (x + 1 <= at - reach) EXPECT_LT(share, 0.06) << width << ": " << x << " is beyond the ramp";
            else if (x >= at + reach) EXPECT_GT(share, 0.94) << width << ": " << x << " is beyond the ramp";
            else between += share > 0.1 && share < 0.9;
        }
        EXPECT_GE(between, 1) << width << ": the edge is softened";
    }
}

// In a flat grey, each output column's own primary is brighter than the other two where
// there are five output columns or more to a display column, and all three are alike below.
TEST(CrtLook, TheGrilleShowsFromFiveOutputColumnsPerDisplayColumn) {
    const Frame grey = flat(48);
    for (int width : {960, 1440, 1600, 1920}) {
        int height = width * 3 / 4;
        std::vector<uint32_t> out = draw(grey, width, height);
        double own = 0, others = 0;
        for (int x = width / 4; x < width * 3 / 4; ++x)
            for (int c = 0; c < 3; ++c) (c == x % 3 ? own : others) += channel(out[static_cast<size_t>(height / 2) * width + x], c);
        double ratio = own * 2 / others;
        if (width >= 1600) EXPECT_NEAR(ratio, 8.0 / 7, 0.02) << width;
        else EXPECT_NEAR(ratio, 1.0, 0.005) << width;
    }
}

TEST(CrtLook, BothPixelOrdersHoldTheSameColours) {
    const Frame f = busy();
    for (int width : {960, 1600}) {
        int height = width * 3 / 4;
        std::vector<uint32_t> argb = draw(f, width, height), bytes = draw(f, width, height, PixelOrder::rgba_bytes);
        for (size_t i = 0; i < argb.size(); ++i) {
            const auto* b = reinterpret_cast<const uint8_t*>(&bytes[i]);
            ASSERT_EQ((argb[i] >> 16 & 0xFF) | (argb[i] >> 8 & 0xFF) << 8 | (argb[i] & 0xFF) << 16 | 0xFF000000u,
                      uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24)
                << width << " at " << i;
        }
    }
}

}  // namespace
