// The block path's vector kernels on AVX2, eight frames per vector. This unit is compiled for
// AVX2 (without FMA, which would fuse the products and sums and change the results) and is
// only called where haveAvx2() holds.
#include "limiter/LimiterKernels.h"

#include <immintrin.h>

namespace vorn::limiter::detail
{
namespace
{

struct Avx2
{
    using F = __m256;
    using I = __m256i;
    using D = __m256d;
    static constexpr int width = 8;

    static F load(const float* p) { return _mm256_load_ps(p); }
    static F loadu(const float* p) { return _mm256_loadu_ps(p); }
    static void store(float* p, F v) { _mm256_store_ps(p, v); }
    static void storeu(float* p, F v) { _mm256_storeu_ps(p, v); }
    static F set(float v) { return _mm256_set1_ps(v); }
    static I setBits(int v) { return _mm256_set1_epi32(v); }
    static D setDouble(double v) { return _mm256_set1_pd(v); }
    static F mul(F a, F b) { return _mm256_mul_ps(a, b); }
    static F add(F a, F b) { return _mm256_add_ps(a, b); }
    static F floats(I v) { return _mm256_castsi256_ps(v); }
    static F andF(F a, F b) { return _mm256_and_ps(a, b); }
    static F orF(F a, F b) { return _mm256_or_ps(a, b); }
    static F andNot(F mask, F v) { return _mm256_andnot_ps(mask, v); }
    static I andI(I a, I b) { return _mm256_and_si256(a, b); }
    static I magnitude(F v)
    {
        return _mm256_and_si256(_mm256_castps_si256(v), _mm256_set1_epi32(0x7fffffff));
    }
    static I greater(I a, I b) { return _mm256_cmpgt_epi32(a, b); }
    static I select(I mask, I a, I b) { return _mm256_blendv_epi8(b, a, mask); }
    static I maxBits(I a, I b) { return _mm256_max_epi32(a, b); }
    static unsigned moveMask(F v) { return static_cast<unsigned>(_mm256_movemask_ps(v)); }
    static I lanesBelow(int n)
    {
        return _mm256_cmpgt_epi32(_mm256_set1_epi32(n), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    }
    static F blend(I mask, F a, F b) { return _mm256_blendv_ps(b, a, floats(mask)); }
    // The first n (at least 1) values from p, zeros after them; stores the first n lanes.
    // Masked lanes are not touched in memory.
    static F loadPart(const float* p, int n)
    {
        return n >= width ? loadu(p) : _mm256_maskload_ps(p, lanesBelow(n));
    }
    static void storePart(float* p, F v, int n) { _mm256_maskstore_ps(p, lanesBelow(n), v); }
    static int horizontalMaxBits(I v)
    {
        __m128i m = _mm_max_epi32(_mm256_castsi256_si128(v), _mm256_extracti128_si256(v, 1));
        m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(1, 0, 3, 2)));
        m = _mm_max_epi32(m, _mm_shuffle_epi32(m, _MM_SHUFFLE(2, 3, 0, 1)));
        return _mm_cvtsi128_si32(m);
    }
    // y x (U x double(1 / E)), in double, rounded to float.
    static F gain(F y, F e, D u)
    {
        const F inverse = _mm256_div_ps(_mm256_set1_ps(1.0f), e);
        const D gainLow = _mm256_mul_pd(u, _mm256_cvtps_pd(_mm256_castps256_ps128(inverse)));
        const D gainHigh = _mm256_mul_pd(u, _mm256_cvtps_pd(_mm256_extractf128_ps(inverse, 1)));
        const __m128 low =
            _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_castps256_ps128(y)), gainLow));
        const __m128 high =
            _mm256_cvtpd_ps(_mm256_mul_pd(_mm256_cvtps_pd(_mm256_extractf128_ps(y, 1)), gainHigh));
        return _mm256_insertf128_ps(_mm256_castps128_ps256(low), high, 1);
    }
};

} // namespace

Detection detectPeaksAvx2(Chunk& c, const float* const inputs[2], int count, bool interpolate,
                          float threshold)
{
    return detectPeaks<Avx2>(c, inputs, count, interpolate, threshold);
}

void applyGainAvx2(Chunk& c, int count, double outputGain, float* const lines[2],
                   float* const outputs[2])
{
    applyGain<Avx2>(c, count, outputGain, lines, outputs);
}

} // namespace vorn::limiter::detail
