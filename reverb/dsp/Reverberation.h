// The reverb engine: an early response convolved with the input, plus a tail from a feedback
// network of 16 delay lines per internal channel, both equalised, pre-delayed, narrowed and
// mixed with the dry signal.
#pragma once

#include "reverb/dsp/BaseAudioProcessor.h"
#include "reverb/dsp/EarlyResponse.h"
#include "reverb/dsp/LineNetwork.h"
#include "reverb/dsp/ModulatedDelay.h"
#include "reverb/dsp/PartitionedConvolver.h"
#include "reverb/dsp/PhaseDecorrelator.h"
#include "reverb/dsp/Signal.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace vorn::audio
{

// Threads and locks. process runs on the audio thread; parameter calls, update and prepare may
// come from any other thread at any time (host automation, the editor's timer, state restore).
//
// - tailLock (recursive) guards the line network, its filters, the modulated delay, the
//   pre-delay line and the equaliser's convolution; responseLock (recursive) guards the early
//   response's convolution. process takes responseLock for the early convolution, releases it,
//   then takes tailLock for the rest; it never holds both and never takes the other two locks.
// - rebuildLock serialises update, prepare and the response and equaliser syntheses, which
//   share the decorrelator's transforms; the syntheses run under it alone and take tailLock or
//   responseLock only to load their result, so the audio thread waits at most for a load.
// - setterLock serialises setParameter and prepare. A setter works out its side effect (filter
//   designs, line lengths) under it alone and takes tailLock and responseLock (in that order)
//   only to store the value and apply the result; it calls update after releasing them.
// - Order: setterLock, rebuildLock, tailLock, responseLock.
// - Parameters, dirty flags, the routing and the prepared state are relaxed atomics, so the
//   audio thread reads them without a lock; a block reads each parameter once.
//
// Storage: prepare and reset size everything for blocks of up to maxBlockSize samples, and the
// lines for the largest room, so that process allocates nothing for such blocks (a longer block
// grows the working storage once). The Signal that process returns shares the engine's output
// storage, which the next-but-one call overwrites (with a copy made first if it is still held).
//
// prepare and reset must not overlap process (the processor interface's calling order). After
// a failed prepare the engine is unprepared: process returns silence until a prepare succeeds.
class Reverberation : public BaseAudioProcessor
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

    static constexpr int lineCount = LineNetwork::lineCount;
    // Highest sample rate served, with every parameter anywhere in its range.
    static constexpr double maxSampleRate = 768000.0;
    static constexpr int maxInternalChannels = 4;
    // A block whose peak magnitude is at or below this counts as silent.
    static constexpr float silenceThreshold = 2.5e-6f;

    // Prepared for mono 48 kHz, all syntheses done.
    Reverberation();
    ~Reverberation() override;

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
    // Times process found the network's output non-finite and cleared the state.
    int getOverflowResets() const { return overflowResets.load(std::memory_order_relaxed); }
    bool isResponseDirty() const { return responseDirty.load(std::memory_order_relaxed); }
    bool isEqualizerDirty() const { return equalizerDirty.load(std::memory_order_relaxed); }
    int getPreDelaySamples();
    int getPreDelayMaxSamples();
    // Samples held by line `line` of internal channel `channel`.
    int getLineLength(int channel, int line);
    float getLineGain(int line);
    // The pole of line `line`'s damping lowpass.
    double getDampingPole(int line);
    // Settings the syntheses read, taken from the present parameters.
    EarlyResponseSettings earlyResponseSettings() const;
    EqualizerSettings equalizerSettings() const;
    // Samples of each output channel's equaliser response, and the decorrelator's bin count.
    int getEqualizerLength();
    int getDecorrelatorBins();

private:
    // The pre-delay: a ring per output channel; output sample n is input sample n - delay, and
    // a change of delay is one block's raised-cosine crossfade from the old tap to the new one.
    struct PreDelayLine
    {
        Signal ring;
        int size = 0;
        std::int64_t written = 0;
        int delay = 0;
        int previousDelay = 0;
        int maxDelay = 0;
        bool primed = false;
    };

    float value(int index) const
    {
        return values[static_cast<std::size_t>(index)].load(std::memory_order_relaxed);
    }
    bool isOn(int index) const { return value(index) > 0.5f; }
    double sampleRate() const { return inputFormat.sampleRate; }

    void build(const SignalFormat& input, const SignalFormat& output);
    void setUpPreDelay();
    // Line lengths for the present room size (applied under tailLock), and the filter designs
    // for the present parameters with `index` taken as `value`.
    void rebuildLines();
    LineNetwork::Design designLines(int index, float value) const;
    void applyLineDesign(const LineNetwork::Design& design);
    void designLineFilters();
    void updateModulation();
    void rebuildResponse();
    void rebuildEqualizer();
    void resetState();
    // Sizes the working storage for blocks of n samples (allocates only when it grows).
    void reserveBlocks(int n);

    void processPreDelay(const Signal& in, Signal& out);
    Signal routeDry(const Signal& input, Signal& storage) const;
    void downmix(const Signal& input, Signal& out) const;
    void upmix(const Signal& tail, Signal& out) const;
    void applyWidth(Signal& wet, float w);
    // 10^(dB / 20), remembering the last few (audio thread only).
    float gainOf(float db);
    // out (+)= signal x the gain gliding from oldDb to newDb over the block.
    void applyGain(float newDb, float oldDb, const Signal& signal, Signal& out, bool add);

    std::atomic<float> silenceTime{0.0f};
    std::atomic<int> overflowResets{0};
    float previousDryGain = 0.0f;
    float previousWetGain = 0.0f;
    std::recursive_mutex tailLock;
    std::recursive_mutex responseLock;
    std::mutex rebuildLock;
    std::mutex setterLock;
    std::atomic<bool> responseLoading{false};
    PartitionedConvolver equalizerConvolver;
    PartitionedConvolver responseConvolver;
    std::array<float, lineCount> lineTimes{};
    LineNetwork network;
    ModulatedDelay modulatedDelay;
    PreDelayLine preDelayLine;
    PhaseDecorrelator decorrelator;
    // Working storage of a block.
    int blockCapacity = 0;
    Signal cleanInput;
    Signal early;
    Signal tailInput;
    Signal tailOutput;
    Signal modulated;
    Signal upmixed;
    Signal equalized;
    Signal wet;
    Signal dry;
    Signal ramp;
    Signal crossfade;
    Signal mid;
    std::array<Signal, 2> outputs;
    int nextOutput = 0;
    std::array<std::pair<float, float>, 4> gainCache{
        {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}};
    std::size_t nextGainSlot = 0;
    std::atomic<bool> responseDirty{false};
    std::atomic<bool> equalizerDirty{false};
    std::atomic<int> internalChannels{0};
    std::atomic<bool> multiChannel{false};
    std::atomic<bool> prepared{false};
    std::array<std::atomic<float>, parameterCount> values;
};

} // namespace vorn::audio
