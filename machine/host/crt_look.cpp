// The crt look in three stages a frame. First, at the display's own 320 x 200: the palette
// into linear light, each pixel's value v split into the part that a narrow beam draws,
// v (1 - v), and the part that a wide one draws, v * v (so that the beam widens smoothly
// with brightness), and the bright part blurred for the glow. Then, for each output row: the
// light that the scan lines near it throw on it, summed over at most three display rows at
// 320 columns. Last, across: each output column from one display column, or from two on an
// edge, mixed in linear light, then written as sRGB (and striped by the grille).
//
// Everything a size needs (the rows' weights, the columns' mixes, the grille) is worked out
// once for that size. The arithmetic of a frame is in 16-bit fixed point, the same on every
// processor, so that the window, a recording and the page give the same pixels. Its loops
// are plain loops over arrays, which the compiler turns into vector instructions.
//
// Sections: the look's parameters; light and sRGB; planning a size; a frame.
#include "host/crt_look.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __wasm_simd128__
#include <wasm_simd128.h>
#endif

#include "devices/display.h"
#include "host/picture_conversion.h"

namespace machine::host {

// ---- the look's parameters ------------------------------------------------------------

namespace {

constexpr int columns = display::width, rows = display::height;
constexpr int row_values = columns * 3;

using namespace crt_model;

// The glow's size: half the display's, and its rows with room for a blur's reach either side.
constexpr int glow_columns = columns / 2, glow_rows = rows / 2;
constexpr int glow_values = glow_columns * 3, glow_padded_values = (glow_columns + 2 * glow_radius) * 3;

// Fixed point: display values of 65535, output light of 16384.
constexpr double display_one = 65535;
constexpr int light_one = 16384;

// ---- light and sRGB -------------------------------------------------------------------

double srgb_to_linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double linear_to_srgb(double v) { return v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055; }

// Output light (of 16384) to an sRGB byte, for every 16-bit value, so that none need be held
// at 1 first (the light of a frame stays below 2, so that only the first half is ever read).
struct SrgbTable {
    uint8_t bytes[65536];
    SrgbTable() {
        for (int i = 0; i < 65536; ++i)
            bytes[i] = static_cast<uint8_t>(std::lround(255 * linear_to_srgb(std::min(1.0, (i + 0.5) / light_one))));
    }
};
const SrgbTable srgb;

// A weight for a 16-bit product taken as (value * weight) >> 16: a display value of 65535
// times the weight gives the output light of that weight.
uint16_t product_weight(double weight) {
    return static_cast<uint16_t>(std::clamp(std::lround(weight * light_one * 65536 / display_one), 0L, 65535L));
}

double normal_below(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

// The light of a scan line centred at `centre` with a profile of standard deviation `sigma`
// (output pixels) that falls on the output row [y, y + 1), for a line of unit mean light.
double line_on_row(double y, double centre, double sigma, double pitch) {
    return pitch * (normal_below((y + 1 - centre) / sigma) - normal_below((y - centre) / sigma));
}

// 2 * glow_radius + 1 weights of 65536 (a little less in all, so that no sum overflows).
std::vector<uint16_t> normal_kernel(double sigma) {
    std::vector<double> w(2 * glow_radius + 1);
    double sum = 0;
    for (int k = -glow_radius; k <= glow_radius; ++k)
        sum += w[k + glow_radius] = std::exp(-0.5 * k * k / (sigma * sigma));
    std::vector<uint16_t> kernel(w.size());
    for (size_t k = 0; k < w.size(); ++k) kernel[k] = static_cast<uint16_t>(std::floor(65535 * w[k] / sum));
    return kernel;
}

// The ramp across an edge at 0: the share of the right-hand column at u (display columns).
double right_share(double u) {
    double s = std::clamp(u / edge_ramp + 0.5, 0.0, 1.0);
    return s * s * (3 - 2 * s);
}

// (value * weight) >> 16, which the compiler does many at a time.
inline uint16_t times(uint16_t value, uint16_t weight) {
    return static_cast<uint16_t>((uint32_t{value} * weight) >> 16);
}

#ifdef __wasm_simd128__
// WebAssembly's vectors have no (value * weight) >> 16, nor does the compiler find one: the
// loops below do the same arithmetic eight values at a time with these.
inline v128_t times(v128_t values, v128_t weights) {
    v128_t low = wasm_u32x4_shr(wasm_u32x4_extmul_low_u16x8(values, weights), 16);
    v128_t high = wasm_u32x4_shr(wasm_u32x4_extmul_high_u16x8(values, weights), 16);
    return wasm_u16x8_narrow_i32x4(low, high);
}
inline v128_t eight(const uint16_t* values) { return wasm_v128_load(values); }
inline v128_t eight_of(uint16_t value) { return wasm_i16x8_splat(static_cast<int16_t>(value)); }
#endif

}  // namespace

bool crt_look_fits(int width, int height) {
    return width > 0 && height >= crt_least_rows_per_row * rows;
}

// ---- planning a size ------------------------------------------------------------------

void CrtLook::plan_for(int width, int height, PixelOrder order) {
    planned_width = width;
    planned_height = height;
    planned_order = order;
    grille = width >= crt_grille_columns_per_column * columns;
    double gain = grille ? 3 / (1 + 2 * grille_other_light) : 1.0;

    // Rows: 400 scan lines over the height, two to a display row; where that leaves them
    // too few output rows to be drawn apart, the two of a row as one.
    double per_row = static_cast<double>(height) / rows;
    int lines = per_row >= crt_double_lines_rows_per_row ? 2 : 1;
    double pitch = per_row / lines;
    double dark_sigma = std::hypot(dark_beam * pitch, row_blur);
    double bright_sigma = std::hypot(bright_beam * pitch, row_blur);
    row_plans.assign(height, RowPlan{});
    for (int y = 0; y < height; ++y) {
        RowPlan& plan = row_plans[y];
        int middle = static_cast<int>((y + 0.5) / per_row);
        plan.first_row = -1;
        for (int r = std::max(0, middle - 1); r <= std::min(rows - 1, middle + 1); ++r) {
            double dark_light = 0, bright_light = 0;
            for (int line = lines * r; line < lines * (r + 1); ++line) {
                double centre = (line + 0.5) * pitch;
                dark_light += line_on_row(y, centre, dark_sigma, pitch);
                bright_light += line_on_row(y, centre, bright_sigma, pitch);
            }
            // The glow's light is the bright part's: a flat area keeps its light.
            uint16_t d = product_weight(gain * dark_light);
            uint16_t b = product_weight((1 - glow_share) * gain * bright_light);
            if (d == 0 && b == 0) continue;
            if (plan.first_row < 0) plan.first_row = r;
            int k = r - plan.first_row;
            plan.dark[k] = d;
            plan.bright[k] = b;
            plan.rows = k + 1;
        }
        if (plan.first_row < 0) plan.first_row = middle;
        // The glow between the two of its rows whose middles enclose y.
        double at = (y + 0.5) / per_row / 2 - 0.5;
        int above = std::clamp(static_cast<int>(std::floor(at)), 0, glow_rows - 2);
        double below_share = std::clamp(at - above, 0.0, 1.0);
        plan.glow_row = above;
        plan.glow[0] = product_weight(glow_share * gain * (1 - below_share));
        plan.glow[1] = product_weight(glow_share * gain * below_share);
    }

    // Columns: each output column's span of display columns against the nearest edge's
    // ramp. Going right, the share of the next column only grows, so that the output columns
    // come as each display column's edge columns, then its own.
    double per_column = static_cast<double>(width) / columns;
    edge_columns.assign(columns, 0);
    run_columns.assign(columns, 0);
    std::vector<std::vector<uint16_t>> weights;  // per ramp, per edge
    for (int x = 0; x < width; ++x) {
        double left = x / per_column, right = (x + 1) / per_column;
        int edge = static_cast<int>(std::lround((left + right) / 2));
        double share = 0;
        constexpr int samples = 32;
        for (int s = 0; s < samples; ++s) share += right_share(left + (right - left) * (s + 0.5) / samples - edge);
        share /= samples;
        auto weight = static_cast<int>(std::lround(share * 65536));
        if (edge > 0 && edge < columns && weight > 0 && weight < 65536) {
            int ramp = edge_columns[edge]++;
            if (ramp == static_cast<int>(weights.size())) weights.emplace_back(columns, 0);
            weights[ramp][edge] = static_cast<uint16_t>(weight);
        } else {
            ++run_columns[std::clamp(weight >= 65536 ? edge : edge - 1, 0, columns - 1)];
        }
    }
    ramps = static_cast<int>(weights.size());
    ramp_weights.assign(static_cast<size_t>(ramps) * row_values, 0);
    for (int k = 0; k < ramps; ++k)
        for (int i = 0; i < row_values; ++i) ramp_weights[k * row_values + i] = weights[k][i / 3];

    // The glow's spread: the same distance across and down on the output, at half the size.
    glow_across = normal_kernel(glow_spread / 2);
    glow_down = normal_kernel(glow_spread * per_column / per_row / 2);

    // The grille: red, green and blue stripes one output column each; the mask of each
    // column's two other primaries, cut to the bits that are left of them shifted by 3.
    grille_masks.clear();
    if (grille) {
        grille_masks.resize(width);
        for (int x = 0; x < width; ++x) {
            int primary = x % 3;  // red, green, blue
            int shift = order == PixelOrder::argb ? 16 - 8 * primary : 8 * primary;
            grille_masks[x] = 0x1F1F1F & ~(0xFFu << shift);
        }
    }

    dark.assign(rows * row_values, 0);
    bright.assign(rows * row_values, 0);
    glow_small.assign((glow_rows + 2 * glow_radius) * glow_padded_values, 0);
    glow_across_done.assign((glow_rows + 2 * glow_radius) * glow_values, 0);
    glow_down_done.assign(glow_rows * glow_padded_values, 0);
    glow.assign(glow_rows * row_values, 0);
    row_light.assign(row_values, 0);
    ramp_light.assign(static_cast<size_t>(ramps) * row_values, 0);
}

// ---- a frame --------------------------------------------------------------------------

void CrtLook::take_frame(const uint8_t* pixels, const uint8_t* dac) {
    uint16_t dark_of[256][3], bright_of[256][3];
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            double v = srgb_to_linear(widen_dac_component(dac[i * 3 + c]) / 255.0);
            dark_of[i][c] = static_cast<uint16_t>(std::lround(v * (1 - v) * display_one));
            bright_of[i][c] = static_cast<uint16_t>(std::lround(v * v * display_one));
        }
    uint16_t* to_dark = dark.data();
    uint16_t* to_bright = bright.data();
    for (int p = 0; p < columns * rows; ++p, to_dark += 3, to_bright += 3) {
        const uint16_t* d = dark_of[pixels[p]];
        const uint16_t* b = bright_of[pixels[p]];
        to_dark[0] = d[0], to_dark[1] = d[1], to_dark[2] = d[2];
        to_bright[0] = b[0], to_bright[1] = b[1], to_bright[2] = b[2];
    }
}

// The bright part, each 2 x 2 of it as one, blurred across, then down, then brought back to
// 320 columns; beyond the picture the tube is dark (the room around glow_small stays 0).
void CrtLook::blur_glow() {
    constexpr int taps = 2 * glow_radius + 1;
    for (int r = 0; r < glow_rows; ++r) {
        const uint16_t* upper = &bright[2 * r * row_values];
        const uint16_t* lower = upper + row_values;
        uint16_t* small = &glow_small[(r + glow_radius) * glow_padded_values + glow_radius * 3];
        for (int i = 0; i < glow_values; ++i) {
            int c = i / 3 * 6 + i % 3;
            small[i] = static_cast<uint16_t>((upper[c] + upper[c + 3] + lower[c] + lower[c + 3] + 2) >> 2);
        }
    }
    for (int r = 0; r < glow_rows + 2 * glow_radius; ++r) {
        const uint16_t* in = &glow_small[r * glow_padded_values];
        uint16_t* out = &glow_across_done[r * glow_values];
#ifdef __wasm_simd128__
        for (int i = 0; i < glow_values; i += 8) {
            v128_t sum = wasm_i16x8_splat(0);
            for (int k = 0; k < taps; ++k) sum = wasm_i16x8_add(sum, times(eight(in + i + k * 3), eight_of(glow_across[k])));
            wasm_v128_store(out + i, sum);
        }
#else
        for (int i = 0; i < glow_values; ++i) {
            uint16_t sum = 0;
            for (int k = 0; k < taps; ++k) sum = static_cast<uint16_t>(sum + times(in[i + k * 3], glow_across[k]));
            out[i] = sum;
        }
#endif
    }
    for (int r = 0; r < glow_rows; ++r) {
        const uint16_t* in = &glow_across_done[r * glow_values];
        // With a column of nothing either side, for the interpolation.
        uint16_t* out = &glow_down_done[r * glow_padded_values + 3];
#ifdef __wasm_simd128__
        for (int i = 0; i < glow_values; i += 8) {
            v128_t sum = wasm_i16x8_splat(0);
            for (int k = 0; k < taps; ++k)
                sum = wasm_i16x8_add(sum, times(eight(in + i + k * glow_values), eight_of(glow_down[k])));
            wasm_v128_store(out + i, sum);
        }
#else
        for (int i = 0; i < glow_values; ++i) {
            uint16_t sum = 0;
            for (int k = 0; k < taps; ++k) sum = static_cast<uint16_t>(sum + times(in[i + k * glow_values], glow_down[k]));
            out[i] = sum;
        }
#endif
    }
    // Display column 2j lies a quarter of a glow column left of glow column j's middle, 2j + 1
    // a quarter right of it.
    for (int r = 0; r < glow_rows; ++r) {
        const uint16_t* in = &glow_down_done[r * glow_padded_values + 3];
        uint16_t* out = &glow[r * row_values];
        for (int i = 0; i < glow_values; ++i) {
            int j = i / 3 * 6 + i % 3;
            out[j] = static_cast<uint16_t>((in[i - 3] + 3 * in[i] + 2) >> 2);
            out[j + 3] = static_cast<uint16_t>((3 * in[i] + in[i + 3] + 2) >> 2);
        }
    }
}

template <int taps>
void CrtLook::sum_rows(const RowPlan& plan, uint16_t* out) const {
    const uint16_t* above = &glow[plan.glow_row * row_values];
    const uint16_t* below = above + row_values;
    const uint16_t* d = &dark[plan.first_row * row_values];
    const uint16_t* b = &bright[plan.first_row * row_values];
#ifdef __wasm_simd128__
    for (int i = 0; i < row_values; i += 8) {
        v128_t sum = wasm_i16x8_add(times(eight(above + i), eight_of(plan.glow[0])),
                                    times(eight(below + i), eight_of(plan.glow[1])));
        for (int k = 0; k < taps; ++k)
            sum = wasm_i16x8_add(sum, wasm_i16x8_add(times(eight(d + i + k * row_values), eight_of(plan.dark[k])),
                                                     times(eight(b + i + k * row_values), eight_of(plan.bright[k]))));
        wasm_v128_store(out + i, sum);
    }
#else
    for (int i = 0; i < row_values; ++i) {
        uint16_t sum = static_cast<uint16_t>(times(above[i], plan.glow[0]) + times(below[i], plan.glow[1]));
        for (int k = 0; k < taps; ++k)
            sum = static_cast<uint16_t>(sum + times(d[i + k * row_values], plan.dark[k]) +
                                        times(b[i + k * row_values], plan.bright[k]));
        out[i] = sum;
    }
#endif
}

void CrtLook::sum_row(const RowPlan& plan, uint16_t* out) const {
    switch (plan.rows) {
        case 0: sum_rows<0>(plan, out); break;
        case 1: sum_rows<1>(plan, out); break;
        case 2: sum_rows<2>(plan, out); break;
        default: sum_rows<3>(plan, out); break;
    }
}

namespace {

// Four pixels stored at once.
typedef uint32_t FourPixels __attribute__((vector_size(16)));

// The output pixel of three values of output light.
template <PixelOrder order>
inline uint32_t output_pixel(const uint16_t* rgb) {
    uint32_t red = srgb.bytes[rgb[0]], green = srgb.bytes[rgb[1]], blue = srgb.bytes[rgb[2]];
    if constexpr (order == PixelOrder::argb) return 0xFF000000u | red << 16 | green << 8 | blue;
    else return 0xFF000000u | blue << 16 | green << 8 | red;
}

}  // namespace

template <PixelOrder order, bool with_grille>
void CrtLook::write_row(const uint16_t* light, uint32_t* out) {
    // Locals, since a store through the output could, for all the compiler knows, change a member.
    const int width = planned_width;
    // Each ramp's mix of every column with the one before it, in linear light.
    for (int k = 0; k < ramps; ++k) {
        const uint16_t* w = &ramp_weights[k * row_values];
        uint16_t* mixed = &ramp_light[k * row_values];
#ifdef __wasm_simd128__
        // From the second column on (the first has no edge before it): 3 values in, then eights.
        for (int i = 3; i < 8; ++i) {
            uint16_t before = light[i - 3], after = light[i];
            uint16_t up = after > before ? after - before : 0, down = before > after ? before - after : 0;
            mixed[i] = static_cast<uint16_t>(before + times(up, w[i]) - times(down, w[i]));
        }
        for (int i = 8; i < row_values; i += 8) {
            v128_t before = eight(light + i - 3), after = eight(light + i), weight = eight(w + i);
            v128_t up = times(wasm_u16x8_sub_sat(after, before), weight);
            v128_t down = times(wasm_u16x8_sub_sat(before, after), weight);
            wasm_v128_store(mixed + i, wasm_i16x8_sub(wasm_i16x8_add(before, up), down));
        }
#else
        for (int i = 3; i < row_values; ++i) {
            uint16_t before = light[i - 3], after = light[i];
            uint16_t up = after > before ? after - before : 0, down = before > after ? before - after : 0;
            mixed[i] = static_cast<uint16_t>(before + times(up, w[i]) - times(down, w[i]));
        }
#endif
    }
    // The grille dims the two other primaries of each output column by an eighth.
    const uint32_t* masks = grille_masks.data();
    auto striped = [&](uint32_t pixel, int x) { return with_grille ? pixel - ((pixel >> 3) & masks[x]) : pixel; };
    // Left to right: each edge's mixed columns, then the run of a column's own colour, four
    // pixels at a time (a store past the run's end is overwritten by what follows, but none
    // may pass the row's end).
    const uint16_t* ramp = ramp_light.data();
    const uint16_t* on_edge = edge_columns.data();
    const uint16_t* in_run = run_columns.data();
    int x = 0;
    for (int c = 0; c < columns; ++c) {
        for (int k = 0; k < on_edge[c]; ++k, ++x) out[x] = striped(output_pixel<order>(ramp + k * row_values + c * 3), x);
        const uint32_t p = output_pixel<order>(&light[c * 3]);
        const int n = in_run[c];
        if (x + ((n + 3) & ~3) <= width) {
            const FourPixels four = {p, p, p, p};
            for (int i = 0; i < n; i += 4) {
                FourPixels stored = four;
                if (with_grille) {
                    FourPixels m;
                    std::memcpy(&m, masks + x + i, sizeof m);
                    stored = four - ((four >> 3) & m);
                }
                std::memcpy(out + x + i, &stored, sizeof stored);
            }
        } else {
            for (int i = 0; i < n; ++i) out[x + i] = striped(p, x + i);
        }
        x += n;
    }
}

void CrtLook::draw(const uint8_t* pixels, const uint8_t* dac, int width, int height, uint32_t* out, int pitch_pixels,
                   PixelOrder order) {
    if (width != planned_width || height != planned_height || order != planned_order) plan_for(width, height, order);
    take_frame(pixels, dac);
    blur_glow();
    auto write = order == PixelOrder::argb ? (grille ? &CrtLook::write_row<PixelOrder::argb, true>
                                                     : &CrtLook::write_row<PixelOrder::argb, false>)
                                           : (grille ? &CrtLook::write_row<PixelOrder::rgba_bytes, true>
                                                     : &CrtLook::write_row<PixelOrder::rgba_bytes, false>);
    for (int y = 0; y < height; ++y) {
        sum_row(row_plans[y], row_light.data());
        (this->*write)(row_light.data(), out + static_cast<size_t>(y) * pitch_pixels);
    }
}

}  // namespace machine::host
