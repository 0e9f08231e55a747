// Early response and equaliser synthesis of the reverb engine.
#include "reverb/dsp/EarlyResponse.h"

#include "reverb/dsp/Fft.h"
#include "reverb/dsp/FirFilter.h"
#include "reverb/dsp/LevelHelpers.h"
#include "reverb/dsp/MagnitudeDesigners.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace vorn::audio
{
namespace
{

// clang-format off
constexpr RoomReflection pattern0[] = {
    {3, 0, 0.9f, 1}, {6, 0, -0.9f, 1}, {7.5f, 0, 0, 1.3f}, {9, 9, 0.9f, 1.7f},
    {12, 5, -0.9f, 1.7f}, {15, 6, 0.6f, 2}, {18, 0, -0.8f, 2.7f}, {21, 0, 0.8f, 3.1f},
    {22.5f, -1, 0, 3.1f}, {24, 0, -0.7f, 4.3f}, {27, 0, 0.7f, 4.9f}, {30, 0, -0.2f, 4.9f}};
// The second row does more than add a reflection: three times its time (4 here, giving 12 ms) is
// the extra delay for a path across the full width, before room scaling.
constexpr RoomReflection pattern1[] = {
    {3, -3, 1, 1}, {4, -3, 0, 1}, {6, -3, -1, 1.3f}, {9, 9, 1, 1.5f}, {10, 3, 0, 1.5f},
    {12, 2, -1, 2}, {15, 3, 0.8f, 2.7f}, {16, -1, 0, 2.7f}, {18, 1, -0.8f, 2.7f},
    {21, 0, 0.7f, 3.1f}, {22, -2, 0, 3.1f}, {24, 0, -0.7f, 3.1f}, {27, 0, 0.5f, 4.9f},
    {30, -1, -0.1f, 4.9f}};
constexpr RoomReflection pattern2[] = {
    {5, 0, 1, 2.5f}, {10, -3, -1, 2.5f}, {13, 0, 0, 2.5f}, {15, 9, 0.8f, 3.5f},
    {20, 0, -0.8f, 3.5f}, {25, 0, 0.7f, 5}, {30, -3, -0.7f, 5}};
constexpr RoomReflection pattern3[] = {
    {5, 0, 0.9f, 2.5f}, {10, -3, -0.9f, 2.5f}, {15, 9, 0.8f, 3.5f}, {20, 0, -0.8f, 3.5f},
    {25, 0, 0.7f, 5}, {30, -3, -0.7f, 5}};
constexpr RoomReflection pattern4[] = {
    {2.5f, -3, 0.9f, 1.5f}, {5, 9, 0.9f, 2.7f}, {7.5f, -8, -0.9f, 1.5f}, {10, 2, -0.9f, 2.7f},
    {15, 0, 0.8f, 3.5f}, {20, 0, -0.8f, 3.5f}, {25, 0, 0.7f, 5}, {30, -3, -0.7f, 5}};
// With a side value of 0 throughout, makeReflection gives every output channel the same gain of
// 0.5, wherever it stands.
constexpr RoomReflection pattern5[] = {
    {0, 3, 0, 4}, {3, -3, 0, 8}, {6, -3, 0, 8}, {9, -3, 0, 8}, {12, -3, 0, 8}, {15, -3, 0, 8},
    {18, -3, 0, 8}, {21, -4, 0, 8}, {24, -4, 0, 8}, {27, -6, 0, 8}, {30, -6, 0, 8}};
constexpr RoomReflection pattern6[] = {
    {0, 6, 1, 4}, {3, 0, -1, 8}, {6, 0, 1, 8}, {9, 0, -1, 8}, {12, 0, 1, 8}, {15, 0, -1, 8},
    {18, 0, 1, 8}, {21, -1, -1, 8}, {24, -1, 1, 8}, {27, -3, -1, 8}, {30, -3, 1, 8}};
constexpr RoomReflection pattern7[] = {
    {3, -6, 0.3f, 2}, {4.8f, -6, -0.2f, 2}, {8.1f, -3, 0.6f, 3.3f}, {12.2f, -6, -0.4f, 3.3f},
    {17.7f, 0, 0.3f, 4.7f}, {24, -3, -0.2f, 4.7f}, {30, -6, -0.4f, 6.9f}, {42, -4, 0.1f, 6.9f}};
constexpr RoomReflection pattern8[] = {
    {2.5f, -15, 1, 2.5f}, {5, 3, 1, 2.5f}, {7.5f, -18, -1, 2.5f}, {10, 0, -1, 2.5f},
    {12.5f, -6, 1, 2.5f}, {15, 12, 1, 2.5f}, {17.5f, -15, -1, 2.5f}, {20, 3, -1, 2.5f},
    {22.5f, -15, 1, 2.5f}, {25, 3, 1, 2.5f}, {27.5f, -18, -1, 2.5f}, {30, 0, -1, 2.5f}};
constexpr RoomReflection pattern9[] = {
    {2.5f, -15, 1, 2.5f}, {5, 3, 1, 2.5f}, {7.5f, -18, -1, 2.5f}, {10, 0, -1, 2.5f},
    {12.5f, -6, 1, 2.5f}, {15, 12, 1, 2.5f}, {17.5f, -9, -1, 2.5f}, {20, 9, -1, 2.5f},
    {22.5f, -9, 1, 2.5f}, {25, 9, 1, 2.5f}, {27.5f, -12, -1, 2.5f}, {30, 6, -1, 2.5f},
    {32.5f, -15, 1, 2.5f}, {35, 3, 1, 2.5f}, {37.5f, -15, -1, 2.5f}, {40, 3, -1, 2.5f},
    {42.5f, -15, 1, 2.5f}, {45, -3, 1, 2.5f}, {47.5f, -12, -1, 2.5f}, {50, -6, -1, 2.5f}};
constexpr RoomReflection pattern10[] = {
    {5, 3, 1, 3}, {10, 0, -1, 3}, {15, 6, 1, 3.3f}, {20, 3, -1, 3.3f}, {25, 3, 1, 3.6f},
    {30, 0, -1, 3.6f}, {35, 0, 1, 3.9f}, {40, -3, -1, 3.9f}, {45, -3, 1, 4.1f},
    {50, -6, -1, 4.1f}, {55, -6, 1, 4.4f}, {60, -9, -1, 4.4f}};
// clang-format on

const std::array<std::span<const RoomReflection>, roomPatternCount> patterns = {
    pattern0, pattern1, pattern2, pattern3, pattern4, pattern5,
    pattern6, pattern7, pattern8, pattern9, pattern10};

// Truncation towards zero of a length or offset that the synthesis computed; a non-finite or
// absurd value (a broken format) is refused rather than converted.
int toSamples(double value)
{
    // The comparison is negated so that NaN, for which every comparison is false, is refused too.
    // The upper bound keeps the conversion within the range of int.
    if (!(value >= 0.0) || value > 1.0e9)
        throw std::invalid_argument("early response: sample count out of range");
    return static_cast<int>(value);
}

} // namespace

std::span<const RoomReflection> roomPatternRecords(int pattern)
{
    // An unknown pattern yields an empty span, which the callers turn into a length of 0 or an
    // empty response instead of an error.
    if (pattern < 0 || pattern >= roomPatternCount)
        return {};
    return patterns[static_cast<std::size_t>(pattern)];
}

Signal equalizerMagnitudes(const EqualizerSettings& eq, double sampleRate, int bins)
{
    if (bins < 2)
        throw std::invalid_argument("equalizerMagnitudes: at least 2 bins");
    std::vector<float> f(static_cast<std::size_t>(bins));
    // The bins run from 0 Hz to half the sample rate inclusive: 513 bins at 48000 Hz are 46.875 Hz
    // apart and the last is 24000 Hz. A single bin would make the divisor zero, hence the check
    // above.
    const double spacing = sampleRate / static_cast<double>(2 * bins - 2);
    for (int j = 0; j < bins; ++j)
        f[static_cast<std::size_t>(j)] = static_cast<float>(j * spacing);
    // The four curves are multiplied bin by bin, so their decibel gains add. Slopes are divided by
    // 6 on the way in: a setting of 12 reaches the designer as 2.
    Signal m = highPassMagnitude(f, eq.highPassFrequency, eq.highPassSlope / 6.0f, 0.0f);
    m *= lowShelfMagnitude(f, eq.lowShelfGain, eq.lowShelfFrequency, eq.lowShelfSlope / 6.0f, 0.0f);
    m *= highShelfMagnitude(f, eq.highShelfGain, eq.highShelfFrequency, eq.highShelfSlope / 6.0f,
                            0.0f);
    m *= lowPassMagnitude(f, eq.lowPassFrequency, eq.lowPassSlope / 6.0f, 0.0f);
    return m;
}

Signal makeEqualizerKernel(const EqualizerSettings& eq, double sampleRate, int length, int channels)
{
    if (length < 2 || nextPowerOfTwo(length) != length)
        throw std::invalid_argument("makeEqualizerKernel: length must be a power of two >= 2");
    const int half = length / 2;
    const Signal magnitudes =
        equalizerMagnitudes(eq, sampleRate, half + 1) * (1.0f / static_cast<float>(length));
    Fft fft;
    const Signal q = fft.inverse(toComplex(magnitudes));
    // Rotate by half the length: linear phase, centred at sample `half`.
    Signal kernel(1, length);
    // The spectrum is real, so q is symmetric around sample 0 with its second half wrapped to the
    // end. For length 8 the kernel becomes q[4..7] followed by q[0..3], which puts q[0] at index
    // 4.
    kernel.write(0, q, half, length);
    kernel.write(length - half, q, 0, half);
    return kernel.replicate(channels);
}

int earlyKernelLength(double sampleRate)
{
    // One twenty-fifth of a second, rounded to the power of two that makeEqualizerKernel insists
    // on: 48000 Hz gives 1920, then 2048.
    return nearestPowerOfTwo(toSamples(sampleRate / 25.0));
}

Signal filterWithKernel(const Signal& signal, const Signal& kernel)
{
    const int taps = kernel.length();
    FirFilter filter(kernel);
    // The added zeros push the filter's tail out. Without them, the samples dropped from the front
    // to offset the kernel's delay would leave the result short at the end.
    const Signal padded = concatenate(signal, Signal(signal.channels(), taps - 1, 0.0f));
    return filter.process(padded).slice((taps - 1) / 2, signal.length());
}

Signal makeReflection(const SignalFormat& input, const SignalFormat& output, int inputChannel,
                      float attack, float decay, float side, NoiseGenerator& noise)
{
    const double fs = input.sampleRate;
    const int na = toSamples(static_cast<double>(attack) * fs);
    const int nb = toSamples(static_cast<double>(decay) * fs);
    // The generator sets the burst's channel count, so it must have been built for the output
    // format; each burst channel is matched to the output layout entry of the same index below.
    Signal burst = noise.generate(na + nb);
    if (na + nb == 0)
        return burst;

    // Envelope: -24 dB rising to 0 dB over the attack, then falling towards -24 dB. Running
    // products in double so that long bursts do not drift.
    const float e0 = std::pow(10.0f, -1.2f);
    std::vector<float> envelope(static_cast<std::size_t>(na + nb));
    {
        double g = e0;
        // The factor climbs from e0 (about 0.063) to 1 in na steps. With na = 4 it is about 1.995
        // and the attack reads 0.063, 0.126, 0.251, 0.501.
        const double up = na > 0 ? std::pow(static_cast<double>(e0), -1.0 / na) : 1.0;
        for (int n = 0; n < na; ++n, g *= up)
            envelope[static_cast<std::size_t>(n)] = static_cast<float>(g);
        // The peak is set to exactly 1 instead of carrying on the product, which also starts the
        // decay correctly when there is no attack.
        g = 1.0;
        const double down = nb > 0 ? std::pow(static_cast<double>(e0), 1.0 / nb) : 1.0;
        for (int j = 0; j < nb; ++j, g *= down)
            envelope[static_cast<std::size_t>(na + j)] = static_cast<float>(g);
    }

    const ChannelDescriptor& from = input.layout[static_cast<std::size_t>(inputChannel)];
    for (int o = 0; o < burst.channels(); ++o)
    {
        const ChannelDescriptor& to = output.layout[static_cast<std::size_t>(o)];
        // The larger axis difference counts as the distance, and the sign of side decides who is
        // favoured. At side 1 the gain p is 0.707 at distance 0 and 0 at distance 2; at side -1 it
        // is the reverse.
        const float distance = std::max(std::fabs(from.y - to.y), std::fabs(from.x - to.x));
        // Clamped for descriptors outside the unit square, which the layouts never produce.
        const float p = 0.5f * std::sqrt(std::max((1.0f - distance) * side + 1.0f, 0.0f));
        float* s = burst.mutableChannelData(o);
        for (int n = 0; n < na + nb; ++n)
            s[n] = s[n] * envelope[static_cast<std::size_t>(n)] * p;
    }
    return burst;
}

int earlyResponseLength(double sampleRate, float roomSize, int pattern)
{
    const std::span<const RoomReflection> records = roomPatternRecords(pattern);
    if (records.empty())
        return 0;
    // A room size of 0, 50 or 100 gives a factor of 1, 3 or 5.
    const float size = 1.0f + 4.0f * roomSize / 100.0f;
    const float h = 0.003f * size;
    const float burstUnit = h / 10.0f + h;
    // Reads the second record unconditionally, so every pattern needs at least two rows.
    const float l3 = 3.0f * records[1].time;
    int length = 0;
    for (const RoomReflection& r : records)
    {
        // Assumes the full cross-width delay for each record, whatever the layouts are. Pattern 10
        // at room size 0 ends at 0.0033 * 4.4 + 0.09 = 0.1045 s, about 5017 samples at 48000 Hz.
        const float seconds = (burstUnit * r.spread + (r.time + l3) / 1000.0f) * size;
        length = std::max(length, toSamples(static_cast<double>(seconds) * sampleRate) + 1);
    }
    return length;
}

int maxEarlyResponseLength(double sampleRate)
{
    int length = 0;
    // Every pattern is tried because the latest reflection does not decide the longest response.
    // At size factor 5, patterns 5 and 6 need about 0.855 s through their wide bursts, while
    // pattern 10, with a reflection at 60 ms, needs about 0.813 s.
    for (int pattern = 0; pattern < roomPatternCount; ++pattern)
        length = std::max(length, earlyResponseLength(sampleRate, 100.0f, pattern));
    return length;
}

std::vector<Signal> earlyReflections(const SignalFormat& input, const SignalFormat& output,
                                     const EarlyResponseSettings& settings)
{
    const std::span<const RoomReflection> records = roomPatternRecords(settings.roomPattern);
    if (records.empty())
        return {};
    const double fs = input.sampleRate;
    const float size = 1.0f + 4.0f * settings.roomSize / 100.0f;
    const float h = 0.003f * size;
    const float attackUnit = h / 10.0f;
    const float l3 = 3.0f * records[1].time;

    const int length = earlyResponseLength(fs, settings.roomSize, settings.roomPattern);
    float latest = 0.0f;
    for (const RoomReflection& r : records)
        latest = std::max(latest, r.time);

    std::vector<Signal> response;
    response.reserve(static_cast<std::size_t>(output.channels));
    // One Signal per output with one channel per input, the arrangement that
    // DirectFirSection::processMatrix sums over.
    for (int o = 0; o < output.channels; ++o)
        response.emplace_back(input.channels, length, 0.0f);

    const float e = std::max(settings.earlyLevel, -24.0f);
    // q is a gain per millisecond. The first factor falls 60 dB over decayTime seconds, so
    // decayTime must not be 0. The second tilts the pattern by -e dB up to its latest reflection:
    // at e = -12 that one gains 12 dB, which cancels the level earlyResponse applies, so lowering
    // the level mainly thins out the earlier reflections. Below -24 the tilt stops growing.
    const float q = std::pow(1000.0f, -1.0f / (settings.decayTime * 1000.0f)) *
                    std::pow(std::pow(10.0f, -e / 20.0f), 1.0f / (latest * size));

    NoiseGenerator noise(output.channels, 1.0f, 0.0f, 0);
    for (int i = 0; i < input.channels; ++i)
    {
        const ChannelDescriptor& source = input.layout[static_cast<std::size_t>(i)];
        for (const RoomReflection& r : records)
        {
            // All bursts draw on the one generator in loop order, and this happens before the kind
            // test below. Reordering the loops or skipping the call would change the noise of
            // later bursts.
            const Signal burst = makeReflection(input, output, i, r.spread * attackUnit,
                                                r.spread * h, r.side, noise);
            for (int o = 0; o < output.channels; ++o)
            {
                const ChannelDescriptor& target = output.layout[static_cast<std::size_t>(o)];
                // Pairs with a kind above 1 on either side keep the zeros the response was created
                // with.
                if (target.kind > 1 || source.kind > 1)
                    continue;
                // Half the difference in y: 0 for aligned channels, 1 for positions -1 and 1. A
                // value of 1 adds the full l3 delay, scaled by the room, and costs 6 dB.
                const float d = std::fabs(target.y - source.y) / 2.0f;
                const int offset =
                    toSamples(static_cast<double>(size * (r.time + d * l3) * 0.001f) * fs);
                // The decay uses the record's own time without the cross-width delay, so q weighs
                // a reflection equally for every target.
                const float amplitude = std::pow(q, size * r.time) * 0.01f *
                                        std::pow(10.0f, r.level / 20.0f) *
                                        std::pow(10.0f, -6.0f * d / 20.0f);
                // Each burst is clipped to the response: rounding or an unusual layout may
                // place its end past the computed length.
                const int count = std::min(burst.length(), length - offset);
                // The count is negative when the offset lies past the end; leaving here also keeps
                // the destination pointer below inside the buffer.
                if (count <= 0)
                    continue;
                const float* src = burst.channelData(o);
                float* dst = response[static_cast<std::size_t>(o)].mutableChannelData(i) + offset;
                // Adds instead of assigning, because neighbouring bursts can overlap.
                for (int n = 0; n < count; ++n)
                    dst[n] += amplitude * src[n];
            }
        }
    }
    return response;
}

std::vector<Signal> earlyResponse(const SignalFormat& input, const SignalFormat& output,
                                  const EarlyResponseSettings& settings)
{
    std::vector<Signal> response = earlyReflections(input, output, settings);
    if (response.empty())
        return response;
    // Built once with a channel per input, matching the channels of each response it filters.
    const Signal kernel = makeEqualizerKernel(settings.equalizer, input.sampleRate,
                                              earlyKernelLength(input.sampleRate), input.channels);
    // Uses the unclamped level, so settings below -24 dB still get quieter: -40 dB gives 0.01.
    const float level = std::pow(10.0f, settings.earlyLevel / 20.0f);
    for (Signal& r : response)
        r = filterWithKernel(r, kernel) * level;
    return response;
}

} // namespace vorn::audio
