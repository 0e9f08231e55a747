// Stereo look-ahead brick-wall peak limiter with optional inter-sample-peak detection.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace vorn::limiter
{

// Every level inside the engine is in internal units where full scale is 32.
// The engine is a plain value type; it is driven by one thread at a time (the host's
// audio thread for process, the caller's thread for the setters while not processing).
class LimiterEngine
{
public:
    // Largest look-ahead in samples (1.25 ms at the highest supported rate, 384 kHz).
    static constexpr int maxLookahead = 480;
    static constexpr float minRate = 2000.0f;
    static constexpr float maxRate = 384000.0f;

    // Threshold 0 dB, output 0 dB, 44.1 kHz. The delay lines are allocated here, once,
    // for the largest look-ahead; nothing else ever allocates.
    LimiterEngine();

    // Threshold in dB (-30..0): the level above which peaks are held at the ceiling.
    void setThreshold(float dB);
    // Output ceiling in dB (-30..0).
    void setOutputLevel(float dB);
    // Sample rate in Hz; clamped to 2000..384000 (below 10 Hz means 44100). A rate equal to
    // the current one does nothing; otherwise the delay lines are cleared, the envelope kept.
    void setSampleRate(float rate);

    // Both oversampler histories to zero.
    void clearOversampler();
    // Delay lines to zero, then clearOversampler.
    void reset();
    // Envelope state re-initialised from the current threshold, counters and flags to zero,
    // then reset.
    void resetState();

    // Limits `frames` samples of left (0) and right (1). inputs and outputs may be the same
    // arrays. inputPeaks (full scale) only ever grow; gainMeter (internal units) and
    // meterCountdown are updated once every look-ahead period. Allocates nothing.
    void process(const float* const inputs[2], float* const outputs[2], float inputPeaks[2],
                 float& gainMeter, std::uint16_t& meterCountdown, int frames);

    // The same processing one frame at a time in plain code: the reference that process is
    // tested against (same outputs, meters and state, bit for bit). Several times slower.
    void processReference(const float* const inputs[2], float* const outputs[2],
                          float inputPeaks[2], float& gainMeter, std::uint16_t& meterCountdown,
                          int frames);

    // Same settings, delay lines and envelope state (floats compared as values).
    bool operator==(const LimiterEngine&) const = default;

    // The look-ahead N in samples that setSampleRate(rate) gives.
    static int lookaheadFor(float rate);
    // The rate setSampleRate(rate) stores.
    static float clampRate(float rate);

    // Inter-sample-peak detection; set by the owner between blocks. Turning it on should be
    // preceded by clearOversampler.
    bool ispEnabled = false;

    // Read-only views for the owner, meters and tests.
    float threshold() const { return threshold_; }
    double outputGain() const { return outputGain_; }
    float sampleRate() const { return sampleRate_; }
    int lookahead() const { return lookahead_; }
    int shortWindow() const { return shortWindow_; }
    int longWindow() const { return longWindow_; }
    float attackRate() const { return attackRate_; }
    float fastRelease() const { return fastRelease_; }
    float slowRise() const { return slowRise_; }
    float slowFall() const { return slowFall_; }
    float gainEnvelope() const { return gainEnvelope_; }
    float targetLevel() const { return targetLevel_; }
    float adaptiveThreshold() const { return adaptiveThreshold_; }
    float adaptiveFloor() const { return adaptiveFloor_; }
    float slowEnvelope() const { return slowEnvelope_; }
    float peakLevel() const { return peakLevel_; }
    // Capacity of each delay line; constant for the engine's life.
    std::size_t lineCapacity() const { return lineL_.capacity(); }
    // Address of the first delay line's storage (stays fixed for the engine's life).
    const float* lineStorage() const { return lineL_.data(); }

private:
    enum class Target : std::uint8_t
    {
        pending,
        release,
        envelope
    };

    float targetValue() const;
    template <bool Guarded>
    void runEnvelope(const float* peaks, float* envelope, int count, std::uint64_t guarded);
    void blockStep(float longMaxAtStep, float& gainMeter, std::uint16_t& meterCountdown);

    // Fixed settings and coefficients.
    float threshold_ = 32.0f;
    float thresholdFloor_ = 0.953125f * 32.0f;
    double outputGain_ = 31.90625;
    float sampleRate_ = 0.0f;
    std::uint16_t lookahead_ = 0;
    std::uint16_t lookaheadMinus2_ = 0;
    std::uint16_t shortWindow_ = 0;
    std::uint16_t longWindow_ = 0;
    std::uint8_t slowWindow_ = 200;
    float attackRate_ = 0.0f;
    float fastRelease_ = 0.0f;
    float slowRise_ = 0.0f;
    float slowFall_ = 0.0f;

    // Delay lines (capacity maxLookahead, N used) and oversampler histories.
    std::vector<float> lineL_;
    std::vector<float> lineR_;
    std::vector<float> peakLine_;
    std::vector<float> floorLine_;
    // 12 samples each, stored twice in a row so the taps read without wrapping.
    std::array<float, 24> historyL_{};
    std::array<float, 24> historyR_{};

    // Envelope state.
    float adaptiveThreshold_ = 32.0f;
    float adaptiveFloor_ = 14.58001f;
    float peakFloor_ = 14.58001f;
    float slowFraction_ = -1.0f;
    float pendingTarget_ = 32.0f;
    float shortMax_ = 32.0f;
    float longMax_ = 32.0f;
    float peakLevel_ = 32.0f;
    float targetLevel_ = 32.0f;
    float attackPeak_ = 32.0f;
    float decayingMax_ = 1.0f;
    float slowMax_ = 1.0f;
    float nearTarget_ = 32.0f;
    float attackEnd_ = 32.0f;
    float holdLevel_ = 32.0f;
    float slowPeak_ = 1.0f;
    float releaseTarget_ = 32.0f;
    Target targetSource_ = Target::pending;
    float lastPeak_ = 32.0f;
    float attackStep_ = 1.0f / 65536.0f;
    float attackFrom_ = -1.0f;
    float hotLevel_ = -1.0f;
    float releaseGate_ = -1.0f;
    float quietLevel_ = 1.2928f;
    float gainEnvelope_ = 32.0f;
    float slowEnvelope_ = 32.0f;
    float smoothedPeak_ = 32.0f;

    // Counters and flags.
    std::uint16_t sinceTarget_ = 0;
    std::uint16_t shortCount_ = 0;
    std::uint16_t longCount_ = 0;
    std::uint8_t slowCount_ = 0;
    std::uint8_t releaseCount_ = 0;
    std::uint8_t hotCount_ = 0;
    std::uint8_t loudCount_ = 0;
    std::uint16_t sustainCount_ = 0;
    std::uint16_t adaptCount_ = 0;
    std::uint16_t holdCount_ = 0;
    std::uint16_t writeIndex_ = 0;
    std::uint8_t historyPos_ = 0;
    bool adaptPending_ = false;
    bool slowReset_ = false;
    bool sustained_ = false;
    bool attacking_ = false;

    // The block path's vector kernels: AVX2 where the processor has it, else SSE2.
    bool wideVectors_ = false;
};

} // namespace vorn::limiter
