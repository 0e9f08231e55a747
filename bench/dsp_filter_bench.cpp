// The engine's line filters: a bank stepping all lanes together against one IirFilter<float>
// per lane, in ns per lane and sample.
#include "reverb/dsp/IirBank.h"
#include "reverb/dsp/IirFilter.h"

#include <benchmark/benchmark.h>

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
    return vorn::audio::highShelf(300.0 + 10.0 * lane, 0.8, 48000.0);
}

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
    bank.configure(lanes, order);
    for (int k = 0; k < lanes; ++k)
        bank.setCoefficients(k, coefficients(order, k));
    Signal data(lanes, block, 0.25f);
    std::vector<float*> pointers;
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
        for (int k = 0; k < lanes; ++k)
            filters[static_cast<std::size_t>(k)].process(data[static_cast<std::size_t>(k)],
                                                         data[static_cast<std::size_t>(k)]);
        benchmark::DoNotOptimize(data.front().channelData(0));
    }
    perLaneSample(state, lanes);
}
BENCHMARK(BM_IirFilterPerLane)->ArgNames({"lanes", "order"})->ArgsProduct({{32, 64}, {1, 2}});

} // namespace
