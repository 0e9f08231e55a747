// The reverb engine as it was before its block path was made allocation-free: every block built
// from Signal operations, the convolutions on FirFilter, the lines on SignalQueues, the filters
// on IirFilter. Kept unchanged as the reference the engine's output is compared with.
#pragma once

#include "reverb/dsp/BaseAudioProcessor.h"
#include "reverb/dsp/Delay.h"
#include "reverb/dsp/EarlyResponse.h"
#include "reverb/dsp/FirFilter.h"
#include "reverb/dsp/IirBank.h"
#include "reverb/dsp/IirFilter.h"
#include "reverb/dsp/PhaseDecorrelator.h"
#include "reverb/dsp/Signal.h"
#include "reverb/dsp/SignalQueue.h"
#include "reverb/dsp/tests/ReferenceModulatedDelay.h"

#include <array>
#include <atomic>
#include <mutex>
#include <vector>

namespace vorn::audio::testing
{

// Threads and locks. process runs on the audio thread; parameter calls, update and prepare may
// come from any other thread at any time (host automation, the editor's timer, state restore).
//
// - tailLock (recursive) guards the line network, its filters, the modulated delay, the
//   pre-delay line and equalizerFilter; responseLock (recursive) guards responseFilter.
//   process takes responseLock for the early convolution, releases it, then takes tailLock for
//   the rest; it never holds both and never takes rebuildLock.
// - rebuildLock serialises update, prepare and the response and equaliser syntheses, which
//   share the decorrelator's transforms; the syntheses run under it alone and take tailLock or
//   responseLock only to load their result, so the audio thread waits at most for a load.
// - Order: rebuildLock, then tailLock, then responseLock. setParameter takes tailLock and
//   responseLock (in that order) for its store and immediate side effects and calls update only
//   after releasing them.
// - Parameters, dirty flags, the routing and the prepared state are relaxed atomics, so the
//   audio thread reads them without a lock; a block reads each parameter once.
//
// prepare and reset must not overlap process (the processor interface's calling order). After
// a failed prepare the engine is unprepared: process returns silence until a prepare succeeds.
class ReferenceReverberation : public BaseAudioProcessor
{
public:
    // Parameter indices.
    enum Parameter : int
    {
        dryLevel,           // dB, -48 .. 18, default 0
        wetLevel,           // dB, -48 .. 18, default -15
        decayTime,          // s, 0.1 .. 32, default 2
        bassDecayRatio,     // %, 20 .. 200, default 100
        bassCrossover,      // Hz, 50 .. 20000, default 250
        dampingFrequency,   // Hz, 1000 .. 20000, default 12000
        preDelay,           // ms, 0 .. 500, default 0
        roomSize,           // %, 0 .. 100, default 30
        width,              // %, 0 .. 100, default 100
        modulationRate,     // Hz, 0.1 .. 5, default 1
        modulationDepth,    // %, 0 .. 100, default 20
        earlyLevel,         // dB, -48 .. 18, default 0
        roomPattern,        // index, 0 .. 10, default 2 (rounded to an integer)
        highPassFrequency,  // Hz, 1 .. 5000, default 10
        highPassSlope,      // dB/octave, 3 .. 24, default 24
        lowShelfFrequency,  // Hz, 20 .. 20000, default 200
        lowShelfGain,       // dB, -12 .. 12, default 0
        lowShelfSlope,      // dB/octave, 3 .. 24, default 12
        highShelfFrequency, // Hz, 20 .. 20000, default 2000
        highShelfGain,      // dB, -12 .. 12, default 0
        highShelfSlope,     // dB/octave, 3 .. 24, default 12
        lowPassFrequency,   // Hz, 200 .. 25000, default 8000
        lowPassSlope,       // dB/octave, 3 .. 24, default 6
        wetOnly,            // switch (true above 0.5), default off
        earlyOnly,          // switch, default off
        earlyOff,           // switch, default off
        parameterCount
    };

    static constexpr int lineCount = 16;
    // Highest sample rate served, with every parameter anywhere in its range.
    static constexpr double maxSampleRate = 768000.0;
    static constexpr int maxInternalChannels = 4;
    // A block whose peak magnitude is at or below this counts as silent.
    static constexpr float silenceThreshold = 2.5e-6f;

    // Prepared for mono 48 kHz, all syntheses done.
    ReferenceReverberation();
    ~ReferenceReverberation() override;

    // Stores both formats; false (and unprepared) when the rates differ, are not positive and
    // finite or above maxSampleRate, a format has no channels or a layout of another size than
    // its channel count, or the engine cannot be built for them (never an exception).
    // Otherwise rebuilds everything and resets. Allocates; may take a noticeable time.
    bool prepare(const SignalFormat& input, const SignalFormat& output) override;
    // Index 0 .. 25; std::out_of_range("Parameter index") otherwise.
    void getParameterRange(int index, float& minimum, float& maximum) override;
    float getParameter(int index) override;
    // Clamps to the range, rounds roomPattern, turns the switches into 0 or 1; a NaN value is
    // ignored. The line network, pre-delay and modulation follow at once; the early response
    // and the equaliser wait for update (called here when doUpdate is true, also when nothing
    // changed). std::out_of_range("Parameter index") for an index outside 0 .. 25.
    void setParameter(int index, float value, bool doUpdate) override;
    // Runs the pending syntheses of the early response and the equaliser. A synthesis that
    // fails raises its error once and is not retried by later calls.
    void update() override;
    // Clears every delay line, filter history and pending output; keeps silenceTime.
    void reset() override;
    // One block of inputFormat channels; returns outputFormat channels of the same length.
    // Raises std::invalid_argument for another channel count. NaN and infinite input samples
    // count as silence (dry path too); should the network overflow all the same, its state is
    // cleared as by reset. The output holds only finite samples.
    Signal process(const Signal& input, bool bypassed) override;

    // Introspection for tests and diagnostics.
    int getInternalChannels() const { return internalChannels.load(std::memory_order_relaxed); }
    bool isMultiChannel() const { return multiChannel.load(std::memory_order_relaxed); }
    bool isPrepared() const { return prepared.load(std::memory_order_relaxed); }
    float getSilenceTime() const { return silenceTime.load(std::memory_order_relaxed); }
    bool isResponseDirty() const { return responseDirty.load(std::memory_order_relaxed); }
    bool isEqualizerDirty() const { return equalizerDirty.load(std::memory_order_relaxed); }
    int getPreDelaySamples();
    int getPreDelayMaxSamples();
    // Samples held by line `line` of internal channel `channel`.
    int getLineLength(int channel, int line);
    float getLineGain(int line);
    // Settings the syntheses read, taken from the present parameters.
    EarlyResponseSettings earlyResponseSettings() const;
    EqualizerSettings equalizerSettings() const;
    // Samples of each output channel's equaliser response, and the decorrelator's bin count.
    int getEqualizerLength();
    int getDecorrelatorBins();

private:
    float value(int index) const
    {
        return values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }
    bool isOn(int index) const { return value(index) > 0.5f; }
    double sampleRate() const { return inputFormat.sampleRate; }

    void build(const SignalFormat& input, const SignalFormat& output);
    void setUpPreDelay();
    void rebuildLines();
    void designLineFilters();
    void updateModulation();
    void rebuildResponse();
    void rebuildEqualizer();
    void resetState();

    Signal processTail(const Signal& x);
    Signal processLines(const Signal& x);
    Signal routeDry(const Signal& input) const;
    Signal downmix(const Signal& input) const;
    Signal upmix(const Signal& tail) const;
    Signal applyWidth(const Signal& wet, float w) const;
    static Signal applyGain(float newDb, float oldDb, const Signal& signal);

    std::atomic<float> silenceTime{0.0f};
    float previousDryGain = 0.0f;
    float previousWetGain = 0.0f;
    std::recursive_mutex tailLock;
    std::recursive_mutex responseLock;
    std::mutex rebuildLock;
    std::atomic<bool> responseLoading{false};
    FirFilter equalizerFilter;
    FirFilter responseFilter;
    std::array<float, lineCount> lineTimes{};
    std::array<float, lineCount> lineGains{};
    std::array<std::array<SignalQueue, lineCount>, maxInternalChannels> lineQueues;
    std::vector<Signal> lineOutputs;
    Signal lineScratch;
    // Double taps (float ones put extreme shelves' poles on the unit circle).
    std::array<IirBank, lineCount> decayShelves;
    std::array<IirFilter<float>, lineCount> dampingFilters;
    ReferenceModulatedDelay modulatedDelay;
    Delay<float> preDelayLine;
    PhaseDecorrelator decorrelator;
    std::atomic<bool> responseDirty{false};
    std::atomic<bool> equalizerDirty{false};
    std::atomic<int> internalChannels{0};
    std::atomic<bool> multiChannel{false};
    std::atomic<bool> prepared{false};
    std::array<std::atomic<float>, parameterCount> values;
};

} // namespace vorn::audio::testing
