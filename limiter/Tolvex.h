// Tolvex: the VST 2 effect around the look-ahead limiter engine (4 parameters, 1 program).
#pragma once

#include "limiter/LimiterEngine.h"
#include "platform/vst2/AudioEffect.h"

#include <atomic>
#include <cstdint>

class TolvexEditor;

// Parameters are normalised 0..1. Setters may run on any host thread other than the audio
// thread; the new engine settings reach the engine at the start of the next block (or in
// resume). The meter fields are written by the audio thread and read by the editor on the
// host's idle calls.
class Tolvex : public AudioEffectX
{
public:
    enum Parameter : VstInt32
    {
        kThresh = 0,
        kOutput,
        kFaderLink,
        kIspDetection,
        kNumParams
    };
    static constexpr VstInt32 kNumPrograms = 1;
    static constexpr int kProgramNameChars = 24;
    static constexpr VstInt32 kUniqueId = ('T' << 24) | ('l' << 16) | ('V' << 8) | 'x';

    explicit Tolvex(audioMasterCallback host);
    ~Tolvex() override;

    void resume() override;
    void setSampleRate(float rate) override;
    // Audio thread; two inputs and two outputs, which may be the same buffers. Runs with
    // flush-to-zero and denormals-are-zero and restores the caller's floating-point state.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;

    // Values are clamped to 0..1; a NaN keeps the current value.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    void getParameterName(VstInt32 index, char* text) override;

    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;

    // Meter values (relaxed atomics written by the audio thread).
    float inputPeak(int channel) const
    {
        return inputPeaks[channel].load(std::memory_order_relaxed);
    }
    float gainMeterValue() const { return gainMeter.load(std::memory_order_relaxed); }
    std::uint16_t meterCountdownValue() const
    {
        return meterCountdown.load(std::memory_order_relaxed);
    }
    // Threshold and output in tenths of a dB below 0 dB.
    std::int16_t thresholdPosition() const { return thresholdPos.load(std::memory_order_relaxed); }
    std::int16_t outputPosition() const { return outputPos.load(std::memory_order_relaxed); }

    bool isEditorOpen() const { return editorOpen.load(); }

private:
    // The editor takes the meter values and sets editorOpen.
    friend class TolvexEditor;

    // Engine settings handed from the setters to the audio thread; each counter changes with
    // every setter call, so a repeated value is applied again as the setter would.
    struct Pending
    {
        std::atomic<float> thresholdDb{0.0f};
        std::atomic<float> outputDb{0.0f};
        std::atomic<bool> isp{false};
        std::atomic<std::uint32_t> thresholdSeq{0};
        std::atomic<std::uint32_t> outputSeq{0};
        std::atomic<std::uint32_t> ispSeq{0};
    };
    struct Applied
    {
        std::uint32_t thresholdSeq = 0;
        std::uint32_t outputSeq = 0;
        std::uint32_t ispSeq = 0;
    };

    void applyPendingSettings();
    void reportLatency();
    float value(VstInt32 index) const { return params[index].load(std::memory_order_relaxed); }
    void store(VstInt32 index, float v) { params[index].store(v, std::memory_order_relaxed); }

    std::atomic<float> inputPeaks[2];
    std::atomic<float> gainMeter{0.03125f};
    std::atomic<std::int16_t> thresholdPos{0};
    std::atomic<std::int16_t> outputPos{0};
    std::atomic<std::uint16_t> meterCountdown{75};
    std::atomic<bool> editorOpen{false};
    vorn::limiter::LimiterEngine engine;
    std::atomic<float> params[kNumParams];
    char programName[kProgramNameChars + 1] = {};

    Pending pending;
    Applied applied;                      // audio thread (or resume) only
    std::atomic<int> lookahead{0};        // N at the current sample rate
    TolvexEditor* tolvexEditor = nullptr; // owned by the base, which deletes it
};
