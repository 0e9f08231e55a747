// Decoding speed of the audio sources: frames per second per speaker mode, and hunting.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"

namespace
{
// Returns the bytes of one fixture file. The fixtures are made on the first call that finds no
// ".done" marker in the fixture directory. A failed command gives an empty vector, and so does a
// file that cannot be opened, so callers need to test only for empty.
std::vector<uint8_t> stream(const char* name)
{
    const std::string dir = DECODER_FIXTURES;
    struct stat st
    {
    };
    if (stat((dir + "/.done").c_str(), &st) != 0)
    {
        // The single quotes keep each path one shell argument even when it contains spaces.
        const std::string cmd = std::string("'") + DECODER_MAKE_FIXTURES + "' '" + dir + "'";
        if (std::system(cmd.c_str()) != 0)
            return {};
    }
    std::ifstream in(dir + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Decodes the whole stream per iteration; counts decoded frames.
template <class Source> void decodeStream(benchmark::State& state, const char* name)
{
    const std::vector<uint8_t> data = stream(name);
    if (data.empty())
    {
        state.SkipWithError("no stream");
        return;
    }
    const DecoderSettings settings{static_cast<int>(state.range(0)), 0, 1.0};
    // The limit is in bytes and the buffer holds 16-bit samples, hence half as many elements.
    std::vector<int16_t> out(CAudioSource::kMaxOutputBytes / 2);
    Source source;
    int64_t frames = 0;
    for (auto _ : state)
    {
        source.Init(0, 0, 0);
        size_t pos = 0;
        // Decode returns the bytes it used, and only that moves pos. The loop ends because each
        // call with input left is expected to use at least one byte.
        while (pos < data.size())
        {
            int bytes = 0;
            bool changed = false;
            pos += static_cast<size_t>(
                source.Decode(&settings, data.data() + pos, static_cast<int>(data.size() - pos),
                              out.data(), CAudioSource::kMaxOutputBytes, &bytes, &changed));
            // Adds 1 for a call that produced output and 0 for one that only consumed input.
            frames += bytes > 0;
            benchmark::DoNotOptimize(out.data());
        }
    }
    // kIsRate divides the total over all iterations by the measured time.
    state.counters["frames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}

void BM_DecodeAc3_51(benchmark::State& state)
{
    decodeStream<CAudioSourceA52>(state, "ac3_51.ac3");
}
void BM_DecodeDts_51(benchmark::State& state)
{
    decodeStream<CAudioSourceDTS>(state, "dts_51.dts");
}
BENCHMARK(BM_DecodeAc3_51)->DenseRange(0, 5)->ArgName("mode");
BENCHMARK(BM_DecodeDts_51)->DenseRange(0, 5)->ArgName("mode");

// One block of decoder samples to interleaved 16-bit, fast and plain, for rows of 1 to 6
// channels (AC-3 rows: mono, stereo, 3F, 2F2R, 3F2R, 3F2R+LFE).
void BM_Interleave(benchmark::State& state)
{
    static constexpr int kRows[] = {1, 2, 3, 6, 7, 18};
    // The argument selects an entry of kRows, not a channel map row directly: argument 4 gives
    // kRows[4] = 7, so kChannelMap[7].
    const ChannelMap& row = CAudioSourceA52::kChannelMap[kRows[state.range(0)]];
    const bool fast = state.range(1) != 0;
    std::mt19937 rng(3);
    // A sixth of this range lies beyond -1.0 to 1.0 (0.4 of 2.4), so samples over that level are
    // part of the load on both paths.
    std::uniform_real_distribution<float> level(-1.2f, 1.2f);
    std::vector<float> samples(6 * 256);
    for (float& v : samples)
        v = level(rng);
    std::vector<int16_t> out(6 * 256);
    for (auto _ : state)
    {
        if (fast)
            CAudioSource::InterleaveBlockFast(samples.data(), row, out.data(), 1.0f);
        else
            CAudioSource::InterleaveBlock(samples.data(), row, out.data(), 1.0f);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts output samples, not frames: a two-channel row gives 512 items per iteration.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 256 * row.Channels);
}
BENCHMARK(BM_Interleave)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}})->ArgNames({"row", "fast"});

// Hunting through 1 MB of random bytes.
template <class Source> void BM_Hunt(benchmark::State& state)
{
    // The fixed seed gives both decoders the same noise in every run, which keeps their figures
    // comparable.
    std::mt19937 rng(99);
    std::vector<uint8_t> noise(1 << 20);
    for (uint8_t& b : noise)
        b = static_cast<uint8_t>(rng());
    std::vector<int16_t> out(CAudioSource::kMaxOutputBytes / 2);
    const DecoderSettings settings{4, 0, 1.0};
    Source source;
    for (auto _ : state)
    {
        source.Init(0, 0, 0);
        size_t pos = 0;
        // Output is ignored here; only the input position matters, so a chance frame found in the
        // noise does not disturb the byte count.
        while (pos < noise.size())
        {
            int bytes = 0;
            bool changed = false;
            pos += static_cast<size_t>(
                source.Decode(&settings, noise.data() + pos, static_cast<int>(noise.size() - pos),
                              out.data(), CAudioSource::kMaxOutputBytes, &bytes, &changed));
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                            static_cast<int64_t>(noise.size()));
}
BENCHMARK(BM_Hunt<CAudioSourceA52>)->Name("BM_HuntRandom1MB/ac3");
BENCHMARK(BM_Hunt<CAudioSourceDTS>)->Name("BM_HuntRandom1MB/dts");
} // namespace
