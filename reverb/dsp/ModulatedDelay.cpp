// Multichannel delay line whose delay wanders slowly and randomly.
#include "reverb/dsp/ModulatedDelay.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

#define VORN_AVX2 __attribute__((target("avx2")))

namespace vorn::audio
{

Signal ModulatedDelay::buildKernel()
{
    Signal kernel(1, taps);
    float* k = kernel.mutableChannelData(0);
    const double pi = std::numbers::pi;
    for (int i = 0; i < taps; ++i)
    {
        const int a = taps / 2 - i;
        if (a == 0)
        {
            k[i] = 1.0f;
        }
        else if (a % oversampling == 0)
        {
            k[i] = 0.0f; // zero of the sinc: keeps the original samples exact
        }
        else
        {
            const double x = a * (1.0 / oversampling) * pi;
            const double window = 0.5 - 0.5 * std::cos(2.0 * pi * (i + 1) / (taps + 1));
            k[i] = static_cast<float>(window * std::sin(x) / x);
        }
    }
    return kernel;
}

namespace
{

// The AVX2 forms of processChunk's loops, with the plain loops' operations in the same order
// (no fused multiply-adds); each returns how many samples it did, the caller does the rest.

// interleaved[2 m] = sum over j of taps[j] x current[m - j] (summed from j = 0 up, starting
// at 0), interleaved[2 m + 1] = current[m - 3].
VORN_AVX2 int oversampleAvx(const float* current, const float* taps, float* interleaved, int length)
{
    constexpr int half = ModulatedDelay::taps / 2;
    int m = 0;
    for (; m + 8 <= length; m += 8)
    {
        __m256 acc = _mm256_setzero_ps();
        for (int j = 0; j <= half; ++j)
            acc = _mm256_add_ps(
                acc, _mm256_mul_ps(_mm256_set1_ps(taps[j]), _mm256_loadu_ps(current + m - j)));
        const __m256 odd = _mm256_loadu_ps(current + m - 3);
        const __m256 lo = _mm256_unpacklo_ps(acc, odd);
        const __m256 hi = _mm256_unpackhi_ps(acc, odd);
        _mm256_storeu_ps(interleaved + 2 * m, _mm256_permute2f128_ps(lo, hi, 0x20));
        _mm256_storeu_ps(interleaved + 2 * m + 8, _mm256_permute2f128_ps(lo, hi, 0x31));
    }
    return m;
}

// Ring index and fraction of each output sample, four at a time in double precision.
VORN_AVX2 int positionsAvx(const float* modulation, float centre, double fs, int lastIndex,
                           int baseIndex, int mask, int* index, float* fraction, int length)
{
    const double os = ModulatedDelay::oversampling;
    const __m128 c = _mm_set1_ps(centre);
    const __m256d rate = _mm256_set1_pd(fs);
    const __m256d scale = _mm256_set1_pd(os);
    const __m256d zero = _mm256_setzero_pd();
    const __m256d end = _mm256_set1_pd(static_cast<double>(lastIndex + 1));
    const __m128i last = _mm_set1_epi32(lastIndex);
    const __m128i base = _mm_set1_epi32(baseIndex);
    const __m128i wrap = _mm_set1_epi32(mask);
    const __m128 one = _mm_set1_ps(1.0f);
    __m256d j4 = _mm256_setr_pd(0.0, 1.0, 2.0, 3.0);
    const __m256d step = _mm256_set1_pd(4.0);
    int j = 0;
    for (; j + 4 <= length; j += 4)
    {
        const __m256d m = _mm256_cvtps_pd(_mm_add_ps(_mm_loadu_ps(modulation + j), c));
        __m256d u = _mm256_mul_pd(_mm256_add_pd(_mm256_mul_pd(m, rate), j4), scale);
        // Not at or above 0 (negative or NaN): 0.
        u = _mm256_and_pd(u, _mm256_cmp_pd(u, zero, _CMP_GE_OQ));
        const __m256d inside = _mm256_cmp_pd(u, end, _CMP_LT_OQ);
        // Truncation of an outside value is not used; keep it in range for the conversion.
        const __m256d clipped = _mm256_blendv_pd(end, u, inside);
        const __m128i i = _mm256_cvttpd_epi32(clipped);
        const __m128 f = _mm256_cvtpd_ps(_mm256_sub_pd(clipped, _mm256_cvtepi32_pd(i)));
        // The comparison's 64-bit lanes narrowed to 32 bits.
        const __m128 inside4 = _mm_castsi128_ps(_mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
            _mm256_castpd_si256(inside), _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7))));
        const __m128i chosen =
            _mm_castps_si128(_mm_blendv_ps(_mm_castsi128_ps(last), _mm_castsi128_ps(i), inside4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(index + j),
                         _mm_and_si128(_mm_add_epi32(base, chosen), wrap));
        _mm_storeu_ps(fraction + j, _mm_blendv_ps(one, f, inside4));
        j4 = _mm256_add_pd(j4, step);
    }
    return j;
}

// y[j] = (1 - f) w[index] + f w[index + 1 (mod ring)], eight at a time.
VORN_AVX2 int interpolateAvx(const float* w, const int* index, const float* fraction, int mask,
                             float* y, int length)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256i wrap = _mm256_set1_epi32(mask);
    const __m256i next = _mm256_set1_epi32(1);
    int j = 0;
    for (; j + 8 <= length; j += 8)
    {
        const __m256i i = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(index + j));
        const __m256 f = _mm256_loadu_ps(fraction + j);
        const __m256 a = _mm256_i32gather_ps(w, i, 4);
        const __m256 b =
            _mm256_i32gather_ps(w, _mm256_and_si256(_mm256_add_epi32(i, next), wrap), 4);
        _mm256_storeu_ps(
            y + j, _mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(one, f), a), _mm256_mul_ps(f, b)));
    }
    return j;
}

// History the ring holds without growing, in seconds of input (the reverb's deepest setting
// needs 0.09 s).
constexpr double reservedSeconds = 0.1;

} // namespace

void ModulatedDelay::prepare(int channels, double sampleRate)
{
    if (channels <= 0)
        throw std::invalid_argument("ModulatedDelay::prepare: no channels");
    channelCount = channels;
    rateHz = sampleRate;
    modulation.setFormat(channels, sampleRate);
    modulation.reserve(chunkLimit);
    modulationScratch = Signal(channels, chunkLimit, 0.0f);
    evenScratch = Signal(1, chunkLimit, 0.0f);
    interleavedScratch = Signal(1, oversampling * chunkLimit, 0.0f);
    fractionScratch = Signal(1, chunkLimit, 0.0f);
    positionScratch.assign(chunkLimit, 0);
    historySamples = 0;
    parametersSet = false;
    const Signal kernel = buildKernel();
    for (int j = 0; j <= taps / 2; ++j)
        evenTaps[j] = kernel.channelData(0)[2 * j];
    const double reserved = oversampling * sampleRate * reservedSeconds;
    ringSize = nextPowerOfTwo(static_cast<int>(std::min(reserved, 1.0e8)) +
                              2 * oversampling * chunkLimit + 4);
    ring = Signal(channels, ringSize, 0.0f);
    inputTail = Signal(channels, taps / 2 + chunkLimit, 0.0f);
    written = 0;
}

float ModulatedDelay::setParameters(float newCentre, float newDepth, float newRate, float phase,
                                    float newCorrelation)
{
    centre = std::max(newCentre, newDepth);
    depth = newDepth;
    rate = newRate;
    correlation = newCorrelation;
    parametersSet = true;
    const double span = static_cast<double>(centre) + 2.0 * static_cast<double>(depth);
    const int previous = historySamples;
    historySamples = std::max(taps, static_cast<int>(std::trunc(oversampling * rateHz * span)));
    modulation.setup(ModulationSource::noiseMode, 0.0f, rate, depth, phase, correlation);
    if (channelCount == 0)
        return centre;

    const int needed = historySamples + 2 * oversampling * chunkLimit + 4;
    if (needed > ringSize)
    {
        // A history longer than the ring holds: a larger ring with the history in place.
        const int grown = nextPowerOfTwo(needed);
        Signal larger(channelCount, grown, 0.0f);
        for (int c = 0; c < channelCount; ++c)
            for (int k = 1; k <= previous; ++k)
                larger.mutableChannelData(c)[(written - k) & (grown - 1)] =
                    ring.channelData(c)[(written - k) & (ringSize - 1)];
        ring = std::move(larger);
        ringSize = grown;
    }
    // A longer history starts with zeros before the samples held so far.
    const int mask = ringSize - 1;
    for (int c = 0; c < channelCount; ++c)
    {
        float* r = ring.mutableChannelData(c);
        for (std::int64_t p = written - historySamples; p < written - previous; ++p)
            r[p & mask] = 0.0f;
    }
    return centre;
}

Signal ModulatedDelay::process(const Signal& in)
{
    if (channelCount == 0)
        return Signal();
    Signal out(channelCount, in.length());
    process(in, out);
    return out;
}

void ModulatedDelay::process(const Signal& in, Signal& out)
{
    run(in, out, vorn::ipp::codePath() == vorn::ipp::CodePath::Avx2Fma);
}

void ModulatedDelay::processPlain(const Signal& in, Signal& out)
{
    run(in, out, false);
}

void ModulatedDelay::run(const Signal& in, Signal& out, bool fast)
{
    const int length = in.length();
    if (channelCount == 0 || length == 0)
        return;
    if (in.channels() < channelCount || out.channels() < channelCount || out.length() < length)
        throw std::invalid_argument("ModulatedDelay::process: too few channels or samples");
    if (!parametersSet)
    {
        for (int c = 0; c < channelCount; ++c)
            ipp::zero(out.mutableChannelData(c), length);
        return;
    }
    for (int from = 0; from < length; from += chunkLimit)
        processChunk(in, from, std::min(chunkLimit, length - from), out, fast);
}

void ModulatedDelay::processChunk(const Signal& in, int from, int length, Signal& out, bool fast)
{
    constexpr int half = taps / 2; // input samples of history the interpolator needs
    const int mask = ringSize - 1;
    // The window starts historySamples before this chunk's interpolated samples.
    const std::int64_t base = written - historySamples;

    // Interpolation of the zero-stuffed input: an odd output meets only the centre tap (1) on
    // the input sample three before; an even one meets the even taps on the last eight inputs.
    float* even = evenScratch.mutableChannelData(0);
    float* interleaved = interleavedScratch.mutableChannelData(0);
    const int start = static_cast<int>(written & mask);
    const int first = std::min(oversampling * length, ringSize - start);
    for (int c = 0; c < channelCount; ++c)
    {
        float* x = inputTail.mutableChannelData(c);
        ipp::copy(in.channelData(c) + from, x + half, length);
        const float* current = x + half; // current[m - j] is the input j samples before m
        const int done = fast ? oversampleAvx(current, evenTaps, interleaved, length) : 0;
        for (int m = done; m < length; ++m)
            even[m] = 0.0f;
        for (int j = 0; j <= half; ++j)
        {
            const float tap = evenTaps[j];
            const float* shifted = current - j;
            for (int m = done; m < length; ++m)
                even[m] += tap * shifted[m];
        }
        for (int m = done; m < length; ++m)
        {
            interleaved[2 * m] = even[m];
            interleaved[2 * m + 1] = current[m - 3];
        }
        float* r = ring.mutableChannelData(c);
        ipp::copy(interleaved, r + start, first);
        ipp::copy(interleaved + first, r, oversampling * length - first);
        ipp::copy(x + length, x, half);
    }

    modulationScratch.reserve(channelCount, length);
    modulation.generate(length, modulationScratch);
    // Positions in double: in float the fraction would lose bits as j grows, so the output
    // would depend on how the host cuts the stream into blocks. Positions stay inside the
    // window by construction; the guards catch rounding at its last sample and a non-finite
    // modulation value. Channels with the same modulation share their positions.
    const double fs = static_cast<double>(static_cast<float>(rateHz));
    const double os = oversampling;
    const int lastIndex = oversampling * length + historySamples - 2;
    int* index = positionScratch.data();
    float* fraction = fractionScratch.mutableChannelData(0);
    for (int c = 0; c < channelCount; ++c)
    {
        const float* mc = modulationScratch.channelData(c);
        if (c == 0 || !modulation.channelsIdentical())
        {
            const int baseIndex = static_cast<int>(base & mask);
            const int done = fast ? positionsAvx(mc, centre, fs, lastIndex, baseIndex, mask, index,
                                                 fraction, length)
                                  : 0;
            for (int j = done; j < length; ++j)
            {
                double u = (static_cast<double>(mc[j] + centre) * fs + j) * os;
                if (!(u >= 0.0))
                    u = 0.0;
                int i = lastIndex;
                float f = 1.0f;
                if (u < static_cast<double>(lastIndex + 1))
                {
                    i = static_cast<int>(u);
                    f = static_cast<float>(u - i);
                }
                index[j] = static_cast<int>((base + i) & mask);
                fraction[j] = f;
            }
        }
        const float* w = ring.channelData(c);
        float* y = out.mutableChannelData(c) + from;
        const int done = fast ? interpolateAvx(w, index, fraction, mask, y, length) : 0;
        for (int j = done; j < length; ++j)
        {
            const float f = fraction[j];
            y[j] = (1.0f - f) * w[index[j]] + f * w[(index[j] + 1) & mask];
        }
    }
    written += oversampling * length;
}

void ModulatedDelay::reset()
{
    if (channelCount == 0)
        return;
    ring.clear();
    inputTail.clear();
    written = 0;
}

} // namespace vorn::audio
