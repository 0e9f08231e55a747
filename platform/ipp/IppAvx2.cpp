// AVX2/FMA kernels. Each function carries its own target attribute, and this file uses no
// inline library templates, so nothing built for AVX2 can leak into baseline code.
#include "platform/ipp/IppInternal.h"

#include <immintrin.h>

// Provides the vector versions of the kit's inner loops and publishes them as one table of
// function pointers. Each kernel handles whole vector blocks first and finishes the remaining
// elements one by one, so n needs no rounding: 19 floats make two blocks of 8 and a tail of 3.
// Loads and stores on caller arrays are the unaligned kind, so pointers need no special alignment.
// The kernels check neither pointers nor lengths and must only run on a processor with both AVX2
// and FMA.
#define VORN_AVX2 __attribute__((target("avx2,fma")))

namespace vorn::ipp::detail
{
namespace
{

VORN_AVX2 void avxAdd(const float* a, const float* b, float* dst, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm256_storeu_ps(dst + i, _mm256_add_ps(_mm256_loadu_ps(b + i), _mm256_loadu_ps(a + i)));
    }
    for (; i < n; ++i)
    {
        dst[i] = b[i] + a[i];
    }
}

// Operands are reversed: the result is b - a, so a = 2 and b = 5 give 3.
VORN_AVX2 void avxSub(const float* a, const float* b, float* dst, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm256_storeu_ps(dst + i, _mm256_sub_ps(_mm256_loadu_ps(b + i), _mm256_loadu_ps(a + i)));
    }
    for (; i < n; ++i)
    {
        dst[i] = b[i] - a[i];
    }
}

VORN_AVX2 void avxMul(const float* a, const float* b, float* dst, int n)
{
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_loadu_ps(b + i), _mm256_loadu_ps(a + i)));
    }
    for (; i < n; ++i)
    {
        dst[i] = b[i] * a[i];
    }
}

VORN_AVX2 void avxMulC(const float* src, float value, float* dst, int n)
{
    const __m256 v = _mm256_set1_ps(value);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        _mm256_storeu_ps(dst + i, _mm256_mul_ps(_mm256_loadu_ps(src + i), v));
    }
    for (; i < n; ++i)
    {
        dst[i] = src[i] * value;
    }
}

// Returns true when a divisor was zero, yet still carries out every division, so the caller can
// turn the flag into a warning with valid IEEE results in dst. The divisor is a, the first
// argument.
VORN_AVX2 bool avxDiv(const float* a, const float* b, float* dst, int n)
{
    const __m256 zero = _mm256_setzero_ps();
    __m256 zeroSeen = _mm256_setzero_ps();
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 divisor = _mm256_loadu_ps(a + i);
        // The equality test also matches -0 and is false for NaN, the same as the scalar test in
        // the tail. Hits pile up in zeroSeen, so the loop needs no branch.
        zeroSeen = _mm256_or_ps(zeroSeen, _mm256_cmp_ps(divisor, zero, _CMP_EQ_OQ));
        _mm256_storeu_ps(dst + i, _mm256_div_ps(_mm256_loadu_ps(b + i), divisor));
    }
    bool seen = _mm256_movemask_ps(zeroSeen) != 0;
    for (; i < n; ++i)
    {
        // The divisor is tested before dst[i] is written, because dst may be the same array as a.
        seen |= a[i] == 0.0f;
        dst[i] = b[i] / a[i];
    }
    return seen;
}

VORN_AVX2 float avxMax(const float* src, int n)
{
    const float negInf = -__builtin_inff();
    // Starting from minus infinity means that an input of nothing but NaN returns minus infinity.
    __m256 m = _mm256_set1_ps(negInf);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        // maxps returns its second operand when either is NaN, so a NaN sample is passed over.
        m = _mm256_max_ps(_mm256_loadu_ps(src + i), m);
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, m);
    float result = negInf;
    for (float lane : lanes)
    {
        result = lane > result ? lane : result;
    }
    for (; i < n; ++i)
    {
        // A comparison with NaN is false, so the tail passes over NaN just as the vector loop
        // does.
        result = src[i] > result ? src[i] : result;
    }
    return result;
}

VORN_AVX2 void avxThreshold(const float* src, float* dst, int n, float lowLevel, float lowValue,
                            float highLevel, float highValue)
{
    const __m256 lowL = _mm256_set1_ps(lowLevel);
    const __m256 lowV = _mm256_set1_ps(lowValue);
    const __m256 highL = _mm256_set1_ps(highLevel);
    const __m256 highV = _mm256_set1_ps(highValue);
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256 v = _mm256_loadu_ps(src + i);
        // Both comparisons look at the original v, not at r, so a replaced sample is never tested
        // again. With levels -1 and 1 and highValue -5, an input of 3 becomes -5 and stays there.
        // Ordered comparisons are false for NaN, which therefore passes through unchanged.
        __m256 r = _mm256_blendv_ps(v, highV, _mm256_cmp_ps(v, highL, _CMP_GT_OQ));
        r = _mm256_blendv_ps(r, lowV, _mm256_cmp_ps(v, lowL, _CMP_LT_OQ));
        _mm256_storeu_ps(dst + i, r);
    }
    for (; i < n; ++i)
    {
        const float v = src[i];
        dst[i] = v < lowLevel ? lowValue : (v > highLevel ? highValue : v);
    }
}

// Four complex products: (ar br - ai bi, ar bi + ai br) for each pair.
VORN_AVX2 inline __m256 complexProduct(__m256 a, __m256 b)
{
    // For a = 1 + 2i and b = 3 + 4i, aRe holds (1, 1), aIm holds (2, 2) and bSwapped holds (4, 3).
    const __m256 aRe = _mm256_moveldup_ps(a);
    const __m256 aIm = _mm256_movehdup_ps(a);
    const __m256 bSwapped = _mm256_permute_ps(b, 0xB1);
    // fmaddsub subtracts in even lanes and adds in odd ones. Continuing the example, (3, 4) and
    // (8, 6) combine to (3 - 8, 4 + 6) = (-5, 10).
    return _mm256_fmaddsub_ps(aRe, b, _mm256_mul_ps(aIm, bSwapped));
}

VORN_AVX2 void avxMulComplex(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* dst, int n)
{
    const float* af = &a[0].re;
    const float* bf = &b[0].re;
    float* df = &dst[0].re;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        // Indices double because the arrays are walked as floats: four complex values fill the
        // eight lanes.
        const __m256 p = complexProduct(_mm256_loadu_ps(af + 2 * i), _mm256_loadu_ps(bf + 2 * i));
        _mm256_storeu_ps(df + 2 * i, p);
    }
    for (; i < n; ++i)
    {
        // The tail rounds the a.im product first and fuses the other, as complexProduct does, so a
        // value does not depend on whether it falls in a block or in the tail. Both parts are
        // computed before either is stored, since dst may be a or b.
        const float re = __builtin_fmaf(a[i].re, b[i].re, -(a[i].im * b[i].im));
        const float im = __builtin_fmaf(a[i].re, b[i].im, a[i].im * b[i].re);
        dst[i].re = re;
        dst[i].im = im;
    }
}

VORN_AVX2 void avxAddProductComplex(const Ipp32fc* a, const Ipp32fc* b, Ipp32fc* acc, int n)
{
    const float* af = &a[0].re;
    const float* bf = &b[0].re;
    float* cf = &acc[0].re;
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m256 p = complexProduct(_mm256_loadu_ps(af + 2 * i), _mm256_loadu_ps(bf + 2 * i));
        // The product is rounded before it is added to the accumulator. The tail keeps the same
        // two steps, so fusing this addition in one place only would make results depend on
        // position.
        _mm256_storeu_ps(cf + 2 * i, _mm256_add_ps(_mm256_loadu_ps(cf + 2 * i), p));
    }
    for (; i < n; ++i)
    {
        const float re = __builtin_fmaf(a[i].re, b[i].re, -(a[i].im * b[i].im));
        const float im = __builtin_fmaf(a[i].re, b[i].im, a[i].im * b[i].re);
        acc[i].re += re;
        acc[i].im += im;
    }
}

// The __restrict qualifiers promise that src and dst do not overlap, so unlike the arithmetic
// kernels this one cannot run in place. Widening to double is exact.
VORN_AVX2 void avxToDouble(const float* __restrict src, double* __restrict dst, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        _mm256_storeu_pd(dst + i, _mm256_cvtps_pd(_mm_loadu_ps(src + i)));
    }
    for (; i < n; ++i)
    {
        dst[i] = static_cast<double>(src[i]);
    }
}

// Narrowing rounds each value to float; the arrays must not overlap here either.
VORN_AVX2 void avxToFloat(const double* __restrict src, float* __restrict dst, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        _mm_storeu_ps(dst + i, _mm256_cvtpd_ps(_mm256_loadu_pd(src + i)));
    }
    for (; i < n; ++i)
    {
        dst[i] = static_cast<float>(src[i]);
    }
}

// Every output is acc = fma(reversed[m], x[i + m], acc) for m = 0 .. taps - 1 from 0, in the
// vector lanes and in the scalar tail alike, so an output does not depend on its position.
VORN_AVX2 void avxFir(const float* __restrict x, const float* __restrict reversed, int taps,
                      float* __restrict y, int n)
{
    int i = 0;
    // Computes 32 outputs per pass in four independent accumulators, so the fused additions of one
    // need not wait for those of another. The kernel reads x[0] to x[n + taps - 2], so the caller
    // must supply taps - 1 samples beyond the first n. With reversed = {3, 2, 1} and x = {0, 0, 5,
    // 0}, y[0] is 5 and y[1] is 10.
    for (; i + 32 <= n; i += 32)
    {
        __m256 acc0 = _mm256_setzero_ps();
        __m256 acc1 = _mm256_setzero_ps();
        __m256 acc2 = _mm256_setzero_ps();
        __m256 acc3 = _mm256_setzero_ps();
        const float* p = x + i;
        for (int m = 0; m < taps; ++m)
        {
            const __m256 h = _mm256_broadcast_ss(reversed + m);
            acc0 = _mm256_fmadd_ps(h, _mm256_loadu_ps(p + m), acc0);
            acc1 = _mm256_fmadd_ps(h, _mm256_loadu_ps(p + m + 8), acc1);
            acc2 = _mm256_fmadd_ps(h, _mm256_loadu_ps(p + m + 16), acc2);
            acc3 = _mm256_fmadd_ps(h, _mm256_loadu_ps(p + m + 24), acc3);
        }
        _mm256_storeu_ps(y + i, acc0);
        _mm256_storeu_ps(y + i + 8, acc1);
        _mm256_storeu_ps(y + i + 16, acc2);
        _mm256_storeu_ps(y + i + 24, acc3);
    }
    // Takes what the wide loop left: for n = 45, one block of 8 here and 5 single outputs below.
    for (; i + 8 <= n; i += 8)
    {
        __m256 acc = _mm256_setzero_ps();
        for (int m = 0; m < taps; ++m)
        {
            acc =
                _mm256_fmadd_ps(_mm256_broadcast_ss(reversed + m), _mm256_loadu_ps(x + i + m), acc);
        }
        _mm256_storeu_ps(y + i, acc);
    }
    for (; i < n; ++i)
    {
        float acc = 0.0f;
        for (int m = 0; m < taps; ++m)
        {
            acc = __builtin_fmaf(reversed[m], x[i + m], acc);
        }
        y[i] = acc;
    }
}

// The entries are matched by position. avxAdd, avxSub and avxMul share one signature, so swapping
// them would still compile and give wrong results.
const Kernels avx2 = {
    avxAdd,       avxSub,        avxMul,
    avxMulC,      avxDiv,        avxMax,
    avxThreshold, avxMulComplex, avxAddProductComplex,
    avxToDouble,  avxToFloat,    avxFir,
};

} // namespace

// The table itself is local to this file; this pointer is how bestCodePath and the selection code
// reach it.
const Kernels* const avx2Kernels = &avx2;

} // namespace vorn::ipp::detail
