// The sixteen-row lanes of raster_lanes.h. Only this function is compiled for 512-bit vectors:
// the rest of the rasterizer stays in the common instruction set, where it runs as fast.
#include "kit3d/raster_lanes.h"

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

namespace {

#define MODE13_LANES_TARGET __attribute__((target("avx512f,avx512dq,avx512vl,avx512bw")))

// ceil(numerator / denominator) in each lane, denominator > 0: estimated in floats (within one
// of the true quotient for the sizes allowed), then put right by the exact products.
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

}  // namespace

MODE13_LANES_TARGET int covered_rows(const LaneSides& t, CoveredRows* out) {
    const __m512i rows = _mm512_set_epi32(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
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
    _mm512_store_si512(out->row, _mm512_maskz_compress_epi32(held, rows));
    _mm512_store_si512(out->first, _mm512_maskz_compress_epi32(held, first));
    _mm512_store_si512(out->count, _mm512_maskz_compress_epi32(held, count));
    return __builtin_popcount(held);
}

#else

int covered_rows(const LaneSides&, CoveredRows*) { return 0; }

#endif

}  // namespace machine::kit3d::lanes
