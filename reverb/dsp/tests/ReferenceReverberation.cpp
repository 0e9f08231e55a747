// The reverb engine as it was before its block path was made allocation-free (the reference).
#include "reverb/dsp/tests/ReferenceReverberation.h"

#include "reverb/dsp/IirCoefficients.h"
#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vorn::audio::testing
{
namespace
{

struct ParameterSpec
{
    float minimum;
    float maximum;
    float defaultValue;
};

// clang-format off
constexpr std::array<ParameterSpec, ReferenceReverberation::parameterCount> parameterTable = {{
    {-48, 18, 0},       // dryLevel
    {-48, 18, -15},     // wetLevel
    {0.1f, 32, 2},      // decayTime
    {20, 200, 100},     // bassDecayRatio
    {50, 20000, 250},   // bassCrossover
    {1000, 20000, 12000}, // dampingFrequency
    {0, 500, 0},        // preDelay
    {0, 100, 30},       // roomSize
    {0, 100, 100},      // width
    {0.1f, 5, 1},       // modulationRate
    {0, 100, 20},       // modulationDepth
    {-48, 18, 0},       // earlyLevel
    {0, 10, 2},         // roomPattern
    {1, 5000, 10},      // highPassFrequency
    {3, 24, 24},        // highPassSlope
    {20, 20000, 200},   // lowShelfFrequency
    {-12, 12, 0},       // lowShelfGain
    {3, 24, 12},        // lowShelfSlope
    {20, 20000, 2000},  // highShelfFrequency
    {-12, 12, 0},       // highShelfGain
    {3, 24, 12},        // highShelfSlope
    {200, 25000, 8000}, // lowPassFrequency
    {3, 24, 6},         // lowPassSlope
    {0, 1, 0},          // wetOnly
    {0, 1, 0},          // earlyOnly
    {0, 1, 0},          // earlyOff
}};
// clang-format on

const ParameterSpec& specOf(int index)
{
    if (index < 0 || index >= ReferenceReverberation::parameterCount)
        throw std::out_of_range("Parameter index");
    return parameterTable[static_cast<std::size_t>(index)];
}

// Gains of a descriptor's position towards the four internal positions (front left, front
// right, rear left, rear right); the rear pair only for four internal channels.
std::array<float, 4> positionGains(const ChannelDescriptor& d, int internal)
{
    const float px = (d.x + 1.0f) / 2.0f;
    const float py = (d.y + 1.0f) / 2.0f;
    std::array<float, 4> g{};
    g[0] = std::sqrt(py) * std::sqrt(1.0f - px);
    g[1] = std::sqrt(py) * std::sqrt(px);
    if (internal >= 4)
    {
        g[2] = std::sqrt(1.0f - py) * std::sqrt(1.0f - px);
        g[3] = std::sqrt(1.0f - py) * std::sqrt(px);
    }
    return g;
}

// dst += gain x src over n samples.
void addScaled(const float* src, float gain, float* dst, int n)
{
    for (int t = 0; t < n; ++t)
        dst[t] += gain * src[t];
}

// The larger of the largest sample and minus the smallest, over all channels.
float peakMagnitude(const Signal& s)
{
    float high = 0.0f;
    float low = 0.0f;
    for (int c = 0; c < s.channels(); ++c)
    {
        const float* x = s.channelData(c);
        for (int t = 0; t < s.length(); ++t)
        {
            high = std::max(high, x[t]);
            low = std::min(low, x[t]);
        }
    }
    return std::max(high, -low);
}

// True when no sample is a NaN or an infinity.
bool allFinite(const Signal& s)
{
    for (int c = 0; c < s.channels(); ++c)
    {
        const float* x = s.channelData(c);
        // x - x is 0 for finite values and NaN otherwise; the sum keeps a NaN.
        float poison = 0.0f;
        for (int t = 0; t < s.length(); ++t)
            poison += x[t] - x[t];
        if (poison != 0.0f)
            return false;
    }
    return true;
}

// Non-finite samples become 0.
void zeroNonFinite(Signal& s)
{
    for (int c = 0; c < s.channels(); ++c)
    {
        float* x = s.mutableChannelData(c);
        for (int t = 0; t < s.length(); ++t)
            if (!std::isfinite(x[t]))
                x[t] = 0.0f;
    }
}

const ChannelDescriptor frontLeft{-1.0f, 1.0f, 0.0f, 0, -1.0f};
const ChannelDescriptor frontRight{1.0f, 1.0f, 0.0f, 0, -1.0f};

// The gain of a line's shelf: the high band's loop gain u over the low band's g. Bounded to
// 320 dB either way, where even the stronger band loses more than 90 dB a pass: keeps the shelf
// finite (g underflows to 0 first) and its poles off the unit circle.
double shelfGain(float u, float g)
{
    constexpr double limit = 1e16;
    const double ratio = static_cast<double>(u / g);
    if (!(ratio <= limit)) // also 0 / 0
        return limit;
    return std::max(ratio, 1.0 / limit);
}

} // namespace

ReferenceReverberation::ReferenceReverberation() : lineOutputs(lineCount)
{
    equalizerFilter.setDenseSchedule();
    responseFilter.setDenseSchedule();
    for (int i = 0; i < parameterCount; ++i)
        values[static_cast<std::size_t>(i)].store(
            parameterTable[static_cast<std::size_t>(i)].defaultValue, std::memory_order_relaxed);
    for (int k = 0; k < lineCount; ++k)
        lineTimes[static_cast<std::size_t>(k)] =
            1.0f / (30.0f - static_cast<float>(k) * 16.75f / 16.0f);
    ReferenceReverberation::prepare(SignalFormat(1, 48000.0), SignalFormat(1, 48000.0));
}

ReferenceReverberation::~ReferenceReverberation() = default;

bool ReferenceReverberation::prepare(const SignalFormat& input, const SignalFormat& output)
{
    std::lock_guard<std::mutex> rebuild(rebuildLock);
    {
        std::lock_guard<std::recursive_mutex> tail(tailLock);
        std::lock_guard<std::recursive_mutex> response(responseLock);
        prepared.store(false, std::memory_order_relaxed);
        inputFormat = input;
        outputFormat = output;
    }
    const double rate = input.sampleRate;
    if (rate != output.sampleRate || !(rate > 0.0) || !(rate <= maxSampleRate))
        return false;
    if (input.channels < 1 || output.channels < 1 ||
        input.layout.size() != static_cast<std::size_t>(input.channels) ||
        output.layout.size() != static_cast<std::size_t>(output.channels))
        return false;
    try
    {
        build(input, output);
    }
    catch (const std::exception&)
    {
        // A rate too low for the decorrelator's window, or memory: the engine stays unprepared
        // (silent) until a prepare succeeds, which rebuilds everything.
        return false;
    }
    return true;
}

void ReferenceReverberation::build(const SignalFormat& input, const SignalFormat& output)
{
    const double rate = input.sampleRate;

    bool multi = true;
    int internal = output.channels > 2 ? 4 : output.channels;
    if (input.layout == output.layout && input.channels <= 2)
    {
        multi = false;
        internal = input.channels;
    }
    decorrelator.prepare(outputFormat, 0.1f, 0.6f);
    {
        std::lock_guard<std::recursive_mutex> tail(tailLock);
        std::lock_guard<std::recursive_mutex> response(responseLock);
        multiChannel.store(multi, std::memory_order_relaxed);
        internalChannels.store(internal, std::memory_order_relaxed);
    }
    rebuildResponse();
    rebuildEqualizer();
    {
        // The immediate side effects of parameters run here, under the same locks as in
        // setParameter, so a value stored while the engine was unprepared is applied either
        // here or by its own setter once `prepared` is seen.
        std::lock_guard<std::recursive_mutex> tail(tailLock);
        std::lock_guard<std::recursive_mutex> response(responseLock);
        setUpPreDelay();
        modulatedDelay.prepare(internal, static_cast<double>(static_cast<float>(rate)));
        rebuildLines();
        updateModulation();
        resetState();
        prepared.store(true, std::memory_order_relaxed);
    }
}

void ReferenceReverberation::getParameterRange(int index, float& minimum, float& maximum)
{
    const ParameterSpec& spec = specOf(index);
    minimum = spec.minimum;
    maximum = spec.maximum;
}

float ReferenceReverberation::getParameter(int index)
{
    specOf(index);
    return value(index);
}

void ReferenceReverberation::setParameter(int index, float newValue, bool doUpdate)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    getParameterRange(index, minimum, maximum);
    // A NaN would pass the clamp and reach the feedback network and the integer conversions.
    if (!std::isnan(newValue))
    {
        const float clamped =
            newValue < minimum ? minimum : (newValue > maximum ? maximum : newValue);
        if (clamped != getParameter(index))
        {
            std::lock_guard<std::recursive_mutex> tail(tailLock);
            std::lock_guard<std::recursive_mutex> response(responseLock);
            float stored = clamped;
            if (index == roomPattern)
                stored = static_cast<float>(static_cast<int>(clamped + 0.5f));
            else if (index >= wetOnly)
                stored = clamped > 0.5f ? 1.0f : 0.0f;
            values[static_cast<std::size_t>(index)].store(stored, std::memory_order_relaxed);

            // Without a valid format the line network waits for the next successful prepare,
            // which applies every parameter.
            const bool live = prepared.load(std::memory_order_relaxed);
            switch (index)
            {
            case decayTime:
                responseDirty.store(true, std::memory_order_relaxed);
                if (live)
                    designLineFilters();
                break;
            case bassDecayRatio:
            case bassCrossover:
            case dampingFrequency:
                if (live)
                    designLineFilters();
                break;
            case preDelay:
                if (live)
                    setUpPreDelay();
                break;
            case roomSize:
                responseDirty.store(true, std::memory_order_relaxed);
                if (live)
                    rebuildLines();
                break;
            case modulationRate:
            case modulationDepth:
                if (live)
                    updateModulation();
                break;
            case earlyLevel:
            case roomPattern:
                responseDirty.store(true, std::memory_order_relaxed);
                break;
            default:
                if (index >= highPassFrequency && index <= lowPassSlope)
                {
                    responseDirty.store(true, std::memory_order_relaxed);
                    equalizerDirty.store(true, std::memory_order_relaxed);
                }
                break;
            }
        }
    }
    if (doUpdate)
        update();
}

void ReferenceReverberation::update()
{
    std::lock_guard<std::mutex> rebuild(rebuildLock);
    if (inputFormat.channels == 0 || outputFormat.channels == 0 ||
        !prepared.load(std::memory_order_relaxed))
        return;
    // Each flag is taken before its synthesis, so a change stored meanwhile sets it again for
    // the next update instead of being cleared unseen. A failed synthesis raises once and keeps
    // the response it had: retrying the same settings would only fail again on every call.
    if (responseDirty.exchange(false, std::memory_order_relaxed))
        rebuildResponse();
    if (equalizerDirty.exchange(false, std::memory_order_relaxed))
        rebuildEqualizer();
}

void ReferenceReverberation::reset()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    std::lock_guard<std::recursive_mutex> response(responseLock);
    if (prepared.load(std::memory_order_relaxed))
        resetState();
}

void ReferenceReverberation::resetState()
{
    for (int k = 0; k < lineCount; ++k)
    {
        decayShelves[static_cast<std::size_t>(k)].reset();
        dampingFilters[static_cast<std::size_t>(k)].reset();
    }
    rebuildLines();
    modulatedDelay.reset();
    equalizerFilter.reset();
    if (maxBlockSize > 0)
        equalizerFilter.process(Signal(outputFormat.channels, maxBlockSize, 0.0f));
    responseFilter.reset();
    preDelayLine.channels = 0;
    preDelayLine.previousDelay = preDelayLine.delay;
    previousDryGain = value(dryLevel);
    previousWetGain = value(wetLevel);
}

void ReferenceReverberation::setUpPreDelay()
{
    const double fs = sampleRate();
    const int delay = static_cast<int>(static_cast<double>(value(preDelay)) * fs / 1000.0);
    const int maxDelay = static_cast<int>(fs * 500.0 / 1000.0);
    preDelayLine.delay = delay;
    if (maxDelay != preDelayLine.maxDelay && maxDelay >= 0)
    {
        preDelayLine.maxDelay = maxDelay;
        preDelayLine.channels = 0;
        preDelayLine.previousDelay = delay;
    }
}

void ReferenceReverberation::rebuildLines()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    const int c = internalChannels.load(std::memory_order_relaxed);
    const double fs = sampleRate();
    const float r = std::pow(lineTimes[1] / lineTimes[0], 1.0f / static_cast<float>(c));
    const float size = 1.0f + 4.0f * value(roomSize) / 100.0f;
    for (int k = 0; k < lineCount; ++k)
    {
        for (int i = 0; i < maxInternalChannels; ++i)
        {
            SignalQueue& queue =
                lineQueues[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)];
            queue.clear();
            if (i >= c)
                continue;
            const int e = c == 2 ? i : (i / 2) + 2 * (i % 2);
            const float seconds = size * lineTimes[static_cast<std::size_t>(k)];
            const int length = static_cast<int>(static_cast<double>(seconds) * fs *
                                                std::pow(static_cast<double>(r), e));
            // A line needs at least one sample to stay causal (only at absurdly low rates).
            queue.push(Signal(1, std::max(length, 1), 0.0f));
        }
    }
    designLineFilters();
}

void ReferenceReverberation::designLineFilters()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    const int c = internalChannels.load(std::memory_order_relaxed);
    const double fs = sampleRate();
    const float nyquist = static_cast<float>(fs / 2.0);
    const float size = 1.0f + 4.0f * value(roomSize) / 100.0f;
    const float decay = value(decayTime);
    const float bassDecay = value(bassDecayRatio) / 100.0f * decay;
    const double s = std::sin(std::numbers::pi *
                              static_cast<double>(std::min(value(dampingFrequency), nyquist)) / fs);
    const double crossover = std::min(value(bassCrossover), 0.9f * nyquist);
    for (int k = 0; k < lineCount; ++k)
    {
        const std::size_t ks = static_cast<std::size_t>(k);
        const float d = size * lineTimes[ks];
        lineGains[ks] = decayGain(bassDecay, d) / 4.0f;
        const float u = decayGain(decay, d) / 4.0f;
        const double ratio = static_cast<double>(lineTimes[ks] / lineTimes[0]);
        const double pole = 1.0 - std::pow(s, std::pow(ratio, std::sqrt(s)));
        dampingFilters[ks].setCoefficients(c, onePoleLowpass(pole));
        IirBank& shelf = decayShelves[ks];
        if (shelf.lanes() != c)
            shelf.configure(c, 2, IirBank::Taps::Double);
        const IirCoefficients shelfTaps = highShelf(crossover, shelfGain(u, lineGains[ks]), fs);
        for (int i = 0; i < c; ++i)
            shelf.setCoefficients(i, shelfTaps);
    }
}

void ReferenceReverberation::updateModulation()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    const float rate = value(modulationRate);
    const float depth = (value(modulationDepth) / 100.0f) * (3.0f / rate) / 1000.0f;
    modulatedDelay.setParameters(0.0f, depth, rate, 0.0f, 0.0f);
}

EqualizerSettings ReferenceReverberation::equalizerSettings() const
{
    EqualizerSettings eq;
    eq.highPassFrequency = value(highPassFrequency);
    eq.highPassSlope = value(highPassSlope);
    eq.lowShelfFrequency = value(lowShelfFrequency);
    eq.lowShelfGain = value(lowShelfGain);
    eq.lowShelfSlope = value(lowShelfSlope);
    eq.highShelfFrequency = value(highShelfFrequency);
    eq.highShelfGain = value(highShelfGain);
    eq.highShelfSlope = value(highShelfSlope);
    eq.lowPassFrequency = value(lowPassFrequency);
    eq.lowPassSlope = value(lowPassSlope);
    return eq;
}

EarlyResponseSettings ReferenceReverberation::earlyResponseSettings() const
{
    EarlyResponseSettings s;
    s.roomSize = value(roomSize);
    s.decayTime = value(decayTime);
    s.earlyLevel = value(earlyLevel);
    s.roomPattern = static_cast<int>(value(roomPattern));
    s.equalizer = equalizerSettings();
    return s;
}

void ReferenceReverberation::rebuildResponse()
{
    // Computed without the processing locks (the caller holds rebuildLock); only the load
    // waits for the audio thread, and the audio thread skips the early part meanwhile.
    const std::vector<Signal> response =
        earlyResponse(inputFormat, outputFormat, earlyResponseSettings());
    if (response.empty())
        return;
    std::lock_guard<std::recursive_mutex> lock(responseLock);
    responseLoading.store(true, std::memory_order_relaxed);
    try
    {
        responseFilter.setImpulseResponses(response);
    }
    catch (...)
    {
        responseLoading.store(false, std::memory_order_relaxed);
        throw;
    }
    responseLoading.store(false, std::memory_order_relaxed);
}

void ReferenceReverberation::rebuildEqualizer()
{
    const Signal magnitudes =
        equalizerMagnitudes(equalizerSettings(), sampleRate(), decorrelator.binCount());
    const Signal fir = decorrelator.impulseResponse(magnitudes);
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    equalizerFilter.setImpulseResponse(fir);
}

Signal ReferenceReverberation::process(const Signal& hostInput, bool bypassed)
{
    const int n = hostInput.length();
    if (!prepared.load(std::memory_order_relaxed))
        return Signal(std::max(outputFormat.channels, 0), n, 0.0f);
    if (hostInput.channels() != inputFormat.channels)
        throw std::invalid_argument("ReferenceReverberation::process: input has " +
                                    std::to_string(hostInput.channels()) + " channels, expected " +
                                    std::to_string(inputFormat.channels));
    // A NaN or infinite sample is silence, on the dry path too: it must neither poison the
    // network nor reach the output.
    Signal input = hostInput;
    if (!allFinite(input))
        zeroNonFinite(input);
    const double fs = sampleRate();
    const int outputs = outputFormat.channels;

    // Silence timer, on every block (bypassed or not), on the peak magnitude: a loud block with
    // no positive sample is not silent.
    float silent = silenceTime.load(std::memory_order_relaxed);
    if (peakMagnitude(input) > silenceThreshold)
        silent = 0.0f;
    else
        silent += static_cast<float>(static_cast<double>(n) / fs);
    silenceTime.store(silent, std::memory_order_relaxed);

    const float decay = value(decayTime);
    const float limit =
        2.0f * (decay * std::max(1.0f, value(bassDecayRatio) / 100.0f) + value(preDelay) / 1000.0f);
    if (bypassed || silent > limit || n == 0)
        return routeDry(input);

    const float dryDb = value(dryLevel);
    const float wetDb = value(wetLevel);
    const float widthPercent = value(width);
    const bool onlyWet = isOn(wetOnly);
    const bool onlyEarly = isOn(earlyOnly);
    const bool noEarly = isOn(earlyOff);
    const bool multi = multiChannel.load(std::memory_order_relaxed);

    Signal early;
    if (noEarly || responseLoading.load(std::memory_order_relaxed))
    {
        early = Signal(outputs, n, 0.0f);
    }
    else
    {
        std::lock_guard<std::recursive_mutex> lock(responseLock);
        early = responseFilter.processMatrix(input);
    }

    const Signal tailInput = multi ? downmix(input) : input;
    Signal wet;
    {
        std::lock_guard<std::recursive_mutex> lock(tailLock);
        if (onlyEarly)
        {
            wet = preDelayLine.process(early);
        }
        else
        {
            Signal tail = processTail(tailInput);
            if (value(modulationDepth) > 0.0f)
                tail = modulatedDelay.process(tail);
            if (multi)
                tail = upmix(tail);
            wet = preDelayLine.process(early + equalizerFilter.process(tail));
        }
    }
    if (!allFinite(wet))
    {
        // A finite input large enough to overflow the network: start again from silence, as
        // reset does, instead of staying non-finite.
        std::lock_guard<std::recursive_mutex> tail(tailLock);
        std::lock_guard<std::recursive_mutex> response(responseLock);
        resetState();
        wet.clear();
    }
    if (widthPercent < 100.0f)
        wet = applyWidth(wet, widthPercent / 100.0f);

    Signal out = onlyWet ? applyGain(wetDb, previousWetGain, wet)
                         : applyGain(dryDb, previousDryGain, routeDry(input)) +
                               applyGain(wetDb, previousWetGain, wet);
    previousDryGain = dryDb;
    previousWetGain = wetDb;
    // A gain above 0 dB can still take a huge input sample past the float range.
    if (!allFinite(out))
        zeroNonFinite(out);
    return out;
}

Signal ReferenceReverberation::processTail(const Signal& x)
{
    // Chunks no longer than the shortest line, so every sample a line returns was written by
    // an earlier chunk; at least one sample so that the loop always advances.
    const int shortest = std::max(lineQueues[0][0].queuedLength(), 1);
    const int n = x.length();
    if (n < shortest)
        return processLines(x);
    Signal out(x.channels(), n);
    for (int position = 0; position < n;)
    {
        const int chunk = std::min(shortest, n - position);
        out.write(position, processLines(x.slice(position, chunk)));
        position += chunk;
    }
    return out;
}

Signal ReferenceReverberation::processLines(const Signal& x)
{
    const int n = x.length();
    const int c = x.channels();
    const bool shelves = std::fabs(value(bassDecayRatio) - 100.0f) > 1.0f;
    lineScratch.reserve(1, n);
    for (int k = 0; k < lineCount; ++k)
    {
        const std::size_t ks = static_cast<std::size_t>(k);
        Signal& line = lineOutputs[ks];
        line.reserve(c, n);
        for (int i = 0; i < c; ++i)
        {
            lineQueues[static_cast<std::size_t>(i)][ks].read(lineScratch);
            ipp::copy(lineScratch.channelData(0), line.mutableChannelData(i), n);
        }
        line *= lineGains[ks];
        if (shelves)
        {
            std::array<float*, maxInternalChannels> channels{};
            for (int i = 0; i < c; ++i)
                channels[static_cast<std::size_t>(i)] = line.mutableChannelData(i);
            decayShelves[ks].processPlain(channels.data(), 0, c, n);
        }
        dampingFilters[ks].process(line, line);
    }

    // Unnormalised 16-point Walsh-Hadamard butterfly (the 1/4 is in the line gains).
    for (int e = 1; e < lineCount; e *= 2)
    {
        for (int b = 0; b < lineCount; b += 2 * e)
        {
            for (int j = b; j < b + e; ++j)
            {
                Signal& first = lineOutputs[static_cast<std::size_t>(j)];
                Signal& second = lineOutputs[static_cast<std::size_t>(j + e)];
                for (int ch = 0; ch < c; ++ch)
                {
                    float* p = first.mutableChannelData(ch);
                    float* q = second.mutableChannelData(ch);
                    for (int t = 0; t < n; ++t)
                    {
                        const float a = p[t];
                        const float b2 = q[t];
                        p[t] = a + b2;
                        q[t] = a - b2;
                    }
                }
            }
        }
    }

    // Feedback: each line gets the butterfly's output plus 35 % of the input before a channel
    // exchange and 65 % after it. Odd lines (and every line with fewer than four channels) swap
    // the channels of each pair; even lines with four channels exchange front and rear.
    for (int k = 0; k < lineCount; ++k)
    {
        const std::size_t ks = static_cast<std::size_t>(k);
        const Signal& line = lineOutputs[ks];
        for (int j = 0; j < c; ++j)
        {
            int source = 0;
            if (c > 1)
                source = (k % 2 == 1 || c < 4) ? (j ^ 1) : (j + 2) % c;
            const float* l = line.channelData(source);
            const float* xs = x.channelData(source);
            const float* xj = x.channelData(j);
            Signal block(1, n);
            float* dst = block.mutableChannelData(0);
            for (int t = 0; t < n; ++t)
                dst[t] = (0.35f * xs[t] + l[t]) + 0.65f * xj[t];
            lineQueues[static_cast<std::size_t>(j)][ks].push(block);
        }
    }
    return lineOutputs[lineCount - 1];
}

Signal ReferenceReverberation::routeDry(const Signal& input) const
{
    if (!multiChannel.load(std::memory_order_relaxed))
        return input;
    const int n = input.length();
    Signal out(outputFormat.channels, n, 0.0f);
    for (int i = 0; i < input.channels(); ++i)
    {
        const ChannelDescriptor& d = inputFormat.layout[static_cast<std::size_t>(i)];
        if (d.kind == 3)
            continue;
        for (int o = 0; o < outputFormat.channels; ++o)
        {
            const ChannelDescriptor& target = outputFormat.layout[static_cast<std::size_t>(o)];
            const bool match =
                d.kind == 1 ? (target == frontLeft || target == frontRight) : target == d;
            if (match)
                ipp::copy(input.channelData(i), out.mutableChannelData(o), n);
        }
    }
    return out;
}

Signal ReferenceReverberation::downmix(const Signal& input) const
{
    const int c = internalChannels.load(std::memory_order_relaxed);
    const int n = input.length();
    Signal out(c, n, 0.0f);
    for (int i = 0; i < input.channels(); ++i)
    {
        const ChannelDescriptor& d = inputFormat.layout[static_cast<std::size_t>(i)];
        if (d.kind != 0 && d.kind != 1)
            continue;
        const std::array<float, 4> g = positionGains(d, c);
        for (int j = 0; j < c; ++j)
        {
            if (g[static_cast<std::size_t>(j)] > 0.0f)
                addScaled(input.channelData(i), g[static_cast<std::size_t>(j)],
                          out.mutableChannelData(j), n);
        }
    }
    return out;
}

Signal ReferenceReverberation::upmix(const Signal& tail) const
{
    const int c = tail.channels();
    const int n = tail.length();
    Signal out(outputFormat.channels, n, 0.0f);
    for (int o = 0; o < outputFormat.channels; ++o)
    {
        const ChannelDescriptor& d = outputFormat.layout[static_cast<std::size_t>(o)];
        if (d.kind != 0 && d.kind != 1)
            continue;
        const std::array<float, 4> g = positionGains(d, c);
        for (int j = 0; j < c; ++j)
        {
            if (g[static_cast<std::size_t>(j)] > 0.0f)
                addScaled(tail.channelData(j), g[static_cast<std::size_t>(j)],
                          out.mutableChannelData(o), n);
        }
    }
    return out;
}

Signal ReferenceReverberation::applyWidth(const Signal& wet, float w) const
{
    const int channels = wet.channels();
    const int n = wet.length();
    auto kindOf = [this](int c) { return outputFormat.layout[static_cast<std::size_t>(c)].kind; };
    Signal sum = wet.channel(0);
    for (int c = 1; c < channels; ++c)
    {
        if (kindOf(c) == 0 || kindOf(c) == 1)
            ipp::add(wet.channelData(c), sum.channelData(0), sum.mutableChannelData(0), n);
    }
    const Signal m = sum * std::sqrt(1.0f / static_cast<float>(channels));
    Signal out(channels, n);
    const float* mid = m.channelData(0);
    for (int c = 0; c < channels; ++c)
    {
        const float* src = wet.channelData(c);
        float* dst = out.mutableChannelData(c);
        if (kindOf(c) > 1)
        {
            ipp::copy(src, dst, n);
            continue;
        }
        for (int t = 0; t < n; ++t)
            dst[t] = w * src[t] + (1.0f - w) * mid[t];
    }
    return out;
}

Signal ReferenceReverberation::applyGain(float newDb, float oldDb, const Signal& signal)
{
    const float target = std::pow(10.0f, newDb / 20.0f);
    // A one-sample block cannot carry a ramp: it takes the new gain at once.
    if (newDb == oldDb || signal.length() < 2)
        return signal * target;
    return signal * raisedCosineRamp(signal.channels(), signal.length(),
                                     std::pow(10.0f, oldDb / 20.0f), target);
}

int ReferenceReverberation::getPreDelaySamples()
{
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return preDelayLine.delay;
}

int ReferenceReverberation::getPreDelayMaxSamples()
{
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return preDelayLine.maxDelay;
}

int ReferenceReverberation::getLineLength(int channel, int line)
{
    if (channel < 0 || channel >= maxInternalChannels || line < 0 || line >= lineCount)
        throw std::out_of_range("ReferenceReverberation::getLineLength");
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return lineQueues[static_cast<std::size_t>(channel)][static_cast<std::size_t>(line)]
        .queuedLength();
}

float ReferenceReverberation::getLineGain(int line)
{
    if (line < 0 || line >= lineCount)
        throw std::out_of_range("ReferenceReverberation::getLineGain");
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return lineGains[static_cast<std::size_t>(line)];
}

int ReferenceReverberation::getEqualizerLength()
{
    std::lock_guard<std::mutex> lock(rebuildLock);
    return decorrelator.length();
}

int ReferenceReverberation::getDecorrelatorBins()
{
    std::lock_guard<std::mutex> lock(rebuildLock);
    return decorrelator.binCount();
}

} // namespace vorn::audio::testing
