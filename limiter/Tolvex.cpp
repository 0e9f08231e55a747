// Tolvex effect: parameters, identity, latency and the audio path into the limiter engine.
#include "limiter/Tolvex.h"

#include "limiter/TolvexEditor.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
// Turns host calls into engine settings and runs audio blocks through the limiter engine.
// setParameter stores the normalised value, its fader position and the converted setting, then
// raises a counter; applyPendingSettings notices the changed counter at the next block or in
// resume and passes the setting on. The lookahead is refreshed whenever the sample rate changes,
// and reportLatency turns it into the delay told to the host. Peaks, gain and countdown travel the
// other way: processReplacing publishes them after a processed block for the editor to read.
#define TOLVEX_HAS_MXCSR 1
#endif

namespace
{

constexpr float initialPeak = 1.0f / 1024.0f;

// Flush-to-zero and denormals-are-zero for the scope, restoring the caller's state.
class ScopedDenormalsOff
{
public:
#ifdef TOLVEX_HAS_MXCSR
    ScopedDenormalsOff() : saved(_mm_getcsr())
    {
        // Bit 15 (0x8000) is flush-to-zero and bit 6 (0x0040) is denormals-are-zero; OR-ing them
        // in keeps the caller's rounding mode and exception masks.
        _mm_setcsr(saved | 0x8040u);
    }
    ~ScopedDenormalsOff()
    {
        _mm_setcsr(saved);
    }

private:
    unsigned saved;
#endif
};

// Maps 0..1 to an offset that grows as the level falls: 1.0 gives 0, 0.9 gives 30 and 0.0 gives
// 300. The extra 0.5 makes the truncating cast round to the nearest step.
std::int16_t position(float v)
{
    return static_cast<std::int16_t>(300.5f - v * 300.0f);
}

// Linear in dB: 1.0 is 0 dB, 0.5 is -15 dB and 0.0 is -30 dB. The editor's dbText repeats this
// formula, so the two must change together.
float toDb(float v)
{
    return v * 30.0f - 30.0f;
}

// Cuts src after maxChars characters and then adds the terminator, so dest needs room for maxChars
// + 1 bytes.
void copyOut(char* dest, const char* src, std::size_t maxChars)
{
    std::size_t n = 0;
    while (n < maxChars && src[n] != '\0')
    {
        dest[n] = src[n];
        ++n;
    }
    dest[n] = '\0';
}

} // namespace

Tolvex::Tolvex(audioMasterCallback host) : AudioEffectX(host, kNumPrograms, kNumParams)
{
    std::strcpy(programName, "Default");
    setNumInputs(2);
    setUniqueID(kUniqueId);
    canDoubleReplacing(false);
    canMono(true);

    // The parameters must be set before reportLatency below, which reads kIspDetection. Full scale
    // is 0 dB, which matches the engine levels set next and the zero fader positions from the
    // header.
    store(kThresh, 1.0f);
    store(kOutput, 1.0f);
    store(kFaderLink, 0.0f);
    store(kIspDetection, 0.0f);
    inputPeaks[0].store(initialPeak, std::memory_order_relaxed);
    inputPeaks[1].store(initialPeak, std::memory_order_relaxed);

    engine.setThreshold(0.0f);
    engine.setOutputLevel(0.0f);
    engine.ispEnabled = false;
    engine.setSampleRate(static_cast<float>(updateSampleRate()));
    lookahead.store(engine.lookahead());
    reportLatency();
    isSynth(false);
    // Attaches itself (effFlagsHasEditor); the base deletes it.
    tolvexEditor = new TolvexEditor(this);
}

Tolvex::~Tolvex()
{
    // Close while the effect is whole: closing writes editorOpen.
    if (tolvexEditor != nullptr && tolvexEditor->getFrame() != nullptr)
    {
        tolvexEditor->close();
    }
}

void Tolvex::reportLatency()
{
    // Detection adds 6 samples to the lookahead: with a lookahead of 64 the host is told 70 when
    // it is on and 64 when it is off.
    const bool isp = value(kIspDetection) >= 0.5f;
    setInitialDelay((isp ? 6 : 0) + lookahead.load());
}

void Tolvex::applyPendingSettings()
{
    // The acquire load pairs with the release increment in setParameter, so once a new count is
    // seen, the value stored before it is visible too. If the value changes again in between, the
    // count rises again and the setting is applied once more at the next call.
    const std::uint32_t t = pending.thresholdSeq.load(std::memory_order_acquire);
    if (t != applied.thresholdSeq)
    {
        applied.thresholdSeq = t;
        engine.setThreshold(pending.thresholdDb.load(std::memory_order_relaxed));
    }
    const std::uint32_t o = pending.outputSeq.load(std::memory_order_acquire);
    if (o != applied.outputSeq)
    {
        applied.outputSeq = o;
        engine.setOutputLevel(pending.outputDb.load(std::memory_order_relaxed));
    }
    const std::uint32_t i = pending.ispSeq.load(std::memory_order_acquire);
    if (i != applied.ispSeq)
    {
        applied.ispSeq = i;
        const bool on = pending.isp.load(std::memory_order_relaxed);
        // Only a change from off to on clears the oversampler, and it happens before the flag is
        // set, so detection does not start on samples left from its last run.
        if (on && !engine.ispEnabled)
        {
            engine.clearOversampler();
        }
        engine.ispEnabled = on;
    }
}

void Tolvex::resume()
{
    // Waiting settings go in before the state is reset, so the first block starts with them. This
    // writes the plain counters in applied, so resume must not overlap processReplacing.
    applyPendingSettings();
    engine.resetState();
}

void Tolvex::setSampleRate(float rate)
{
    if (rate == sampleRate)
    {
        return;
    }
    sampleRate = rate;
    // The delay lines keep their storage, so this never frees memory the audio thread uses.
    engine.setSampleRate(rate);
    lookahead.store(engine.lookahead());
    reportLatency();
}

void Tolvex::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames)
{
    // An empty call returns before the pending settings are taken, so they wait for the next block
    // that has samples.
    if (sampleFrames <= 0 || inputs == nullptr || outputs == nullptr)
    {
        return;
    }
    ScopedDenormalsOff denormalsOff;
    applyPendingSettings();

    // The engine works on plain variables, so the atomics are copied in here and written back once
    // after the block. The old peaks are passed in so that they carry over from block to block.
    float peaks[2] = {inputPeaks[0].load(std::memory_order_relaxed),
                      inputPeaks[1].load(std::memory_order_relaxed)};
    float gain = gainMeter.load(std::memory_order_relaxed);
    std::uint16_t countdown = meterCountdown.load(std::memory_order_relaxed);
    const float* in[2] = {inputs[0], inputs[1]};
    float* out[2] = {outputs[0], outputs[1]};
    engine.process(in, out, peaks, gain, countdown, sampleFrames);
    inputPeaks[0].store(peaks[0], std::memory_order_relaxed);
    inputPeaks[1].store(peaks[1], std::memory_order_relaxed);
    gainMeter.store(gain, std::memory_order_relaxed);
    meterCountdown.store(countdown, std::memory_order_relaxed);
}

void Tolvex::setParameter(VstInt32 index, float v)
{
    // NaN has to be caught before the clamp: its comparisons are all false, so std::clamp would
    // hand it through.
    if (index < 0 || index >= kNumParams || std::isnan(v))
    {
        return;
    }
    v = std::clamp(v, 0.0f, 1.0f);
    switch (index)
    {
    case kThresh:
        if (value(kFaderLink) >= 0.5f)
        {
            const float thresh = value(kThresh);
            const float output = value(kOutput);
            // Linked faders move by the same distance, cut so that the output stays within 0..1.
            // With threshold 0.8, output 0.9 and a request for 1.0, d starts at 0.2, is cut to
            // 0.1, and the pair ends at 0.9 and 1.0.
            float d = v - thresh;
            if (output + d > 1.0f)
            {
                d = 1.0f - output;
            }
            else if (output + d < 0.0f)
            {
                d = -output;
            }
            store(kThresh, thresh + d);
            // This comes back through the kOutput case, which stores the output and queues its
            // engine setting. That case never moves the threshold, so the link runs one way and
            // the recursion ends there.
            setParameterAutomated(kOutput, output + d);
            if (!editorOpen.load())
            {
                updateDisplay();
            }
        }
        else
        {
            store(kThresh, v);
        }
        // Read back rather than taken from v, because the link may have stopped the threshold
        // short of the requested value.
        thresholdPos.store(position(value(kThresh)), std::memory_order_relaxed);
        pending.thresholdDb.store(toDb(value(kThresh)), std::memory_order_relaxed);
        pending.thresholdSeq.fetch_add(1, std::memory_order_release);
        break;
    case kOutput:
        store(kOutput, v);
        outputPos.store(position(v), std::memory_order_relaxed);
        pending.outputDb.store(toDb(v), std::memory_order_relaxed);
        pending.outputSeq.fetch_add(1, std::memory_order_release);
        break;
    case kFaderLink:
        store(kFaderLink, v);
        break;
    case kIspDetection:
        store(kIspDetection, v);
        pending.isp.store(v >= 0.5f, std::memory_order_relaxed);
        pending.ispSeq.fetch_add(1, std::memory_order_release);
        // The new delay must be set before ioChanged, which prompts the host to read it again.
        reportLatency();
        ioChanged();
        break;
    default:
        break;
    }
    // Comes last because the editor ignores v and reads the stored value and position back from
    // the effect. It is null while the constructor runs.
    if (tolvexEditor != nullptr)
    {
        tolvexEditor->setParameter(index, v);
    }
}

float Tolvex::getParameter(VstInt32 index)
{
    return (index >= 0 && index < kNumParams) ? value(index) : 0.0f;
}

void Tolvex::setProgramName(char* name)
{
    copyOut(programName, name, kProgramNameChars);
}

void Tolvex::getProgramName(char* name)
{
    copyOut(name, programName, kProgramNameChars);
    name[kProgramNameChars] = '\0';
}

void Tolvex::getParameterLabel(VstInt32 index, char* label)
{
    switch (index)
    {
    case kThresh:
    case kOutput:
        copyOut(label, "dB", kVstMaxParamStrLen);
        break;
    case kFaderLink:
    case kIspDetection:
        label[0] = '\0';
        break;
    default:
        break; // left as the host passed it
    }
}

void Tolvex::getParameterDisplay(VstInt32 index, char* text)
{
    char buffer[32] = {};
    switch (index)
    {
    case kThresh:
    case kOutput:
        std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<double>(toDb(value(index))));
        break;
    case kFaderLink:
    case kIspDetection:
        std::strcpy(buffer, value(index) >= 0.5f ? "ON" : "OFF");
        break;
    default:
        break;
    }
    copyOut(text, buffer, kVstMaxParamStrLen);
}

void Tolvex::getParameterName(VstInt32 index, char* text)
{
    // The order must follow the Parameter enum, since the index picks the name directly.
    static constexpr const char* names[kNumParams] = {"Thresh", "Output", "Fader Link",
                                                      "ISP Detection"};
    if (index >= 0 && index < kNumParams)
    {
        std::strcpy(text, names[index]);
    }
}

bool Tolvex::getEffectName(char* name)
{
    copyOut(name, "Tolvex 64bit", kVstMaxEffectNameLen);
    return true;
}

bool Tolvex::getVendorString(char* text)
{
    copyOut(text, "Kestrum", kVstMaxVendorStrLen);
    return true;
}

bool Tolvex::getProductString(char* text)
{
    copyOut(text, "Tolvex", kVstMaxProductStrLen);
    return true;
}

VstInt32 Tolvex::getVendorVersion()
{
    return 1350;
}

VstPlugCategory Tolvex::getPlugCategory()
{
    return kPlugCategEffect;
}
