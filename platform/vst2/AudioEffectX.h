// Extended VST 2.4 effect base: events, names, capabilities, speaker arrangements, host calls.
#pragma once

#include "platform/vst2/AudioEffect.h"

// Adds the 2.x operations to AudioEffect. The virtual operations answer the host's requests;
// the non-virtual-looking calls (wantEvents, updateSampleRate, ...) send host callbacks.
class AudioEffectX : public AudioEffect
{
public:
    AudioEffectX(audioMasterCallback host, VstInt32 programs, VstInt32 params);
    ~AudioEffectX() override;

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // effProcessEvents (audio thread, before the next process call). The list and its events
    // are owned by the host and valid until the end of the next process call. Returns 1 when
    // the events were taken.
    virtual VstInt32 processEvents(VstEvents* events)
    {
        (void)events;
        return 0;
    }

    virtual bool canParameterBeAutomated(VstInt32 index)
    {
        (void)index;
        return true;
    }
    // text may be NULL (the host asks whether texts are accepted). Returns true when accepted.
    virtual bool string2parameter(VstInt32 index, char* text)
    {
        (void)index;
        (void)text;
        return false;
    }
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text)
    {
        (void)category;
        (void)index;
        (void)text;
        return false;
    }

    // Identity texts; false leaves the host's buffer empty.
    virtual bool getEffectName(char* name)
    {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text)
    {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text)
    {
        (void)text;
        return false;
    }
    virtual VstInt32 getVendorVersion() { return 0; }
    // kPlugCategSynth for a synth, otherwise kPlugCategUnknown.
    virtual VstPlugCategory getPlugCategory();
    // 1 yes, -1 no, 0 unknown. text is a terminated copy of the host's text.
    virtual VstInt32 canDo(char* text)
    {
        (void)text;
        return 0;
    }
    virtual VstInt32 getGetTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return 2400; }

    virtual bool setBypass(bool onOff)
    {
        (void)onOff;
        return false;
    }
    // Pointers are owned by the host and valid during the call.
    virtual bool setSpeakerArrangement(VstSpeakerArrangement* input, VstSpeakerArrangement* output)
    {
        (void)input;
        (void)output;
        return false;
    }
    // Hands out pointers owned by the effect, valid until the next arrangement call.
    virtual bool getSpeakerArrangement(VstSpeakerArrangement** input,
                                       VstSpeakerArrangement** output)
    {
        *input = nullptr;
        *output = nullptr;
        return false;
    }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }
    virtual bool setProcessPrecision(VstInt32 precision)
    {
        (void)precision;
        return false;
    }
    virtual VstInt32 getNumMidiInputChannels() { return 0; }
    virtual VstInt32 getNumMidiOutputChannels() { return 0; }

    // Set-up calls.
    virtual void isSynth(bool state = true);
    virtual void canMono(bool state = true);
    virtual void noTail(bool state = true);

    // Host callbacks. Each answers false / 0 when the host does not support the call.
    // audioMasterWantMidi (deprecated but still read by hosts).
    virtual void wantEvents(VstInt32 filter = 1);
    // audioMasterGetSampleRate; a positive answer becomes the sample rate. Returns the rate.
    virtual double updateSampleRate();
    // audioMasterGetBlockSize; a positive answer becomes the block size. Returns the size.
    virtual VstInt32 updateBlockSize();
    virtual bool updateDisplay();                             // audioMasterUpdateDisplay
    virtual bool ioChanged();                                 // audioMasterIOChanged
    virtual bool sizeWindow(VstInt32 width, VstInt32 height); // audioMasterSizeWindow
    virtual bool beginEdit(VstInt32 index);                   // audioMasterBeginEdit
    virtual bool endEdit(VstInt32 index);                     // audioMasterEndEdit
    // audioMasterProcessEvents; the list stays owned by the caller.
    virtual bool sendVstEventsToHost(VstEvents* events);
    // audioMasterGetVendorString / ProductString into text (kVstMaxVendorStrLen + 1 bytes):
    // true with a terminated text, else text is left as it was.
    virtual bool getHostVendorString(char* text);
    virtual bool getHostProductString(char* text);
    virtual VstInt32 getHostVendorVersion();
    // audioMasterCanDo: 1 yes, -1 no, 0 unknown.
    virtual VstInt32 canHostDo(const char* text);

    // Speaker arrangement helpers. Arrangements made here are zeroed, always have room for at
    // least the eight declared speakers, and are released with deallocateArrangement.
    static bool allocateArrangement(VstSpeakerArrangement** arrangement, VstInt32 channels);
    static bool deallocateArrangement(VstSpeakerArrangement** arrangement);
    // Copies type, channel count and speakers of `from` into *to, reallocating *to when it is
    // missing or too small. False for a missing source or a channel count outside 0..256.
    static bool matchArrangement(VstSpeakerArrangement** to, const VstSpeakerArrangement* from);
};
