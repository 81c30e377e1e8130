// The spans of a small triangle's rows, sixteen rows at a time, for processors with 512-bit
// vectors. Each row's first column is, as the sides' walk has it, the ceiling of the crossing
// of the row's pixel centres with the left edges (the latest of them) and its end that with
// the right edges (the earliest): here worked out for every row at once, in lanes, and only
// the rows that hold pixels handed back, so that a sliver's rows between pixel centres cost
// nothing and no side is started with a division.
#pragma once

#include <cstdint>

namespace machine::kit3d::lanes {

// Whether the processor has the instructions covered_rows needs.
bool processor_has_lanes();

// The rows that may be drawn at most, and the largest size, in 1/16 pixel, of a triangle whose
// rows are worked out in lanes: within them every sum below fits 32 bits, and a crossing
// estimated in floats is within one column of the true one.
constexpr int rows_in_lanes = 16;
constexpr int64_t lanes_triangle_size = 32 * 16;

// A triangle's edges relative to its first row and column (the clipped ones), 1/16 pixel: x
// and y of each edge's start less 16 * column_first and 16 * row_first, and its direction.
// Horizontal edges bound rows only and are left out.
struct LaneSides {
    int rows;     // rows to look at: row_first to row_first + rows - 1, at most rows_in_lanes
    int columns;  // columns that may hold pixels: column_first to column_first + columns - 1
    int left_count = 0, right_count = 0;
    int32_t left_dx[2], left_dy[2], left_x[2], left_y[2];
    int32_t right_dx[2], right_dy[2], right_x[2], right_y[2];
};

// The rows that hold pixels, in order: each counted from row_first, its first column counted
// from column_first, and how many.
struct CoveredRows {
    alignas(64) int32_t row[rows_in_lanes];
    alignas(64) int32_t first[rows_in_lanes];
    alignas(64) int32_t count[rows_in_lanes];
};

// Fills `out` and says how many rows hold pixels. Only where processor_has_lanes().
int covered_rows(const LaneSides& sides, CoveredRows* out);

}  // namespace machine::kit3d::lanes
