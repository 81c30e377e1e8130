// The fast rasterizer's work done sixteen at a time in vector lanes: a triangle's spans row by
// row, small triangles' set-up, and the start of each row's span of a triangle divided by depth. Each lane gets the
// very bits the one-at-a-time code gives. The lanes are written once and compiled for each
// vector target (raster_lanes.cpp); the rasterizer calls them through the LaneFunctions of the
// widest target the processor has, chosen once at start-up.
//
// The spans of a triangle's rows, sixteen rows at a time. Each row's first column is, as the sides' walk has it, the
// ceiling of the crossing of the row's pixel centres with the left edges (the latest of them) and its end that with the
// right edges (the earliest): here worked out for every row at once, in lanes, and only the rows that hold pixels
// handed back, so that a sliver's rows between pixel centres cost nothing and no side is started with a division.
#pragma once

#include <cstdint>
#include <vector>

namespace machine::kit3d::lanes {

// Rows worked out at once, and the largest size, in 1/16 pixel, of a triangle whose rows are
// worked out in lanes: within it every sum below fits 32 bits, and a crossing estimated in
// floats is within a column of the true one wherever it lies among the triangle's columns.
constexpr int rows_in_lanes = 16;
constexpr int64_t lanes_sides_size = 512 * 16;

// A triangle's three edges (counter-clockwise as the set-up orders them) relative to its first
// row and column (the clipped ones), 1/16 pixel: x and y of each edge's start less
// 16 * column_first and 16 * row_first, and its direction. An edge with dy < 0 is a left one,
// with dy > 0 a right one; a horizontal one bounds rows only and is left to the rows given.
struct LaneSides {
    int rows;        // rows to look at, from row_first on
    int columns;     // columns that may hold pixels: column_first to column_first + columns - 1
    int32_t dx[3], dy[3], x[3], y[3];
};

// The sides of a triangle of snapped vertices x, y (1/16 pixel, in the set-up's order) over
// its columns and rows.
inline LaneSides lane_sides(const int32_t x[3], const int32_t y[3], int column_first, int column_last, int row_first,
                            int row_last) {
    LaneSides sides;
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        sides.dx[e] = x[b] - x[e], sides.dy[e] = y[b] - y[e];
        sides.x[e] = x[e] - 16 * column_first, sides.y[e] = y[e] - 16 * row_first;
    }
    sides.columns = column_last - column_first + 1;
    sides.rows = row_last - row_first + 1;
    return sides;
}

// Sixteen rows of a triangle, a chunk of its rows: which of them hold pixels (bit r for the
// chunk's row r), and for each of those its first column counted from column_first and how
// many pixels it holds.
struct CoveredRows {
    alignas(64) int32_t first[rows_in_lanes];
    alignas(64) int32_t count[rows_in_lanes];
    uint32_t held;
};
// Enough for any triangle whose sides the lanes take, sixteen rows each.
constexpr int most_row_chunks = int(lanes_sides_size / 16 / rows_in_lanes) + 2;

// Up to sixteen triangles set up at once, lane by lane as the one-at-a-time set-up and the
// fast rasterizer's start make them, for those of them that the lanes take: those whose sides
// they take (no more than lanes_sides_size across and down) and whose values are all ordinary
// (no texture place beyond 2^31 turns). Lane k is triangle k.
constexpr int batch_size = 16;
struct SetUpBatch {
    uint32_t taken;                   // bit k: triangle k set up here (else it is drawn one at a time)
    uint32_t drawn;                   // of those, the ones with pixel centres to draw (rows left)
    uint32_t straight, light_inside;  // of those, the ones whose texture is stepped straight and
                                      // whose light plane holds
    alignas(64) int32_t X[3][batch_size], Y[3][batch_size];           // snapped and ordered, 1/16 pixel
    alignas(64) int32_t row_first[batch_size], row_last[batch_size];  // clipped, and rows on a
                                                                      // bottom edge left out
    alignas(64) int32_t column_first[batch_size], column_last[batch_size];
    alignas(64) float x0[batch_size], y0[batch_size];
    // The planes of 1/depth, u/depth, v/depth and light.
    alignas(64) float base[4][batch_size], ddx[4][batch_size], ddy[4][batch_size];
    // The fixed-point planes of light and of the straight texture's turns (0.32), anchored at
    // the first row and column.
    alignas(64) uint32_t level[3][batch_size], across[3][batch_size], down[3][batch_size];
    // The rows that hold pixels of each drawn one of no more than rows_in_lanes rows (bit k
    // of `few_rows`), as covered_rows gives them, side by side: triangle k's row r begins
    // few_first[r * batch_size + k] columns from its first and holds few_count[...] pixels,
    // and bit r of few_held[k] says whether it holds any; those whose texture is divided by
    // depth (whose walk takes a chunk of rows in lanes) have them in covered[k] too. The
    // others' are worked out as they are drawn.
    uint32_t few_rows;
    CoveredRows covered[batch_size];
    alignas(64) int32_t few_first[rows_in_lanes * batch_size], few_count[rows_in_lanes * batch_size];
    alignas(64) uint32_t few_held[batch_size];
};

// A triangle whose texture is divided by depth, for the starts of its rows' spans: its planes
// (1/depth, u/depth, v/depth), its first column and the planes' origin less the centres of its
// first column and row, its light plane in 16.16 anchored at its first row and column, and
// the texture's down shift.
struct PerspectiveRows {
    float base[3], ddx[3], ddy[3];
    float centre_less_x0, first_row_less_y0;
    int column_first;
    uint32_t level_at0, level_dx, level_dy;
    bool light_inside;  // else each level is held inside the colour map
    int down_shift;
};
// Each row's span of a chunk of sixteen rows, started as the perspective walk starts a span:
// 1/depth and the light level at its first pixel; and run by run, each of rows_in_lanes
// pixels but the last, the texture at the run's first pixel and per pixel (packed: across
// above down), from the divide at the first pixel's centre and past the last, and the planes
// (1/depth, u/depth, v/depth) where the next run starts. Only the rows that hold pixels.
struct RowStarts {
    alignas(64) float z[rows_in_lanes];
    alignas(64) int32_t level[rows_in_lanes];
    alignas(64) uint64_t start[rows_in_lanes], step[rows_in_lanes];
    alignas(64) float planes[3][rows_in_lanes];
};
// What the set-up needs of the target and the surface.
struct BatchTarget {
    int clip_x0, clip_y0, clip_x1, clip_y1;
    bool texels;
    float width, height;
};

// The lanes of one vector target.
struct LaneFunctions {
    const char* target;  // its name, as the vector library gives it ("AVX2")
    // The rows of `sides` that hold pixels, sixteen a chunk, into as many chunks as they fill.
    void (*covered_rows)(const LaneSides& sides, CoveredRows* chunks);
    // Sets up triangles[0 .. count - 1] (count at most batch_size), each three vertices of six
    // floats (x, y, 1/depth, u, v, light), `stride` floats from one triangle to the next, and
    // grows `touched` (x0, y0, x1, y1) to hold what those taken may draw.
    void (*set_up_batch)(const BatchTarget& target, const float* triangles, int stride, int count, SetUpBatch* out,
                         int* touched);
    // The starts of the spans of chunk `chunk` (its rows from 16 * chunk on) of a triangle
    // whose texture is divided by depth, and their first runs.
    void (*perspective_rows)(const PerspectiveRows& triangle, const CoveredRows& rows, int chunk, RowStarts* starts);
    // The next runs of the rows `rows` (bit r: row r) of those spans, `done` pixels of each
    // drawn before, of the rows' `count` pixels.
    void (*perspective_runs)(const PerspectiveRows& triangle, uint32_t rows, int done, const int32_t* count,
                             RowStarts* starts);
};

// The widest target of this processor, chosen on the first call; none (nullptr) where it has
// no target with lanes, and then the one-at-a-time paths do all.
const LaneFunctions* best_lanes();
// Every target of this processor that has lanes, widest first, for tests and measurements.
std::vector<const LaneFunctions*> lane_targets();

}  // namespace machine::kit3d::lanes
