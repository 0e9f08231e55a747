// The engine's line filters: a bank stepping all lanes together against one IirFilter<float>
// per lane, in ns per lane and sample.
#include "reverb/dsp/IirBank.h"
#include "reverb/dsp/IirFilter.h"
#include "reverb/dsp/LineNetwork.h"

#include <benchmark/benchmark.h>

#include <array>
#include <vector>

namespace
{

using vorn::audio::IirBank;
using vorn::audio::IirCoefficients;
using vorn::audio::IirFilter;
using vorn::audio::Signal;

constexpr int block = 512;

IirCoefficients coefficients(int order, int lane)
{
    if (order == 1)
        return vorn::audio::onePoleLowpass(0.6 + 0.01 * lane);
    // Every order other than 1 gets this second-order shelf. The first parameter shifts with the
    // lane, from 300 for lane 0 to 930 for lane 63, so no two lanes share coefficients.
    return vorn::audio::highShelf(300.0 + 10.0 * lane, 0.8, 48000.0);
}

// One iteration counts lanes x block samples, 32,768 for 64 lanes, and the inverted rate is the
// time for one sample of one lane. Both filter benchmarks report through this, which makes their
// rows comparable.
void perLaneSample(benchmark::State& state, int lanes)
{
    state.counters["per_lane_sample"] = benchmark::Counter(
        static_cast<double>(lanes) * block,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// args: lanes, order
void BM_IirBank(benchmark::State& state)
{
    const int lanes = static_cast<int>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    IirBank bank;
    // The lane count and order are set first, as the coefficients that follow are addressed by
    // lane.
    bank.configure(lanes, order);
    for (int k = 0; k < lanes; ++k)
        bank.setCoefficients(k, coefficients(order, k));
    Signal data(lanes, block, 0.25f);
    std::vector<float*> pointers;
    // The pointers are taken once and used in every iteration, so data must not be resized or
    // replaced while the loop runs.
    for (int k = 0; k < lanes; ++k)
        pointers.push_back(data.mutableChannelData(k));
    for (auto _ : state)
    {
        bank.process(pointers.data(), 0, lanes, block);
        benchmark::DoNotOptimize(pointers.front());
    }
    perLaneSample(state, lanes);
}
BENCHMARK(BM_IirBank)->ArgNames({"lanes", "order"})->ArgsProduct({{32, 64}, {1, 2}});

// The counterpart of BM_IirBank, with the same arguments, coefficients and starting level, but one
// filter object and one call for each lane.
void BM_IirFilterPerLane(benchmark::State& state)
{
    const int lanes = static_cast<int>(state.range(0));
    const int order = static_cast<int>(state.range(1));
    std::vector<IirFilter<float>> filters(static_cast<std::size_t>(lanes));
    for (int k = 0; k < lanes; ++k)
        filters[static_cast<std::size_t>(k)].setCoefficients(1, coefficients(order, k));
    std::vector<Signal> data(static_cast<std::size_t>(lanes), Signal(1, block, 0.25f));
    for (auto _ : state)
    {
        // Input and output are the same signal, so each iteration filters the result of the one
        // before.
        for (int k = 0; k < lanes; ++k)
            filters[static_cast<std::size_t>(k)].process(data[static_cast<std::size_t>(k)],
                                                         data[static_cast<std::size_t>(k)]);
        benchmark::DoNotOptimize(data.front().channelData(0));
    }
    perLaneSample(state, lanes);
}
BENCHMARK(BM_IirFilterPerLane)->ArgNames({"lanes", "order"})->ArgsProduct({{32, 64}, {1, 2}});

} // namespace

namespace
{

// The reverb's line network (two internal channels at 48 kHz, the default room), fast and plain,
// in ns per frame. arg: 1 fast, 0 plain
void BM_LineNetwork(benchmark::State& state)
{
    using vorn::audio::LineNetwork;
    std::array<float, LineNetwork::lineCount> times{};
    for (int k = 0; k < LineNetwork::lineCount; ++k)
        times[static_cast<std::size_t>(k)] =
            1.0f / (30.0f - static_cast<float>(k) * 16.75f / 16.0f);
    LineNetwork network;
    network.prepare(2, 48000.0, times, 5.0f);
    network.setSize(2.2f);
    LineNetwork::Design design;
    for (int k = 0; k < LineNetwork::lineCount; ++k)
    {
        // The gains are assigned by index, while damping and shelves grow by one entry per line.
        // All three must stay in line order, with entry k belonging to line k.
        design.gains[static_cast<std::size_t>(k)] = 0.24f;
        design.damping.push_back(vorn::audio::onePoleLowpass(0.3 + 0.01 * k));
        design.shelves.push_back(vorn::audio::highShelf(250.0, 1.0, 48000.0));
    }
    network.setDesign(design);
    Signal x(2, 512, 0.1f);
    Signal out(2, 512);
    const bool fast = state.range(0) != 0;
    for (auto _ : state)
    {
        // The choice is the same in every iteration and is made once per block of 512 frames, so
        // it adds next to nothing to either figure.
        if (fast)
            network.process(x, out, false);
        else
            network.processPlain(x, out, false);
        benchmark::DoNotOptimize(out.channelData(0));
    }
    // Counts 512 frames, not 1,024 samples, so the figure is the cost of both channels together.
    state.counters["per_frame"] = benchmark::Counter(
        512.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_LineNetwork)->Arg(0)->Arg(1);

} // namespace
