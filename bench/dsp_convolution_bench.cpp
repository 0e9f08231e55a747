// Partitioned convolution against a plain direct convolution, in time per sample and channel.
#include "reverb/dsp/FirFilter.h"
#include "reverb/dsp/PartitionedConvolver.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace
{

using vorn::audio::FirFilter;
using vorn::audio::PartitionedConvolver;
using vorn::audio::Signal;

constexpr int channels = 2;

// Repeatable noise from a 32-bit generator whose unsigned arithmetic wraps by design. The seed
// runs on from one channel to the next, so the channels differ.
Signal noise(int chans, int length, std::uint32_t seed)
{
    Signal s(chans, length);
    for (int c = 0; c < chans; ++c)
    {
        float* p = s.mutableChannelData(c);
        for (int i = 0; i < length; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits fit a float exactly. Dividing by 2^23 gives 0 up to 2, and the shift
            // gives -1 up to 1: 8,388,608 becomes 0.
            p[i] = static_cast<float>(seed >> 8) / 8388608.0f - 1.0f;
        }
    }
    return s;
}

// The count is for one iteration, and the flag multiplies it by the iterations: a block of 512
// stands for 1,024 channel samples. Inverting the rate gives the time for one of them.
void perSampleAndChannel(benchmark::State& state, int block)
{
    state.counters["per_sample_channel"] = benchmark::Counter(
        static_cast<double>(block) * channels,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: response taps, block length
void firFilter(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    // Built outside the loop, so preparing the responses is not timed.
    FirFilter filter(noise(channels, taps, 1));
    const Signal in = noise(channels, block, 2);
    for (auto _ : state)
    {
        // The result is returned as a Signal, so producing that object is part of the measured
        // time.
        Signal out = filter.process(in);
        benchmark::DoNotOptimize(out.channelData(0));
    }
    perSampleAndChannel(state, block);
}
BENCHMARK(firFilter)
    ->ArgsProduct({{128, 1000, 4800, 20000}, {32, 128, 512, 4096}})
    ->ArgNames({"taps", "block"});

// The reverb's two convolutions, the early response (2 x 2 matrix) and the equaliser (one
// response per channel), on FirFilter's dense schedule and on the level-partitioned convolver.
// args: taps, block, matrix (0 or 1)
void engineShapeFirFilter(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const bool matrix = state.range(2) != 0;
    FirFilter filter;
    filter.setDenseSchedule();
    // The matrix case takes two signals of two channels, four responses in all; the other takes
    // one signal with a response for each channel.
    if (matrix)
        filter.setImpulseResponses({noise(channels, taps, 1), noise(channels, taps, 3)});
    else
        filter.setImpulseResponse(noise(channels, taps, 1));
    const Signal in = noise(channels, block, 2);
    for (auto _ : state)
    {
        Signal out = matrix ? filter.processMatrix(in) : filter.process(in);
        benchmark::DoNotOptimize(out.channelData(0));
    }
    perSampleAndChannel(state, block);
}
BENCHMARK(engineShapeFirFilter)
    ->ArgsProduct({{4800, 10170}, {32, 64, 512, 4096}, {0, 1}})
    ->ArgNames({"taps", "block", "matrix"});

// Uses the same seeds, sizes and argument order as engineShapeFirFilter, so rows with equal
// arguments convolve the same data and can be compared directly.
void engineShapeConvolver(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const bool matrix = state.range(2) != 0;
    PartitionedConvolver convolver;
    // The pairing given here must match the kernel loaded below: two response signals for matrix,
    // one for channels.
    convolver.prepare(matrix ? PartitionedConvolver::Pairing::matrix
                             : PartitionedConvolver::Pairing::channels,
                      channels, channels, 40000);
    if (matrix)
        convolver.load(convolver.makeKernel({noise(channels, taps, 1), noise(channels, taps, 3)}));
    else
        convolver.load(convolver.makeKernel({noise(channels, taps, 1)}));
    const Signal in = noise(channels, block, 2);
    // One output signal serves all iterations, whereas FirFilter returns its result from each
    // call.
    Signal out(channels, block);
    for (auto _ : state)
    {
        convolver.process(in, out);
        benchmark::DoNotOptimize(out.channelData(0));
    }
    perSampleAndChannel(state, block);
}
BENCHMARK(engineShapeConvolver)
    ->ArgsProduct({{4800, 10170}, {32, 64, 512, 4096}, {0, 1}})
    ->ArgNames({"taps", "block", "matrix"});

// Plain direct convolution over a linear history (the reference for short responses).
void directConvolution(benchmark::State& state)
{
    const int taps = static_cast<int>(state.range(0));
    const int block = static_cast<int>(state.range(1));
    const Signal h = noise(channels, taps, 1);
    const Signal in = noise(channels, block, 2);
    // Each channel keeps the last taps - 1 input samples, followed by the new block. With 128 taps
    // and a block of 32 that is 127 + 32 = 159 samples.
    std::vector<std::vector<float>> history(channels, std::vector<float>(taps - 1 + block, 0.0f));
    std::vector<float> out(static_cast<std::size_t>(block));
    for (auto _ : state)
    {
        for (int c = 0; c < channels; ++c)
        {
            std::vector<float>& x = history[static_cast<std::size_t>(c)];
            // Must come before the new block is written, which would overwrite samples still
            // needed. With the sizes above, elements 32 to 158 move to 0 to 126. The ranges may
            // overlap, because copying forward to a lower position reads each element before it is
            // replaced.
            std::copy(x.end() - (taps - 1), x.end(), x.begin());
            std::copy(in.channelData(c), in.channelData(c) + block, x.begin() + (taps - 1));
            const float* hc = h.channelData(c);
            for (int n = 0; n < block; ++n)
            {
                // Points at the current input sample; xn[-k] goes back in time. At n = 0 and k =
                // taps - 1 it reaches element 0, so the history is just long enough.
                const float* xn = x.data() + (taps - 1) + n;
                float sum = 0.0f;
                for (int k = 0; k < taps; ++k)
                    sum += hc[k] * xn[-k];
                out[static_cast<std::size_t>(n)] = sum;
            }
            // Kept inside the channel loop because both channels write to the same out; otherwise
            // the first channel's result could be seen as unused.
            benchmark::DoNotOptimize(out.data());
        }
    }
    perSampleAndChannel(state, block);
}
// The cost is taps x block multiply-adds for each channel, 2,457,600 at 4,800 taps and 512
// samples, against the 20,000 taps that firFilter also covers.
BENCHMARK(directConvolution)
    ->ArgsProduct({{128, 1000, 4800}, {32, 512}})
    ->ArgNames({"taps", "block"});

} // namespace
