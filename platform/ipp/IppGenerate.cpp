// Tone, Gaussian noise and zero-insertion / decimation resampling.
#include "platform/ipp/Ipp.h"
#include "platform/ipp/IppInternal.h"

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
    double series = 1.0 / 23.0;
    for (int k = 21; k >= 1; k -= 2)
    {
        series = series * s2 + 1.0 / k;
    }
    return 2.0 * s * series + e * 0.69314718055994530942;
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
    for (int i = 0; i < len; ++i)
    {
        pDst[i] = static_cast<float>(mean + deviation * state->standardNormal());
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
