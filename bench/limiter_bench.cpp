// Limiter engine speed: ns per stereo frame over rates, block sizes and ISP on/off.
#include "limiter/LimiterEngine.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

// args: sample rate, block size, ISP (0/1)
void BM_LimiterEngine(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const auto block = static_cast<int>(state.range(1));
    const bool isp = state.range(2) != 0;

    // One second of loud noise with a slow swell, so the envelope keeps working.
    const std::size_t length = static_cast<std::size_t>(rate);
    std::vector<float> inL(length), inR(length);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    for (std::size_t i = 0; i < length; ++i)
    {
        const float swell = 0.5f + float(i % 20000) / 10000.0f;
        inL[i] = noise(rng) * swell;
        inR[i] = noise(rng) * swell;
    }
    std::vector<float> outL(static_cast<std::size_t>(block)), outR(static_cast<std::size_t>(block));

    vorn::limiter::LimiterEngine engine;
    engine.setSampleRate(rate);
    engine.setThreshold(-6.0f);
    engine.ispEnabled = isp;
    engine.resetState();
    float peaks[2] = {0.0f, 0.0f};
    float gainMeter = 0.0f;
    std::uint16_t countdown = 0;

    std::size_t pos = 0;
    for (auto _ : state)
    {
        if (pos + static_cast<std::size_t>(block) > length)
        {
            pos = 0;
        }
        const float* in[2] = {inL.data() + pos, inR.data() + pos};
        float* out[2] = {outL.data(), outR.data()};
        engine.process(in, out, peaks, gainMeter, countdown, block);
        benchmark::DoNotOptimize(outL.data());
        benchmark::ClobberMemory();
        pos += static_cast<std::size_t>(block);
    }
    state.SetItemsProcessed(state.iterations() * block);
    // Seconds per stereo frame (printed with an SI prefix, e.g. 9.5n = 9.5 ns).
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * block),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void rates(benchmark::internal::Benchmark* b)
{
    for (long rate : {44100L, 96000L, 192000L})
    {
        for (long block : {64L, 512L, 4096L})
        {
            for (long isp : {0L, 1L})
            {
                b->Args({rate, block, isp});
            }
        }
    }
    b->ArgNames({"rate", "block", "isp"});
}

} // namespace

BENCHMARK(BM_LimiterEngine)->Apply(rates);
