// Procedural backgrounds.
//
// Sections: shared helpers; 2D backgrounds; 3D backgrounds; floor; backdrops; pan picture.
#include "backgrounds.h"

#include <algorithm>
#include <cmath>

#include "canvas.h"
#include "kit3d/kit_palette.h"
#include "noise.h"
#include "palettes.h"

namespace content {

using namespace machine::kit3d;

namespace {

// ---- shared helpers ----------------------------------------------------------------------

double frac(double v) { return v - std::floor(v); }
// 0 -> 0, 0.5 -> 1, 1 -> 0: a seamless fold of a cyclic value.
double fold(double v) {
    // frac rounds down, so negative values fold as well: -0.25 becomes 0.75 and then 0.5.
    double f = frac(v);
    return f < 0.5 ? f * 2 : 2 - f * 2;
}
double smooth01(double v) { return std::clamp(v, 0.0, 1.0); }
// Values that differ by 1 give the same colour position. Callers that keep the value between 0 and
// 0.5 use only the rising half of the fold and so cross the range once.
uint8_t flow_pixel(double value, int x, int y) { return index_pixel(210, 255, fold(value), x, y); }
// The angle runs from -pi to pi and jumps on the left side of the centre. A pattern stays seamless
// there only if its factor turns that jump into a whole number of periods.
double angle_of(double dx, double dy) { return std::atan2(dy, dx); }

// Pixels chosen by ramp_pixel or kit_colour are indices into the kit's palette, so the picture has
// to carry that palette.
IndexedPicture kit_picture(int width, int height) {
    IndexedPicture picture;
    picture.image = Image(width, height);
    picture.palette = kit_palette_8bit();
    return picture;
}

}  // namespace

// ---- 2D backgrounds ------------------------------------------------------------------------

IndexedPicture rotating_background(int k) {
    IndexedPicture picture;
    picture.image = Image(screen_width, screen_height);
    picture.palette = show_scheme(0);
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            // Rows count 1.2 times as much as columns, which is the shape of a 320 x 200 pixel on
            // a 4:3 screen, so circles look round there.
            double dx = x - 160.0, dy = (y - 100.0) * 1.2;
            // The added 1 keeps r above zero at the centre, where the spiral divides by its square
            // root.
            double r = std::hypot(dx, dy) + 1;
            double p;
            if (k == 0) {  // plasma
                p = 0.18 * (std::sin(x / 23.0) + std::sin(y / 17.0) + std::sin((x + y) / 31.0) + std::sin(r / 14.0));
            } else if (k == 1) {  // spiral tunnel
                // Three arms: across the angle's jump this term changes by exactly 3, which fold
                // removes.
                p = 14.0 / std::sqrt(r) + 3 * angle_of(dx, dy) / (2 * M_PI);
            } else {  // rings from two centres
                double d1 = std::hypot(x - 100.0, (y - 70.0) * 1.2);
                double d2 = std::hypot(x - 230.0, (y - 135.0) * 1.2);
                p = (d1 + d2) / 90.0 + 0.08 * std::sin(d1 / 9.0);
            }
            // Here index_pixel gets the range 1 to 209, apart from the 210 to 255 that flow_pixel
            // uses.
            picture.image.at(x, y) = index_pixel(1, 209, fold(p), x, y);
        }
    return picture;
}

// ---- 3D backgrounds ------------------------------------------------------------------------

namespace {

void tunnel_rings(IndexedPicture& picture) {
    static const int ramps[] = {ramp_blue, ramp_violet, ramp_magenta, ramp_indigo};
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double dx = x - 160.0, dy = (y - 100.0) * 1.2;
            double r = std::hypot(dx, dy);
            if (r < 26) {
                // With r below 26 the value stays under 0.5, so the colours climb once from the
                // centre to the rim.
                picture.image.at(x, y) = flow_pixel(r / 52.0, x, y);
                continue;
            }
            // Dividing by r makes the rings crowd together towards the centre, from ring 3 in the
            // corners to ring 23 at the inner disc. At r = 100 the depth is 6, so the pixel takes
            // ramp 6 % 4 = 2, magenta, at the dark edge of its ring.
            double depth = 600.0 / r;
            int ring = int(depth);
            double within = frac(depth);
            double light = (0.25 + 0.75 * std::sin(within * M_PI)) * smooth01(1.4 - depth / 25);
            picture.image.at(x, y) = ramp_pixel(ramps[ring % 4], light, x, y);
        }
}

void sunburst(IndexedPicture& picture) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            // The centre lies at row 210, below the last row, so only the upper part of the disc
            // and its rays shows and dy is negative throughout.
            double dx = x - 160.0, dy = (y - 210.0) * 1.2;
            double r = std::hypot(dx, dy);
            if (r < 70) {
                picture.image.at(x, y) = flow_pixel(r / 140.0 + 0.25, x, y);
                continue;
            }
            // A full turn holds 28 rays. The half above the centre gives rays -14 to -1, and the
            // test below still alternates the colours because an odd negative number leaves -1,
            // which counts as true.
            double a = angle_of(dx, dy) / (2 * M_PI) * 28;
            int ray = int(std::floor(a));
            double edge = std::sin(frac(a) * M_PI);
            double light = smooth01(0.35 + 0.65 * edge) * smooth01(1.25 - r / 330);
            picture.image.at(x, y) = ramp_pixel(ray % 2 ? ramp_orange : ramp_gold, light, x, y);
        }
}

void chevrons(IndexedPicture& picture) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double band = std::fabs(y - 100.0);
            if (band < 9) {
                picture.image.at(x, y) = flow_pixel(x / 320.0, x, y);
                continue;
            }
            // The distance from the middle column is added to the row, which bends the stripes
            // into a V. At column 160, row 39, v is 39 / 26 = 1.5: the middle of stripe 1, teal at
            // full light.
            double v = (std::fabs(x - 160.0) * 0.6 + y) / 26.0;
            int stripe = int(std::floor(v));
            // Only the wave is weakened near the central band, so the stripes sink to an even 0.2
            // there instead of to black.
            double light = 0.2 + 0.8 * std::sin(frac(v) * M_PI) * smooth01(band / 60);
            picture.image.at(x, y) = ramp_pixel(stripe % 2 ? ramp_teal : ramp_violet, light, x, y);
        }
}

void nebula(IndexedPicture& picture) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double n = fractal_noise(x / 60.0, y / 60.0, 55, 4);
            double m = fractal_noise(x / 35.0 + 9, y / 35.0, 77, 3);
            int ramp = m > 0.5 ? ramp_violet : ramp_indigo;
            // Noise at or below 0.35 gives no light at all, which leaves dark gaps between the
            // clouds.
            double light = smooth01((n - 0.35) * 1.4);
            picture.image.at(x, y) = ramp_pixel(ramp, light * 0.8, x, y);
        }
    // The fixed seed gives the same stars in every build. Each star draws x, y and shade in that
    // order, so an extra draw would move all the later ones.
    Random random(5);
    for (int i = 0; i < 260; ++i) {
        int x = int(random.range(0, 320)), y = int(random.range(0, 200));
        int shade = 6 + int(random.range(0, 5));
        picture.image.at(x, y) = uint8_t(kit_colour(ramp_grey, shade));
        // Only the brightest stars get four dimmer neighbours, and the bounds keep those inside
        // the picture.
        if (shade == 10 && x > 0 && x < 319 && y > 0 && y < 199) {
            picture.image.at(x - 1, y) = picture.image.at(x + 1, y) = uint8_t(kit_colour(ramp_grey, 6));
            picture.image.at(x, y - 1) = picture.image.at(x, y + 1) = uint8_t(kit_colour(ramp_grey, 6));
        }
    }
    // A ringed planet whose surface takes the animated upper colours.
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double dx = x - 250.0, dy = (y - 55.0) * 1.2;
            double r = std::hypot(dx, dy);
            // From top to bottom dy goes from -38 to 38 and the value from 0 to 0.5, one climb
            // through the colours. The disc is painted last and so covers the stars behind it.
            if (r < 38) picture.image.at(x, y) = flow_pixel((dy + 38) / 152.0, x, y);
        }
}

void hex_cells(IndexedPicture& picture) {
    static const int ramps[] = {ramp_cyan, ramp_sky, ramp_teal, ramp_green, ramp_steel};
    const double size = 22;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            // Nearest centre of a hexagonal lattice, found among the candidates around.
            double best = 1e9;
            int best_col = 0, best_row = 0;
            // Rows of centres are 22 * 1.5 = 33 apart and columns about 38, with odd rows shifted
            // by half a column. The estimate from x and y can be one off either way, so the
            // neighbours on each side are searched too.
            int row0 = int(y / (size * 1.5));
            for (int row = row0 - 1; row <= row0 + 1; ++row)
                for (int col = int(x / (size * 1.732)) - 1; col <= int(x / (size * 1.732)) + 1; ++col) {
                    double cx = col * size * 1.732 + (row & 1 ? size * 0.866 : 0);
                    double cy = row * size * 1.5;
                    double d = std::hypot(x - cx, y - cy);
                    if (d < best) best = d, best_col = col, best_row = row;
                }
            // The mask keeps the number from going negative for cells whose centre is left of or
            // above the picture: column -1, row 0 gives -7 & 0xFF = 249, hence ramp 4.
            int cell = (best_col * 7 + best_row * 3) & 0xFF;
            // The hash depends on the cell alone, so all pixels of a cell agree on whether it
            // takes the flowing colours.
            if (hash01(best_col, best_row, 3) < 0.12) {
                picture.image.at(x, y) = flow_pixel(best / (size * 2), x, y);
                continue;
            }
            double light = smooth01(1.05 - best / size);
            picture.image.at(x, y) = ramp_pixel(ramps[cell % 5], 0.15 + 0.8 * light, x, y);
        }
}

void checker_floor(IndexedPicture& picture) {
    const int horizon = 80;
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            if (y < horizon) {
                picture.image.at(x, y) = flow_pixel(y / 170.0 + 0.05, x, y);
                continue;
            }
            // The added 6 avoids a division by zero on the horizon row. Depth falls from 900 / 6 =
            // 150 there to 900 / 125 = 7.2 on the last row.
            double depth = 900.0 / (y - horizon + 6);
            double wx = (x - 160.0) * depth / 160.0;
            // Rounding down rather than towards zero keeps the squares on both sides of the middle
            // column the same width, and & 1 gives 0 or 1 for negative sums too.
            int cell = (int(std::floor(wx / 3)) + int(std::floor(depth / 3))) & 1;
            double light = 0.75 * smooth01(1.1 - depth / 160);
            picture.image.at(x, y) = ramp_pixel(cell ? ramp_red : ramp_yellow, light, x, y);
        }
}

void circuit(IndexedPicture& picture) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x)
            picture.image.at(x, y) = ramp_pixel(ramp_teal, 0.1 + 0.12 * dither_threshold(x / 4, y / 4), x, y);
    const int step = 16;
    Random random(8);
    for (int gy = 0; gy <= screen_height / step; ++gy)
        for (int gx = 0; gx <= screen_width / step; ++gx) {
            Point a{gx * step + 8.0, gy * step + 8.0};
            // Each node uses two random numbers whether or not it gets a track, so changing the
            // 0.75 adds or removes tracks without turning the others.
            double turn = random.uniform();
            Point b = turn < 0.5 ? Point{a.x + step, a.y} : Point{a.x, a.y + step};
            if (random.uniform() < 0.75) {
                // A wide dark line under a narrow bright one gives the track its darker edges.
                draw_line(picture.image, a, b, 4, uint8_t(kit_colour(ramp_lime, 3)));
                draw_line(picture.image, a, b, 2, uint8_t(kit_colour(ramp_lime, 8)));
            }
        }
    // The pads need a pass of their own after all tracks, or a later node's track would run over
    // them.
    for (int gy = 0; gy <= screen_height / step; ++gy)
        for (int gx = 0; gx <= screen_width / step; ++gx) {
            // Nodes of the last column and row lie at x = 328 and y = 200, so the pixel loop
            // checks its bounds; a pad in the bottom row shows only its upper part.
            if (hash01(gx, gy, 81) < 0.3) {
                double cx = gx * step + 8.0, cy = gy * step + 8.0;
                for (int y = int(cy) - 5; y <= int(cy) + 5; ++y)
                    for (int x = int(cx) - 5; x <= int(cx) + 5; ++x)
                        if (x >= 0 && x < 320 && y >= 0 && y < 200 && std::hypot(x - cx, y - cy) < 5)
                            picture.image.at(x, y) = flow_pixel(std::hypot(x - cx, y - cy) / 10 + hash01(gx, gy, 2), x,
                                                                y);
            }
        }
}

void moire(IndexedPicture& picture) {
    for (int y = 0; y < screen_height; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double d1 = std::hypot(x - 110.0, y - 90.0), d2 = std::hypot(x - 215.0, y - 115.0);
            // The sum of two waves lies between -2 and 2. Its zero crossings become thin flowing
            // lines, and elsewhere the light runs from 0.05 to 0.95.
            double v = std::sin(d1 / 4.0) + std::sin(d2 / 4.0);
            if (std::fabs(v) < 0.08) {
                picture.image.at(x, y) = flow_pixel((d1 + d2) / 400.0, x, y);
                continue;
            }
            double light = 0.5 + 0.45 * v / 2;
            picture.image.at(x, y) = ramp_pixel(v > 0 ? ramp_magenta : ramp_pink, light, x, y);
        }
}

}  // namespace

IndexedPicture shape_background(int n) {
    IndexedPicture picture = kit_picture(screen_width, screen_height);
    switch (n) {
        case 1: tunnel_rings(picture); break;
        case 3: sunburst(picture); break;
        case 4: chevrons(picture); break;
        case 5: nebula(picture); break;
        case 6: hex_cells(picture); break;
        case 7: checker_floor(picture); break;
        case 8: circuit(picture); break;
        // Number 2 has no case of its own and lands here, as does any number not listed.
        default: moire(picture); break;
    }
    // The upper colours shown as the first of the 2D schemes, as the show first reveals them.
    Palette scheme = show_scheme(0);
    // Entries 0 to 45 of the scheme move up to 210 to 255; the entries below 210, which the ramps
    // use, stay the kit's.
    for (int i = 210; i < 256; ++i) picture.palette[i] = scheme[i - 210];
    return picture;
}

// ---- floor ----------------------------------------------------------------------------------

IndexedPicture floor_picture() {
    IndexedPicture picture = kit_picture(screen_width, screen_height);
    // This replaces the palette set by kit_picture, so the sky's ramp indices below are shown
    // through the floor scheme.
    picture.palette = floor_scheme(0);
    const int horizon = 72;
    // Sky: a dusk gradient through the kit's ramps with a glow at the horizon.
    for (int y = 0; y < horizon; ++y)
        for (int x = 0; x < screen_width; ++x) {
            double t = double(y) / horizon;
            // Indigo brightens from 0.1 to 0.54 over the upper 55 hundredths of the sky, then
            // magenta starts again at 0.15 and reaches about 0.87 at the horizon.
            uint8_t c = t < 0.55 ? ramp_pixel(ramp_indigo, 0.1 + t * 0.8, x, y)
                                 : ramp_pixel(ramp_magenta, (t - 0.55) * 1.6 + 0.15, x, y);
            picture.image.at(x, y) = c;
        }
    // The sun: fixed colour 253, striped by the sky.
    for (int y = 20; y < horizon; ++y)
        for (int x = 120; x < 200; ++x) {
            double d = std::hypot(x - 160.0, (y - 62.0) * 1.1);
            // Below row 44 every third group of three rows is left as sky: rows 45 to 47, 54 to 56
            // and 63 to 65. The loop's end at the horizon cuts off the bottom of the disc.
            if (d < 38 && !(y > 44 && (y / 3) % 3 == 0)) picture.image.at(x, y) = 253;
        }
    for (int x = 0; x < screen_width; ++x) picture.image.at(x, horizon) = 253;
    // Floor: the depth of each row decides its band (band 0 nearest, at the bottom) and the
    // stripe offset within it, so the cycling bands run towards the viewer at their own speeds.
    for (int y = horizon + 1; y < screen_height; ++y) {
        double t = double(y - horizon) / (screen_height - horizon);  // 0 at the horizon
        // The added 0.02 limits the depth near the horizon: about 36 on the first floor row and
        // just under 1 on the last.
        double depth = 1.0 / (t + 0.02);
        int band = std::clamp(int((1 - t) * band_count), 0, band_count - 1);
        for (int x = 0; x < screen_width; ++x) {
            double wx = (x - 160.0) / 160.0 * depth;
            // The remainder of a negative number is zero or negative in C++, so the next line
            // lifts it into 0 to band_length - 1: -3 becomes band_length - 3.
            int offset = int(std::floor(-depth * 5.0)) % band_length;
            if (offset < 0) offset += band_length;
            // Grid lines lie at whole values of wx. One pixel is depth / 160 wide in wx, so a
            // tolerance that grows with depth keeps a line just under two pixels to each side in
            // every row.
            bool grid = std::fabs(wx - std::round(wx)) < 0.012 * depth;
            // Each band owns band_length consecutive colours, so cycling one band's entries leaves
            // the others still.
            picture.image.at(x, y) = grid ? 252 : uint8_t(band_first_colour + band * band_length + offset);
        }
    }
    return picture;
}

// ---- backdrops --------------------------------------------------------------------------------

Image backdrop_pattern(int k, int width, int height) {
    Image image(width, height);
    // Each k turns the pattern by 10 degrees. At k = 6 it has turned 60 degrees and matches k = 0,
    // so six frames loop without a jump.
    const double turn = k * (2 * M_PI / 6) / 6;  // a sixth of the six-fold symmetry per frame
    // Distances are brought to a height of 200 lines, so a picture of another height shows the
    // same pattern at its own resolution.
    const double scale = 200.0 / height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            double dx = (x - width / 2.0) * scale, dy = (y - height / 2.0) * scale * 1.2;
            double r = std::hypot(dx, dy);
            double a = angle_of(dx, dy) - turn;
            double petal = std::cos(6 * a + r / 18.0);
            double swirl = std::cos(6 * a - r / 11.0);
            int ramp = petal > 0 ? (swirl > 0 ? ramp_yellow : ramp_orange) : (swirl > 0 ? ramp_sky : ramp_blue);
            double light = 0.25 + 0.7 * std::fabs(petal * swirl) + 0.2 * smooth01(1 - r / 120);
            // The first clamp is needed because light can reach 1.15; the second factor darkens
            // the picture beyond r = 78.
            image.at(x, y) = ramp_pixel(ramp, smooth01(light) * smooth01(1.3 - r / 260), int(x), int(y));
        }
    return image;
}

IndexedPicture texture_backdrop(int k) {
    IndexedPicture picture = kit_picture(screen_width, screen_height);
    picture.image = backdrop_pattern(k, screen_width, screen_height);
    return picture;
}

// ---- pan picture --------------------------------------------------------------------------

IndexedPicture pan_picture() {
    IndexedPicture picture;
    picture.image = Image(520, 400);
    picture.palette = pan_scheme(0);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 520; ++x) {
            double dx = x - 260.0, dy = y - 200.0;
            double r = std::hypot(dx, dy);
            double a = angle_of(dx, dy);
            // Across the angle's jump the second term changes by 4 and the last sine by three full
            // periods, so the fractional part taken below shows no seam.
            double p = r / 70.0 + 4 * a / (2 * M_PI) + 0.35 * std::sin(x / 37.0) * std::sin(y / 29.0) +
                       0.25 * std::sin(r / 23.0 - a * 3);
            double v = frac(p) * 256;
            int base = int(v);
            // The fraction is dithered into the next colour. A value of 255.7 may round up to 256,
            // which the mask below turns into colour 0, so the colours are treated as a ring.
            if (v - base > dither_threshold(x, y)) ++base;
            picture.image.at(x, y) = uint8_t(base & 0xFF);
        }
    return picture;
}

IndexedPicture palette_swatch(const Palette& palette) {
    IndexedPicture picture;
    picture.image = Image(16, 16);
    picture.palette = palette;
    // Entry i sits at column i % 16 and row i / 16, so entry 37 is at column 5, row 2.
    for (int i = 0; i < 256; ++i) picture.image.at(i % 16, i / 16) = uint8_t(i);
    return picture;
}

}  // namespace content
