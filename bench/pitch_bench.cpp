// Pitch detector and correction engine, the block paths beside their plain references, at 44.1
// and 96 kHz on a voice-like tone. Rates are in samples per second (items_per_second).
#include "pitch/effect/PitchDetector.h"
#include "pitch/effect/PitchEngine.h"
#include "pitch/effect/reference/ReferencePitchDetector.h"
#include "pitch/effect/reference/ReferencePitchEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace
{
// A second of a gliding tone with harmonics, so the detector works on every period.
std::vector<double> voiceLike(double rate)
{
    // As many samples as the rate, hence one second of sound at either rate.
    std::vector<double> x(static_cast<std::size_t>(rate));
    double phase = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        // The sine makes one full cycle over the second and moves the exponent between -0.3 and
        // 0.3, so the pitch glides between about 146 and 222 Hz, well inside the range setUp gives
        // the detectors.
        const double hz = 180.0 * std::pow(2.0, 0.3 * std::sin(2.0 * std::numbers::pi * i / rate));
        // The phase is summed step by step rather than computed from the current frequency and
        // time, so the waveform stays continuous while the pitch moves.
        phase += 2.0 * std::numbers::pi * hz / rate;
        x[i] = 0.4 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    }
    return x;
}

// A template, so the reference and the block detector, which are separate types, get identical
// settings and their rates can be compared.
template <typename Detector> void setUp(Detector& detector, double rate)
{
    detector.setup(rate);
    detector.setMinFrequency(80.0);
    detector.setMaxFrequency(800.0);
}

// The reference one sample at a time.
void BM_DetectorReference(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto x = voiceLike(rate);
    // Set up once outside the timed loop; every iteration then feeds the same second of tone to
    // the same detector.
    ReferencePitchDetector detector;
    setUp(detector, rate);
    for (auto _ : state)
    {
        for (double v : x)
        {
            detector.processSample(v);
            // Reading the result after every sample matches the block path, which writes one
            // period per sample, and keeps the compiler from dropping the work.
            benchmark::DoNotOptimize(detector.confirmedPeriod());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}

// The block path in blocks of 512.
void BM_Detector(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto x = voiceLike(rate);
    std::vector<double> periods(x.size());
    PitchDetector detector;
    setUp(detector, rate);
    for (auto _ : state)
    {
        // The last block takes what is left: 44100 samples make 86 blocks of 512 and one of 68.
        for (std::size_t i = 0; i < x.size(); i += 512)
            detector.process(&x[i], &periods[i],
                             static_cast<int>(std::min<std::size_t>(512, x.size() - i)));
        benchmark::DoNotOptimize(periods.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}

// Shared by both engine benchmarks for the same reason as setUp: the two types must run with equal
// settings.
template <typename Engine> void setUpEngine(Engine& engine, double rate)
{
    engine.setup(rate);
    engine.setThreshold(100.0);
    engine.setAttack(1.0);
}

void BM_EngineReference(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto x = voiceLike(rate);
    ReferencePitchEngine engine;
    setUpEngine(engine, rate);
    for (auto _ : state)
        for (double v : x)
            benchmark::DoNotOptimize(engine.processSample(v));
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}

// The block path; the second argument is the block length.
void BM_Engine(benchmark::State& state)
{
    const double rate = static_cast<double>(state.range(0));
    const auto block = static_cast<std::size_t>(state.range(1));
    const auto x = voiceLike(rate);
    // Allocated before the loop, so the block path's timing holds no allocation of its output.
    std::vector<double> y(x.size());
    PitchEngine engine;
    setUpEngine(engine, rate);
    for (auto _ : state)
    {
        // With a block length of 1 this makes one call per sample, the same call pattern as the
        // reference.
        for (std::size_t i = 0; i < x.size(); i += block)
            engine.process(&x[i], &y[i], static_cast<int>(std::min(block, x.size() - i)));
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(x.size()));
}
} // namespace

BENCHMARK(BM_DetectorReference)->Arg(44100)->Arg(96000);
BENCHMARK(BM_Detector)->Arg(44100)->Arg(96000);
BENCHMARK(BM_EngineReference)->Arg(44100)->Arg(96000);
// The extra lengths 1 and 64 at 44.1 kHz show how the cost per sample grows as the fixed cost of a
// call is spread over fewer samples.
BENCHMARK(BM_Engine)->Args({44100, 512})->Args({96000, 512})->Args({44100, 1})->Args({44100, 64});
