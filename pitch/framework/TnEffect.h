// Effect base of the framework: parameters, program bank, commands, speaker arrangements and
// bypass; answers the host's program, parameter, chunk, text and capability requests, reads a
// presets script into the bank and expands ${name} text variables.
#pragma once

#include "pitch/framework/TnOwningList.h"
#include "pitch/framework/TnProgramBank.h"
#include "platform/vst2/AudioEffect.h"

#include <atomic>
#include <cstddef>

class TnParam;

class TnEffect : public AudioEffectX
{
public:
    static constexpr int kPrograms = TnProgramBank::kPrograms;
    static constexpr int kDisplayLength = 32;

    // params: the number of host parameters the product declares.
    TnEffect(audioMasterCallback host, VstInt32 params);
    ~TnEffect() override;

    // Identity texts of the product; NULL when not given.
    virtual const char* effectName() { return nullptr; }
    virtual const char* vendorName() { return nullptr; }
    virtual const char* productName() { return nullptr; }
    virtual const char* versionText() { return nullptr; }
    virtual const char* buildText() { return nullptr; }
    virtual const char* buildDateText() { return nullptr; }
    virtual const char* platformText() { return nullptr; }

    // One queued MIDI event at its sample. Audio thread.
    virtual void midiEvent(const VstMidiEvent& event) { (void)event; }
    virtual void editorShown() { isEditorOpen = true; }
    virtual void editorHidden() { isEditorOpen = false; }
    virtual void runCommand(int index) { (void)index; }
    virtual void resetState() = 0;
    virtual bool isIoSupported(int inputs, int outputs) = 0;
    // Copies text into output (size bytes, always terminated), replacing each ${name} by
    // textVariable's value.
    virtual void expandText(char* output, std::size_t size, const char* text);
    // Re-reads every value; follows every parameter, program and chunk change.
    virtual void allParametersChanged() = 0;
    virtual void parameterChanged(int index) { (void)index; }
    // Copies the current record onto the target program.
    virtual bool copyProgram(int target);
    // Reads a presets script from named module data into the bank.
    virtual void loadPresets(const char* name);
    // Value of a text variable (names case-sensitive); empty for unknown names.
    virtual void textVariable(char* output, std::size_t size, const char* name);

    // Editor helpers on the current program; invalid indices are ignored (0 for values).
    double getParamPlain(int index);
    double getParamQuantised(int index);
    void setParamNormalised(int index, double x);
    void setParamPlain(int index, double plain);
    // First index whose id equals the text ignoring case, else -1.
    int findParameter(const char* id) const;
    TnParam* parameter(int index) const;
    int parameterCount() const { return parameters.count(); }
    bool editorOpen() const { return isEditorOpen; }
    bool isBypassed() const { return bypass; }
    // Channel counts of the stored speaker arrangements. Any thread.
    int inputChannels() const { return inChannels.load(std::memory_order_relaxed); }
    int outputChannels() const { return outChannels.load(std::memory_order_relaxed); }
    TnProgramBank& programBank() { return bank; }
    TnOwningList& commandList() { return commands; }
    TnOwningList& valueSourceList() { return valueSources; }

    // Host requests.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    bool string2parameter(VstInt32 index, char* text) override;
    void setProgram(VstInt32 program) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    void setProgramName(char* name) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    // Refuses a chunk shorter than one record (or the bank) and ignores extra bytes; every
    // name is terminated and every value clamped to 0..1. Returns the bytes taken.
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    AEffect* getAeffect() override;
    void suspend() override;
    void resume() override;
    bool setSpeakerArrangement(VstSpeakerArrangement* input,
                               VstSpeakerArrangement* output) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** input,
                               VstSpeakerArrangement** output) override;
    bool setBypass(bool state) override;
    VstInt32 canDo(char* text) override;

protected:
    // Lays out the bank from the finished parameter list (the product's constructor).
    bool setupProgramBank();
    // Adds a parameter at the next index (owned).
    bool addParameter(TnParam* param);
    void refreshAllTexts();

    TnOwningList parameters{32};
    TnOwningList valueSources{32};
    TnOwningList commands{32};
    TnProgramBank bank;
    bool isEditorOpen = false;
    bool bypass = false;
    VstSpeakerArrangement* inputArrangement = nullptr;
    VstSpeakerArrangement* outputArrangement = nullptr;
    std::atomic<int> inChannels{2};
    std::atomic<int> outChannels{2};

private:
    bool validParameter(int index) const { return index >= 0 && index < parameters.count(); }
    bool currentValid() const { return bank.isValid(curProgram); }
    void refreshTexts(int index);
};
