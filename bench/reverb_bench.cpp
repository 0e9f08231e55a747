// Reverb engine throughput (ns per sample, real-time factor) over host block lengths, formats
// and rates, and the cost of the parameter and format changes that rebuild its responses.
#include "reverb/dsp/Reverberation.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

namespace
{

using vorn::audio::Reverberation;
using vorn::audio::Signal;
using vorn::audio::SignalFormat;

Signal noise(int channels, int length)
{
    Signal s(channels, length);
    std::uint32_t state = 12345u;
    for (int c = 0; c < channels; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int i = 0; i < length; ++i)
        {
            state = state * 1664525u + 1013904223u;
            p[i] = static_cast<float>(state >> 8) * (0.5f / 16777216.0f) - 0.25f;
        }
    }
    return s;
}

void runEngine(benchmark::State& state, int inputs, int outputs, double rate)
{
    const int block = static_cast<int>(state.range(0));
    auto engine = std::make_shared<Reverberation>();
    engine->maxBlockSize = block;
    if (!engine->prepare(SignalFormat(inputs, rate), SignalFormat(outputs, rate)))
    {
        state.SkipWithError("prepare failed");
        return;
    }
    engine->reset();
    // A second of audio in blocks, cycled, so the input never looks silent.
    const Signal source = noise(inputs, static_cast<int>(rate));
    const int blocks = source.length() / block;
    std::vector<Signal> pieces;
    for (int i = 0; i < blocks; ++i)
        pieces.push_back(source.slice(i * block, block));
    std::size_t next = 0;
    for (auto _ : state)
    {
        Signal out = engine->process(pieces[next], false);
        benchmark::DoNotOptimize(out);
        next = (next + 1) % pieces.size();
    }
    const double samples = static_cast<double>(state.iterations()) * block;
    state.counters["ns_per_sample"] =
        benchmark::Counter(samples, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(samples / rate, benchmark::Counter::kIsRate);
}

void BM_Stereo48k(benchmark::State& state)
{
    runEngine(state, 2, 2, 48000.0);
}
BENCHMARK(BM_Stereo48k)->Arg(32)->Arg(64)->Arg(128)->Arg(256)->Arg(512)->Arg(1024)->Arg(4096);

void BM_Surround51_48k(benchmark::State& state)
{
    runEngine(state, 6, 6, 48000.0);
}
BENCHMARK(BM_Surround51_48k)->Arg(512);

void BM_StereoTo51_48k(benchmark::State& state)
{
    runEngine(state, 2, 6, 48000.0);
}
BENCHMARK(BM_StereoTo51_48k)->Arg(512);

void BM_Stereo96k(benchmark::State& state)
{
    runEngine(state, 2, 2, 96000.0);
}
BENCHMARK(BM_Stereo96k)->Arg(512)->Arg(1024);

// A decay change: the line filters at once, then update rebuilds the early response.
void BM_UpdateAfterDecayChange(benchmark::State& state)
{
    Reverberation engine;
    engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0));
    bool longer = false;
    for (auto _ : state)
    {
        engine.setParameter(Reverberation::decayTime, longer ? 3.0f : 2.0f, false);
        engine.update();
        longer = !longer;
    }
}
BENCHMARK(BM_UpdateAfterDecayChange)->Unit(benchmark::kMillisecond);

// An equaliser change rebuilds both responses.
void BM_UpdateAfterEqualizerChange(benchmark::State& state)
{
    Reverberation engine;
    engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0));
    bool lower = false;
    for (auto _ : state)
    {
        engine.setParameter(Reverberation::lowPassFrequency, lower ? 6000.0f : 8000.0f, true);
        lower = !lower;
    }
}
BENCHMARK(BM_UpdateAfterEqualizerChange)->Unit(benchmark::kMillisecond);

void BM_Prepare(benchmark::State& state)
{
    const int channels = static_cast<int>(state.range(0));
    Reverberation engine;
    engine.maxBlockSize = 512;
    bool other = false;
    for (auto _ : state)
    {
        // Alternate the rate so that every call is a real format change.
        const double rate = other ? 44100.0 : 48000.0;
        engine.prepare(SignalFormat(channels, rate), SignalFormat(channels, rate));
        other = !other;
    }
}
BENCHMARK(BM_Prepare)->Arg(2)->Arg(6)->Unit(benchmark::kMillisecond);

} // namespace
