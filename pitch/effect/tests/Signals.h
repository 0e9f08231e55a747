// Synthetic test signals with fixed seeds.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace tonrak_test
{
// Sum of harmonics: amplitudes[k] is the amplitude of harmonic k + 1.
inline std::vector<double> harmonicTone(double rate, double f, std::vector<double> amplitudes,
                                        int samples)
{
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (int n = 0; n < samples; ++n)
    {
        double v = 0.0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
            v += amplitudes[k] *
                 std::sin(2.0 * std::numbers::pi * f * static_cast<double>(k + 1) * n / rate);
        out[static_cast<std::size_t>(n)] = v;
    }
    return out;
}

inline std::vector<double> sine(double rate, double f, double amplitude, int samples)
{
    return harmonicTone(rate, f, {amplitude}, samples);
}

// A sine whose frequency swings by depthCents at vibratoHz around f.
inline std::vector<double> vibrato(double rate, double f, double depthCents, double vibratoHz,
                                   int samples)
{
    std::vector<double> out(static_cast<std::size_t>(samples));
    double phase = 0.0;
    for (int n = 0; n < samples; ++n)
    {
        const double cents = depthCents * std::sin(2.0 * std::numbers::pi * vibratoHz * n / rate);
        phase += 2.0 * std::numbers::pi * f * std::pow(2.0, cents / 1200.0) / rate;
        out[static_cast<std::size_t>(n)] = 0.5 * std::sin(phase);
    }
    return out;
}

inline std::vector<double> whiteNoise(double amplitude, int samples, std::uint32_t seed = 1234)
{
    std::mt19937 generator(seed);
    std::uniform_real_distribution<double> uniform(-amplitude, amplitude);
    std::vector<double> out(static_cast<std::size_t>(samples));
    for (auto& v : out)
        v = uniform(generator);
    return out;
}

// Cents between two frequencies.
inline double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}
} // namespace tonrak_test
