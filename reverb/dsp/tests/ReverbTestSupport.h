// Test helpers for the reverb engine: block rendering, impulses and decay-time measurement.
#pragma once

#include "reverb/dsp/LevelHelpers.h"
#include "reverb/dsp/Reverberation.h"
#include "reverb/dsp/Signal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <utility>
#include <vector>

namespace vorn::audio::testing
{

using ParameterList = std::vector<std::pair<int, float>>;

inline void setParameters(Reverberation& engine, const ParameterList& parameters)
{
    for (const auto& [index, value] : parameters)
        engine.setParameter(index, value, false);
    engine.update();
}

// A zero Signal with one sample of `value` at `position` of `channel`.
inline Signal impulse(int channels, int length, int channel = 0, int position = 0,
                      float value = 1.0f)
{
    Signal s(channels, length, 0.0f);
    s.mutableChannelData(channel)[position] = value;
    return s;
}

// Runs `x` through the engine in blocks whose lengths come from `nextBlock` (called with the
// samples still to go), and returns the concatenated output. The output buffer is
// poison-filled, so a block that comes back short or long fails.
inline Signal render(Reverberation& engine, const Signal& x,
                     const std::function<int(int)>& nextBlock, bool bypassed = false)
{
    const int outputs = engine.getOutputFormat().channels;
    Signal y(outputs, x.length(), std::numeric_limits<float>::quiet_NaN());
    for (int position = 0; position < x.length();)
    {
        const int n = std::min(nextBlock(x.length() - position), x.length() - position);
        const Signal out = engine.process(x.slice(position, n), bypassed);
        EXPECT_EQ(out.channels(), outputs);
        EXPECT_EQ(out.length(), n);
        y.write(position, out);
        position += n;
    }
    return y;
}

inline Signal render(Reverberation& engine, const Signal& x, int block, bool bypassed = false)
{
    return render(
        engine, x, [block](int) { return block; }, bypassed);
}

inline double peak(const Signal& s, int begin = 0, int end = -1)
{
    if (end < 0)
        end = s.length();
    double p = 0.0;
    for (int c = 0; c < s.channels(); ++c)
        for (int t = begin; t < end; ++t)
            p = std::max(p, static_cast<double>(std::fabs(s.channelData(c)[t])));
    return p;
}

inline double maxDifference(const Signal& a, const Signal& b)
{
    double d = 0.0;
    for (int c = 0; c < a.channels(); ++c)
        for (int t = 0; t < a.length(); ++t)
            d = std::max(d,
                         static_cast<double>(std::fabs(a.channelData(c)[t] - b.channelData(c)[t])));
    return d;
}

// Channel `channel` of s band-limited to [low, high] Hz by a causal cascade of second-order
// Butterworth sections in double (three high-passes at `low`, three low-passes at `high`).
inline std::vector<double> bandLimit(const Signal& s, int channel, double sampleRate, double low,
                                     double high)
{
    std::vector<double> y(static_cast<std::size_t>(s.length()));
    for (int t = 0; t < s.length(); ++t)
        y[static_cast<std::size_t>(t)] = s.channelData(channel)[t];
    auto section = [&y, sampleRate](double f, bool highPass)
    {
        const double w = 2.0 * 3.141592653589793 * f / sampleRate;
        const double c = std::cos(w);
        const double alpha = std::sin(w) / std::sqrt(2.0);
        const double b0 = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
        const double b1 = highPass ? -(1.0 + c) : 1.0 - c;
        const double a0 = 1.0 + alpha, a1 = -2.0 * c, a2 = 1.0 - alpha;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (double& v : y)
        {
            const double out = (b0 * v + b1 * x1 + b0 * x2 - a1 * y1 - a2 * y2) / a0;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    };
    for (int i = 0; i < 3; ++i)
    {
        section(low, true);
        section(high, false);
    }
    return y;
}

// Reverberation time from a Schroeder backward integration of h, by a least-squares line
// between `fromDb` and `toDb` of the decay curve, extrapolated to 60 dB. Returns seconds.
inline double schroederDecayTime(const std::vector<double>& h, double sampleRate,
                                 double fromDb = -5.0, double toDb = -35.0)
{
    std::vector<double> energy(h.size());
    double sum = 0.0;
    for (std::size_t i = h.size(); i-- > 0;)
    {
        sum += h[i] * h[i];
        energy[i] = sum;
    }
    double sx = 0.0, sy = 0.0, sxx = 0.0, sxy = 0.0;
    int count = 0;
    for (std::size_t i = 0; i < h.size(); ++i)
    {
        const double db = 10.0 * std::log10(energy[i] / energy[0]);
        if (db > fromDb || db < toDb)
            continue;
        const double t = static_cast<double>(i) / sampleRate;
        sx += t;
        sy += db;
        sxx += t * t;
        sxy += t * db;
        ++count;
    }
    const double slope = (count * sxy - sx * sy) / (count * sxx - sx * sx);
    return -60.0 / slope;
}

} // namespace vorn::audio::testing
