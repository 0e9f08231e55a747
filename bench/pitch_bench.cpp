// Pitch detector and correction engine: nanoseconds per sample at 44.1 and 96 kHz on a
// voice-like tone.
#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/PitchEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A second of a gliding tone with harmonics, so the detector works on every period.
std::vector<double> voiceLike(double rate)
{
    std::vector<double> x(static_cast<std::size_t>(rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        const double hz = 180.0 * std::pow(2.0, 0.3 * std::sin(2.0 * std::numbers::pi * i / rate));
        phase += 2.0 * std::numbers::pi * hz / rate;
        x[i] = 0.4 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    }
    return x;
}

// One iteration is one sample, so the reported time is the time per sample.
void BM_Detector(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto x = voiceLike(rate);
    PitchDetector detector;
    detector.setup(rate);
    detector.setMinFrequency(80.0);
    detector.setMaxFrequency(800.0);
    std::size_t i = 0;
    for (auto _ : state)
    {
        detector.processSample(x[i]);
        benchmark::DoNotOptimize(detector.confirmedPeriod());
        if (++i == x.size())
            i = 0;
    }
}

void BM_Engine(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto x = voiceLike(rate);
    PitchEngine engine;
    engine.setup(rate);
    engine.setThreshold(100.0);
    engine.setAttack(1.0);
    std::size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(engine.processSample(x[i]));
        if (++i == x.size())
            i = 0;
    }
}
} // namespace

BENCHMARK(BM_Detector)->Arg(44100)->Arg(96000);
BENCHMARK(BM_Engine)->Arg(44100)->Arg(96000);
