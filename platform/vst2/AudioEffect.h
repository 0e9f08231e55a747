// Base class of a VST 2 effect: owns the AEffect, maps host opcodes onto virtual operations.
#pragma once

#include "platform/vst2/VstAbi.h"

class AEffEditor;

// Largest texts, in characters without the terminator, that the dispatcher copies into the
// host's buffers. Defaults follow the host's documented buffer sizes; parameter names get the
// room that hosts give in practice, since names such as "ISP Detection" exceed 8 characters.
struct VstTextLimits
{
    int paramLabel = kVstMaxParamStrLen;
    int paramDisplay = kVstMaxParamStrLen;
    int paramName = 32;
    int programName = kVstMaxProgNameLen;
    int effectName = kVstMaxEffectNameLen;
    int vendor = kVstMaxVendorStrLen;
    int product = kVstMaxProductStrLen;
};

// Base of every effect. The host owns nothing here: the effect is created by the plug-in's
// factory and deletes itself on effClose. Unless stated, operations run on the host's GUI or
// control thread; processing and processEvents run on the audio thread.
// Text operations receive a scratch buffer of kTextScratch bytes (zero-filled, or holding the
// host's text where the host passes one in) and must stay within it; the dispatcher then copies
// at most the VstTextLimits size into the host's buffer and terminates it.
class AudioEffect
{
public:
    static constexpr int kTextScratch = 256;

    // Sets 1 input, 2 outputs, effFlagsCanReplacing, sample rate 44100, block size 1024.
    AudioEffect(audioMasterCallback host, VstInt32 programs, VstInt32 params);
    // Deletes the attached editor.
    virtual ~AudioEffect();

    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    // The effect's description for the host; valid until effClose. The entry returns this.
    virtual AEffect* getAeffect() { return &cEffect; }

    // Generic dispatcher: maps an opcode onto the operations below. Subclasses that extend it
    // call the base for opcodes they do not handle. Exceptions are caught by the C thunk.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // effOpen / effClose (after close the effect is deleted).
    virtual void open() {}
    virtual void close() {}

    // Programs. setProgram is reached only for 0 <= program < numPrograms.
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { (void)name; }

    // Parameters, normalised 0..1. Any host thread.
    virtual void setParameter(VstInt32 index, float value)
    {
        (void)index;
        (void)value;
    }
    virtual float getParameter(VstInt32 index)
    {
        (void)index;
        return 0.0f;
    }
    // setParameter, then audioMasterAutomate with the index and value.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 index, char* label)
    {
        (void)index;
        (void)label;
    }
    virtual void getParameterDisplay(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
    }
    virtual void getParameterName(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
    }

    // effSetSampleRate / effSetBlockSize: store the value. The dispatcher passes only positive
    // finite rates and block sizes of 1 or more.
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    // effMainsChanged 0 / 1.
    virtual void suspend() {}
    virtual void resume() {}

    // Chunks (isPreset: one program, else the bank). getChunk sets *data to memory the effect
    // owns, valid until the next chunk call, and returns its size in bytes (0: none).
    // setChunk copies from host memory valid during the call; returns the bytes taken.
    virtual VstInt32 getChunk(void** data, bool isPreset)
    {
        (void)data;
        (void)isPreset;
        return 0;
    }
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset)
    {
        (void)data;
        (void)byteSize;
        (void)isPreset;
        return 0;
    }

    // Audio thread. Replacing processing must be provided by every effect.
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) = 0;
    virtual void processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames)
    {
        (void)inputs;
        (void)outputs;
        (void)sampleFrames;
    }

    // Attaches an editor (owned; deleted with the effect) and sets or clears effFlagsHasEditor.
    // A previously attached editor is not deleted.
    virtual void setEditor(AEffEditor* editor);
    virtual AEffEditor* getEditor() { return editor; }

    // Set-up calls for the constructor.
    virtual void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    virtual void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    virtual void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    virtual void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    virtual void canProcessReplacing(bool state = true);
    virtual void canDoubleReplacing(bool state = true);
    virtual void programsAreChunks(bool state = true);

    virtual float getSampleRate() { return sampleRate; }
    virtual VstInt32 getBlockSize() { return blockSize; }
    // audioMasterVersion: the host's VST version (1 when the host gives no answer).
    virtual VstInt32 getMasterVersion();
    virtual audioMasterCallback getAudioMaster() { return audioMaster; }

    // Sizes used when copying texts to the host; a subclass may widen or narrow them.
    const VstTextLimits& textLimits() const { return limits; }
    void setTextLimits(const VstTextLimits& newLimits) { limits = newLimits; }

protected:
    // Calls the host; 0 when there is no host callback. Never throws.
    VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f);
    // Copies a text to the host buffer `dest`: at most maxChars characters and a terminator.
    static void copyText(char* dest, const char* src, int maxChars);
    // Sets or clears bits of AEffect.flags.
    void setFlag(VstInt32 flag, bool state);

    audioMasterCallback audioMaster;
    AEffEditor* editor = nullptr;
    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect;
    VstTextLimits limits;

    // Text round trip through a scratch buffer of kTextScratch bytes: fillScratch zeroes it
    // and, with keepHostText, copies in the host's current text (at most maxChars characters,
    // so a text operation that writes nothing leaves the host's text as it was);
    // scratchToHost copies at most maxChars characters back and terminates the host's buffer.
    static void fillScratch(char* scratch, const void* hostText, int maxChars, bool keepHostText);
    static void scratchToHost(void* hostText, char* scratch, int maxChars);

private:
    friend struct AudioEffectThunks;
};

// Effects derive from AudioEffectX and often attach an editor: one include gives all three.
#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/AudioEffectX.h"
