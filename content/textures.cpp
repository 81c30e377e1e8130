// Procedural textures: still ones for slots 0 to 2, ten-frame loops for slot 3 that read
// well swung back and forth, and six frames that match the texture backdrops.
#include "textures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "backgrounds.h"
#include "canvas.h"
#include "kit3d/kit_palette.h"
#include "noise.h"
#include "palettes.h"

namespace content {

using namespace machine::kit3d;

namespace {

// Floors rather than truncates, so negative input wraps into [0, 1) too: -0.25 gives 0.75. The
// painters that feed it angles from atan2, which run from -pi to pi, rely on that.
double frac(double v) { return v - std::floor(v); }
double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// A frame painter: pixel (x, y) of frame f, with u, v in [0, 1).
using Painter = std::function<uint8_t(double u, double v, int x, int y, int frame)>;

// Each of the 4 x 4 cells takes its ramp from its diagonal, and a diamond inside it sits two ramps
// further on: in cell 3 the surround is violet and the diamond (3 + 2) % 4 = 1, gold.
uint8_t tiles(double u, double v, int x, int y, int) {
    double du = frac(u * 4) - 0.5, dv = frac(v * 4) - 0.5;
    int cell = int(u * 4) + int(v * 4);
    double diamond = std::fabs(du) + std::fabs(dv);
    static const int ramps[] = {ramp_red, ramp_gold, ramp_cyan, ramp_violet};
    int ramp = ramps[(cell + (diamond < 0.3 ? 2 : 0)) % 4];
    return ramp_pixel(ramp, 0.95 - diamond * 0.9, x, y);
}

uint8_t checker(double u, double v, int, int, int) {
    bool dark = (int(u * 8) + int(v * 8)) & 1;
    return uint8_t(dark ? kit_colour(ramp_blue, 4) : kit_colour(ramp_grey, 10));
}

uint8_t sky_ground(double, double v, int x, int y, int) {
    if (v < 0.5) return ramp_pixel(ramp_sky, 0.35 + v * 1.3, x, y);
    return ramp_pixel(ramp_brown, 0.9 - (v - 0.5) * 1.5, x, y);
}

// The sine bends the horizon by up to 0.03. Above it the steel brightens towards the thin light
// line, and below it the grey darkens again.
uint8_t chrome(double u, double v, int x, int y, int) {
    double band = v + 0.03 * std::sin(u * 12);
    if (band < 0.48) return ramp_pixel(ramp_steel, 0.3 + band * 1.4, x, y);
    if (band < 0.52) return uint8_t(kit_colour(ramp_grey, 10));
    return ramp_pixel(ramp_grey, 0.55 - (band - 0.52) * 0.9, x, y);
}

uint8_t hot_spot(double u, double v, int x, int y, int) {
    double d = std::hypot(u - 0.5, v - 0.5) * 2;
    if (d < 0.45) return ramp_pixel(ramp_yellow, 1.0 - d, x, y);
    return ramp_pixel(ramp_red, 1.1 - d * 0.9, x, y);
}

uint8_t marble(double u, double v, int x, int y, int) {
    double n = fractal_noise(u * 5, v * 5, 171, 4);
    // The power of 0.4 lifts all but the lowest values, which keeps the dark veins thin: 0.1
    // becomes about 0.4, a brightness near 0.52.
    double vein = std::fabs(std::sin((u + v) * 9 + n * 7));
    return ramp_pixel(ramp_violet, 0.2 + 0.8 * std::pow(vein, 0.4), x, y);
}

uint8_t rainbow(double u, double v, int x, int y, int) {
    static const int ramps[] = {ramp_red, ramp_orange, ramp_yellow, ramp_green, ramp_cyan, ramp_blue, ramp_violet};
    // u + v stays below 2, so s stays below 7 and the diagonal passes through each ramp once.
    double s = (u + v) * 3.5;
    return ramp_pixel(ramps[int(s) % 7], 0.4 + 0.6 * std::sin(frac(s) * M_PI), x, y);
}

uint8_t gold_glint(double u, double v, int x, int y, int) {
    double d = std::hypot(u - 0.35, v - 0.3) * 2;
    return ramp_pixel(ramp_gold, clamp01(1.05 - d * 0.8), x, y);
}

uint8_t green_grid(double u, double v, int x, int y, int) {
    double gu = std::fabs(frac(u * 6) - 0.5), gv = std::fabs(frac(v * 6) - 0.5);
    double line = std::max(gu, gv);
    return line > 0.42 ? uint8_t(kit_colour(ramp_lime, 9)) : ramp_pixel(ramp_green, 0.15 + (0.5 - line) * 0.6, x, y);
}

// ---- ten-frame loops ---------------------------------------------------------------

uint8_t gear(double u, double v, int x, int y, int f) {
    double dx = u - 0.5, dy = v - 0.5;
    double r = std::hypot(dx, dy) * 2;
    double a = std::atan2(dy, dx) + f * (2 * M_PI / 12) / 10;  // one tooth per ten frames
    double tooth = frac(a / (2 * M_PI) * 12) < 0.5 ? 0.86 : 0.72;
    // The hub is tested first, since its radius also passes the tooth and spoke tests below.
    if (r < 0.2) return uint8_t(kit_colour(ramp_steel, 2));
    if (r < tooth) {
        bool spoke = r < 0.55 && frac(a / (2 * M_PI) * 6) < 0.2;
        return ramp_pixel(spoke ? ramp_grey : ramp_steel, spoke ? 0.9 : 0.4 + 0.5 * (1 - r), x, y);
    }
    return ramp_pixel(ramp_brown, 0.2 + 0.15 * std::sin(u * 40), x, y);
}

uint8_t spinning_flower(double u, double v, int x, int y, int f) {
    double dx = u - 0.5, dy = v - 0.5;
    double r = std::hypot(dx, dy) * 2;
    // A sixth of a turn over ten frames is one petal, so a frame 10 would equal frame 0. The r
    // term in the cosine bends the petals into spirals.
    double a = std::atan2(dy, dx) - f * (2 * M_PI / 6) / 10;
    double petal = std::cos(6 * a + r * 5);
    return ramp_pixel(petal > 0 ? ramp_magenta : ramp_indigo, 0.3 + 0.65 * std::fabs(petal), x, y);
}

uint8_t bumps(double u, double v, int x, int y, int f) {
    // By this sine the pulse is 0.5 at frames 0 and 9 and nearly 1 at frames 4 and 5, so a bump's
    // radius grows from 0.75 to almost 1 and shrinks back.
    double pulse = 0.5 + 0.5 * std::sin(f * M_PI / 9);  // 0..9 is one rise: a swing reads as breathing
    double du = frac(u * 4) - 0.5, dv = frac(v * 4) - 0.5;
    double d = std::hypot(du, dv) * 2;
    double height = clamp01(1 - d / (0.5 + 0.5 * pulse));
    double light = 0.15 + 0.85 * height * (0.6 + 0.4 * (dv < 0 ? 1 : 0.5));
    return ramp_pixel(ramp_orange, light, x, y);
}

uint8_t scrolling_stripes(double u, double v, int x, int y, int f) {
    double s = v * 5 + f / 10.0;  // moves one stripe over the ten frames
    int stripe = int(std::floor(s));
    double light = 0.25 + 0.75 * std::sin(frac(s) * M_PI);
    (void)u;
    return ramp_pixel(stripe % 2 ? ramp_cyan : ramp_teal, light, x, y);
}

uint8_t eye(double u, double v, int x, int y, int f) {
    double look = (f - 4.5) / 4.5 * 0.14;  // the pupil travels from left to right
    double dx = u - 0.5, dy = (v - 0.5) * 1.6;
    // Scaling dy by 1.6 makes the white an ellipse, 0.4 to each side but 0.25 up and down. The
    // iris, 0.16 in radius and shifted by at most 0.14, stays inside it.
    double white = dx * dx + dy * dy;
    if (white > 0.16) return ramp_pixel(ramp_skin, 0.55 + 0.3 * v, x, y);
    double pr = std::hypot(u - 0.5 - look, v - 0.5);
    if (pr < 0.07) return uint8_t(kit_colour(ramp_grey, 0));
    if (pr < 0.16) return ramp_pixel(ramp_green, 0.4 + pr * 3, x, y);
    return ramp_pixel(ramp_grey, 0.95 - white * 1.5, x, y);
}

uint8_t tornado(double u, double v, int x, int y, int f) {
    double dx = u - 0.5, dy = v - 0.5;
    double r = std::hypot(dx, dy) * 2;
    double a = std::atan2(dy, dx);
    // Three whole arms per turn hide the jump of atan2 at pi. The second term winds them tighter
    // towards the centre, where the 0.25 keeps it at 6 or less, and ten frames advance the pattern
    // by one full arm.
    double twist = a * 3 / (2 * M_PI) + 1.5 / (r + 0.25) + f * 0.1;
    double arm = std::sin(frac(twist) * M_PI);
    return ramp_pixel(ramp_sky, clamp01(0.15 + 0.85 * arm * (1.2 - r)), x, y);
}

struct Entry {
    TextureFile file;
    Painter painter;
};

// Built on first use and kept, so pointers into it stay valid. An empty painter marks the texture
// whose frames come from the backdrops.
const std::vector<Entry>& entries() {
    static const std::vector<Entry> list = {
        {{"tex111.bmp", 128, 1}, tiles},
        {{"check.bmp", 64, 1}, checker},
        {{"tex91.bmp", 128, 1}, sky_ground},
        {{"tex181.bmp", 128, 1}, chrome},
        {{"tex161.bmp", 128, 1}, hot_spot},
        {{"tex171.bmp", 128, 1}, marble},
        {{"tex151.bmp", 128, 1}, rainbow},
        {{"tex131.bmp", 128, 1}, gold_glint},
        {{"tex101.bmp", 128, 1}, green_grid},
        {{"machinrw.bmp", 64, 10}, gear},
        {{"rtexan10.bmp", 64, 10}, spinning_flower},
        {{"bumptext.bmp", 64, 10}, bumps},
        {{"cylitext.bmp", 64, 10}, scrolling_stripes},
        {{"eyecube2.bmp", 64, 10}, eye},
        {{"tornadrw.bmp", 64, 10}, tornado},
        {{"rtexan.bmp", 128, backdrop_count}, nullptr},
    };
    return list;
}

}  // namespace

const std::vector<TextureFile>& texture_files() {
    static const std::vector<TextureFile> files = [] {
        std::vector<TextureFile> list;
        for (const Entry& e : entries()) list.push_back(e.file);
        return list;
    }();
    return files;
}

// Looks the painter up by name but takes size and frame count from the argument. A name that is
// not in the list gets backdrop frames, as an empty painter does.
IndexedPicture texture_picture(const TextureFile& file) {
    IndexedPicture picture;
    picture.palette = kit_palette_8bit();
    picture.image = Image(file.size, file.size * file.frames);
    const Painter* painter = nullptr;
    for (const Entry& e : entries())
        if (e.file.name == file.name) painter = &e.painter;
    for (int f = 0; f < file.frames; ++f) {
        // The pointer must be tested before the function it points to, and calling an empty
        // std::function would throw.
        if (!painter || !*painter) {
            // Frame k shows backdrop k, so the shape and the screen behind it change together.
            Image frame = backdrop_pattern(f, file.size, file.size);
            // A frame is as wide as the whole picture, so its pixels form one unbroken run: frame
            // 2 at size 128 starts at pixel 32768, which is row 256.
            std::copy(frame.pixels.begin(), frame.pixels.end(),
                      picture.image.pixels.begin() + ptrdiff_t(f) * file.size * file.size);
            continue;
        }
        // Painters get y within the frame, while the row written is f * size + y: row 5 of frame 3
        // at size 64 lands on 197. Sampling at pixel centres keeps u and v strictly between 0 and
        // 1.
        for (int y = 0; y < file.size; ++y)
            for (int x = 0; x < file.size; ++x)
                picture.image.at(x, f * file.size + y) = (*painter)((x + 0.5) / file.size, (y + 0.5) / file.size, x, y,
                                                                    f);
    }
    return picture;
}

}  // namespace content
