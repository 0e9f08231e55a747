// The pitch-correction effect: 25 parameters mapped onto the correction engine, MIDI notes
// queued and played at their sample, and the process loops.
#pragma once

#include "pitch/effect/MidiEventQueue.h"
#include "pitch/effect/PitchEngine.h"
#include "pitch/framework/TnEffect.h"

#include <memory>

class ScaleDialog;
class TnEditor;

class TonrakEffect : public TnEffect
{
public:
    static constexpr int kParameters = 25;
    enum Parameter
    {
        kMinFreq = 0,
        kMaxFreq,
        kGate,
        kSpeed,
        kThreshold,
        kAmount,
        kAttack,
        kRelease,
        kNote00,
        kMidiMode = kNote00 + 12,
        kBendAmount,
        kVibratoAmount,
        kVibratoSpeed,
        kCalibration
    };

    explicit TonrakEffect(audioMasterCallback host);
    ~TonrakEffect() override;

    const char* effectName() override { return "Tonrak"; }
    const char* vendorName() override { return "Orvel"; }
    const char* productName() override { return "Tonrak"; }
    const char* versionText() override { return "1.2"; }
    const char* buildText() override { return "1.2.4.4"; }
    const char* buildDateText() override { return "13 May 2015"; }
    const char* platformText() override { return "Win64"; }
    VstInt32 getVendorVersion() override { return 1200; }
    VstPlugCategory getPlugCategory() override { return kPlugCategEffect; }

    void resetState() override;
    bool isIoSupported(int inputs, int outputs) override;
    // Keeps the previous rate unless the rate is finite and within 8 kHz..768 kHz.
    void setSampleRate(float rate) override;
    void parameterChanged(int index) override;
    void allParametersChanged() override;
    void editorShown() override;
    void editorHidden() override;
    void runCommand(int index) override;
    void midiEvent(const VstMidiEvent& event) override;
    VstInt32 canDo(char* text) override;
    bool setBypass(bool state) override;
    VstInt32 processEvents(VstEvents* events) override;
    void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
    void processDoubleReplacing(double** inputs, double** outputs, VstInt32 frames) override;

    // Shows the key and scale dialog and applies the choice. GUI thread.
    void runScaleDialog();
    ScaleDialog* scaleDialog() const { return dialog.get(); }
    // The attached skin editor, if any.
    TnEditor* tnEditor() const;

    PitchEngine& engine() { return pitchEngine; }
    const MidiEventQueue& queue() const { return midiQueue; }

private:
    template <typename Sample, bool StereoIn, bool StereoOut>
    void processLoop(Sample** inputs, Sample** outputs, VstInt32 frames);
    template <typename Sample> void process(Sample** inputs, Sample** outputs, VstInt32 frames);
    void addParameters();

    PitchEngine pitchEngine;
    MidiEventQueue midiQueue{*this};
    std::unique_ptr<ScaleDialog> dialog;
};
