// The triangle's sides, row by row, for the fast rasterizer: on each row, the first column
// whose pixel centre lies inside a side, exactly as the per-pixel edge test says, without a
// division per row.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>

#include "platform/check.h"

namespace machine::kit3d {

// The quotient rounded up and down from the one division's quotient (towards zero) and
// remainder, whatever the sign: no branch on it. b > 0. The division is done in Int, which
// must hold both: 32 bits for all but huge triangles, whose sides say so once (SideWalker).
template <class Int>
inline int64_t ceil_div(int64_t a, int64_t b) {
    MODE13_CHECK(b > 0, "divisor %lld", (long long)b);
    MODE13_CHECK(Int(a) == a && Int(b) == b, "%lld / %lld does not fit", (long long)a, (long long)b);
    const Int a_in = Int(a), b_in = Int(b);
    return (a_in / b_in) + (a_in % b_in > 0);
}

template <class Int>
inline int64_t floor_div(int64_t a, int64_t b) {
    MODE13_CHECK(b > 0, "divisor %lld", (long long)b);
    MODE13_CHECK(Int(a) == a && Int(b) == b, "%lld / %lld does not fit", (long long)a, (long long)b);
    const Int a_in = Int(a), b_in = Int(b);
    return (a_in / b_in) - (a_in % b_in < 0);
}

// ceil(N / D) for N growing by a fixed step each row, kept exact without a division per row:
// N = value * D - remainder, 0 <= remainder < D.
struct CeilingStepper {
    int64_t value, remainder, divisor, step_quotient, step_remainder;  // all set by start
    template <class Int>
    void start(int64_t numerator, int64_t step, int64_t d) {
        divisor = d;
        value = ceil_div<Int>(numerator, d);
        remainder = value * d - numerator;
        step_quotient = floor_div<Int>(step, d);
        step_remainder = step - step_quotient * d;
    }
    void next() {  // without a branch: which way it goes changes from row to row
        remainder -= step_remainder;
        int64_t borrow = remainder >> 63;  // -1 when the remainder went below 0
        remainder += divisor & borrow;
        value += step_quotient - borrow;
    }
};

// One side of the triangle, row by row: the ceiling of the crossing of its edge with the row
// of pixel centres. A side has one or two edges; where it has two, the lower one takes over
// below the vertex they share (there both give the same bound).
struct SideWalker {
    struct Edge {
        int64_t dx, dy, x, y;  // the edge's start and direction, 1/16 pixel
    };
    Edge edges[2];
    int count = 0;
    bool left = true;
    int switch_row = INT32_MAX;  // the row from which edges[1] holds
    bool fits_32 = true;         // whether the stepper's divisions may be done in 32 bits
    CeilingStepper stepper;

    void start_at(const Edge& e, int py) {
        if (fits_32) start_at<int32_t>(e, py);
        else start_at<int64_t>(e, py);
    }
    template <class Int>
    void start_at(const Edge& e, int py) {
        int64_t B = e.dx * (int64_t(py) * 16 + 8 - e.y) - e.dy * (8 - e.x);  // grows by 16 dx a row
        if (left) stepper.start<Int>(-B, -16 * e.dx, -16 * e.dy);
        else stepper.start<Int>(B, 16 * e.dx, 16 * e.dy);
    }
    void begin(int row_first) {
        if (count == 2) {
            // The upper edge ends at the shared vertex, the lowest y of the lower edge.
            if (std::min(edges[1].y, edges[1].y + edges[1].dy) < std::min(edges[0].y, edges[0].y + edges[0].dy))
                std::swap(edges[0], edges[1]);
            int64_t shared_y = std::max(edges[0].y, edges[0].y + edges[0].dy);
            switch_row = int(((shared_y - 8) >> 4) + 1);
        }
        start_at(count == 2 && row_first >= switch_row ? edges[1] : edges[0], row_first);
    }
    // Rows from `py` on follow the lower edge, when this side has one.
    void switch_at(int py) {
        if (py == switch_row) start_at(edges[1], py);
    }
};

}  // namespace machine::kit3d
