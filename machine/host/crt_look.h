// The crt look: the display as a 31 kHz VGA monitor showed its double-scanned 320 x 200 mode,
// drawn at any output size. Each display row is two scan lines (one, on outputs too small to
// part them) whose light falls off towards the gaps between them, the beam wider for bright
// values than for dark ones; each edge between two columns is softened over a third of a
// column; bright areas glow a little; a grille of red, green and blue stripes shows where the
// output is wide enough for it. The light is added up in linear light and written as sRGB.
// The window, the recorders and the page all draw it with this one class, so that each shows
// the same pixels at the same size.
#pragma once

#include <cstdint>
#include <vector>

namespace machine::host {

// How the 32-bit pixels are laid out: argb is 0xAARRGGBB in a word (SDL's ARGB8888, and
// ffmpeg's bgra in a little-endian memory); rgba_bytes is red, green, blue, alpha in memory
// (a canvas's image data).
enum class PixelOrder { argb, rgba_bytes };

// Output rows per display row below which the scan lines could only beat with the output's
// rows: there the look falls back to sharp pixels.
constexpr int crt_least_rows_per_row = 3;
// Output rows per display row from which its two scan lines are drawn apart (2.5 output rows
// each); below, the two are drawn as one.
constexpr int crt_double_lines_rows_per_row = 5;
// Output columns per display column from which the grille is drawn: below, its stripes would
// be finer than the column they colour.
constexpr int crt_grille_columns_per_column = 5;

// The look's model.
namespace crt_model {
// The beam's height, as the standard deviation of its profile in scan-line pitches: a dark
// value's beam is thin, leaving dark gaps; a bright one's nearly fills them.
constexpr double dark_beam = 0.20;
constexpr double bright_beam = 0.38;
// Each output row takes the light that falls on it (area sampling) through a slight blur of
// this many output pixels, so that scan lines too fine for the output fade out evenly
// instead of beating with its rows.
constexpr double row_blur = 0.45;
// The beam's softening across: each edge between two columns becomes a smooth ramp this many
// columns wide, and no colour spreads further.
constexpr double edge_ramp = 1.0 / 3;
// The glow: this share of the bright part of each value's light, spread with a standard
// deviation of this many display columns (the same distance down). Smooth as it is, it is
// worked out at half the display's size (each value the mean of 2 x 2), blurred there with
// this many taps either side, and brought back to 320 columns by linear interpolation.
constexpr double glow_share = 0.07;
constexpr double glow_spread = 1.5;
constexpr int glow_radius = 3;
// The grille: each output column keeps its own primary whole and the other two at 7/8 of
// their sRGB value, about 3/4 of their light; the light lost is given back to all three
// before they are written, within what the output holds.
constexpr double grille_other_light = 0.745;
}  // namespace crt_model

// Whether an output of this size shows the crt look (at least 600 rows for the 200).
bool crt_look_fits(int width, int height);

class CrtLook {
public:
    // Draws display memory (320 x 200 colour indices) through the DAC (6-bit components) as
    // the crt look at width x height into `out`, rows pitch_pixels apart. The size must fit
    // (crt_look_fits). The first call at a size works out that size's tables.
    void draw(const uint8_t* pixels, const uint8_t* dac, int width, int height, uint32_t* out, int pitch_pixels,
              PixelOrder order);

private:
    // What output row y takes from the display: up to three rows' scan lines, each row's
    // dark part and bright part with a weight of their own, and the glow between two of its
    // rows (of the 100).
    struct RowPlan {
        int first_row = 0, rows = 0;
        uint16_t dark[3] = {}, bright[3] = {};
        int glow_row = 0;
        uint16_t glow[2] = {};
    };

    void plan_for(int width, int height, PixelOrder order);
    void take_frame(const uint8_t* pixels, const uint8_t* dac);
    void blur_glow();
    void sum_row(const RowPlan& plan, uint16_t* light) const;
    template <int taps>
    void sum_rows(const RowPlan& plan, uint16_t* light) const;
    template <PixelOrder order, bool with_grille>
    void write_row(const uint16_t* light, uint32_t* out);

    int planned_width = 0, planned_height = 0;
    PixelOrder planned_order = PixelOrder::argb;
    bool grille = false;
    int ramps = 0;                           // the most output columns an edge falls on
    std::vector<RowPlan> row_plans;          // one per output row
    // Per display column c, in the order of the output columns: how many fall on the edge
    // between c - 1 and c (each the light of the two mixed by one ramp's weights), then how
    // many take c's colour alone.
    std::vector<uint16_t> edge_columns, run_columns;
    std::vector<uint16_t> ramp_weights;      // per ramp, per display value: the column's share against the one before, of 65536
    std::vector<uint16_t> glow_across, glow_down;  // the glow's kernels, weights of 65536
    std::vector<uint32_t> grille_masks;      // per output column, when the grille is drawn

    // Per frame, at the display's size, three values (red, green, blue) a pixel: each value v
    // in linear light split as v (1 - v) and v * v, of 65535; and the glow of the second, at
    // half the size (small, with room of nothing around it; blurred across, then down) and
    // then at 320 columns for each of its 100 rows.
    std::vector<uint16_t> dark, bright, glow_small, glow_across_done, glow_down_done, glow;
    // Per output row, 320 x 3 values of output light (16384 is 1): the display columns', and
    // each ramp's mix of each column with the one before it.
    std::vector<uint16_t> row_light, ramp_light;
    std::vector<uint32_t> column_pixels;  // the display columns' output pixels
};

}  // namespace machine::host
