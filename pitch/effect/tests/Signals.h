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

// Pink noise (-3 dB per octave) from white noise through three first-order sections, peak
// about the amplitude.
inline std::vector<double> pinkNoise(double amplitude, int samples, std::uint32_t seed = 4321)
{
    auto out = whiteNoise(1.0, samples, seed);
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;
    for (auto& v : out)
    {
        b0 = 0.99765 * b0 + v * 0.0990460;
        b1 = 0.96300 * b1 + v * 0.2965164;
        b2 = 0.57000 * b2 + v * 1.0526913;
        v = amplitude * 0.25 * (b0 + b1 + b2 + v * 0.1848);
    }
    return out;
}

// Cents between two frequencies.
inline double cents(double f, double reference)
{
    return 1200.0 * std::log2(f / reference);
}
} // namespace tonrak_test
