// Limiter speed: the engine's block path and its per-frame reference over rates, block sizes and
// ISP on/off; and, for bench/compare_limiter.sh, whole plug-ins run side by side through the
// host harness.
#include "limiter/LimiterEngine.h"
#include "tools/host/Plugin.h"
#include "tools/host/ProcessBlock.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// args: sample rate, block size, ISP (0/1), path (0 block, 1 per-frame reference)
void BM_LimiterEngine(benchmark::State& state)
{
    const auto rate = static_cast<float>(state.range(0));
    const auto block = static_cast<int>(state.range(1));
    const bool isp = state.range(2) != 0;
    const bool reference = state.range(3) != 0;

    // One second of loud noise with a slow swell, so the envelope keeps working.
    const std::size_t length = static_cast<std::size_t>(rate);
    // One second at the chosen rate, so higher rates cycle through a longer stretch of input.
    std::vector<float> inL(length), inR(length);
    std::mt19937 rng(3);
    std::normal_distribution<float> noise(0.0f, 0.5f);
    for (std::size_t i = 0; i < length; ++i)
    {
        // Rises from 0.5 towards 2.5 over 20,000 samples, then drops back: sample 10,000 has 1.5.
        // The noise deviation of 0.5 thus moves between 0.25 and 1.25.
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
    // The caller owns the meters and the countdown and passes the same variables to every call, so
    // what the engine leaves in them carries over to the next block.
    float peaks[2] = {0.0f, 0.0f};
    float gainMeter = 0.0f;
    std::uint16_t countdown = 0;

    std::size_t pos = 0;
    for (auto _ : state)
    {
        // Starts again when a whole block no longer fits. At 44,100 samples and blocks of 4,096,
        // ten blocks are played and the last 3,140 samples are never used. The block must not be
        // longer than the input, or the read would pass its end.
        if (pos + static_cast<std::size_t>(block) > length)
        {
            pos = 0;
        }
        const float* in[2] = {inL.data() + pos, inR.data() + pos};
        float* out[2] = {outL.data(), outR.data()};
        if (reference)
        {
            engine.processReference(in, out, peaks, gainMeter, countdown, block);
        }
        else
        {
            engine.process(in, out, peaks, gainMeter, countdown, block);
        }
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

// Registers 18 block-path runs (three rates, three block sizes, ISP off and on) and two runs of
// the per-frame reference. The order of the values must match both the state.range() indices in
// BM_LimiterEngine and the names set at the end.
void rates(benchmark::internal::Benchmark* b)
{
    for (long rate : {44100L, 96000L, 192000L})
    {
        for (long block : {64L, 512L, 4096L})
        {
            for (long isp : {0L, 1L})
            {
                b->Args({rate, block, isp, 0});
            }
        }
    }
    for (long isp : {0L, 1L})
    {
        b->Args({48000L, 512L, isp, 1});
    }
    b->ArgNames({"rate", "block", "isp", "reference"});
}

// ---------------------------------------------------------------------------------------------
// Plug-ins through the host harness, for bench/compare_limiter.sh: LIMITER_COMPARE_INPUT names
// raw interleaved stereo 32-bit floats at 48 kHz, LIMITER_COMPARE_PLUGINS holds one line per
// plug-in, "name|path|INDEX=VALUE NAME=VALUE ...". One iteration plays the whole input in
// blocks of 512 through processReplacing; the clock is read once per batch of iterations, so
// no timer call falls inside the measured blocks.

struct PluginRun
{
    std::string path;
    // The key stays text because a name can be turned into an index only once the plug-in is
    // loaded.
    std::vector<std::pair<std::string, float>> parameters;
};

// The two channels have equal length; BM_Plugin takes the frame count from left and reads right by
// the same positions.
struct CompareInput
{
    std::vector<float> left;
    std::vector<float> right;
};

constexpr int compareBlock = 512;
constexpr float compareRate = 48000.0f;

// Loads the plug-in, applies its parameters and then plays the whole input once per iteration. A
// load failure or an unknown parameter marks this run as skipped, and the other plug-ins are still
// measured.
void BM_Plugin(benchmark::State& state, const PluginRun& run, const CompareInput& input)
{
    vorn::host::HostConfig config;
    config.sampleRate = compareRate;
    config.blockSize = compareBlock;
    std::string error;
    auto plugin = vorn::host::Plugin::load(run.path, config, &error);
    if (!plugin)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    for (const auto& [key, value] : run.parameters)
    {
        char* end = nullptr;
        const long number = std::strtol(key.c_str(), &end, 10);
        // A key counts as a number only if strtol consumed all of it: "12" is index 12, while
        // "3Band" stops at the B and is looked up as a name. The empty test is needed because an
        // empty key also ends at the terminator and would pass as index 0.
        const VstInt32 index = (!key.empty() && *end == '\0') ? static_cast<VstInt32>(number)
                                                              : plugin->findParameter(key);
        if (index < 0)
        {
            state.SkipWithError(("no parameter " + key).c_str());
            return;
        }
        plugin->setParameter(index, value);
    }
    plugin->setSampleRate(compareRate);
    plugin->setBlockSize(compareBlock);
    plugin->resume();

    std::vector<float> in[2];
    std::vector<float> out[2];
    for (auto& b : in)
    {
        b.resize(compareBlock);
    }
    for (auto& b : out)
    {
        b.resize(compareBlock);
    }
    // Taken after the resizing above, since a resize can move the storage.
    float* inPtrs[2] = {in[0].data(), in[1].data()};
    float* outPtrs[2] = {out[0].data(), out[1].data()};
    const std::size_t frames = input.left.size();
    for (auto _ : state)
    {
        for (std::size_t pos = 0; pos < frames; pos += compareBlock)
        {
            // The last block may be short: 1,000 frames play as 512 and 488. The buffers then
            // still hold older samples after n, which is why n and not the block size is passed
            // on.
            const std::size_t n = std::min<std::size_t>(compareBlock, frames - pos);
            // The host's copy into its buffers, as a host does between blocks.
            std::copy_n(input.left.data() + pos, n, in[0].data());
            std::copy_n(input.right.data() + pos, n, in[1].data());
            vorn::host::processBlock(plugin->effect(), inPtrs, outPtrs, static_cast<VstInt32>(n));
        }
        benchmark::DoNotOptimize(out[0].data());
        benchmark::ClobberMemory();
    }
    // One iteration covers all frames of the input, so the total is iterations x frames, with a
    // stereo pair counted as one.
    state.counters["per_frame"] =
        benchmark::Counter(static_cast<double>(state.iterations() * frames),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Adds one benchmark for each usable line of the plug-in list. With either variable unset it adds
// none, and the program runs just the engine benchmarks.
bool registerPluginRuns()
{
    const char* inputPath = std::getenv("LIMITER_COMPARE_INPUT");
    const char* plugins = std::getenv("LIMITER_COMPARE_PLUGINS");
    if (inputPath == nullptr || plugins == nullptr)
    {
        return false;
    }
    std::ifstream file(inputPath, std::ios::binary);
    std::vector<float> interleaved;
    float frame[2];
    // Reads whole stereo frames only. A trailing part of a frame makes the read fail and is
    // dropped, so interleaved has an even length and the i + 1 below stays in range.
    while (file.read(reinterpret_cast<char*>(frame), sizeof frame))
    {
        interleaved.insert(interleaved.end(), frame, frame + 2);
    }
    if (interleaved.empty())
    {
        std::fprintf(stderr, "limiter_bench: no samples in %s\n", inputPath);
        return false;
    }
    // Lives as long as the benchmarks that refer to it.
    static CompareInput input;
    for (std::size_t i = 0; i < interleaved.size(); i += 2)
    {
        input.left.push_back(interleaved[i]);
        input.right.push_back(interleaved[i + 1]);
    }

    std::istringstream lines(plugins);
    std::string line;
    while (std::getline(lines, line))
    {
        const auto bar1 = line.find('|');
        // When the first bar is missing the search starts at npos and finds nothing; npos + 1
        // would wrap to 0 and search the line from its start. For "A|/p|0=0.5" the bars are at 1
        // and 4, which gives the name "A" and the path "/p".
        const auto bar2 = line.find('|', bar1 == std::string::npos ? bar1 : bar1 + 1);
        if (bar1 == std::string::npos || bar2 == std::string::npos)
        {
            // Lines without two bars, blank ones included, are passed over without a message.
            continue;
        }
        PluginRun run;
        run.path = line.substr(bar1 + 1, bar2 - bar1 - 1);
        std::istringstream settings(line.substr(bar2 + 1));
        std::string setting;
        // Settings are split at white space, so neither a parameter name nor a value can contain a
        // space.
        while (settings >> setting)
        {
            // Splits at the first equals sign: "0=0.5" gives the key "0" and the value 0.5. A word
            // without one is ignored, and a value that is not a number reads as 0.
            const auto eq = setting.find('=');
            if (eq != std::string::npos)
            {
                run.parameters.emplace_back(setting.substr(0, eq),
                                            std::strtof(setting.c_str() + eq + 1, nullptr));
            }
        }
        // Each benchmark holds its own copy of run, because the local one is gone before the
        // benchmark executes. The samples are shared, and input needs no capture as it is static.
        benchmark::RegisterBenchmark(("Plugin/" + line.substr(0, bar1)).c_str(),
                                     [run](benchmark::State& s) { BM_Plugin(s, run, input); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}

// The initialiser runs before main, which puts the plug-in runs in the registry before the
// benchmarks start. Only this side effect matters; the value is not read.
[[maybe_unused]] const bool pluginRunsRegistered = registerPluginRuns();

} // namespace

// Apply hands the benchmark to rates, which adds the argument sets.
BENCHMARK(BM_LimiterEngine)->Apply(rates);
