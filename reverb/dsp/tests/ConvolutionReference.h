// Test helpers: deterministic random signals and a double-precision direct convolution.
#pragma once

#include "reverb/dsp/Signal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace vorn::audio::testing
{

// Uniform values in [-1, 1) from a fixed 64-bit LCG, the same on every platform.
class TestRandom
{
public:
    explicit TestRandom(std::uint64_t seed) : state(seed * 2862933555777941757ull + 3037000493ull)
    {
    }

    double next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<double>(state >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }

    int below(int n) { return static_cast<int>((next() + 1.0) * 0.5 * n) % n; }

private:
    std::uint64_t state;
};

// channels x length of noise; with decay > 0 each sample is scaled by exp(-i / decay).
inline Signal randomSignal(int channels, int length, std::uint64_t seed, double decay = 0.0)
{
    TestRandom random(seed);
    Signal s(channels, length);
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int i = 0; i < length; ++i)
            p[i] = static_cast<float>(random.next() * (decay > 0.0 ? std::exp(-i / decay) : 1.0));
    }
    return s;
}

// y[t] = sum over j of h[j] x[t - j] for one channel pair, in double.
inline double convolveAt(const float* x, int xLength, const float* h, int hLength, int t)
{
    double sum = 0.0;
    const int last = std::min(t, hLength - 1);
    for (int j = 0; j <= last; ++j)
    {
        if (t - j < xLength)
            sum += static_cast<double>(h[j]) * x[t - j];
    }
    return sum;
}

inline std::vector<double> convolve(const float* x, int xLength, const float* h, int hLength)
{
    std::vector<double> y(static_cast<std::size_t>(xLength));
    for (int t = 0; t < xLength; ++t)
        y[static_cast<std::size_t>(t)] = convolveAt(x, xLength, h, hLength, t);
    return y;
}

// Sum of |h|: a bound on |y| for |x| <= 1, used to scale tolerances.
inline double absoluteSum(const float* h, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += std::fabs(h[i]);
    return s;
}

} // namespace vorn::audio::testing
