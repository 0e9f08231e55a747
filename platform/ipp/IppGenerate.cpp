// Tone, Gaussian noise and zero-insertion / decimation resampling.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppCodePath.h"
#include "platform/ipp/IppInternal.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr double twoPi = 6.283185307179586476925286766559;

// ---- Gaussian generator: xoshiro256** (Blackman and Vigna) seeded through splitmix64, and
// Marsaglia's polar method. Only IEEE basic operations and sqrt are used (the logarithm is our
// own), so the stream does not depend on the C library.

std::uint64_t splitmix64(std::uint64_t& x)
{
    x += 0x9E3779B97F4A7C15ull;
    std::uint64_t z = x;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t rotl(std::uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// Natural logarithm for 0 < x < 1 (and any finite positive x): x = m 2^e with m in
// [sqrt(1/2), sqrt(2)), ln m = 2 atanh(s), s = (m - 1)/(m + 1), |s| <= 0.1716; the series to s^23
// is below 1e-17 relative error.
double naturalLog(double x)
{
    // m in [0.5, 1) and e as frexp gives them; for a normal x (the polar method passes
    // q >= 2^-104) they come straight from the bits, exactly.
    std::uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ffu);
    int e = 0;
    double m = 0.0;
    if (biased == 0)
    {
        m = std::frexp(x, &e);
    }
    else
    {
        e = biased - 1022;
        bits = (bits & 0x800fffffffffffffull) | 0x3fe0000000000000ull;
        std::memcpy(&m, &bits, sizeof m);
    }
    if (m < 0.70710678118654752440)
    {
        m *= 2.0;
        e -= 1;
    }
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    // 1/23, 1/21, ..., 1/1: the quotients rounded once, as the division would round them.
    static constexpr double inverses[] = {1.0 / 23, 1.0 / 21, 1.0 / 19, 1.0 / 17,
                                          1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9,
                                          1.0 / 7,  1.0 / 5,  1.0 / 3,  1.0 / 1};
    double series = inverses[0];
    for (int k = 1; k < 12; ++k)
    {
        series = series * s2 + inverses[k];
    }
    return 2.0 * s * series + e * 0.69314718055994530942;
}

// The polar method's factors sqrt(-2 ln q / q) of a batch, four at a time: the same operations
// in the same order as naturalLog (AVX2 without fused multiply-adds; division and square root
// round correctly either way), for the normal q in (0, 1) that the method passes.
__attribute__((target("avx2"))) void polarFactorsAvx(const double* q, double* factor, int count)
{
    static constexpr double inverses[] = {1.0 / 23, 1.0 / 21, 1.0 / 19, 1.0 / 17,
                                          1.0 / 15, 1.0 / 13, 1.0 / 11, 1.0 / 9,
                                          1.0 / 7,  1.0 / 5,  1.0 / 3,  1.0 / 1};
    const __m256i mantissa = _mm256_set1_epi64x(static_cast<long long>(0x800fffffffffffffull));
    const __m256i half = _mm256_set1_epi64x(0x3fe0000000000000ll);
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d two = _mm256_set1_pd(2.0);
    const __m256d root = _mm256_set1_pd(0.70710678118654752440);
    const __m256d ln2 = _mm256_set1_pd(0.69314718055994530942);
    const __m256d minusTwo = _mm256_set1_pd(-2.0);
    int p = 0;
    for (; p + 4 <= count; p += 4)
    {
        const __m256d x = _mm256_loadu_pd(q + p);
        const __m256i bits = _mm256_castpd_si256(x);
        // Biased exponent - 1022 of each lane, as 32-bit integers in the low half.
        const __m256i exponent64 =
            _mm256_sub_epi64(_mm256_srli_epi64(bits, 52), _mm256_set1_epi64x(1022));
        const __m128i exponent = _mm_castps_si128(_mm256_castps256_ps128(_mm256_permutevar8x32_ps(
            _mm256_castsi256_ps(exponent64), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6))));
        __m256d e = _mm256_cvtepi32_pd(exponent);
        __m256d m = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(bits, mantissa), half));
        const __m256d small = _mm256_cmp_pd(m, root, _CMP_LT_OQ);
        m = _mm256_blendv_pd(m, _mm256_mul_pd(m, two), small);
        e = _mm256_blendv_pd(e, _mm256_sub_pd(e, one), small);
        const __m256d s = _mm256_div_pd(_mm256_sub_pd(m, one), _mm256_add_pd(m, one));
        const __m256d s2 = _mm256_mul_pd(s, s);
        __m256d series = _mm256_set1_pd(inverses[0]);
        for (int k = 1; k < 12; ++k)
            series = _mm256_add_pd(_mm256_mul_pd(series, s2), _mm256_set1_pd(inverses[k]));
        const __m256d logarithm =
            _mm256_add_pd(_mm256_mul_pd(_mm256_mul_pd(two, s), series), _mm256_mul_pd(e, ln2));
        _mm256_storeu_pd(factor + p,
                         _mm256_sqrt_pd(_mm256_div_pd(_mm256_mul_pd(minusTwo, logarithm), x)));
    }
    for (; p < count; ++p)
    {
        factor[p] = std::sqrt(-2.0 * naturalLog(q[p]) / q[p]);
    }
}

void polarFactors(const double* q, double* factor, int count)
{
    if (vorn::ipp::codePath() == vorn::ipp::CodePath::Avx2Fma)
    {
        polarFactorsAvx(q, factor, count);
        return;
    }
    for (int p = 0; p < count; ++p)
    {
        factor[p] = std::sqrt(-2.0 * naturalLog(q[p]) / q[p]);
    }
}

} // namespace

struct IppsRandGaussState_32f
{
    std::uint32_t tag;
    bool hasSpare;
    float mean;
    float stdDev;
    double spare;
    std::uint64_t s[4];

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(s[1] * 5, 7) * 9;
        const std::uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = rotl(s[3], 45);
        return result;
    }

    // Uniform in (-1, 1) with 53 bits.
    double uniform()
    {
        return static_cast<double>(next() >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    double standardNormal()
    {
        if (hasSpare)
        {
            hasSpare = false;
            return spare;
        }
        double u = 0.0;
        double v = 0.0;
        double q = 0.0;
        do
        {
            u = uniform();
            v = uniform();
            q = u * u + v * v;
        } while (q >= 1.0 || q == 0.0);
        const double f = std::sqrt(-2.0 * naturalLog(q) / q);
        spare = v * f;
        hasSpare = true;
        return u * f;
    }
};

using namespace vorn::ipp::detail;

IppStatus ippsRandGaussGetSize_32f(int* pRandGaussStateSize)
{
    if (pRandGaussStateSize == nullptr)
    {
        return ippStsNullPtrErr;
    }
    *pRandGaussStateSize = static_cast<int>(sizeof(IppsRandGaussState_32f) + specAlignment);
    return ippStsNoErr;
}

IppStatus ippsRandGaussInit_32f(IppsRandGaussState_32f* pRandGaussState, Ipp32f mean, Ipp32f stdDev,
                                unsigned int seed)
{
    if (pRandGaussState == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (!(stdDev >= 0.0f))
    {
        return ippStsBadArgErr;
    }
    auto* state = new (alignSpec(pRandGaussState)) IppsRandGaussState_32f{};
    state->tag = tagGauss;
    state->mean = mean;
    state->stdDev = stdDev;
    std::uint64_t x = seed;
    for (std::uint64_t& word : state->s)
    {
        word = splitmix64(x);
    }
    return ippStsNoErr;
}

IppStatus ippsRandGauss_32f(Ipp32f* pDst, int len, IppsRandGaussState_32f* pRandGaussState)
{
    if (pDst == nullptr || pRandGaussState == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    auto* state = static_cast<IppsRandGaussState_32f*>(alignSpec(pRandGaussState));
    if (state->tag != tagGauss)
    {
        return ippStsAlignErr;
    }
    const double mean = state->mean;
    const double deviation = state->stdDev;
    auto emit = [&](double z) { return static_cast<float>(mean + deviation * z); };
    int i = 0;
    if (state->hasSpare)
    {
        state->hasSpare = false;
        pDst[i++] = emit(state->spare);
    }
    // The same pairs in the same order as one standardNormal call after another, in batches:
    // the uniforms first, then the logarithms of the whole batch, whose long dependency chains
    // overlap instead of running one after another.
    constexpr int batch = 64;
    double u[batch];
    double v[batch];
    double factor[batch];
    while (i < len)
    {
        const int pairs = std::min((len - i + 1) / 2, batch);
        // A rejected pair is overwritten by the next one: no branch on the test, whose outcome
        // (about one pair in five rejected) a predictor cannot learn.
        for (int p = 0; p < pairs;)
        {
            const double a = state->uniform();
            const double b = state->uniform();
            const double q = a * a + b * b;
            u[p] = a;
            v[p] = b;
            factor[p] = q;
            p += (q < 1.0) & (q != 0.0);
        }
        polarFactors(factor, factor, pairs);
        for (int p = 0; p < pairs; ++p)
        {
            pDst[i++] = emit(u[p] * factor[p]);
            if (i < len)
            {
                pDst[i++] = emit(v[p] * factor[p]);
            }
            else
            {
                state->spare = v[p] * factor[p];
                state->hasSpare = true;
            }
        }
    }
    return ippStsNoErr;
}

IppStatus ippsTone_32f(Ipp32f* pDst, int len, Ipp32f magn, Ipp32f rFreq, Ipp32f* pPhase,
                       IppHintAlgorithm /*hint*/)
{
    if (pDst == nullptr || pPhase == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (len < 1)
    {
        return ippStsSizeErr;
    }
    if (!(magn > 0.0f))
    {
        return ippStsToneMagnErr;
    }
    if (!(rFreq >= 0.0f && rFreq < 0.5f))
    {
        return ippStsToneFreqErr;
    }
    const double phase = *pPhase;
    if (!(phase >= 0.0 && phase < twoPi))
    {
        return ippStsTonePhaseErr;
    }
    const double step = twoPi * static_cast<double>(rFreq);
    const double m = magn;
    for (int n = 0; n < len; ++n)
    {
        pDst[n] = static_cast<float>(m * std::cos(phase + step * n));
    }
    double next = std::fmod(phase + step * len, twoPi);
    float nextFloat = static_cast<float>(next);
    // Rounding to float must not produce 2 pi, which the next call would refuse.
    if (!(static_cast<double>(nextFloat) < twoPi))
    {
        nextFloat = 0.0f;
    }
    *pPhase = nextFloat;
    return ippStsNoErr;
}

IppStatus ippsSampleUp_32f(const Ipp32f* pSrc, int srcLen, Ipp32f* pDst, int* pDstLen, int factor,
                           int* pPhase)
{
    if (pSrc == nullptr || pDst == nullptr || pDstLen == nullptr || pPhase == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (srcLen < 1)
    {
        return ippStsSizeErr;
    }
    if (factor < 1)
    {
        return ippStsSampleFactorErr;
    }
    const int phase = *pPhase;
    if (phase < 0 || phase >= factor)
    {
        return ippStsSamplePhaseErr;
    }
    if (static_cast<long long>(srcLen) * factor > 0x7fffffff)
    {
        return ippStsSizeErr;
    }
    for (int n = srcLen - 1; n >= 0; --n)
    {
        // Backwards, so that pDst may start at pSrc.
        const float x = pSrc[n];
        for (int k = factor - 1; k >= 0; --k)
        {
            pDst[n * factor + k] = k == phase ? x : 0.0f;
        }
    }
    *pDstLen = srcLen * factor;
    return ippStsNoErr;
}

IppStatus ippsSampleDown_32f(const Ipp32f* pSrc, int srcLen, Ipp32f* pDst, int* pDstLen, int factor,
                             int* pPhase)
{
    if (pSrc == nullptr || pDst == nullptr || pDstLen == nullptr || pPhase == nullptr)
    {
        return ippStsNullPtrErr;
    }
    if (srcLen < 1)
    {
        return ippStsSizeErr;
    }
    if (factor < 1)
    {
        return ippStsSampleFactorErr;
    }
    const int phase = *pPhase;
    if (phase < 0 || phase >= factor)
    {
        return ippStsSamplePhaseErr;
    }
    int count = 0;
    for (int i = phase; i < srcLen; i += factor)
    {
        pDst[count++] = pSrc[i];
    }
    *pDstLen = count;
    // Position of the next kept sample relative to the start of the next block.
    *pPhase = static_cast<int>(
        (static_cast<long long>(phase) + static_cast<long long>(count) * factor) - srcLen);
    return ippStsNoErr;
}
