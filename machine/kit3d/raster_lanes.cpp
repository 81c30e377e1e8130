// The sixteen-row lanes of raster_lanes.h. Only this function is compiled for 512-bit vectors:
// the rest of the rasterizer stays in the common instruction set, where it runs as fast.
#include "kit3d/raster_lanes.h"


#include "kit3d/colour_map.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !defined(__EMSCRIPTEN__)
#define MODE13_RASTER_LANES 1
#include <immintrin.h>
#endif

namespace machine::kit3d::lanes {

bool processor_has_lanes() {
#ifdef MODE13_RASTER_LANES
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
           __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

#ifdef MODE13_RASTER_LANES

// Everything from here on, lambdas included, is compiled for 512-bit vectors. (GCC 12 takes
// the undefined upper halves some of its vector conversions start from for uninitialized
// values, and says so; they are not.)
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl,avx512bw"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl,avx512bw")
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#define MODE13_LANES_TARGET

namespace {

// ceil(numerator / denominator) in each lane, denominator > 0: estimated in floats, then put
// right by the exact products. For the sizes allowed the estimate is within one of the true
// quotient wherever that lies among the triangle's columns; a crossing far outside them may
// be off by more, which the clamp to the columns does not see.
MODE13_LANES_TARGET inline __m512i ceiling_quotient(__m512i numerator, int32_t denominator) {
    const __m512i d = _mm512_set1_epi32(denominator);
    const __m512 estimate = _mm512_mul_ps(_mm512_cvtepi32_ps(numerator), _mm512_set1_ps(1.0f / float(denominator)));
    __m512i q = _mm512_cvtps_epi32(_mm512_roundscale_ps(estimate, _MM_FROUND_TO_POS_INF | _MM_FROUND_NO_EXC));
    // Too small: q * d < numerator. Too large: (q - 1) * d >= numerator.
    const __m512i product = _mm512_mullo_epi32(q, d);
    q = _mm512_mask_add_epi32(q, _mm512_cmplt_epi32_mask(product, numerator), q, _mm512_set1_epi32(1));
    q = _mm512_mask_sub_epi32(q, _mm512_cmpge_epi32_mask(_mm512_sub_epi32(product, d), numerator), q,
                              _mm512_set1_epi32(1));
    return q;
}

// The edge's crossing term B at each row's pixel centres, B = dx * (16 row + 8 - y) -
// dy * (8 - x): the column of the crossing is B / (16 dy).
MODE13_LANES_TARGET inline __m512i crossing_term(__m512i rows, int32_t dx, int32_t dy, int32_t x, int32_t y) {
    return _mm512_add_epi32(_mm512_mullo_epi32(rows, _mm512_set1_epi32(16 * dx)),
                            _mm512_set1_epi32(dx * (8 - y) - dy * (8 - x)));
}


// The rows of one triangle that hold pixels (see covered_rows).
inline void rows_covered(const LaneSides& t, CoveredRows* out) {
    const __m512i rows = _mm512_add_epi32(_mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0),
                                          _mm512_set1_epi32(t.row_offset));
    __m512i first = _mm512_setzero_si512(), end = _mm512_set1_epi32(t.columns);
    for (int e = 0; e < 3; ++e) {
        // A left edge (dy < 0) holds the columns from ceil(-B / (-16 dy)) on, a right one
        // (dy > 0) those before ceil(B / (16 dy)); taken without a branch on which it is.
        const int32_t dy = t.dy[e];
        if (dy == 0) continue;
        const __mmask16 left = __mmask16(-int(dy < 0)), right = __mmask16(~left);
        const __m512i b = crossing_term(rows, t.dx[e], dy, t.x[e], t.y[e]);
        const __m512i numerator = _mm512_mask_sub_epi32(b, left, _mm512_setzero_si512(), b);
        const __m512i bound = ceiling_quotient(numerator, 16 * (dy < 0 ? -dy : dy));
        first = _mm512_mask_max_epi32(first, left, first, bound);
        end = _mm512_mask_min_epi32(end, right, end, bound);
    }
    const __m512i count = _mm512_sub_epi32(end, first);
    const __mmask16 held = _mm512_mask_cmpgt_epi32_mask(__mmask16((1u << t.rows) - 1), count, _mm512_setzero_si512());
    _mm512_store_si512(out->first, first);
    _mm512_store_si512(out->count, count);
    out->held = held;
}

}  // namespace

void covered_rows(const LaneSides& t, CoveredRows* out) { rows_covered(t, out); }

namespace {


// std::max and std::min of floats as the one-at-a-time code has them, NaNs and all:
// max(a, b) is a < b ? b : a, min(a, b) is b < a ? b : a.
MODE13_LANES_TARGET inline __m512 max_of(__m512 a, __m512 b) {
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(a, b, _CMP_LT_OQ), a, b);
}
MODE13_LANES_TARGET inline __m512 min_of(__m512 a, __m512 b) {
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(b, a, _CMP_LT_OQ), a, b);
}
MODE13_LANES_TARGET inline __m512 max3_of(__m512 a, __m512 b, __m512 c) { return max_of(a, max_of(b, c)); }
MODE13_LANES_TARGET inline __m512 min3_of(__m512 a, __m512 b, __m512 c) { return min_of(a, min_of(b, c)); }

MODE13_LANES_TARGET inline __m512 splat(float v) { return _mm512_set1_ps(v); }
MODE13_LANES_TARGET inline __m512 absolute(__m512 v) {
    return _mm512_castsi512_ps(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(0x7FFFFFFF)));
}

// Sixteen floats as two halves of eight doubles, and back.
struct Doubles {
    __m512d low, high;
};
MODE13_LANES_TARGET inline Doubles doubles_of(__m512 v) {
    return {_mm512_cvtps_pd(_mm512_castps512_ps256(v)),
            _mm512_cvtps_pd(_mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(v), 1)))};
}
MODE13_LANES_TARGET inline Doubles doubles_of(__m512i v) {
    return {_mm512_cvtepi32_pd(_mm512_castsi512_si256(v)), _mm512_cvtepi32_pd(_mm512_extracti64x4_epi64(v, 1))};
}
MODE13_LANES_TARGET inline Doubles operator+(Doubles a, Doubles b) {
    return {_mm512_add_pd(a.low, b.low), _mm512_add_pd(a.high, b.high)};
}
MODE13_LANES_TARGET inline Doubles operator-(Doubles a, Doubles b) {
    return {_mm512_sub_pd(a.low, b.low), _mm512_sub_pd(a.high, b.high)};
}
MODE13_LANES_TARGET inline Doubles operator*(Doubles a, Doubles b) {
    return {_mm512_mul_pd(a.low, b.low), _mm512_mul_pd(a.high, b.high)};
}
MODE13_LANES_TARGET inline Doubles operator*(Doubles a, double b) {
    return {_mm512_mul_pd(a.low, _mm512_set1_pd(b)), _mm512_mul_pd(a.high, _mm512_set1_pd(b))};
}
// Lanes whose magnitude is below `limit` (NaNs are not).
MODE13_LANES_TARGET inline __mmask16 below(Doubles v, double limit) {
    const __m512d magnitude_limit = _mm512_set1_pd(limit);
    const __mmask8 low = _mm512_cmp_pd_mask(_mm512_abs_pd(v.low), magnitude_limit, _CMP_LT_OQ);
    const __mmask8 high = _mm512_cmp_pd_mask(_mm512_abs_pd(v.high), magnitude_limit, _CMP_LT_OQ);
    return __mmask16(low | (high << 8));
}
MODE13_LANES_TARGET inline __mmask16 at_most(Doubles v, double limit) {
    const __m512d magnitude_limit = _mm512_set1_pd(limit);
    const __mmask8 low = _mm512_cmp_pd_mask(_mm512_abs_pd(v.low), magnitude_limit, _CMP_LE_OQ);
    const __mmask8 high = _mm512_cmp_pd_mask(_mm512_abs_pd(v.high), magnitude_limit, _CMP_LE_OQ);
    return __mmask16(low | (high << 8));
}
// The low 32 bits of each lane truncated to a 64-bit integer (the lanes' values must fit).
MODE13_LANES_TARGET inline __m512i low_words_of_truncated(Doubles v) {
    const __m256i low = _mm512_cvtepi64_epi32(_mm512_cvttpd_epi64(v.low));
    const __m256i high = _mm512_cvtepi64_epi32(_mm512_cvttpd_epi64(v.high));
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
}

// A triangle's second and third vertices swapped in the lanes of the mask.
MODE13_LANES_TARGET inline void ordered(__mmask16 swap, __m512i (&a)[3]) {
    const __m512i second = a[1];
    a[1] = _mm512_mask_blend_epi32(swap, a[1], a[2]);
    a[2] = _mm512_mask_blend_epi32(swap, a[2], second);
}
MODE13_LANES_TARGET inline void ordered(__mmask16 swap, __m512 (&a)[3]) {
    const __m512 second = a[1];
    a[1] = _mm512_mask_blend_ps(swap, a[1], a[2]);
    a[2] = _mm512_mask_blend_ps(swap, a[2], second);
}

// A light level step as level_step gives it: held to one map's worth, then 16.16.
MODE13_LANES_TARGET inline __m512i level_steps(__m512 d) {
    const __m512 held = min_of(max_of(splat(-64.0f), d), splat(64.0f));
    return _mm512_cvttps_epi32(_mm512_mul_ps(held, splat(65536.0f)));
}

}  // namespace

MODE13_LANES_TARGET void set_up_batch(const BatchTarget& target, const float* triangles, int stride, int count,
                                      SetUpBatch* out, int* touched) {
    const __mmask16 present = __mmask16((1u << count) - 1);
    const __m512i triangle_start = _mm512_mullo_epi32(
        _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0), _mm512_set1_epi32(stride));
    // A vertex's floats two at a time (as one 64-bit lane each, eight triangles a gather),
    // then each pair parted: x and y, 1/depth and u, v and light.
    const __m256i first_eight = _mm512_castsi512_si256(triangle_start);
    const __m256i last_eight = _mm512_extracti64x4_epi64(triangle_start, 1);
    const __mmask8 first_present = __mmask8(present), last_present = __mmask8(present >> 8);
    const __m512i evens = _mm512_set_epi32(30, 28, 26, 24, 22, 20, 18, 16, 14, 12, 10, 8, 6, 4, 2, 0);
    const __m512i odds = _mm512_set_epi32(31, 29, 27, 25, 23, 21, 19, 17, 15, 13, 11, 9, 7, 5, 3, 1);
    auto fields = [&](int vertex, int pair, __m512* even, __m512* odd) {
        const __m256i at = _mm256_set1_epi32(vertex * 6 + pair * 2);
        const __m512 low = _mm512_castpd_ps(_mm512_mask_i32gather_pd(_mm512_setzero_pd(), first_present,
                                                                     _mm256_add_epi32(first_eight, at), triangles, 4));
        const __m512 high = _mm512_castpd_ps(_mm512_mask_i32gather_pd(_mm512_setzero_pd(), last_present,
                                                                      _mm256_add_epi32(last_eight, at), triangles, 4));
        *even = _mm512_permutex2var_ps(low, evens, high);
        *odd = _mm512_permutex2var_ps(low, odds, high);
    };
    __m512 px[3], py[3];
    for (int i = 0; i < 3; ++i) fields(i, 0, &px[i], &py[i]);
    // Inside the coordinate limit, as bits: NaNs are not.
    const __m512i limit = _mm512_set1_epi32(0x47800000);  // 65536.0f
    __mmask16 set_up = present;
    for (int i = 0; i < 3; ++i) {
        set_up = _mm512_mask_cmplt_epi32_mask(set_up, _mm512_castps_si512(absolute(px[i])), limit);
        set_up = _mm512_mask_cmplt_epi32_mask(set_up, _mm512_castps_si512(absolute(py[i])), limit);
    }
    // Snapped to sixteenths, halves away from zero; within the limit they fit 32 bits.
    auto snap = [&](__m512 v) {
        const __m512 half = _mm512_castsi512_ps(
            _mm512_or_si512(_mm512_and_si512(_mm512_castps_si512(v), _mm512_set1_epi32(int32_t(0x80000000u))),
                            _mm512_castps_si512(splat(0.5f))));
        return _mm512_cvttps_epi32(_mm512_add_ps(_mm512_mul_ps(v, splat(16.0f)), half));
    };
    __m512i X[3], Y[3];
    for (int i = 0; i < 3; ++i) X[i] = snap(px[i]), Y[i] = snap(py[i]);
    // The area, exact in doubles (its products fit 53 bits).
    const Doubles area = doubles_of(_mm512_sub_epi32(X[1], X[0])) * doubles_of(_mm512_sub_epi32(Y[2], Y[0])) -
                         doubles_of(_mm512_sub_epi32(X[2], X[0])) * doubles_of(_mm512_sub_epi32(Y[1], Y[0]));
    const __mmask16 area_zero = __mmask16(_mm512_cmp_pd_mask(area.low, _mm512_setzero_pd(), _CMP_EQ_OQ) |
                                          (_mm512_cmp_pd_mask(area.high, _mm512_setzero_pd(), _CMP_EQ_OQ) << 8));
    const __mmask16 turned = __mmask16(_mm512_cmp_pd_mask(area.low, _mm512_setzero_pd(), _CMP_LT_OQ) |
                                       (_mm512_cmp_pd_mask(area.high, _mm512_setzero_pd(), _CMP_LT_OQ) << 8));
    set_up &= __mmask16(~area_zero);
    // Counter-clockwise: the last two vertices swapped where the area is below zero.
    ordered(turned, X);
    ordered(turned, Y);
    const __m512i min_x = _mm512_min_epi32(X[0], _mm512_min_epi32(X[1], X[2]));
    const __m512i max_x = _mm512_max_epi32(X[0], _mm512_max_epi32(X[1], X[2]));
    const __m512i min_y = _mm512_min_epi32(Y[0], _mm512_min_epi32(Y[1], Y[2]));
    const __m512i max_y = _mm512_max_epi32(Y[0], _mm512_max_epi32(Y[1], Y[2]));
    const __m512i row_first = _mm512_max_epi32(_mm512_set1_epi32(target.clip_y0),
                                               _mm512_srai_epi32(_mm512_add_epi32(min_y, _mm512_set1_epi32(7)), 4));
    const __m512i row_last = _mm512_min_epi32(_mm512_set1_epi32(target.clip_y1 - 1),
                                              _mm512_srai_epi32(_mm512_sub_epi32(max_y, _mm512_set1_epi32(8)), 4));
    const __m512i column_first = _mm512_max_epi32(_mm512_set1_epi32(target.clip_x0),
                                                  _mm512_srai_epi32(_mm512_add_epi32(min_x, _mm512_set1_epi32(7)), 4));
    const __m512i column_last = _mm512_min_epi32(_mm512_set1_epi32(target.clip_x1 - 1),
                                                 _mm512_srai_epi32(_mm512_sub_epi32(max_x, _mm512_set1_epi32(8)), 4));
    set_up = _mm512_mask_cmple_epi32_mask(set_up, row_first, row_last);
    set_up = _mm512_mask_cmple_epi32_mask(set_up, column_first, column_last);
    // Small enough for the lanes' sides, and for their rows to be worked out here.
    __mmask16 taken = _mm512_mask_cmple_epi32_mask(set_up, _mm512_sub_epi32(max_x, min_x),
                                                   _mm512_set1_epi32(lanes_sides_size));
    taken = _mm512_mask_cmple_epi32_mask(taken, _mm512_sub_epi32(max_y, min_y), _mm512_set1_epi32(lanes_sides_size));
    const __mmask16 few_rows = _mm512_cmplt_epi32_mask(_mm512_sub_epi32(row_last, row_first),
                                                       _mm512_set1_epi32(rows_in_lanes));

    // The planes through the snapped vertices, in pixels.
    __m512 x[3], y[3];
    for (int i = 0; i < 3; ++i)
        x[i] = _mm512_div_ps(_mm512_cvtepi32_ps(X[i]), splat(16.0f)),
        y[i] = _mm512_div_ps(_mm512_cvtepi32_ps(Y[i]), splat(16.0f));
    __m512 det = _mm512_sub_ps(_mm512_mul_ps(_mm512_sub_ps(x[1], x[0]), _mm512_sub_ps(y[2], y[0])),
                               _mm512_mul_ps(_mm512_sub_ps(x[2], x[0]), _mm512_sub_ps(y[1], y[0])));
    const __mmask16 det_positive = _mm512_cmp_ps_mask(det, _mm512_setzero_ps(), _CMP_GT_OQ);
    const __m512d area_low = _mm512_abs_pd(area.low), area_high = _mm512_abs_pd(area.high);
    const __m512 exact_area = _mm512_insertf32x8(_mm512_castps256_ps512(_mm512_cvtpd_ps(area_low)),
                                                 _mm512_cvtpd_ps(area_high), 1);
    det = _mm512_mask_blend_ps(det_positive, _mm512_div_ps(exact_area, splat(256.0f)), det);
    const __m512 inverse_det = _mm512_div_ps(splat(1.0f), det);
    const __m512 across_1 = _mm512_mul_ps(_mm512_sub_ps(y[2], y[0]), inverse_det);
    const __m512 across_2 = _mm512_mul_ps(_mm512_sub_ps(y[1], y[0]), inverse_det);
    const __m512 down_1 = _mm512_mul_ps(_mm512_sub_ps(x[2], x[0]), inverse_det);
    const __m512 down_2 = _mm512_mul_ps(_mm512_sub_ps(x[1], x[0]), inverse_det);
    // Each vertex's attributes, in the same order.
    __m512 inverse_depth[3], u[3], v[3], light[3];
    for (int i = 0; i < 3; ++i) {
        __m512 level;
        fields(i, 1, &inverse_depth[i], &u[i]);
        fields(i, 2, &v[i], &level);
        light[i] = min_of(max_of(level, splat(0.5f)), splat(float(light_levels) - 0.5f));
    }
    ordered(turned, inverse_depth);
    ordered(turned, u);
    ordered(turned, v);
    ordered(turned, light);
    __m512 planes[6][3];
    for (int i = 0; i < 3; ++i) {
        planes[0][i] = inverse_depth[i];
        planes[1][i] = _mm512_mul_ps(u[i], inverse_depth[i]);
        planes[2][i] = _mm512_mul_ps(v[i], inverse_depth[i]);
        planes[3][i] = light[i];
        planes[4][i] = u[i];
        planes[5][i] = v[i];
    }
    __m512 base[6], ddx[6], ddy[6];
    for (int a = 0; a < 6; ++a) {
        const __m512 to_1 = _mm512_sub_ps(planes[a][1], planes[a][0]), to_2 = _mm512_sub_ps(planes[a][2], planes[a][0]);
        base[a] = planes[a][0];
        ddx[a] = _mm512_sub_ps(_mm512_mul_ps(to_1, across_1), _mm512_mul_ps(to_2, across_2));
        ddy[a] = _mm512_sub_ps(_mm512_mul_ps(to_2, down_2), _mm512_mul_ps(to_1, down_1));
    }
    const __m512 u_extent = _mm512_sub_ps(max3_of(u[0], u[1], u[2]), min3_of(u[0], u[1], u[2]));
    const __m512 v_extent = _mm512_sub_ps(max3_of(v[0], v[1], v[2]), min3_of(v[0], v[1], v[2]));
    // The light plane gives back the other two vertices' levels to within a quarter (the
    // lanes' triangles are far below the size where that is not asked).
    __mmask16 light_plane_holds = 0xFFFF;
    const Doubles light_base = doubles_of(base[3]), light_dx = doubles_of(ddx[3]), light_dy = doubles_of(ddy[3]);
    for (int i = 1; i < 3; ++i) {
        const Doubles given = light_base + light_dx * doubles_of(_mm512_sub_ps(x[i], x[0])) +
                              light_dy * doubles_of(_mm512_sub_ps(y[i], y[0]));
        light_plane_holds &= at_most(given - doubles_of(light[i]), 0.25);
    }
    const __m512 nearest = max3_of(inverse_depth[0], inverse_depth[1], inverse_depth[2]);
    const __m512 farthest = min3_of(inverse_depth[0], inverse_depth[1], inverse_depth[2]);
    __mmask16 straight = 0;
    if (target.texels) {
        const __m512 texels_spanned = max_of(_mm512_mul_ps(u_extent, splat(target.width)),
                                             _mm512_mul_ps(v_extent, splat(target.height)));
        straight = _mm512_cmp_ps_mask(farthest, _mm512_setzero_ps(), _CMP_GT_OQ) &
                   _mm512_cmp_ps_mask(_mm512_mul_ps(texels_spanned, _mm512_sub_ps(nearest, farthest)),
                                      _mm512_mul_ps(splat(0.5f), farthest), _CMP_LT_OQ);
    }
    const __mmask16 light_inside = light_plane_holds & _mm512_cmp_ps_mask(absolute(ddx[3]), splat(64.0f), _CMP_LT_OQ) &
                                   _mm512_cmp_ps_mask(absolute(ddy[3]), splat(64.0f), _CMP_LT_OQ);

    // Rows whose centres lie on a bottom edge are left out, edge by edge as the walk does.
    __m512i first_row = row_first, last_row = row_last;
    for (int e = 0; e < 3; ++e) {
        const int b = (e + 1) % 3;
        const __m512i dx = _mm512_sub_epi32(X[b], X[e]), dy = _mm512_sub_epi32(Y[b], Y[e]);
        const __m512i row = _mm512_srai_epi32(_mm512_sub_epi32(Y[e], _mm512_set1_epi32(8)), 4);
        const __mmask16 on_row = _mm512_cmpeq_epi32_mask(dy, _mm512_setzero_si512()) &
                                 _mm512_cmple_epi32_mask(dx, _mm512_setzero_si512()) &
                                 _mm512_cmpeq_epi32_mask(
                                     _mm512_add_epi32(_mm512_slli_epi32(row, 4), _mm512_set1_epi32(8)), Y[e]);
        first_row = _mm512_mask_add_epi32(first_row, on_row & _mm512_cmpeq_epi32_mask(row, first_row), first_row,
                                          _mm512_set1_epi32(1));
        last_row = _mm512_mask_sub_epi32(last_row, on_row & _mm512_cmpeq_epi32_mask(row, last_row), last_row,
                                         _mm512_set1_epi32(1));
    }
    const __mmask16 drawn = _mm512_mask_cmple_epi32_mask(taken, first_row, last_row);

    // The fixed-point planes, anchored at the first (drawn) row and column.
    const __m512 anchor_x = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(column_first), splat(0.5f)), x[0]);
    const __m512 anchor_y = _mm512_sub_ps(_mm512_add_ps(_mm512_cvtepi32_ps(first_row), splat(0.5f)), y[0]);
    const Doubles anchor_x_d = doubles_of(anchor_x), anchor_y_d = doubles_of(anchor_y);
    auto plane_at_anchor = [&](int a) {
        return doubles_of(base[a]) + doubles_of(ddx[a]) * anchor_x_d + doubles_of(ddy[a]) * anchor_y_d;
    };
    const Doubles level_scaled = plane_at_anchor(3) * 65536.0;
    const __m512i level_at_anchor = _mm512_maskz_mov_epi32(below(level_scaled, 9e18),
                                                           low_words_of_truncated(level_scaled));
    const __m512i level_dx = _mm512_maskz_mov_epi32(_mm512_cmp_ps_mask(absolute(ddx[3]), splat(64.0f), _CMP_LT_OQ),
                                                    level_steps(ddx[3]));
    _mm512_store_si512(out->level[0], level_at_anchor);
    _mm512_store_si512(out->level[1], level_dx);
    _mm512_store_si512(out->level[2], level_steps(ddy[3]));
    // 0.32 turns of the straight texture; a place beyond 2^31 turns is left to the one at a time.
    auto store_turns = [&](uint32_t(*to)[batch_size], int a) {
        const Doubles at_anchor = plane_at_anchor(a), dx = doubles_of(ddx[a]), dy = doubles_of(ddy[a]);
        const double turn = 4294967296.0, limit = 2147483648.0;
        taken &= ~straight | (below(at_anchor, limit) & below(dx, limit) & below(dy, limit));
        _mm512_store_si512(to[0], low_words_of_truncated(at_anchor * turn));
        _mm512_store_si512(to[1], low_words_of_truncated(dx * turn));
        _mm512_store_si512(to[2], low_words_of_truncated(dy * turn));
    };
    store_turns(out->across, 4);
    store_turns(out->down, 5);

    for (int i = 0; i < 3; ++i) _mm512_store_si512(out->X[i], X[i]), _mm512_store_si512(out->Y[i], Y[i]);
    _mm512_store_si512(out->row_first, first_row);
    _mm512_store_si512(out->row_last, last_row);
    _mm512_store_si512(out->column_first, column_first);
    _mm512_store_si512(out->column_last, column_last);
    _mm512_store_ps(out->x0, x[0]);
    _mm512_store_ps(out->y0, y[0]);
    for (int a = 0; a < 4; ++a) {
        _mm512_store_ps(out->base[a], base[a]);
        _mm512_store_ps(out->ddx[a], ddx[a]);
        _mm512_store_ps(out->ddy[a], ddy[a]);
    }
    out->taken = taken;
    out->drawn = drawn & taken;
    // The rows of each drawn one of few rows: sixteen chains of work side by side, where one
    // triangle's alone would wait on each step. The others' are worked out as they are drawn.
    out->few_rows = out->drawn & few_rows;
    for (uint32_t left = out->few_rows; left; left &= left - 1) {
        const int k = __builtin_ctz(left);
        const int32_t x[3] = {out->X[0][k], out->X[1][k], out->X[2][k]};
        const int32_t y[3] = {out->Y[0][k], out->Y[1][k], out->Y[2][k]};
        rows_covered(lane_sides(x, y, out->column_first[k], out->column_last[k], out->row_first[k], out->row_last[k]),
                     &out->covered[k]);
    }
    out->straight = straight & taken;
    out->light_inside = light_inside & taken;
    // What those taken may draw: their rows and columns before any row is left out.
    if (taken && touched) {
        const int x0 = _mm512_mask_reduce_min_epi32(taken, column_first);
        const int y0 = _mm512_mask_reduce_min_epi32(taken, row_first);
        const int x1 = _mm512_mask_reduce_max_epi32(taken, column_last) + 1;
        const int y1 = _mm512_mask_reduce_max_epi32(taken, row_last) + 1;
        touched[0] = x0 < touched[0] ? x0 : touched[0];
        touched[1] = y0 < touched[1] ? y0 : touched[1];
        touched[2] = x1 > touched[2] ? x1 : touched[2];
        touched[3] = y1 > touched[3] ? y1 : touched[3];
    }
}

namespace {

// 16.16 turns as turns_16_16 makes them: held within +-1.9e9 (NaN to the lowest), truncated.
MODE13_LANES_TARGET inline __m512i turns_of(__m512 turns) {
    __m512 scaled = _mm512_mul_ps(turns, splat(65536.0f));
    scaled = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(scaled, splat(-1.9e9f), _CMP_GT_OQ), splat(-1.9e9f), scaled);
    scaled = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(scaled, splat(1.9e9f), _CMP_LT_OQ), splat(1.9e9f), scaled);
    return _mm512_cvttps_epi32(scaled);
}

// Across's 0.32 turns above down's, shifted: two halves of eight 64-bit lanes.
MODE13_LANES_TARGET inline void store_packed(uint64_t* to, __m512i across, __m512i down) {
    const __m512i low = _mm512_unpacklo_epi32(down, across), high = _mm512_unpackhi_epi32(down, across);
    // unpack works within 128-bit blocks: lanes 0,1,4,5,8,9,12,13 in low, the others in high.
    const __m512i first = _mm512_permutex2var_epi64(low, _mm512_set_epi64(11, 10, 3, 2, 9, 8, 1, 0), high);
    const __m512i second = _mm512_permutex2var_epi64(low, _mm512_set_epi64(15, 14, 7, 6, 13, 12, 5, 4), high);
    _mm512_storeu_si512(to, first);
    _mm512_storeu_si512(to + 8, second);
}

}  // namespace

MODE13_LANES_TARGET void perspective_texture(const PerspectiveSpans& t, uint64_t* start, uint64_t* step) {
    const __m512 centre_x = _mm512_load_ps(t.centre_x), centre_y = _mm512_load_ps(t.centre_y);
    const __m512i n = _mm512_load_si512(t.n);
    const __m512 run = _mm512_cvtepi32_ps(n);
    __m512 planes[3], planes_end[3];
    for (int k = 0; k < 3; ++k) {
        planes[k] = _mm512_add_ps(_mm512_add_ps(splat(t.base[k]), _mm512_mul_ps(splat(t.ddx[k]), centre_x)),
                                  _mm512_mul_ps(splat(t.ddy[k]), centre_y));
        planes_end[k] = _mm512_add_ps(planes[k], _mm512_mul_ps(splat(t.ddx[k]), run));
    }
    // Past the last pixel the depth is held above 0, as the divide needs.
    planes_end[0] = _mm512_mask_blend_ps(_mm512_cmp_ps_mask(planes_end[0], splat(1e-9f), _CMP_LT_OQ), planes_end[0],
                                         splat(1e-9f));
    const __m512 inverse = _mm512_div_ps(splat(1.0f), planes[0]);
    const __m512 inverse_end = _mm512_div_ps(splat(1.0f), planes_end[0]);
    const __m512i shift = _mm512_set1_epi32(t.down_shift);
    __m512i fraction[2], fraction_step[2];
    for (int k = 0; k < 2; ++k) {
        const __m512i turns = turns_of(_mm512_mul_ps(planes[k + 1], inverse));
        const __m512i turns_end = turns_of(_mm512_mul_ps(planes_end[k + 1], inverse_end));
        // The step: the change over the run times 1/run, as the reciprocal table holds it.
        const __m512 change = _mm512_cvtepi32_ps(_mm512_sub_epi32(turns_end, turns));
        const __m512i steps = _mm512_cvttps_epi32(_mm512_mul_ps(change, _mm512_div_ps(splat(1.0f), run)));
        fraction[k] = _mm512_slli_epi32(turns, 16);
        fraction_step[k] = _mm512_slli_epi32(steps, 16);
    }
    store_packed(start, fraction[0], _mm512_srlv_epi32(fraction[1], shift));
    store_packed(step, fraction_step[0], _mm512_srlv_epi32(fraction_step[1], shift));
}

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC diagnostic pop
#pragma GCC pop_options
#endif

#else

void covered_rows(const LaneSides&, CoveredRows* out) { out->held = 0; }
void perspective_texture(const PerspectiveSpans&, uint64_t*, uint64_t*) {}
void set_up_batch(const BatchTarget&, const float*, int, int, SetUpBatch* out, int*) {
    out->taken = out->drawn = out->straight = out->light_inside = out->few_rows = 0;
}

#endif

}  // namespace machine::kit3d::lanes
