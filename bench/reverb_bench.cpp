// Reverb engine throughput (ns per sample, real-time factor) over host block lengths, formats
// and rates, the cost of the parameter and format changes that rebuild its responses, the
// longest block while another thread sets parameters, and the cost of a long tail's end.
#include "reverb/dsp/Reverberation.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>
#include <xmmintrin.h>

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

// Blocks of `block` samples (stereo, 48 kHz, the factory default sound) on this thread while a
// second thread sets parameters that redesign the lines, move the modulation, rebuild the early
// response and the equaliser, as automation does. Counters: the longest and the median block
// (microseconds), and the same without the second thread.
void BM_ProcessWhileSetting(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    const bool setting = state.range(1) != 0;
    Reverberation engine;
    engine.maxBlockSize = block;
    engine.prepare(SignalFormat(2, 48000.0), SignalFormat(2, 48000.0));
    engine.setParameter(Reverberation::decayTime, 2.4f, false);
    engine.setParameter(Reverberation::wetLevel, -12.0f, true);
    engine.reset();
    const Signal source = noise(2, 48000);
    std::vector<Signal> pieces;
    for (int i = 0; i + block <= source.length(); i += block)
        pieces.push_back(source.slice(i, block));

    std::atomic<bool> stop{false};
    std::thread setter(
        [&]
        {
            int step = 0;
            while (setting && !stop.load(std::memory_order_relaxed))
            {
                const float x = static_cast<float>(step % 10) / 10.0f;
                engine.setParameter(Reverberation::decayTime, 1.0f + 3.0f * x, false);
                engine.setParameter(Reverberation::dampingFrequency, 4000.0f + 8000.0f * x, false);
                engine.setParameter(Reverberation::roomSize, 20.0f + 30.0f * x, false);
                engine.setParameter(Reverberation::modulationDepth, 10.0f + 40.0f * x, false);
                engine.setParameter(Reverberation::lowPassFrequency, 5000.0f + 4000.0f * x, true);
                ++step;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    std::vector<double> durations;
    std::size_t next = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        Signal out = engine.process(pieces[next], false);
        const auto end = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(out);
        durations.push_back(std::chrono::duration<double, std::micro>(end - start).count());
        next = (next + 1) % pieces.size();
    }
    stop.store(true);
    setter.join();
    std::sort(durations.begin(), durations.end());
    state.counters["longest_us"] = durations.back();
    state.counters["median_us"] = durations[durations.size() / 2];
}
BENCHMARK(BM_ProcessWhileSetting)
    ->ArgsProduct({{64, 512}, {0, 1}})
    ->ArgNames({"block", "setting"})
    ->MinTime(2.0)
    ->UseRealTime();

// A quarter second of noise, then 30 s of silence at a 32 s decay (the silence limit is 64 s, so
// every block is processed) in blocks of 512, with the flush-to-zero and denormals-are-zero
// modes the engine sets (ftz:1) and without them (ftz:0). Counters: ns per sample over the
// tail's first and last second, and the output samples that are denormal.
void BM_TailAfterBurst(benchmark::State& state)
{
    const bool flush = state.range(0) != 0;
    constexpr int block = 512;
    constexpr double fs = 48000.0;
    double first = 0.0;
    double last = 0.0;
    std::int64_t denormals = 0;
    for (auto _ : state)
    {
        Reverberation engine;
        engine.maxBlockSize = block;
        engine.prepare(SignalFormat(2, fs), SignalFormat(2, fs));
        engine.setParameter(Reverberation::decayTime, 32.0f, true);
        engine.reset();
        const unsigned int mode = _mm_getcsr();
        _mm_setcsr(flush ? (mode | 0x8040u) : (mode & ~0x8040u));
        const Signal burst = noise(2, block);
        const Signal silence(2, block, 0.0f);
        const int blocks = static_cast<int>(30.25 * fs) / block;
        const int perSecond = static_cast<int>(fs) / block;
        for (int i = 0; i < blocks; ++i)
        {
            const bool loud = i < perSecond / 4;
            const auto start = std::chrono::steady_clock::now();
            const Signal out = engine.process(loud ? burst : silence, false);
            const auto end = std::chrono::steady_clock::now();
            const double ns = std::chrono::duration<double, std::nano>(end - start).count();
            if (i >= perSecond / 4 && i < perSecond / 4 + perSecond)
                first += ns;
            if (i >= blocks - perSecond)
                last += ns;
            for (int c = 0; c < out.channels(); ++c)
                for (int t = 0; t < out.length(); ++t)
                    denormals += std::fpclassify(out.channelData(c)[t]) == FP_SUBNORMAL ? 1 : 0;
        }
        _mm_setcsr(mode);
    }
    const double samples = static_cast<double>(state.iterations()) * block * (48000 / block);
    state.counters["first_second_ns_per_sample"] = first / samples;
    state.counters["last_second_ns_per_sample"] = last / samples;
    state.counters["denormal_outputs"] = static_cast<double>(denormals);
}
BENCHMARK(BM_TailAfterBurst)
    ->Arg(1)
    ->Arg(0)
    ->ArgNames({"ftz"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
