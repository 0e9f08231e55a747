// Vector kernels of the limiter's block path: peak detection with the guard, and the output
// gain. One template over the vector width, built for SSE2 and for AVX2 (a translation unit of
// its own, compiled for AVX2 and called only where the processor has it). Every lane computes
// exactly what the per-frame path computes for its frame.
#pragma once

#include "limiter/LimiterTables.h"

#include <cstdint>
#include <cstring>

namespace vorn::limiter::detail
{

// Frames per pass of the block path: a multiple of 8, and at most 64 so that one bit per frame
// of a 64-bit mask marks the guarded frames.
inline constexpr int chunkFrames = 64;
inline constexpr int historyLength = 12;

// Scratch of one pass, on the caller's stack.
struct Chunk
{
    // Per channel: the oversampler history (oldest first), then the chunk's input samples,
    // padded with zeros to whole vectors (not aligned to them).
    alignas(32) float samples[2][historyLength + chunkFrames];
    // Detector peak of each frame in internal units, after the guard.
    alignas(32) float peak[chunkFrames];
    // Samples going into the delay lines.
    alignas(32) float entering[2][chunkFrames];
    // Gain envelope after each frame.
    alignas(32) float envelope[chunkFrames];
};

// What detectPeaks found besides the per-frame values. (No member initialisers: the type must
// have no constructor, which the AVX2 unit could emit as shared inline code.)
struct Detection
{
    std::uint64_t guarded; // bit k: frame k was guarded
    float meter[2];        // largest channel peak of the chunk (full scale, after the guard)
};

// Copies `count` frames (1..chunkFrames) of input into samples behind the history (which the
// caller has filled when interpolating), then fills peak and entering.
Detection detectPeaksSse2(Chunk& c, const float* const inputs[2], int count, bool interpolate,
                          float threshold);
Detection detectPeaksAvx2(Chunk& c, const float* const inputs[2], int count, bool interpolate,
                          float threshold);

// Output of `count` frames: lines[ch][k] leaves as outputs[ch][k] = y x U x float(1 / E[k])
// (in double) and c.entering[ch][k] takes its place in the line.
void applyGainSse2(Chunk& c, int count, double outputGain, float* const lines[2],
                   float* const outputs[2]);
void applyGainAvx2(Chunk& c, int count, double outputGain, float* const lines[2],
                   float* const outputs[2]);

// Whether this processor runs the AVX2 kernels.
bool haveAvx2();

// ---------------------------------------------------------------------------------------------
// The kernels over a vector type V (see LimiterKernels.cpp), instantiated in each kernel
// translation unit with a V of internal linkage. They use nothing but V and plain code, and the
// one helper has internal linkage, so the AVX2 unit shares no inline code with the others.

static inline int floatBits(float v)
{
    int b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Interpolated peaks of V::width consecutive frames, one per lane, as bit patterns; x points at
// the newest sample of the first frame, with the eleven before it readable. The products and
// the order of the additions are the per-frame detector's (even and odd taps apart, then their
// sum); its sums start from zero, which can only change the sign of a zero sum, and the
// magnitude drops the sign. Peaks are magnitudes or NaN, so as integers they order like their
// values and a NaN sorts above infinity: the integer maximum is the maximum that keeps a NaN.
template <class V> inline typename V::I interpolatedPeaks(const float* x)
{
    using F = typename V::F;
    F tap[historyLength];
    for (int t = 0; t < historyLength; ++t)
    {
        tap[t] = V::loadu(x - t);
    }
    auto peak = V::magnitude(tap[6]);
    for (int p = 0; p < 4; ++p)
    {
        F even = V::mul(V::set(interpolatorTaps[0][p]), tap[0]);
        F odd = V::mul(V::set(interpolatorTaps[1][p]), tap[1]);
        for (int t = 2; t < historyLength; t += 2)
        {
            even = V::add(even, V::mul(V::set(interpolatorTaps[t][p]), tap[t]));
            odd = V::add(odd, V::mul(V::set(interpolatorTaps[t + 1][p]), tap[t + 1]));
        }
        peak = V::maxBits(peak, V::magnitude(V::add(even, odd)));
    }
    return peak;
}

template <class V>
inline Detection detectPeaks(Chunk& c, const float* const inputs[2], int count, bool interpolate,
                             float threshold)
{
    using F = typename V::F;
    using I = typename V::I;
    // The input, then zeros up to whole vectors.
    for (int ch = 0; ch < 2; ++ch)
    {
        float* x = c.samples[ch] + historyLength;
        for (int k = 0; k < count; k += V::width)
        {
            V::storeu(x + k, V::loadPart(inputs[ch] + k, count - k));
        }
    }
    const I limit = V::setBits(floatBits(guardLimit));
    const F scale = V::set(toInternal);
    const F guardPeak = V::set(threshold);
    const I guardMeter = V::setBits(floatBits(32.0f));
    I meter[2] = {V::setBits(0), V::setBits(0)};
    Detection d{};
    for (int k = 0; k < count; k += V::width)
    {
        I channel[2];
        F sample[2];
        for (int ch = 0; ch < 2; ++ch)
        {
            const float* x = c.samples[ch] + historyLength + k;
            if (interpolate)
            {
                channel[ch] = interpolatedPeaks<V>(x);
                sample[ch] = V::loadu(x - 6);
            }
            else
            {
                sample[ch] = V::loadu(x);
                channel[ch] = V::magnitude(sample[ch]);
            }
        }
        const I p = V::maxBits(channel[0], channel[1]);
        const F bad = V::floats(V::greater(p, limit));
        // Guarded lanes are zeroed before the scaling, so it never overflows.
        const F scaled = V::mul(V::andNot(bad, V::floats(p)), scale);
        V::store(c.peak + k, V::orF(scaled, V::andF(bad, guardPeak)));
        // Lanes past the last frame take no part in the meters.
        const I live = V::lanesBelow(count - k);
        for (int ch = 0; ch < 2; ++ch)
        {
            const I over = V::greater(channel[ch], limit);
            const I shown = V::select(over, guardMeter, channel[ch]);
            meter[ch] = V::maxBits(meter[ch], V::andI(live, shown));
            V::store(c.entering[ch] + k, V::andNot(bad, sample[ch]));
        }
        d.guarded |= static_cast<std::uint64_t>(V::moveMask(bad)) << k;
    }
    if (count < 64)
    {
        d.guarded &= (std::uint64_t{1} << count) - 1;
    }
    for (int ch = 0; ch < 2; ++ch)
    {
        const int bits = V::horizontalMaxBits(meter[ch]);
        std::memcpy(&d.meter[ch], &bits, sizeof bits);
    }
    return d;
}

template <class V>
inline void applyGain(Chunk& c, int count, double outputGain, float* const lines[2],
                      float* const outputs[2])
{
    const auto u = V::setDouble(outputGain);
    int k = 0;
    for (; k + V::width <= count; k += V::width)
    {
        const auto e = V::load(c.envelope + k);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = V::loadu(lines[ch] + k);
            V::storeu(lines[ch] + k, V::load(c.entering[ch] + k));
            V::storeu(outputs[ch] + k, V::gain(y, e, u));
        }
    }
    if (k < count)
    {
        // The last frames: lanes past the end hold E = 32 and samples 0, and are not stored.
        const int rest = count - k;
        const auto e = V::blend(V::lanesBelow(rest), V::load(c.envelope + k), V::set(32.0f));
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto y = V::loadPart(lines[ch] + k, rest);
            V::storePart(lines[ch] + k, V::load(c.entering[ch] + k), rest);
            V::storePart(outputs[ch] + k, V::gain(y, e, u), rest);
        }
    }
}

} // namespace vorn::limiter::detail
