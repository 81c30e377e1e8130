// The lanes of raster_lanes.h, written once in portable vector operations and compiled for each
// target the library offers (SSE4, AVX2, AVX-512 and WebAssembly's 128-bit SIMD), the widest
// that the processor has chosen once at start-up. Sixteen rows, triangles or spans make one
// call whatever the target: a target of fewer lanes takes them in turn, as groups of its width.
//
// The rules each lane keeps, to get the one-at-a-time code's bits:
//   - float sums in the same order, with no multiply and add fused (the kit is built so);
//   - std::min(a, b) is b < a ? b : a and std::max(a, b) is a < b ? b : a, NaNs and all;
//   - the area, the light plane's test and the fixed-point anchors are summed in doubles;
//   - a conversion to an integer truncates, and each one's value lies within its range.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "kit3d/raster_lanes.cpp"
// SSSE3 lacks the 32-bit multiplies and minimums the lanes use; its processors take the
// one-at-a-time paths.
#ifndef HWY_DISABLED_TARGETS
#define HWY_DISABLED_TARGETS HWY_SSSE3
#endif
#include <hwy/foreach_target.h>  // before highway.h
#include <hwy/highway.h>

#include <climits>
#include <cstring>

#include "kit3d/colour_map.h"
#include "kit3d/raster.h"
#include "kit3d/raster_fixed.h"
#include "kit3d/raster_lanes.h"

HWY_BEFORE_NAMESPACE();
namespace machine::kit3d::lanes::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_SCALAR || HWY_TARGET == HWY_EMU128

// One lane at a time is what the one-at-a-time paths do, and faster.
const LaneFunctions* lane_functions() { return nullptr; }

#else

using D = hn::ScalableTag<float>;
using DI = hn::RebindToSigned<D>;
using DU = hn::RebindToUnsigned<D>;
using V = hn::Vec<D>;
using VI = hn::Vec<DI>;
using VU = hn::Vec<DU>;
using M = hn::Mask<D>;
using MI = hn::Mask<DI>;
constexpr D d;
constexpr DI di;
constexpr DU du;
constexpr int width = int(hn::MaxLanes(d));
static_assert(rows_in_lanes % width == 0 && batch_size % width == 0, "sixteen lanes are groups of the target's");

// A group's mask as bits, lane k as bit k, and back.
inline uint32_t bits_of(M m) {
    uint8_t bytes[8] = {};
    hn::StoreMaskBits(d, m, bytes);
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8;
}
inline uint32_t bits_of(MI m) { return bits_of(hn::RebindMask(d, m)); }
inline MI mask_of(uint32_t bits) {
    const uint8_t bytes[8] = {uint8_t(bits), uint8_t(bits >> 8)};
    return hn::LoadMaskBits(di, bytes);
}
// a <= b of integers (the library has < and > of them).
inline MI no_more(VI a, VI b) { return hn::Not(a > b); }
// Every lane, or none.
inline MI all_or_none(bool all) { return hn::MaskFromVec(hn::Set(di, all ? -1 : 0)); }

// Floats truncated to integers, for values within their range: on x86 the processor's own
// conversion, as the one-at-a-time code has it (the library's mends values beyond the range
// too, at four more operations, which none of these needs); elsewhere the library's.
inline VI truncated(V v) {
#if HWY_ARCH_X86
    typedef int32_t Ints __attribute__((vector_size(sizeof(v.raw))));
    return VI{(decltype(hn::Zero(di).raw))__builtin_convertvector(v.raw, Ints)};
#else
    return hn::ConvertTo(di, v);
#endif
}

// ceil(numerator / denominator) in each lane, denominator > 0 (and `reciprocal` 1 / it in a
// float): estimated in floats, then put right by the exact products. For the sizes allowed
// the estimate is within one of the true quotient wherever that lies among the triangle's
// columns; a crossing far outside them may be off by more, which the clamp to the columns
// does not see.
inline VI ceiling_quotient(VI numerator, VI denominator, V reciprocal) {
    const VI q = truncated(hn::Ceil(hn::ConvertTo(d, numerator) * reciprocal));
    // Too small: q * d < numerator, then one more. Too large: (q - 1) * d >= numerator, then
    // one less: q - 1, and back up where (q - 1) * d < numerator. (A true mask is -1.)
    const VI product = q * denominator;
    return (q - hn::Set(di, 1)) - hn::VecFromMask(di, product < numerator) -
           hn::VecFromMask(di, product - denominator < numerator);
}

// The rows of one triangle that hold pixels (see covered_rows), chunk by chunk, only the
// groups of rows that it has: each row's first column is, as the sides' walk has it, the ceiling of the crossing
// of the row's pixel centres with the left edges (the latest of them) and its end that with
// the right edges (the earliest). An edge's crossing term at a row's centres is
// B = dx * (16 row + 8 - y) - dy * (8 - x), the column of the crossing B / (16 dy).
void rows_covered(const LaneSides& t, CoveredRows* out) {
    // Each edge once for all its rows, in all chunks: a left edge (dy < 0) holds the columns from
    // ceil(-B / (-16 dy)) on, a right one (dy > 0) those before ceil(B / (16 dy)), and a
    // horizontal one bounds neither; the numerator's sign taken with its terms, and no branch
    // on which the edge is.
    int32_t step[3], start[3], denominator[3];
    float reciprocal[3];
    bool left[3], right[3];
    for (int e = 0; e < 3; ++e) {
        const int32_t dx = t.dx[e], dy = t.dy[e], x = t.x[e], y = t.y[e];
        const int32_t sign = (dy >> 31) | 1;
        step[e] = sign * 16 * dx;
        start[e] = sign * (dx * (8 - y) - dy * (8 - x));
        denominator[e] = 16 * (dy == 0 ? 1 : sign * dy);
        reciprocal[e] = 1.0f / float(denominator[e]);
        left[e] = dy < 0, right[e] = dy > 0;
    }
    for (int offset = 0; offset < t.rows; offset += rows_in_lanes, ++out) {
        uint32_t held = 0;
        for (int g = 0; g < rows_in_lanes && offset + g < t.rows; g += width) {
            const VI rows = hn::Iota(di, 0) + hn::Set(di, offset + g);
            VI first = hn::Zero(di), end = hn::Set(di, t.columns);
            for (int e = 0; e < 3; ++e) {
                const VI bound = ceiling_quotient(rows * hn::Set(di, step[e]) + hn::Set(di, start[e]),
                                                  hn::Set(di, denominator[e]), hn::Set(d, reciprocal[e]));
                first = hn::IfThenElse(all_or_none(left[e]), hn::Max(first, bound), first);
                end = hn::IfThenElse(all_or_none(right[e]), hn::Min(end, bound), end);
            }
            const VI count = end - first;
            held |= bits_of(hn::And(count > hn::Zero(di), hn::FirstN(di, size_t(t.rows - offset - g)))) << g;
            hn::Store(first, di, out->first + g);
            hn::Store(count, di, out->count + g);
        }
        out->held = held;
    }
}

// std::max and std::min of floats as the one-at-a-time code has them, NaNs and all.
inline V max_of(V a, V b) { return hn::IfThenElse(a < b, b, a); }
inline V min_of(V a, V b) { return hn::IfThenElse(b < a, b, a); }
inline V max3_of(V a, V b, V c) { return max_of(a, max_of(b, c)); }
inline V min3_of(V a, V b, V c) { return min_of(a, min_of(b, c)); }
inline V splat(float v) { return hn::Set(d, v); }

// A group's floats as doubles, lane for lane: sums that the one-at-a-time code does in
// doubles. Where the target has 64-bit float lanes, two vectors of half as many lanes;
// WebAssembly's in this library has none, and there they are summed lane by lane in plain
// code (which the compiler puts in its own two-lane vectors).
#if HWY_HAVE_FLOAT64
using DH = hn::Half<D>;
using DHI = hn::Half<DI>;
using DD = hn::Rebind<double, DH>;
using DLU = hn::Rebind<uint64_t, DH>;
using VD = hn::Vec<DD>;
constexpr DH dh;
constexpr DHI dhi;
constexpr DD dd;
constexpr DLU dlu;

struct Doubles {
    VD low, high;
};
inline Doubles doubles_of(V v) {
    return {hn::PromoteTo(dd, hn::LowerHalf(dh, v)), hn::PromoteTo(dd, hn::UpperHalf(dh, v))};
}
inline Doubles doubles_of(VI v) {
    return {hn::PromoteTo(dd, hn::LowerHalf(dhi, v)), hn::PromoteTo(dd, hn::UpperHalf(dhi, v))};
}
inline Doubles operator+(Doubles a, Doubles b) { return {a.low + b.low, a.high + b.high}; }
inline Doubles operator-(Doubles a, Doubles b) { return {a.low - b.low, a.high - b.high}; }
inline Doubles operator*(Doubles a, Doubles b) { return {a.low * b.low, a.high * b.high}; }
inline Doubles operator*(Doubles a, double b) { return {a.low * hn::Set(dd, b), a.high * hn::Set(dd, b)}; }
// The low 32-bit halves of two vectors of 64-bit lanes, in order: one group's lanes.
inline VU low_words(hn::Vec<DLU> low, hn::Vec<DLU> high) {
    return hn::ConcatEven(du, hn::BitCast(du, high), hn::BitCast(du, low));
}
inline M mask_of(hn::Mask<DD> low, hn::Mask<DD> high) {
    return hn::RebindMask(d, hn::MaskFromVec(low_words(hn::BitCast(dlu, hn::VecFromMask(dd, low)),
                                                       hn::BitCast(dlu, hn::VecFromMask(dd, high)))));
}
// Lanes whose magnitude is below (at most) `limit`; NaNs are not.
inline M below(Doubles v, double limit) {
    return mask_of(hn::Abs(v.low) < hn::Set(dd, limit), hn::Abs(v.high) < hn::Set(dd, limit));
}
inline M at_most(Doubles v, double limit) {
    return mask_of(hn::Abs(v.low) <= hn::Set(dd, limit), hn::Abs(v.high) <= hn::Set(dd, limit));
}
inline M zero_at(Doubles v) { return mask_of(v.low == hn::Zero(dd), v.high == hn::Zero(dd)); }
inline M below_zero(Doubles v) { return mask_of(v.low < hn::Zero(dd), v.high < hn::Zero(dd)); }
// The low 32 bits of each lane truncated to a 64-bit integer, for lanes below 2^63 (others
// are not used): the whole multiples of 2^32 taken off first, exactly, then what is left, an
// integer below 2^32 once truncated, read off the low bits of a double it is added to.
// (Without AVX-512 a conversion to 64-bit integers costs many more operations.)
inline VU low_words_of_truncated(Doubles v) {
    auto low = [](VD x) {
        const VD whole = hn::Trunc(x * hn::Set(dd, 0x1p-32)) * hn::Set(dd, 0x1p32);
        return hn::BitCast(dlu, hn::Trunc(x - whole) + hn::Set(dd, 0x1.8p52));
    };
    return low_words(low(v.low), low(v.high));
}
// The magnitudes, to the nearest float.
inline V magnitude_in_floats(Doubles v) {
    return hn::Combine(d, hn::DemoteTo(dh, hn::Abs(v.high)), hn::DemoteTo(dh, hn::Abs(v.low)));
}
#else
struct Doubles {
    double lane[width];
};
template <class Vector, class Tag>
inline Doubles doubles_from(Tag tag, Vector v) {
    alignas(16) hn::TFromD<Tag> from[width];
    hn::Store(v, tag, from);
    Doubles to;
    for (int k = 0; k < width; ++k) to.lane[k] = double(from[k]);
    return to;
}
inline Doubles doubles_of(V v) { return doubles_from(d, v); }
inline Doubles doubles_of(VI v) { return doubles_from(di, v); }
template <class Op>
inline Doubles each(Doubles a, Doubles b, Op op) {
    for (int k = 0; k < width; ++k) a.lane[k] = op(a.lane[k], b.lane[k]);
    return a;
}
inline Doubles operator+(Doubles a, Doubles b) { return each(a, b, [](double x, double y) { return x + y; }); }
inline Doubles operator-(Doubles a, Doubles b) { return each(a, b, [](double x, double y) { return x - y; }); }
inline Doubles operator*(Doubles a, Doubles b) { return each(a, b, [](double x, double y) { return x * y; }); }
inline Doubles operator*(Doubles a, double b) {
    for (int k = 0; k < width; ++k) a.lane[k] *= b;
    return a;
}
template <class Test>
inline M lanes_where(Doubles v, Test test) {
    alignas(16) int32_t all_ones[width];
    for (int k = 0; k < width; ++k) all_ones[k] = test(v.lane[k]) ? -1 : 0;
    return hn::RebindMask(d, hn::MaskFromVec(hn::Load(di, all_ones)));
}
inline M below(Doubles v, double limit) {
    return lanes_where(v, [limit](double x) { return (x < 0 ? -x : x) < limit; });
}
inline M at_most(Doubles v, double limit) {
    return lanes_where(v, [limit](double x) { return (x < 0 ? -x : x) <= limit; });
}
inline M zero_at(Doubles v) {
    return lanes_where(v, [](double x) { return x == 0; });
}
inline M below_zero(Doubles v) {
    return lanes_where(v, [](double x) { return x < 0; });
}
// Truncated to 64 bits where the value fits (elsewhere the lane is not used).
inline VU low_words_of_truncated(Doubles v) {
    alignas(16) uint32_t words[width];
    for (int k = 0; k < width; ++k)
        words[k] = (v.lane[k] < 0 ? -v.lane[k] : v.lane[k]) < 9.2e18 ? uint32_t(int64_t(v.lane[k])) : 0;
    return hn::Load(du, words);
}
inline V magnitude_in_floats(Doubles v) {
    alignas(16) float floats[width];
    for (int k = 0; k < width; ++k) floats[k] = float(v.lane[k] < 0 ? -v.lane[k] : v.lane[k]);
    return hn::Load(d, floats);
}
#endif

// A triangle's second and third vertices swapped in the lanes of the mask.
template <class Vector>
inline void ordered(M swap, Vector (&a)[3]) {
    const auto mask = hn::RebindMask(hn::DFromV<Vector>(), swap);
    const Vector second = a[1];
    a[1] = hn::IfThenElse(mask, a[2], a[1]);
    a[2] = hn::IfThenElse(mask, second, a[2]);
}

// A light level step as level_step gives it: held to one map's worth, then 16.16.
inline VI level_steps(V change) {
    const V held = min_of(max_of(splat(-float(light_levels)), change), splat(float(light_levels)));
    return truncated(held * splat(65536.0f));
}

// Snapped to sixteenths, halves away from zero; within the coordinate limit they fit 32 bits.
inline VI snapped(V v) { return truncated(v * splat(16.0f) + hn::CopySign(splat(0.5f), v)); }

// Lanes inside the coordinate limit, as bits: NaNs are not.
inline MI within_limit(V v) {
    int32_t limit_bits;
    std::memcpy(&limit_bits, &raster_coordinate_limit, sizeof limit_bits);
    return hn::BitCast(di, hn::Abs(v)) < hn::Set(di, limit_bits);
}

// The fields of a batch's triangles side by side: field f of vertex i of triangle k at
// [6 i + f][k] (x, y, 1/depth, u, v, light).
struct BatchFields {
    alignas(64) float of[18][batch_size];
};

// The fields of triangles[0 .. count - 1], `stride` floats apart, turned side by side four
// triangles and four fields at a time (fields 14 to 17 the last four, 14 and 15 again),
// which costs less than gathering them; past the last triangle, the last again.
void turned_side_by_side(const float* triangles, int stride, int count, BatchFields* fields) {
    const hn::CappedTag<float, 4> d4;
    for (int k = 0; k < count; k += 4) {
        const float* from[4];
        for (int j = 0; j < 4; ++j) from[j] = triangles + (k + j < count ? k + j : count - 1) * stride;
        for (int f : {0, 4, 8, 12, 14}) {
            const auto a0 = hn::LoadU(d4, from[0] + f), a1 = hn::LoadU(d4, from[1] + f);
            const auto a2 = hn::LoadU(d4, from[2] + f), a3 = hn::LoadU(d4, from[3] + f);
            const auto low_02 = hn::InterleaveLower(d4, a0, a2), low_13 = hn::InterleaveLower(d4, a1, a3);
            const auto high_02 = hn::InterleaveUpper(d4, a0, a2), high_13 = hn::InterleaveUpper(d4, a1, a3);
            hn::Store(hn::InterleaveLower(d4, low_02, low_13), d4, fields->of[f] + k);
            hn::Store(hn::InterleaveUpper(d4, low_02, low_13), d4, fields->of[f + 1] + k);
            hn::Store(hn::InterleaveLower(d4, high_02, high_13), d4, fields->of[f + 2] + k);
            hn::Store(hn::InterleaveUpper(d4, high_02, high_13), d4, fields->of[f + 3] + k);
        }
    }
}

// The rows that hold pixels of a group's drawn triangles of few rows (`few`), as rows_covered gives
// them one triangle at a time, here worked out row by row for all of them at once: lane k is
// row r of triangle first + k, and so they are kept (see SetUpBatch), and copied one triangle
// at a time for those of `perspective` (bit k). Their rows and columns are the trimmed ones
// the walk takes.
void rows_side_by_side(MI few, uint32_t perspective, const VI (&X)[3], const VI (&Y)[3], VI row_first, VI row_last,
                       VI column_first, VI column_last, int first, SetUpBatch* out) {
    const VI one = hn::Set(di, 1), rows = row_last - row_first + one;
    const int most = hn::GetLane(hn::MaxOfLanes(di, hn::IfThenElseZero(few, rows)));
    // Each edge's numerator at the first row, in the sense that makes its denominator positive,
    // and its step from row to row; a horizontal edge bounds neither side.
    VI numerator[3], step[3], denominator[3];
    V reciprocal[3];
    MI left[3], right[3];
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        const VI dx = X[b] - X[e], dy = Y[b] - Y[e];
        const VI x = X[e] - hn::ShiftLeft<4>(column_first), y = Y[e] - hn::ShiftLeft<4>(row_first);
        const VI eight = hn::Set(di, 8), term = dx * (eight - y) - dy * (eight - x);
        left[e] = dy < hn::Zero(di), right[e] = dy > hn::Zero(di);
        numerator[e] = hn::IfThenElse(left[e], hn::Neg(term), term);
        step[e] = hn::IfThenElse(left[e], hn::Neg(hn::ShiftLeft<4>(dx)), hn::ShiftLeft<4>(dx));
        denominator[e] = hn::Max(hn::ShiftLeft<4>(hn::Abs(dy)), hn::Set(di, 16));
        reciprocal[e] = splat(1.0f) / hn::ConvertTo(d, denominator[e]);
    }
    VI held_rows = hn::Zero(di);
    for (int r = 0; r < most; ++r) {
        VI from = hn::Zero(di), end = column_last - column_first + one;
        for (int e = 0; e < 3; ++e) {
            const VI bound = ceiling_quotient(numerator[e], denominator[e], reciprocal[e]);
            from = hn::IfThenElse(left[e], hn::Max(from, bound), from);
            end = hn::IfThenElse(right[e], hn::Min(end, bound), end);
            numerator[e] = numerator[e] + step[e];
        }
        const VI count = end - from;
        const MI holds = hn::And(count > hn::Zero(di), hn::Set(di, r) < rows);
        held_rows = hn::Or(held_rows, hn::IfThenElseZero(holds, hn::Set(di, int32_t(1u << r))));
        hn::Store(from, di, out->few_first + r * batch_size + first);
        hn::Store(count, di, out->few_count + r * batch_size + first);
    }
    hn::Store(hn::BitCast(du, held_rows), du, out->few_held + first);
    for (uint32_t lanes = perspective; lanes; lanes &= lanes - 1) {
        const int k = first + __builtin_ctz(lanes);
        CoveredRows& covered = out->covered[k];
        for (int r = 0; r < most; ++r)
            covered.first[r] = out->few_first[r * batch_size + k], covered.count[r] = out->few_count[r * batch_size + k];
        covered.held = out->few_held[k];
    }
}

// One group of triangles of a batch, from `first` on (at most `width` of them, `count`
// present), lane by lane as the one-at-a-time set-up makes them; its masks are put in at
// bit `first` and what those taken may draw (x0, y0, x1, y1) grows `bounds`.
void set_up_group(const BatchTarget& target, const BatchFields& fields, int first, int count, SetUpBatch* out,
                  int32_t* bounds) {
    const MI present = hn::FirstN(di, size_t(count));
    auto field = [&](int vertex, int f) { return hn::Load(d, fields.of[vertex * 6 + f] + first); };
    V px[3], py[3];
    for (int i = 0; i < 3; ++i) px[i] = field(i, 0), py[i] = field(i, 1);
    MI set_up = present;
    for (int i = 0; i < 3; ++i) set_up = hn::And(set_up, hn::And(within_limit(px[i]), within_limit(py[i])));
    VI X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = snapped(px[i]), Y[i] = snapped(py[i]);
    // The area, exact in doubles (its products fit 53 bits).
    const Doubles area =
        doubles_of(X[1] - X[0]) * doubles_of(Y[2] - Y[0]) - doubles_of(X[2] - X[0]) * doubles_of(Y[1] - Y[0]);
    const M turned = below_zero(area);
    set_up = hn::AndNot(hn::RebindMask(di, zero_at(area)), set_up);
    // Counter-clockwise: the last two vertices swapped where the area is below zero.
    ordered(turned, X);
    ordered(turned, Y);
    const VI min_x = hn::Min(X[0], hn::Min(X[1], X[2])), max_x = hn::Max(X[0], hn::Max(X[1], X[2]));
    const VI min_y = hn::Min(Y[0], hn::Min(Y[1], Y[2])), max_y = hn::Max(Y[0], hn::Max(Y[1], Y[2]));
    const VI seven = hn::Set(di, 7), eight = hn::Set(di, 8);
    const VI row_first = hn::Max(hn::Set(di, target.clip_y0), hn::ShiftRight<4>(min_y + seven));
    const VI row_last = hn::Min(hn::Set(di, target.clip_y1 - 1), hn::ShiftRight<4>(max_y - eight));
    const VI column_first = hn::Max(hn::Set(di, target.clip_x0), hn::ShiftRight<4>(min_x + seven));
    const VI column_last = hn::Min(hn::Set(di, target.clip_x1 - 1), hn::ShiftRight<4>(max_x - eight));
    set_up = hn::And(set_up, hn::And(no_more(row_first, row_last), no_more(column_first, column_last)));
    // Small enough for the lanes' sides, and for their rows to be worked out here.
    const VI largest = hn::Set(di, int32_t(lanes_sides_size));
    MI taken = hn::And(set_up, hn::And(no_more(max_x - min_x, largest), no_more(max_y - min_y, largest)));
    const MI few_rows = row_last - row_first < hn::Set(di, rows_in_lanes);

    // The planes through the snapped vertices, in pixels.
    V x[3], y[3];
    for (int i = 0; i < 3; ++i) x[i] = hn::ConvertTo(d, X[i]) / splat(16.0f), y[i] = hn::ConvertTo(d, Y[i]) / splat(16.0f);
    V det = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
    // A long sliver's float products may cancel to 0 or below: then the exact area is taken.
    det = hn::IfThenElse(det > hn::Zero(d), det, magnitude_in_floats(area) / splat(256.0f));
    const V inverse_det = splat(1.0f) / det;
    const V across_1 = (y[2] - y[0]) * inverse_det, across_2 = (y[1] - y[0]) * inverse_det;
    const V down_1 = (x[2] - x[0]) * inverse_det, down_2 = (x[1] - x[0]) * inverse_det;
    // Each vertex's attributes, in the same order.
    V inverse_depth[3], u[3], v[3], light[3];
    for (int i = 0; i < 3; ++i) {
        inverse_depth[i] = field(i, 2), u[i] = field(i, 3), v[i] = field(i, 4);
        light[i] = min_of(max_of(field(i, 5), splat(0.5f)), splat(float(light_levels) - 0.5f));
    }
    ordered(turned, inverse_depth);
    ordered(turned, u);
    ordered(turned, v);
    ordered(turned, light);
    // 1/depth, u/depth, v/depth, light, u, v.
    V planes[6][3];
    for (int i = 0; i < 3; ++i) {
        planes[0][i] = inverse_depth[i];
        planes[1][i] = u[i] * inverse_depth[i];
        planes[2][i] = v[i] * inverse_depth[i];
        planes[3][i] = light[i];
        planes[4][i] = u[i];
        planes[5][i] = v[i];
    }
    V base[6], ddx[6], ddy[6];
    for (int a = 0; a < 6; ++a) {
        const V to_1 = planes[a][1] - planes[a][0], to_2 = planes[a][2] - planes[a][0];
        base[a] = planes[a][0];
        ddx[a] = to_1 * across_1 - to_2 * across_2;
        ddy[a] = to_2 * down_2 - to_1 * down_1;
    }
    const V u_extent = max3_of(u[0], u[1], u[2]) - min3_of(u[0], u[1], u[2]);
    const V v_extent = max3_of(v[0], v[1], v[2]) - min3_of(v[0], v[1], v[2]);
    // The light plane gives back the other two vertices' levels to within a quarter (the
    // lanes' triangles are far below the size where that is not asked).
    M light_plane_holds = hn::FirstN(d, size_t(width));
    const Doubles light_base = doubles_of(base[3]), light_dx = doubles_of(ddx[3]), light_dy = doubles_of(ddy[3]);
    for (int i = 1; i < 3; ++i) {
        const Doubles given = light_base + light_dx * doubles_of(x[i] - x[0]) + light_dy * doubles_of(y[i] - y[0]);
        light_plane_holds = hn::And(light_plane_holds, at_most(given - doubles_of(light[i]), 0.25));
    }
    const V nearest = max3_of(inverse_depth[0], inverse_depth[1], inverse_depth[2]);
    const V farthest = min3_of(inverse_depth[0], inverse_depth[1], inverse_depth[2]);
    M straight = hn::FirstN(d, 0);
    if (target.texels) {
        const V texels_spanned = max_of(u_extent * splat(target.width), v_extent * splat(target.height));
        straight = hn::And(farthest > hn::Zero(d), texels_spanned * (nearest - farthest) < splat(0.5f) * farthest);
    }
    const V light_limit = splat(float(light_levels));
    const M light_dx_inside = hn::Abs(ddx[3]) < light_limit;
    const M light_inside = hn::And(light_plane_holds, hn::And(light_dx_inside, hn::Abs(ddy[3]) < light_limit));

    // Rows whose centres lie on a bottom edge are left out, edge by edge as the walk does.
    VI first_row = row_first, last_row = row_last;
    const VI one = hn::Set(di, 1);
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        const VI dx = X[b] - X[e], dy = Y[b] - Y[e];
        const VI row = hn::ShiftRight<4>(Y[e] - eight);
        const MI on_row = hn::And(hn::And(dy == hn::Zero(di), no_more(dx, hn::Zero(di))), hn::ShiftLeft<4>(row) + eight == Y[e]);
        first_row = first_row + hn::IfThenElseZero(hn::And(on_row, row == first_row), one);
        last_row = last_row - hn::IfThenElseZero(hn::And(on_row, row == last_row), one);
    }
    const MI drawn = hn::And(taken, no_more(first_row, last_row));

    // The fixed-point planes, anchored at the first (drawn) row and column.
    const V anchor_x = (hn::ConvertTo(d, column_first) + splat(0.5f)) - x[0];
    const V anchor_y = (hn::ConvertTo(d, first_row) + splat(0.5f)) - y[0];
    const Doubles anchor_x_d = doubles_of(anchor_x), anchor_y_d = doubles_of(anchor_y);
    auto plane_at_anchor = [&](int a) {
        return doubles_of(base[a]) + doubles_of(ddx[a]) * anchor_x_d + doubles_of(ddy[a]) * anchor_y_d;
    };
    const Doubles level_scaled = plane_at_anchor(3) * 65536.0;
    const VU level_at_anchor = hn::IfThenElseZero(hn::RebindMask(du, below(level_scaled, 9e18)),
                                                  low_words_of_truncated(level_scaled));
    hn::Store(level_at_anchor, du, out->level[0] + first);
    hn::Store(hn::BitCast(du, hn::IfThenElseZero(hn::RebindMask(di, light_dx_inside), level_steps(ddx[3]))), du,
              out->level[1] + first);
    hn::Store(hn::BitCast(du, level_steps(ddy[3])), du, out->level[2] + first);
    // 0.32 turns of the straight texture; a place beyond 2^31 turns is left to the one at a time.
    auto store_turns = [&](uint32_t (*to)[batch_size], int a) {
        const Doubles at_anchor = plane_at_anchor(a), dx = doubles_of(ddx[a]), dy = doubles_of(ddy[a]);
        const double turn = 4294967296.0, limit = 2147483648.0;
        const M fits = hn::And(below(at_anchor, limit), hn::And(below(dx, limit), below(dy, limit)));
        taken = hn::AndNot(hn::RebindMask(di, hn::AndNot(fits, straight)), taken);
        hn::Store(low_words_of_truncated(at_anchor * turn), du, to[0] + first);
        hn::Store(low_words_of_truncated(dx * turn), du, to[1] + first);
        hn::Store(low_words_of_truncated(dy * turn), du, to[2] + first);
    };
    store_turns(out->across, 4);
    store_turns(out->down, 5);

    for (int i = 0; i < 3; ++i) hn::Store(X[i], di, out->X[i] + first), hn::Store(Y[i], di, out->Y[i] + first);
    hn::Store(first_row, di, out->row_first + first);
    hn::Store(last_row, di, out->row_last + first);
    hn::Store(column_first, di, out->column_first + first);
    hn::Store(column_last, di, out->column_last + first);
    hn::Store(x[0], d, out->x0 + first);
    hn::Store(y[0], d, out->y0 + first);
    for (int a = 0; a < 4; ++a) {
        hn::Store(base[a], d, out->base[a] + first);
        hn::Store(ddx[a], d, out->ddx[a] + first);
        hn::Store(ddy[a], d, out->ddy[a] + first);
    }
    const uint32_t taken_bits = bits_of(taken);
    out->taken |= taken_bits << first;
    out->drawn |= (bits_of(drawn) & taken_bits) << first;
    const uint32_t few_bits = bits_of(drawn) & taken_bits & bits_of(few_rows);
    out->few_rows |= few_bits << first;
    // Their rows side by side: all of them at once, where one triangle's alone would fill
    // few lanes and wait on each step. The others' are worked out as they are drawn.
    if (few_bits) {
        const uint32_t perspective = target.texels ? few_bits & ~bits_of(straight) : 0;
        rows_side_by_side(mask_of(few_bits), perspective, X, Y, first_row, last_row, column_first, column_last, first,
                          out);
    }
    out->straight |= (bits_of(straight) & taken_bits) << first;
    out->light_inside |= (bits_of(light_inside) & taken_bits) << first;
    // What those taken may draw: their rows and columns before any row is left out.
    if (taken_bits) {
        const VI none_low = hn::Set(di, INT32_MAX), none_high = hn::Set(di, INT32_MIN);
        const int32_t x0 = hn::GetLane(hn::MinOfLanes(di, hn::IfThenElse(taken, column_first, none_low)));
        const int32_t y0 = hn::GetLane(hn::MinOfLanes(di, hn::IfThenElse(taken, row_first, none_low)));
        const int32_t x1 = hn::GetLane(hn::MaxOfLanes(di, hn::IfThenElse(taken, column_last, none_high))) + 1;
        const int32_t y1 = hn::GetLane(hn::MaxOfLanes(di, hn::IfThenElse(taken, row_last, none_high))) + 1;
        bounds[0] = x0 < bounds[0] ? x0 : bounds[0];
        bounds[1] = y0 < bounds[1] ? y0 : bounds[1];
        bounds[2] = x1 > bounds[2] ? x1 : bounds[2];
        bounds[3] = y1 > bounds[3] ? y1 : bounds[3];
    }
}

void set_up_batch(const BatchTarget& target, const float* triangles, int stride, int count, SetUpBatch* out,
                  int* touched) {
    out->taken = out->drawn = out->few_rows = out->straight = out->light_inside = 0;
    BatchFields fields;
    turned_side_by_side(triangles, stride, count, &fields);
    int32_t bounds[4] = {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int first = 0; first < count; first += width)
        set_up_group(target, fields, first, count - first < width ? count - first : width, out, bounds);
    if (out->taken && touched) {
        touched[0] = bounds[0] < touched[0] ? bounds[0] : touched[0];
        touched[1] = bounds[1] < touched[1] ? bounds[1] : touched[1];
        touched[2] = bounds[2] > touched[2] ? bounds[2] : touched[2];
        touched[3] = bounds[3] > touched[3] ? bounds[3] : touched[3];
    }
}

// 16.16 turns as turns_16_16 makes them: held within +-1.9e9 (NaN to the lowest), truncated.
inline VI turns_of(V turns) {
    V scaled = turns * splat(65536.0f);
    scaled = hn::IfThenElse(scaled > splat(-1.9e9f), scaled, splat(-1.9e9f));
    scaled = hn::IfThenElse(scaled < splat(1.9e9f), scaled, splat(1.9e9f));
    return truncated(scaled);
}

// Across's 0.32 turns above down's, as 64-bit lanes in order.
inline void store_packed(uint64_t* to, VU across, VU down) {
    using DW = hn::Repartition<uint64_t, DU>;
    const hn::Half<DU> half;
    const DW dw;
    auto packed = [&](hn::Vec<hn::Half<DU>> a, hn::Vec<hn::Half<DU>> b) {
        return hn::Or(hn::ShiftLeft<32>(hn::PromoteTo(dw, a)), hn::PromoteTo(dw, b));
    };
    hn::StoreU(packed(hn::LowerHalf(half, across), hn::LowerHalf(half, down)), dw, to);
    hn::StoreU(packed(hn::UpperHalf(half, across), hn::UpperHalf(half, down)), dw, to + width / 2);
}

// A group of rows' runs of `run` pixels (1 to rows_in_lanes) from `planes` (1/depth, u/depth,
// v/depth at each run's first pixel), as the perspective walk works out one run: the divide at
// its ends, the clamps and the step through 1/run, into start and step from `row` on; the
// planes are left past the run, where the next one starts, 1/depth held above 0 as the divide
// needs.
inline void run_in_lanes(const PerspectiveRows& t, V (&planes)[3], V run, int row, RowStarts* out) {
    V planes_end[3];
    for (int k = 0; k < 3; ++k) planes_end[k] = planes[k] + splat(t.ddx[k]) * run;
    planes_end[0] = hn::IfThenElse(planes_end[0] < splat(1e-9f), splat(1e-9f), planes_end[0]);
    const V inverse = splat(1.0f) / planes[0], inverse_end = splat(1.0f) / planes_end[0];
    VU fraction[2], fraction_step[2];
    for (int k = 0; k < 2; ++k) {
        const VI turns = turns_of(planes[k + 1] * inverse), turns_end = turns_of(planes_end[k + 1] * inverse_end);
        // The step: the change over the run times 1/run, as the reciprocal table holds it.
        const VI steps = truncated(hn::ConvertTo(d, turns_end - turns) * (splat(1.0f) / run));
        fraction[k] = hn::ShiftLeft<16>(hn::BitCast(du, turns));
        fraction_step[k] = hn::ShiftLeft<16>(hn::BitCast(du, steps));
    }
    store_packed(out->start + row, fraction[0], hn::ShiftRightSame(fraction[1], t.down_shift));
    store_packed(out->step + row, fraction_step[0], hn::ShiftRightSame(fraction_step[1], t.down_shift));
    for (int k = 0; k < 3; ++k) hn::Store(planes_end[k], d, out->planes[k] + row);
    planes[0] = planes_end[0], planes[1] = planes_end[1], planes[2] = planes_end[2];
}

// Each group of a chunk's rows with rows that hold pixels, as the covered rows' walk and the
// perspective walk start each row's span: the first pixel's centre, 1/depth and light level
// there, then its first run of up to rows_in_lanes pixels.
void perspective_rows(const PerspectiveRows& t, const CoveredRows& chunk, int chunk_index, RowStarts* out) {
    const VI one = hn::Set(di, 1), most = hn::Set(di, rows_in_lanes);
    for (int g = 0; g < rows_in_lanes; g += width) {
        const uint32_t held_bits = chunk.held >> g & ((2u << (width - 1)) - 1);
        if (!held_bits) continue;
        // Rows that hold no pixels are taken as of no columns, and never read.
        const MI held = mask_of(held_bits);
        const VI column = hn::IfThenElseZero(held, hn::Load(di, chunk.first + g));
        const VI count = hn::IfThenElseZero(held, hn::Load(di, chunk.count + g));
        const VI rows = hn::Iota(di, 0) + hn::Set(di, chunk_index * rows_in_lanes + g);
        const V centre_x = hn::ConvertTo(d, column + hn::Set(di, t.column_first)) + splat(t.centre_less_x0);
        const V centre_y = splat(t.first_row_less_y0) + hn::ConvertTo(d, rows);
        VI level = hn::BitCast(di, hn::Set(du, t.level_at0) + hn::BitCast(du, rows) * hn::Set(du, t.level_dy) +
                                       hn::BitCast(du, column) * hn::Set(du, t.level_dx));
        if (!t.light_inside) level = hn::Min(hn::Max(level, hn::Zero(di)), hn::Set(di, max_light_fixed));
        V planes[3];
        for (int k = 0; k < 3; ++k)
            planes[k] = (splat(t.base[k]) + splat(t.ddx[k]) * centre_x) + splat(t.ddy[k]) * centre_y;
        hn::Store(planes[0], d, out->z + g);
        hn::Store(level, di, out->level + g);
        run_in_lanes(t, planes, hn::ConvertTo(d, hn::Min(hn::Max(count, one), most)), g, out);
    }
}

// The next run of the rows of `rows` (bit r for row r), from where their last one ended, of
// their pixels left after `done` (a multiple of rows_in_lanes), up to rows_in_lanes.
void perspective_runs(const PerspectiveRows& t, uint32_t rows, int done, const int32_t* count, RowStarts* out) {
    const VI one = hn::Set(di, 1), most = hn::Set(di, rows_in_lanes), before = hn::Set(di, done);
    for (int g = 0; g < rows_in_lanes; g += width) {
        const uint32_t group_rows = rows >> g & ((2u << (width - 1)) - 1);
        if (!group_rows) continue;
        const VI left = hn::IfThenElseZero(mask_of(group_rows), hn::Load(di, count + g) - before);
        V planes[3];
        for (int k = 0; k < 3; ++k) planes[k] = hn::Load(d, out->planes[k] + g);
        run_in_lanes(t, planes, hn::ConvertTo(d, hn::Min(hn::Max(left, one), most)), g, out);
    }
}

const LaneFunctions* lane_functions() {
    static const LaneFunctions functions{hwy::TargetName(HWY_TARGET), rows_covered, set_up_batch, perspective_rows,
                                         perspective_runs};
    return &functions;
}

#endif

}  // namespace machine::kit3d::lanes::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace machine::kit3d::lanes {

HWY_EXPORT(lane_functions);

const LaneFunctions* best_lanes() {
    static const LaneFunctions* const best = HWY_DYNAMIC_DISPATCH(lane_functions)();
    return best;
}

std::vector<const LaneFunctions*> lane_targets() {
    // Each target the processor has, as the library's own tests take them: the processor's
    // targets restricted to it, the one the dispatch then chooses asked, and all restored.
    std::vector<const LaneFunctions*> targets;
    for (int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        hwy::GetChosenTarget().Update(hwy::SupportedTargets());
        if (const LaneFunctions* functions = HWY_DYNAMIC_DISPATCH(lane_functions)()) targets.push_back(functions);
    }
    hwy::SetSupportedTargetsForTest(0);
    hwy::GetChosenTarget().Update(hwy::SupportedTargets());
    return targets;
}

}  // namespace machine::kit3d::lanes
#endif
