// Renders a sound file through the reverb engine in host-sized blocks and reports the thread
// CPU time spent in its process call (the engine side of bench/compare_reverb.sh).
//
//   reverb_render in.wav out.wav [--block N] [--param INDEX=VALUE]... [--whole-run]
//
// --whole-run reads the input first, takes the CPU time once around the loop of blocks (no
// clock call per block) and writes the output afterwards, as `vsthost process --whole-run`.
#include "reverb/dsp/Reverberation.h"
#include "tools/host/ThreadCpuTime.h"

#include <sndfile.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace
{

using vorn::host::emptyWindowSeconds;
using vorn::host::threadCpuSeconds;

// Bad arguments exit with 2, while failures on files or in the engine exit with 1.
int usage()
{
    std::fprintf(
        stderr, "usage: reverb_render in.wav out.wav [--block N] [--param I=V]... [--whole-run]\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using vorn::audio::Reverberation;
    using vorn::audio::Signal;
    using vorn::audio::SignalFormat;

    if (argc < 3)
        return usage();
    int block = 512;
    bool wholeRun = false;
    // Kept in a list until the engine exists. Order is preserved, so when an index is given twice
    // the later value is set last.
    std::vector<std::pair<int, float>> parameters;
    for (int i = 3; i < argc; ++i)
    {
        const std::string arg = argv[i];
        // As the last argument, without a value, this option matches no branch and leads to the
        // usage text.
        if (arg == "--block" && i + 1 < argc)
        {
            block = std::atoi(argv[++i]);
        }
        else if (arg == "--whole-run")
        {
            wholeRun = true;
        }
        else if (arg == "--param" && i + 1 < argc)
        {
            const std::string p = argv[++i];
            const auto eq = p.find('=');
            if (eq == std::string::npos)
                return usage();
            // For "3=0.5" the equals sign is at index 1, so the index is read from "3" and the
            // value from position 2 onwards.
            parameters.emplace_back(std::atoi(p.substr(0, eq).c_str()),
                                    std::strtof(p.c_str() + eq + 1, nullptr));
        }
        else
        {
            return usage();
        }
    }
    // Also catches text that is not a number, for which atoi returns 0.
    if (block < 1)
        return usage();

    SF_INFO info{};
    SNDFILE* in = sf_open(argv[1], SFM_READ, &info);
    if (in == nullptr)
    {
        // There is no handle after a failed open, so libsndfile is asked with null for the error
        // of that last attempt.
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const int channels = info.channels;
    SF_INFO outInfo{};
    outInfo.samplerate = info.samplerate;
    outInfo.channels = channels;
    outInfo.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* out = sf_open(argv[2], SFM_WRITE, &outInfo);
    if (out == nullptr)
    {
        std::fprintf(stderr, "cannot write %s: %s\n", argv[2], sf_strerror(nullptr));
        sf_close(in);
        return 1;
    }

    // The engine and all buffers live inside the try block, so an exception from any of them is
    // reported below and both files are closed.
    try
    {
        Reverberation engine;
        // Set before prepare, as the largest block the loops below will pass.
        engine.maxBlockSize = block;
        const SignalFormat format(channels, static_cast<double>(info.samplerate));
        if (!engine.prepare(format, format))
        {
            std::fprintf(stderr, "the engine refused %d channels at %d Hz\n", channels,
                         info.samplerate);
            return 1;
        }
        // All parameters are set first and a single update follows, so the rebuilding it does is
        // not repeated for each one. This happens before any clock read and stays out of the
        // reported time.
        for (const auto& [index, value] : parameters)
            engine.setParameter(index, value, false);
        engine.update();
        engine.reset();

        std::vector<float> interleaved(static_cast<std::size_t>(block) * channels);
        double cpu = 0.0;
        sf_count_t frames = 0;
        long long blocks = 0;
        double timer = 0.0;
        if (wholeRun)
        {
            // Every block's Signal made beforehand; each output copied out as a host would.
            const auto total = static_cast<std::size_t>(info.frames);
            // Sized from the frame count in the file's header; the loops below go by the count
            // really read, which may be smaller.
            std::vector<float> all(total * static_cast<std::size_t>(channels));
            frames = sf_readf_float(in, all.data(), info.frames);
            std::vector<Signal> inputs;
            for (sf_count_t p = 0; p < frames; p += block)
            {
                // The last block is cut to what remains: 1000 frames in blocks of 512 give 512 and
                // 488.
                const int n = static_cast<int>(std::min<sf_count_t>(block, frames - p));
                Signal x(channels, n);
                // Splits interleaved samples into channels. In stereo, with p = 512, t = 3 and c =
                // 1, the source index is 515 * 2 + 1 = 1031.
                for (int c = 0; c < channels; ++c)
                    for (int t = 0; t < n; ++t)
                        x.mutableChannelData(c)[t] =
                            all[static_cast<std::size_t>((p + t) * channels + c)];
                inputs.push_back(std::move(x));
            }
            // Allocated and filled with zeros before the clock starts, so the timed loop only
            // copies into memory that already exists.
            std::vector<std::vector<float>> outputs(static_cast<std::size_t>(channels),
                                                    std::vector<float>(total));
            const double t0 = threadCpuSeconds();
            std::size_t position = 0;
            for (const Signal& x : inputs)
            {
                const Signal y = engine.process(x, false);
                // The copy lies inside the timed window, unlike in the block-by-block path, where
                // only the process call is timed.
                for (int c = 0; c < channels; ++c)
                    std::copy(y.channelData(c), y.channelData(c) + x.length(),
                              outputs[static_cast<std::size_t>(c)].data() + position);
                position += static_cast<std::size_t>(x.length());
            }
            cpu = threadCpuSeconds() - t0;
            // This path opened one timing window, so one empty window is measured; the other path
            // multiplies it by the number of blocks.
            timer = emptyWindowSeconds();
            // Interleaving again for the file waits until the clock has stopped.
            for (std::size_t t = 0; t < position; ++t)
                for (int c = 0; c < channels; ++c)
                    all[t * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                        outputs[static_cast<std::size_t>(c)][t];
            sf_writef_float(out, all.data(), frames);
        }
        // The condition never changes inside the loop, so it serves as an if: the loop is skipped
        // after a whole run and otherwise ends at the break, when no more frames can be read.
        while (!wholeRun)
        {
            const sf_count_t got = sf_readf_float(in, interleaved.data(), block);
            if (got <= 0)
                break;
            const int n = static_cast<int>(got);
            // Made to the length really read, so a short last block is not padded.
            Signal x(channels, n);
            for (int c = 0; c < channels; ++c)
            {
                float* dst = x.mutableChannelData(c);
                for (int t = 0; t < n; ++t)
                    dst[t] = interleaved[static_cast<std::size_t>(t * channels + c)];
            }
            // Reading, splitting into channels and writing lie outside the two clock reads; the
            // sum over the blocks covers process alone.
            const double t0 = threadCpuSeconds();
            const Signal y = engine.process(x, false);
            cpu += threadCpuSeconds() - t0;
            for (int c = 0; c < channels; ++c)
            {
                const float* src = y.channelData(c);
                // The input buffer is reused for the output, since the engine worked on the
                // separate Signal and the old samples are no longer needed.
                for (int t = 0; t < n; ++t)
                    interleaved[static_cast<std::size_t>(t * channels + c)] = src[t];
            }
            sf_writef_float(out, interleaved.data(), got);
            frames += got;
            ++blocks;
        }
        // One window was opened per block, so the clock's own share grows with the block count and
        // matters most for small blocks.
        if (!wholeRun)
            timer = static_cast<double>(blocks) * emptyWindowSeconds();
        std::printf("frames: %lld\n", static_cast<long long>(frames));
        std::printf("process cpu seconds: %.6f\n", cpu);
        // Printed beside the process time and not subtracted from it, so a reader can judge how
        // much of that figure may be the clock itself.
        std::printf("timer cpu seconds: %.6f\n", timer);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "engine error: %s\n", e.what());
        sf_close(in);
        sf_close(out);
        return 1;
    }
    sf_close(in);
    sf_close(out);
    return 0;
}
