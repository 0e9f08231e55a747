// The reverb's feedback network of delay lines, on the line kernels and filter banks of the
// kit's code path or on their plain loops.
#include "reverb/dsp/LineNetwork.h"

#include "platform/ipp/IppCodePath.h"
#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LineKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace vorn::audio
{
namespace
{

// Samples processed at once (their lanes stay in the caches).
constexpr int chunkLimit = 512;

int lineLength(float size, float lineTime, double fs, float r, int e)
{
    const float seconds = size * lineTime;
    const int length =
        static_cast<int>(static_cast<double>(seconds) * fs * std::pow(static_cast<double>(r), e));
    // A line needs at least one sample to stay causal (only at absurdly low rates).
    return std::max(length, 1);
}

int lineExponent(int i, int c)
{
    return c == 2 ? i : (i / 2) + 2 * (i % 2);
}

float ratioOf(const std::array<float, LineNetwork::lineCount>& times, int channels)
{
    return std::pow(times[1] / times[0], 1.0f / static_cast<float>(channels));
}

} // namespace

void LineNetwork::prepare(int channels, double sampleRate,
                          const std::array<float, lineCount>& lineTimes, float maxSize)
{
    if (channels != 1 && channels != 2 && channels != 4)
        throw std::invalid_argument("LineNetwork::prepare: 1, 2 or 4 channels");
    channelCount = channels;
    rate = sampleRate;
    times = lineTimes;
    const float r = ratioOf(times, channels);
    std::size_t total = 0;
    for (int i = 0; i < channels; ++i)
        for (int k = 0; k < lineCount; ++k)
            total += static_cast<std::size_t>(lineLength(
                maxSize, times[static_cast<std::size_t>(k)], rate, r, lineExponent(i, channels)));
    memory.assign(total, 0.0f);
    std::size_t offset = 0;
    lines.fill(Line{});
    for (int i = 0; i < channels; ++i)
        for (int k = 0; k < lineCount; ++k)
        {
            Line& line = lineOf(i, k);
            line.capacity = lineLength(maxSize, times[static_cast<std::size_t>(k)], rate, r,
                                       lineExponent(i, channels));
            line.data = memory.data() + offset;
            offset += static_cast<std::size_t>(line.capacity);
        }
    // Feedback: each line gets the butterfly's output plus 35 % of the input before a channel
    // exchange and 65 % after it. Odd lines (and every line with fewer than four channels) swap
    // the channels of each pair; even lines with four channels exchange front and rear.
    for (int k = 0; k < lineCount; ++k)
        for (int j = 0; j < channels; ++j)
        {
            int source = 0;
            if (channels > 1)
                source = (k % 2 == 1 || channels < 4) ? (j ^ 1) : (j + 2) % channels;
            feedLane[static_cast<std::size_t>(k * channels + j)] = k * channels + source;
            feedInput[static_cast<std::size_t>(k * channels + j)] = source;
        }
    // The lanes in one block, a chunk and one cache line apart, so that the first samples of
    // all of them fall on different cache sets whatever the heap looked like.
    constexpr std::size_t laneStride = chunkLimit + 16;
    laneStorage.assign(laneStride * static_cast<std::size_t>(lineCount * channels) + 16, 0.0f);
    float* first = laneStorage.data();
    first += (16 - (reinterpret_cast<std::uintptr_t>(first) / sizeof(float)) % 16) % 16;
    lanes.assign(static_cast<std::size_t>(lineCount * channels), nullptr);
    for (int lane = 0; lane < lineCount * channels; ++lane)
        lanes[static_cast<std::size_t>(lane)] = first + laneStride * static_cast<std::size_t>(lane);
    dampingBank.configure(lineCount * channels, 1);
    // Double taps: the shelves' poles come within 1e-9 of z = 1 (bass decaying slower than the
    // highs, low crossover, high rates) or of z = -1 (bass decaying much faster); float taps
    // would put them on or past the circle.
    shelfBank.configure(lineCount * channels, 2, IirBank::Taps::Double);
}

void LineNetwork::setSize(float size)
{
    const float r = ratioOf(times, channelCount);
    for (int i = 0; i < channelCount; ++i)
        for (int k = 0; k < lineCount; ++k)
        {
            Line& line = lineOf(i, k);
            const int length = lineLength(size, times[static_cast<std::size_t>(k)], rate, r,
                                          lineExponent(i, channelCount));
            // The line holds `length` zeros: read as silence until written, nothing to clear.
            line.length = std::min(length, line.capacity);
            line.position = 0;
            line.zeros = line.length;
        }
}

void LineNetwork::setDesign(const Design& design)
{
    gains = design.gains;
    for (int k = 0; k < lineCount; ++k)
    {
        const IirCoefficients& d = design.damping[static_cast<std::size_t>(k)];
        poles[static_cast<std::size_t>(k)] = -d.denominator[1] / d.denominator[0];
        for (int i = 0; i < channelCount; ++i)
            laneGains[static_cast<std::size_t>(k * channelCount + i)] =
                gains[static_cast<std::size_t>(k)];
    }
    for (int k = 0; k < lineCount; ++k)
        for (int i = 0; i < channelCount; ++i)
        {
            dampingBank.setCoefficients(k * channelCount + i,
                                        design.damping[static_cast<std::size_t>(k)]);
            shelfBank.setCoefficients(k * channelCount + i,
                                      design.shelves[static_cast<std::size_t>(k)]);
        }
}

void LineNetwork::resetFilters()
{
    dampingBank.reset();
    shelfBank.reset();
}

int LineNetwork::length(int channel, int line) const
{
    if (channel < 0 || channel >= channelCount)
        return 0;
    return lines[static_cast<std::size_t>(line * channelCount + channel)].length;
}

void LineNetwork::process(const Signal& x, Signal& out, bool shelves)
{
    run(x, out, shelves, vorn::ipp::codePath() == vorn::ipp::CodePath::Avx2Fma);
}

void LineNetwork::processPlain(const Signal& x, Signal& out, bool shelves)
{
    run(x, out, shelves, false);
}

void LineNetwork::run(const Signal& x, Signal& out, bool shelves, bool fast)
{
    // Chunks no longer than the shortest line, so every sample a line returns was written by
    // an earlier chunk; at least one sample so that the loop always advances.
    const int shortest = std::max(lines[0].length, 1);
    const int chunk = std::min(shortest, chunkLimit);
    const int n = x.length();
    std::array<const float*, maxChannels> in{};
    std::array<float*, maxChannels> result{};
    for (int i = 0; i < channelCount; ++i)
    {
        in[static_cast<std::size_t>(i)] = x.channelData(i);
        result[static_cast<std::size_t>(i)] = out.mutableChannelData(i);
    }
    for (int position = 0; position < n;)
    {
        const int length = std::min(chunk, n - position);
        processLines(in.data(), result.data(), length, shelves, fast);
        for (int i = 0; i < channelCount; ++i)
        {
            in[static_cast<std::size_t>(i)] += length;
            result[static_cast<std::size_t>(i)] += length;
        }
        position += length;
    }
}

void LineNetwork::processLines(const float* const* x, float* const* out, int n, bool shelves,
                               bool fast)
{
    const int c = channelCount;
    const int laneCount = lineCount * c;
    const lines::Kernels& kernel = fast ? lines::kernels() : lines::plainKernels();
    float* const* lane = lanes.data();

    // Each line's oldest n samples times its gain into the first filter bank; samples not yet
    // written since setSize are silence. A line read in one piece goes to the bank straight from
    // its ring with its gain; the others are gathered (and scaled) in their lane first.
    // (Left uninitialised: only the entries of existing lanes are read.)
    std::array<const float*, maxLanes> from;
    std::array<float*, maxLanes> to;
    std::array<float, maxLanes> gain;
    for (int l = 0; l < laneCount; ++l)
    {
        const Line& line = lines[static_cast<std::size_t>(l)];
        const float g = laneGains[static_cast<std::size_t>(l)];
        float* dst = lane[l];
        if (line.zeros == 0 && line.position + n <= line.length)
        {
            from[static_cast<std::size_t>(l)] = line.data + line.position;
            gain[static_cast<std::size_t>(l)] = g;
            continue;
        }
        int t = 0;
        int p = line.position;
        if (line.zeros > 0)
        {
            t = std::min(line.zeros, n);
            std::fill(dst, dst + t, 0.0f * g);
            p += t;
            if (p >= line.length)
                p -= line.length;
        }
        const int first = std::min(n - t, line.length - p);
        kernel.scale(line.data + p, g, dst + t, first);
        if (t + first < n)
            kernel.scale(line.data, g, dst + t + first, n - t - first);
        from[static_cast<std::size_t>(l)] = dst;
        gain[static_cast<std::size_t>(l)] = 1.0f; // exact
    }
    IirBank& firstBank = shelves ? shelfBank : dampingBank;
    if (fast)
        firstBank.processScaled(from.data(), gain.data(), lane, 0, laneCount, n);
    else
        firstBank.processScaledPlain(from.data(), gain.data(), lane, 0, laneCount, n);
    if (shelves)
    {
        if (fast)
            dampingBank.process(lane, 0, laneCount, n);
        else
            dampingBank.processPlain(lane, 0, laneCount, n);
    }

    // Unnormalised 16-point Walsh-Hadamard butterfly (the 1/4 is in the line gains), one
    // internal channel at a time.
    for (int ch = 0; ch < c; ++ch)
    {
        float* channelLanes[lineCount];
        for (int k = 0; k < lineCount; ++k)
            channelLanes[k] = lane[k * c + ch];
        kernel.butterfly(channelLanes, n);
    }

    // Feedback into each line (see prepare for who feeds whom); the lines written in one piece
    // through one call.
    std::array<const float*, maxLanes> exchanged;
    std::array<const float*, maxLanes> own;
    int whole = 0;
    for (int l = 0, j = 0; l < laneCount; ++l, j = j + 1 == c ? 0 : j + 1)
    {
        const float* source = lane[feedLane[static_cast<std::size_t>(l)]];
        const float* xs = x[feedInput[static_cast<std::size_t>(l)]];
        const float* xj = x[j];
        Line& line = lines[static_cast<std::size_t>(l)];
        const int p = line.position;
        if (p + n <= line.length)
        {
            exchanged[static_cast<std::size_t>(whole)] = xs;
            from[static_cast<std::size_t>(whole)] = source;
            own[static_cast<std::size_t>(whole)] = xj;
            to[static_cast<std::size_t>(whole)] = line.data + p;
            ++whole;
        }
        else
        {
            const int first = line.length - p;
            kernel.feedback(xs, source, xj, line.data + p, first);
            kernel.feedback(xs + first, source + first, xj + first, line.data, n - first);
        }
        line.position = p + n >= line.length ? p + n - line.length : p + n;
        line.zeros = std::max(line.zeros - n, 0);
    }
    kernel.feedbackLanes(exchanged.data(), from.data(), own.data(), to.data(), whole, n);
    for (int i = 0; i < c; ++i)
        ipp::copy(lane[(lineCount - 1) * c + i], out[i], n);
}

} // namespace vorn::audio
