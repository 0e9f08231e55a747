// The block path's vector kernels on SSE2 (every x86-64 processor), and the AVX2 check.
#include "limiter/LimiterKernels.h"

#include <emmintrin.h>

namespace vorn::limiter::detail
{
namespace
{

// Supplies the four-lane operations that the kernel templates are built from, and forwards two
// entry points to those templates. Peaks travel as integer bit patterns so that a NaN survives the
// maximum, and selection masks are lanes of all ones or all zeros. SSE2 has no 32-bit integer
// maximum or blend, so both are put together from compares and bitwise operations.
struct Sse2
{
    using F = __m128;
    using I = __m128i;
    using D = __m128d;
    static constexpr int width = 4;

    // Needs 16-byte alignment, which the Chunk arrays have at whole vectors; samples read at tap
    // offsets go through loadu.
    static F load(const float* p) { return _mm_load_ps(p); }
    static F loadu(const float* p) { return _mm_loadu_ps(p); }
    static void store(float* p, F v) { _mm_store_ps(p, v); }
    static void storeu(float* p, F v) { _mm_storeu_ps(p, v); }
    static F set(float v) { return _mm_set1_ps(v); }
    static I setBits(int v) { return _mm_set1_epi32(v); }
    static D setDouble(double v) { return _mm_set1_pd(v); }
    static F mul(F a, F b) { return _mm_mul_ps(a, b); }
    static F add(F a, F b) { return _mm_add_ps(a, b); }
    static F floats(I v) { return _mm_castsi128_ps(v); }
    static F andF(F a, F b) { return _mm_and_ps(a, b); }
    static F orF(F a, F b) { return _mm_or_ps(a, b); }
    // The intrinsic inverts its first argument, so lanes set in the mask become 0.
    static F andNot(F mask, F v) { return _mm_andnot_ps(mask, v); }
    static I andI(I a, I b) { return _mm_and_si128(a, b); }
    static I magnitude(F v)
    {
        return _mm_and_si128(_mm_castps_si128(v), _mm_set1_epi32(0x7fffffff));
    }
    static I greater(I a, I b) { return _mm_cmpgt_epi32(a, b); }
    static I select(I mask, I a, I b)
    {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }
    static I maxBits(I a, I b) { return select(_mm_cmpgt_epi32(a, b), a, b); }
    static unsigned moveMask(F v) { return static_cast<unsigned>(_mm_movemask_ps(v)); }
    // All ones in the lanes below n.
    static I lanesBelow(int n)
    {
        return _mm_cmpgt_epi32(_mm_set1_epi32(n), _mm_setr_epi32(0, 1, 2, 3));
    }
    static F blend(I mask, F a, F b)
    {
        return floats(select(mask, _mm_castps_si128(a), _mm_castps_si128(b)));
    }
    // The first n (at least 1) values from p, zeros after them; stores the first n lanes.
    static F loadPart(const float* p, int n)
    {
        if (n >= width)
        {
            return loadu(p);
        }
        // Going through a zeroed buffer keeps the read inside the n values asked for.
        alignas(16) float v[width] = {};
        for (int j = 0; j < n; ++j)
        {
            v[j] = p[j];
        }
        return load(v);
    }
    static void storePart(float* p, F v, int n)
    {
        // n must not exceed 4, or the loop reads past w; applyGain passes a remainder below width.
        alignas(16) float w[width];
        store(w, v);
        for (int j = 0; j < n; ++j)
        {
            p[j] = w[j];
        }
    }
    static int horizontalMaxBits(I v)
    {
        // Folds the halves, then the neighbours: {1, 7, 3, 5} gives 3 and 7 in the low lanes, then
        // 7 in lane 0.
        v = maxBits(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(1, 0, 3, 2)));
        v = maxBits(v, _mm_shuffle_epi32(v, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(v);
    }
    // y x (U x double(1 / E)), in double, rounded to float.
    static F gain(F y, F e, D u)
    {
        // The inverse is rounded to float first, as in the per-frame path. Widening to double
        // takes only the low two lanes, so movehl brings the upper pair down.
        const F inverse = _mm_div_ps(_mm_set1_ps(1.0f), e);
        const D low = _mm_mul_pd(_mm_cvtps_pd(y), _mm_mul_pd(u, _mm_cvtps_pd(inverse)));
        const D high = _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(y, y)),
                                  _mm_mul_pd(u, _mm_cvtps_pd(_mm_movehl_ps(inverse, inverse))));
        return _mm_movelh_ps(_mm_cvtpd_ps(low), _mm_cvtpd_ps(high));
    }
};

} // namespace

Detection detectPeaksSse2(Chunk& c, const float* const inputs[2], int count, bool interpolate,
                          float threshold)
{
    return detectPeaks<Sse2>(c, inputs, count, interpolate, threshold);
}

void applyGainSse2(Chunk& c, int count, double outputGain, float* const lines[2],
                   float* const outputs[2])
{
    applyGain<Sse2>(c, count, outputGain, lines, outputs);
}

bool haveAvx2()
{
    // Fills the feature data that the next line reads, needed if this runs before static
    // constructors.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

} // namespace vorn::limiter::detail
