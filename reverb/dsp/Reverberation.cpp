// The reverb engine: parameters, set-up, recalculation and block processing.
#include "reverb/dsp/Reverberation.h"

#include "reverb/dsp/IppWrappers.h"
#include "reverb/dsp/LevelHelpers.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vorn::audio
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
constexpr std::array<ParameterSpec, Reverberation::parameterCount> parameterTable = {{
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
    if (index < 0 || index >= Reverberation::parameterCount)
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

// The larger of the largest sample and minus the smallest over all channels, and whether every
// sample is finite (x - x is 0 for finite values and NaN otherwise; the sum keeps a NaN).
struct InputScan
{
    float peak = 0.0f;
    bool finite = true;
};

// Four partial results per quantity (SSE, part of x86-64): x - x is 0 for a finite sample and
// NaN otherwise, and a NaN survives every later addition; max and min keep the running value
// when the sample is NaN, as std::max and std::min do.
InputScan scan(const Signal& s)
{
    __m128 high = _mm_setzero_ps();
    __m128 low = _mm_setzero_ps();
    __m128 poison = _mm_setzero_ps();
    float high1 = 0.0f;
    float low1 = 0.0f;
    float poison1 = 0.0f;
    for (int c = 0; c < s.channels(); ++c)
    {
        const float* x = s.channelData(c);
        const int n = s.length();
        int t = 0;
        for (; t + 4 <= n; t += 4)
        {
            const __m128 v = _mm_loadu_ps(x + t);
            high = _mm_max_ps(v, high);
            low = _mm_min_ps(v, low);
            poison = _mm_add_ps(poison, _mm_sub_ps(v, v));
        }
        for (; t < n; ++t)
        {
            high1 = std::max(high1, x[t]);
            low1 = std::min(low1, x[t]);
            poison1 += x[t] - x[t];
        }
    }
    alignas(16) float h[4];
    alignas(16) float l[4];
    alignas(16) float p[4];
    _mm_store_ps(h, high);
    _mm_store_ps(l, low);
    _mm_store_ps(p, poison);
    float peak = std::max(high1, -low1);
    for (int j = 0; j < 4; ++j)
    {
        peak = std::max({peak, h[j], -l[j]});
        poison1 += p[j];
    }
    return {peak, poison1 == 0.0f};
}

bool allFinite(const Signal& s)
{
    __m128 poison = _mm_setzero_ps();
    float poison1 = 0.0f;
    for (int c = 0; c < s.channels(); ++c)
    {
        const float* x = s.channelData(c);
        const int n = s.length();
        int t = 0;
        for (; t + 4 <= n; t += 4)
        {
            const __m128 v = _mm_loadu_ps(x + t);
            poison = _mm_add_ps(poison, _mm_sub_ps(v, v));
        }
        for (; t < n; ++t)
            poison1 += x[t] - x[t];
    }
    alignas(16) float p[4];
    _mm_store_ps(p, poison);
    return poison1 + p[0] + p[1] + p[2] + p[3] == 0.0f;
}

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

// Blocks shorter than this still get working storage of this length.
constexpr int minimumBlockCapacity = 512;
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

Reverberation::Reverberation()
{
    for (int i = 0; i < parameterCount; ++i)
        values[static_cast<std::size_t>(i)].store(
            parameterTable[static_cast<std::size_t>(i)].defaultValue, std::memory_order_relaxed);
    for (int k = 0; k < lineCount; ++k)
        lineTimes[static_cast<std::size_t>(k)] =
            1.0f / (30.0f - static_cast<float>(k) * 16.75f / 16.0f);
    Reverberation::prepare(SignalFormat(1, 48000.0), SignalFormat(1, 48000.0));
}

Reverberation::~Reverberation() = default;

bool Reverberation::prepare(const SignalFormat& input, const SignalFormat& output)
{
    std::lock_guard<std::mutex> setter(setterLock);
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

void Reverberation::build(const SignalFormat& input, const SignalFormat& output)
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
        responseConvolver.prepare(PartitionedConvolver::Pairing::matrix, input.channels,
                                  output.channels, maxEarlyResponseLength(rate));
        equalizerConvolver.prepare(PartitionedConvolver::Pairing::channels, output.channels,
                                   output.channels, std::max(decorrelator.length(), 1));

        // The lines' storage for the largest room, so that a new room size allocates nothing.
        network.prepare(internal, rate, lineTimes, 5.0f);
        // Working storage of the new channel counts, made by reset.
        blockCapacity = 0;
        preDelayLine.ring = Signal();
        preDelayLine.size = 0;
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

void Reverberation::getParameterRange(int index, float& minimum, float& maximum)
{
    const ParameterSpec& spec = specOf(index);
    minimum = spec.minimum;
    maximum = spec.maximum;
}

float Reverberation::getParameter(int index)
{
    specOf(index);
    return value(index);
}

void Reverberation::setParameter(int index, float newValue, bool doUpdate)
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    getParameterRange(index, minimum, maximum);
    // A NaN would pass the clamp and reach the feedback network and the integer conversions.
    if (!std::isnan(newValue))
    {
        std::lock_guard<std::mutex> setter(setterLock);
        const float clamped =
            newValue < minimum ? minimum : (newValue > maximum ? maximum : newValue);
        if (clamped != getParameter(index))
        {
            float stored = clamped;
            if (index == roomPattern)
                stored = static_cast<float>(static_cast<int>(clamped + 0.5f));
            else if (index >= wetOnly)
                stored = clamped > 0.5f ? 1.0f : 0.0f;

            // Without a valid format the line network waits for the next successful prepare,
            // which applies every parameter. The filter designs are worked out before the locks
            // are taken (the setter lock keeps the parameters they read steady).
            const bool live = prepared.load(std::memory_order_relaxed);
            const bool lineFilters = index == decayTime || index == bassDecayRatio ||
                                     index == bassCrossover || index == dampingFrequency ||
                                     index == roomSize;
            LineNetwork::Design design;
            if (live && lineFilters)
                design = designLines(index, stored);

            std::lock_guard<std::recursive_mutex> tail(tailLock);
            std::lock_guard<std::recursive_mutex> response(responseLock);
            values[static_cast<std::size_t>(index)].store(stored, std::memory_order_relaxed);
            switch (index)
            {
            case decayTime:
                responseDirty.store(true, std::memory_order_relaxed);
                if (live)
                    applyLineDesign(design);
                break;
            case bassDecayRatio:
            case bassCrossover:
            case dampingFrequency:
                if (live)
                    applyLineDesign(design);
                break;
            case preDelay:
                if (live)
                    setUpPreDelay();
                break;
            case roomSize:
                responseDirty.store(true, std::memory_order_relaxed);
                if (live)
                {
                    rebuildLines();
                    applyLineDesign(design);
                }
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

void Reverberation::update()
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

void Reverberation::reset()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    std::lock_guard<std::recursive_mutex> response(responseLock);
    if (prepared.load(std::memory_order_relaxed))
        resetState();
}

void Reverberation::resetState()
{
    network.resetFilters();
    rebuildLines();
    designLineFilters();
    modulatedDelay.reset();
    equalizerConvolver.reset();
    responseConvolver.reset();
    preDelayLine.primed = false;
    preDelayLine.previousDelay = preDelayLine.delay;
    previousDryGain = value(dryLevel);
    previousWetGain = value(wetLevel);
    reserveBlocks(std::max(maxBlockSize, minimumBlockCapacity));
}

void Reverberation::reserveBlocks(int n)
{
    if (n <= blockCapacity)
        return;
    const int inputs = inputFormat.channels;
    const int outputsCount = outputFormat.channels;
    const int c = internalChannels.load(std::memory_order_relaxed);
    for (auto [signal, channels] : {std::pair{&cleanInput, inputs},
                                    {&early, outputsCount},
                                    {&tailInput, c},
                                    {&tailOutput, c},
                                    {&modulated, c},
                                    {&upmixed, outputsCount},
                                    {&equalized, outputsCount},
                                    {&wet, outputsCount},
                                    {&dry, outputsCount},
                                    {&ramp, 1},
                                    {&crossfade, 1},
                                    {&mid, 1},
                                    {&outputs[0], outputsCount},
                                    {&outputs[1], outputsCount}})
        *signal = Signal(channels, n, 0.0f);
    // The pre-delay's ring holds its longest delay and a block, keeping what it holds.
    PreDelayLine& p = preDelayLine;
    const int size = nextPowerOfTwo(p.maxDelay + n + 1);
    if (size > p.size || p.ring.channels() != outputsCount)
    {
        Signal grown(outputsCount, size, 0.0f);
        if (p.size > 0 && p.ring.channels() == outputsCount)
            for (int ch = 0; ch < outputsCount; ++ch)
                for (int k = 1; k <= std::min(p.size, p.maxDelay + 1); ++k)
                    grown.mutableChannelData(ch)[(p.written - k) & (size - 1)] =
                        p.ring.channelData(ch)[(p.written - k) & (p.size - 1)];
        p.ring = std::move(grown);
        p.size = size;
    }
    blockCapacity = n;
}

void Reverberation::setUpPreDelay()
{
    const double fs = sampleRate();
    const int delay = static_cast<int>(static_cast<double>(value(preDelay)) * fs / 1000.0);
    const int maxDelay = static_cast<int>(fs * 500.0 / 1000.0);
    PreDelayLine& p = preDelayLine;
    p.delay = delay;
    if (maxDelay != p.maxDelay && maxDelay >= 0)
    {
        p.maxDelay = maxDelay;
        p.primed = false;
        p.previousDelay = delay;
        // Sized for the new longest delay by reserveBlocks.
        p.size = 0;
        p.ring = Signal();
        blockCapacity = 0;
    }
}

void Reverberation::rebuildLines()
{
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    network.setSize(1.0f + 4.0f * value(roomSize) / 100.0f);
}

LineNetwork::Design Reverberation::designLines(int index, float override) const
{
    auto parameter = [&](int i) { return i == index ? override : value(i); };
    const double fs = sampleRate();
    const float nyquist = static_cast<float>(fs / 2.0);
    const float size = 1.0f + 4.0f * parameter(roomSize) / 100.0f;
    const float decay = parameter(decayTime);
    const float bassDecay = parameter(bassDecayRatio) / 100.0f * decay;
    const double s =
        std::sin(std::numbers::pi *
                 static_cast<double>(std::min(parameter(dampingFrequency), nyquist)) / fs);
    const double crossover = std::min(parameter(bassCrossover), 0.9f * nyquist);
    LineNetwork::Design design;
    design.damping.reserve(lineCount);
    design.shelves.reserve(lineCount);
    for (int k = 0; k < lineCount; ++k)
    {
        const std::size_t ks = static_cast<std::size_t>(k);
        const float d = size * lineTimes[ks];
        design.gains[ks] = decayGain(bassDecay, d) / 4.0f;
        const float u = decayGain(decay, d) / 4.0f;
        const double ratio = static_cast<double>(lineTimes[ks] / lineTimes[0]);
        const double pole = 1.0 - std::pow(s, std::pow(ratio, std::sqrt(s)));
        design.damping.push_back(onePoleLowpass(pole));
        design.shelves.push_back(highShelf(crossover, shelfGain(u, design.gains[ks]), fs));
    }
    return design;
}

void Reverberation::applyLineDesign(const LineNetwork::Design& design)
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    network.setDesign(design);
}

void Reverberation::designLineFilters()
{
    applyLineDesign(designLines(-1, 0.0f));
}

void Reverberation::updateModulation()
{
    std::lock_guard<std::recursive_mutex> tail(tailLock);
    const float rate = value(modulationRate);
    const float depth = (value(modulationDepth) / 100.0f) * (3.0f / rate) / 1000.0f;
    modulatedDelay.setParameters(0.0f, depth, rate, 0.0f, 0.0f);
}

EqualizerSettings Reverberation::equalizerSettings() const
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

EarlyResponseSettings Reverberation::earlyResponseSettings() const
{
    EarlyResponseSettings s;
    s.roomSize = value(roomSize);
    s.decayTime = value(decayTime);
    s.earlyLevel = value(earlyLevel);
    s.roomPattern = static_cast<int>(value(roomPattern));
    s.equalizer = equalizerSettings();
    return s;
}

void Reverberation::rebuildResponse()
{
    // Synthesised and transformed without the processing locks (the caller holds rebuildLock);
    // only the exchange waits for the audio thread, and the audio thread skips the early part
    // meanwhile. The replaced response is freed after the lock is released.
    const std::vector<Signal> response =
        earlyResponse(inputFormat, outputFormat, earlyResponseSettings());
    if (response.empty())
        return;
    PartitionedConvolver::KernelPtr kernel = responseConvolver.makeKernel(response);
    std::lock_guard<std::recursive_mutex> lock(responseLock);
    responseLoading.store(true, std::memory_order_relaxed);
    kernel = responseConvolver.load(std::move(kernel));
    responseLoading.store(false, std::memory_order_relaxed);
}

void Reverberation::rebuildEqualizer()
{
    const Signal magnitudes =
        equalizerMagnitudes(equalizerSettings(), sampleRate(), decorrelator.binCount());
    const Signal fir = decorrelator.impulseResponse(magnitudes);
    PartitionedConvolver::KernelPtr kernel = equalizerConvolver.makeKernel({fir});
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    kernel = equalizerConvolver.load(std::move(kernel));
}

Signal Reverberation::process(const Signal& hostInput, bool bypassed)
{
    const int n = hostInput.length();
    if (!prepared.load(std::memory_order_relaxed))
        return Signal(std::max(outputFormat.channels, 0), n, 0.0f);
    if (hostInput.channels() != inputFormat.channels)
        throw std::invalid_argument("Reverberation::process: input has " +
                                    std::to_string(hostInput.channels()) + " channels, expected " +
                                    std::to_string(inputFormat.channels));
    const double fs = sampleRate();
    reserveBlocks(n);

    // A NaN or infinite sample is silence, on the dry path too: it must neither poison the
    // network nor reach the output.
    const InputScan checked = scan(hostInput);
    Signal input = hostInput;
    if (!checked.finite)
    {
        cleanInput.reserve(inputFormat.channels, n);
        cleanInput.copyFrom(hostInput);
        zeroNonFinite(cleanInput);
        input = cleanInput;
    }

    // Silence timer, on every block (bypassed or not), on the peak magnitude: a loud block with
    // no positive sample is not silent. Non-finite samples count as silence.
    const float peak = checked.finite ? checked.peak : scan(input).peak;
    float silent = silenceTime.load(std::memory_order_relaxed);
    if (peak > silenceThreshold)
        silent = 0.0f;
    else
        silent += static_cast<float>(static_cast<double>(n) / fs);
    silenceTime.store(silent, std::memory_order_relaxed);

    Signal& out = outputs[static_cast<std::size_t>(nextOutput)];
    nextOutput = 1 - nextOutput;
    const float decay = value(decayTime);
    const float limit =
        2.0f * (decay * std::max(1.0f, value(bassDecayRatio) / 100.0f) + value(preDelay) / 1000.0f);
    if (bypassed || silent > limit || n == 0)
        return routeDry(input, out);

    const int outputCount = outputFormat.channels;
    const int c = internalChannels.load(std::memory_order_relaxed);
    const float dryDb = value(dryLevel);
    const float wetDb = value(wetLevel);
    const float widthPercent = value(width);
    const bool onlyWet = isOn(wetOnly);
    const bool onlyEarly = isOn(earlyOnly);
    const bool noEarly = isOn(earlyOff);
    const bool multi = multiChannel.load(std::memory_order_relaxed);

    early.reserve(outputCount, n);
    if (noEarly || responseLoading.load(std::memory_order_relaxed))
    {
        early.clear();
    }
    else
    {
        std::lock_guard<std::recursive_mutex> lock(responseLock);
        responseConvolver.process(input, early);
    }

    Signal tailIn = input;
    if (multi)
    {
        tailInput.reserve(c, n);
        downmix(input, tailInput);
        tailIn = tailInput;
    }
    wet.reserve(outputCount, n);
    {
        std::lock_guard<std::recursive_mutex> lock(tailLock);
        if (onlyEarly)
        {
            processPreDelay(early, wet);
        }
        else
        {
            tailOutput.reserve(c, n);
            network.process(tailIn, tailOutput, std::fabs(value(bassDecayRatio) - 100.0f) > 1.0f);
            Signal* current = &tailOutput;
            if (value(modulationDepth) > 0.0f)
            {
                modulated.reserve(c, n);
                modulatedDelay.process(tailOutput, modulated);
                current = &modulated;
            }
            if (multi)
            {
                upmixed.reserve(outputCount, n);
                upmix(*current, upmixed);
                current = &upmixed;
            }
            equalized.reserve(outputCount, n);
            equalizerConvolver.process(*current, equalized);
            for (int o = 0; o < outputCount; ++o)
            {
                float* e = equalized.mutableChannelData(o);
                ipp::add(early.channelData(o), e, e, n);
            }
            processPreDelay(equalized, wet);
        }
    }
    if (!allFinite(wet))
    {
        // A finite input large enough to overflow the network: start again from silence, as
        // reset does, instead of staying non-finite.
        std::lock_guard<std::recursive_mutex> tailGuard(tailLock);
        std::lock_guard<std::recursive_mutex> response(responseLock);
        overflowResets.fetch_add(1, std::memory_order_relaxed);
        resetState();
        wet.clear();
    }
    if (widthPercent < 100.0f)
        applyWidth(wet, widthPercent / 100.0f);

    out.reserve(outputCount, n);
    if (onlyWet)
    {
        applyGain(wetDb, previousWetGain, wet, out, false);
    }
    else
    {
        applyGain(dryDb, previousDryGain, routeDry(input, dry), out, false);
        applyGain(wetDb, previousWetGain, wet, out, true);
    }
    previousDryGain = dryDb;
    previousWetGain = wetDb;
    // A gain above 0 dB can still take a huge input sample past the float range.
    if (!allFinite(out))
        zeroNonFinite(out);
    return out;
}

void Reverberation::processPreDelay(const Signal& in, Signal& out)
{
    PreDelayLine& p = preDelayLine;
    const int n = in.length();
    const int channels = in.channels();
    const int mask = p.size - 1;
    if (!p.primed)
    {
        // Primed with zeros: the first maxDelay samples of the delayed signal are silence.
        p.ring.clear();
        p.primed = true;
    }
    // Ring positions [start, start + n) in at most two pieces.
    const auto pieces = [&](std::int64_t from)
    {
        const int start = static_cast<int>(from & mask);
        return std::pair<int, int>(start, std::min(n, p.size - start));
    };
    const auto [writeAt, writeFirst] = pieces(p.written);
    for (int ch = 0; ch < channels; ++ch)
    {
        float* r = p.ring.mutableChannelData(ch);
        const float* src = in.channelData(ch);
        std::copy(src, src + writeFirst, r + writeAt);
        std::copy(src + writeFirst, src + n, r);
    }
    // A delay above the longest reads from the oldest sample.
    const int delay = std::min(p.delay, p.maxDelay);
    const int previous = std::min(p.previousDelay, p.maxDelay);
    auto tap = [&](int ch, int d, float* dst)
    {
        const float* r = p.ring.channelData(ch);
        const auto [start, first] = pieces(p.written - d);
        std::copy(r + start, r + start + first, dst);
        std::copy(r, r + (n - first), dst + first);
    };
    if (p.previousDelay == p.delay || n < 2)
    {
        for (int ch = 0; ch < channels; ++ch)
            tap(ch, delay, out.mutableChannelData(ch));
    }
    else
    {
        // From the old tap to the new one: old x ramp(1, 0) + new x ramp(0, 1).
        ramp.reserve(1, n);
        crossfade.reserve(1, n);
        float* fadeIn = ramp.mutableChannelData(0);
        float* fadeOut = crossfade.mutableChannelData(0);
        raisedCosineRampInto(fadeIn, n, 0.0f, 1.0f);
        raisedCosineRampInto(fadeOut, n, 1.0f, 0.0f);
        mid.reserve(1, n);
        float* old = mid.mutableChannelData(0);
        for (int ch = 0; ch < channels; ++ch)
        {
            float* dst = out.mutableChannelData(ch);
            tap(ch, previous, old);
            tap(ch, delay, dst);
            for (int t = 0; t < n; ++t)
                dst[t] = dst[t] * fadeIn[t] + old[t] * fadeOut[t];
        }
    }
    p.previousDelay = p.delay;
    p.written += n;
}

Signal Reverberation::routeDry(const Signal& input, Signal& storage) const
{
    if (!multiChannel.load(std::memory_order_relaxed))
        return input;
    const int n = input.length();
    storage.reserve(outputFormat.channels, n);
    storage.clear();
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
                ipp::copy(input.channelData(i), storage.mutableChannelData(o), n);
        }
    }
    return storage;
}

void Reverberation::downmix(const Signal& input, Signal& out) const
{
    const int c = internalChannels.load(std::memory_order_relaxed);
    const int n = input.length();
    out.clear();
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
}

void Reverberation::upmix(const Signal& tailSignal, Signal& out) const
{
    const int c = tailSignal.channels();
    const int n = tailSignal.length();
    out.clear();
    for (int o = 0; o < outputFormat.channels; ++o)
    {
        const ChannelDescriptor& d = outputFormat.layout[static_cast<std::size_t>(o)];
        if (d.kind != 0 && d.kind != 1)
            continue;
        const std::array<float, 4> g = positionGains(d, c);
        for (int j = 0; j < c; ++j)
        {
            if (g[static_cast<std::size_t>(j)] > 0.0f)
                addScaled(tailSignal.channelData(j), g[static_cast<std::size_t>(j)],
                          out.mutableChannelData(o), n);
        }
    }
}

void Reverberation::applyWidth(Signal& signal, float w)
{
    const int channels = signal.channels();
    const int n = signal.length();
    auto kindOf = [this](int ch) { return outputFormat.layout[static_cast<std::size_t>(ch)].kind; };
    mid.reserve(1, n);
    float* m = mid.mutableChannelData(0);
    ipp::copy(signal.channelData(0), m, n);
    for (int ch = 1; ch < channels; ++ch)
    {
        if (kindOf(ch) == 0 || kindOf(ch) == 1)
            ipp::add(signal.channelData(ch), m, m, n);
    }
    ipp::mulScalar(m, std::sqrt(1.0f / static_cast<float>(channels)), m, n);
    for (int ch = 0; ch < channels; ++ch)
    {
        if (kindOf(ch) > 1)
            continue;
        float* dst = signal.mutableChannelData(ch);
        for (int t = 0; t < n; ++t)
            dst[t] = w * dst[t] + (1.0f - w) * m[t];
    }
}

float Reverberation::gainOf(float db)
{
    // The two levels of a block change rarely: the last conversions are kept.
    for (const auto& [cachedDb, gain] : gainCache)
        if (cachedDb == db)
            return gain;
    const float gain = std::pow(10.0f, db / 20.0f);
    gainCache[nextGainSlot] = {db, gain};
    nextGainSlot = (nextGainSlot + 1) % gainCache.size();
    return gain;
}

void Reverberation::applyGain(float newDb, float oldDb, const Signal& signal, Signal& out, bool add)
{
    const int n = signal.length();
    const float target = gainOf(newDb);
    // A one-sample block cannot carry a ramp: it takes the new gain at once.
    const bool steady = newDb == oldDb || n < 2;
    if (!steady)
    {
        ramp.reserve(1, n);
        raisedCosineRampInto(ramp.mutableChannelData(0), n, gainOf(oldDb), target);
    }
    const float* g = steady ? nullptr : ramp.channelData(0);
    for (int ch = 0; ch < signal.channels(); ++ch)
    {
        const float* src = signal.channelData(ch);
        float* dst = out.mutableChannelData(ch);
        if (steady && add)
        {
            for (int t = 0; t < n; ++t)
                dst[t] = dst[t] + src[t] * target;
        }
        else if (steady)
        {
            for (int t = 0; t < n; ++t)
                dst[t] = src[t] * target;
        }
        else if (add)
        {
            for (int t = 0; t < n; ++t)
                dst[t] = dst[t] + src[t] * g[t];
        }
        else
        {
            for (int t = 0; t < n; ++t)
                dst[t] = src[t] * g[t];
        }
    }
}

int Reverberation::getPreDelaySamples()
{
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return preDelayLine.delay;
}

int Reverberation::getPreDelayMaxSamples()
{
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return preDelayLine.maxDelay;
}

int Reverberation::getLineLength(int channel, int line)
{
    if (channel < 0 || channel >= maxInternalChannels || line < 0 || line >= lineCount)
        throw std::out_of_range("Reverberation::getLineLength");
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return network.length(channel, line);
}

float Reverberation::getLineGain(int line)
{
    if (line < 0 || line >= lineCount)
        throw std::out_of_range("Reverberation::getLineGain");
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return network.gain(line);
}

double Reverberation::getDampingPole(int line)
{
    if (line < 0 || line >= lineCount)
        throw std::out_of_range("Reverberation::getDampingPole");
    std::lock_guard<std::recursive_mutex> lock(tailLock);
    return network.dampingPole(line);
}

int Reverberation::getEqualizerLength()
{
    std::lock_guard<std::mutex> lock(rebuildLock);
    return decorrelator.length();
}

int Reverberation::getDecorrelatorBins()
{
    std::lock_guard<std::mutex> lock(rebuildLock);
    return decorrelator.binCount();
}

} // namespace vorn::audio
