// C-compatible binary interface between a VST 2.4 host and an effect (x86-64 Linux layout).
#pragma once

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

    typedef int32_t VstInt32;
    typedef intptr_t VstIntPtr;

    typedef struct AEffect AEffect;

    /* Host callback. Called by the effect on whatever thread the effect runs in at that moment
     * (the audio thread for calls made from processing). `effect` may be NULL while the entry
     * runs (before the host knows the effect). `ptr` is owned by the caller and is valid only
     * during the call. Returns an opcode-specific value, 0 when the host does not support it. */
    typedef VstIntPtr (*audioMasterCallback)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                             VstIntPtr value, void* ptr, float opt);

    /* Effect dispatcher. Called by the host on its GUI or control thread unless an opcode says
     * otherwise (effProcessEvents comes from the audio thread). `ptr` is owned by the host and
     * valid only during the call; strings written into it are bounded by the kVstMax* sizes below.
     * After effClose returns, `effect` is freed and must not be touched. */
    typedef VstIntPtr (*AEffectDispatcherProc)(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt);

    /* Single-precision process. The replacing form reads numInputs channel pointers and
     * overwrites numOutputs channel pointers, each holding sampleFrames samples; the deprecated
     * accumulating form adds into the outputs. Audio thread; buffers are owned by the host and
     * valid during the call only. */
    typedef void (*AEffectProcessProc)(AEffect* effect, float** inputs, float** outputs,
                                       VstInt32 sampleFrames);

    /* Double-precision replacing process, as above. */
    typedef void (*AEffectProcessDoubleProc)(AEffect* effect, double** inputs, double** outputs,
                                             VstInt32 sampleFrames);

    /* Sets a parameter to a normalised value in 0..1. Any host thread. */
    typedef void (*AEffectSetParameterProc)(AEffect* effect, VstInt32 index, float parameter);

    /* Reads a parameter's normalised value. Any host thread. */
    typedef float (*AEffectGetParameterProc)(AEffect* effect, VstInt32 index);

    /* The four characters 'VstP' as one value, first character in the high byte. */
    enum
    {
        kEffectMagic = 0x56737450
    };

    /* The effect's description, owned by the effect from the entry's return until effClose. */
    struct AEffect
    {
        VstInt32 magic; /* kEffectMagic */
        AEffectDispatcherProc dispatcher;
        AEffectProcessProc process; /* deprecated accumulating process */
        AEffectSetParameterProc setParameter;
        AEffectGetParameterProc getParameter;
        VstInt32 numPrograms;
        VstInt32 numParams;
        VstInt32 numInputs;
        VstInt32 numOutputs;
        VstInt32 flags;   /* VstAEffectFlags */
        VstIntPtr resvd1; /* reserved for the host */
        VstIntPtr resvd2;
        VstInt32 initialDelay;  /* latency in samples */
        VstInt32 realQualities; /* deprecated */
        VstInt32 offQualities;  /* deprecated */
        float ioRatio;          /* deprecated */
        void* object;           /* the effect's own object */
        void* user;             /* free for the host */
        VstInt32 uniqueID;
        VstInt32 version;
        AEffectProcessProc processReplacing;
        AEffectProcessDoubleProc processDoubleReplacing;
        char future[56];
    };

    /* AEffect.flags */
    enum VstAEffectFlags
    {
        effFlagsHasEditor = 1 << 0,
        effFlagsCanMono = 1 << 3, /* deprecated in 2.4, still read by some hosts */
        effFlagsCanReplacing = 1 << 4,
        effFlagsProgramChunks = 1 << 5,
        effFlagsIsSynth = 1 << 8,
        effFlagsNoSoundInStop = 1 << 9,
        effFlagsCanDoubleReplacing = 1 << 12
    };

    /* Host -> effect opcodes (dispatcher). Arguments: index, value, ptr, opt. */
    enum AEffectOpcodes
    {
        effOpen = 0,
        effClose = 1,           /* the effect deletes itself */
        effSetProgram = 2,      /* value: program number */
        effGetProgram = 3,      /* returns the current program */
        effSetProgramName = 4,  /* ptr: char[kVstMaxProgNameLen + 1] */
        effGetProgramName = 5,  /* ptr: char[kVstMaxProgNameLen + 1] */
        effGetParamLabel = 6,   /* index; ptr: char[kVstMaxParamStrLen + 1] */
        effGetParamDisplay = 7, /* index; ptr: char[kVstMaxParamStrLen + 1] */
        effGetParamName = 8,    /* index; ptr: text buffer */
        effSetSampleRate = 10,  /* opt: sample rate */
        effSetBlockSize = 11,   /* value: largest block */
        effMainsChanged = 12,   /* value: 0 suspend, 1 resume */
        effEditGetRect = 13,    /* ptr: ERect** */
        effEditOpen = 14,       /* ptr: parent window handle */
        effEditClose = 15,
        effEditIdle = 19,
        effIdentify = 22,
        effGetChunk = 23,              /* index: 0 bank, 1 program; ptr: void**; returns size */
        effSetChunk = 24,              /* index as above; value: size; ptr: data */
        effProcessEvents = 25,         /* ptr: VstEvents*; audio thread, before processing */
        effCanBeAutomated = 26,        /* index */
        effString2Parameter = 27,      /* index; ptr: text or NULL */
        effGetProgramNameIndexed = 29, /* index: program; value: category; ptr: text */
        effGetInputProperties = 33,
        effGetOutputProperties = 34,
        effGetPlugCategory = 35,       /* returns VstPlugCategory */
        effSetSpeakerArrangement = 42, /* value: input VstSpeakerArrangement*; ptr: output */
        effSetBypass = 44,             /* value: 1 bypass */
        effGetEffectName = 45,         /* ptr: char[kVstMaxEffectNameLen + 1] */
        effGetVendorString = 47,       /* ptr: char[kVstMaxVendorStrLen + 1] */
        effGetProductString = 48,      /* ptr: char[kVstMaxProductStrLen + 1] */
        effGetVendorVersion = 49,
        effVendorSpecific = 50,
        effCanDo = 51, /* ptr: capability text; returns 1 yes, -1 no, 0 unknown */
        effGetTailSize = 52,
        effGetParameterProperties = 56,
        effGetVstVersion = 58,
        effEditKeyDown = 59, /* index: character; value: virtual key; opt: modifiers */
        effEditKeyUp = 60,
        effSetEditKnobMode = 61, /* value: knob mode */
        effBeginSetProgram = 67,
        effEndSetProgram = 68,
        effGetSpeakerArrangement = 69, /* value: VstSpeakerArrangement** input; ptr: ** output */
        effStartProcess = 71,
        effStopProcess = 72,
        effSetProcessPrecision = 77,
        effGetNumMidiInputChannels = 78,
        effGetNumMidiOutputChannels = 79
    };

    /* Effect -> host opcodes (audioMasterCallback). */
    enum AudioMasterOpcodes
    {
        audioMasterAutomate = 0, /* index: parameter; opt: normalised value */
        audioMasterVersion = 1,  /* returns the host's VST version, e.g. 2400 */
        audioMasterCurrentId = 2,
        audioMasterIdle = 3,
        audioMasterWantMidi = 6,      /* value: filter (1) */
        audioMasterGetTime = 7,       /* returns a time-info pointer or 0 */
        audioMasterProcessEvents = 8, /* ptr: VstEvents* sent to the host */
        audioMasterIOChanged = 13,    /* numInputs/numOutputs/initialDelay changed */
        audioMasterSizeWindow = 15,   /* index: width; value: height */
        audioMasterGetSampleRate = 16,
        audioMasterGetBlockSize = 17,
        audioMasterGetCurrentProcessLevel = 23,
        audioMasterGetAutomationState = 24,
        audioMasterGetVendorString = 32,  /* ptr: char[kVstMaxVendorStrLen + 1] */
        audioMasterGetProductString = 33, /* ptr: char[kVstMaxProductStrLen + 1] */
        audioMasterGetVendorVersion = 34,
        audioMasterCanDo = 37, /* ptr: capability text */
        audioMasterGetLanguage = 38,
        audioMasterUpdateDisplay = 42,
        audioMasterBeginEdit = 43, /* index: parameter */
        audioMasterEndEdit = 44    /* index: parameter */
    };

    /* effGetPlugCategory results. */
    enum VstPlugCategory
    {
        kPlugCategUnknown = 0,
        kPlugCategEffect = 1,
        kPlugCategSynth = 2,
        kPlugCategAnalysis = 3,
        kPlugCategMastering = 4,
        kPlugCategSpacializer = 5,
        kPlugCategRoomFx = 6,
        kPlugSurroundFx = 7,
        kPlugCategRestoration = 8,
        kPlugCategOfflineProcess = 9,
        kPlugCategShell = 10,
        kPlugCategGenerator = 11
    };

    /* Text sizes in characters, without the terminator. */
    enum VstStringSizes
    {
        kVstMaxParamStrLen = 8,    /* parameter label and display */
        kVstMaxProgNameLen = 24,   /* program name */
        kVstMaxEffectNameLen = 32, /* effect name */
        kVstMaxVendorStrLen = 64,  /* vendor text */
        kVstMaxProductStrLen = 64  /* product text */
    };

    /* Editor rectangle in pixels. */
    typedef struct ERect
    {
        int16_t top;
        int16_t left;
        int16_t bottom;
        int16_t right;
    } ERect;

    /* Event types. */
    enum VstEventTypes
    {
        kVstMidiType = 1,
        kVstSysExType = 6
    };

    /* A generic timed event; byteSize counts the bytes after the first two fields. */
    typedef struct VstEvent
    {
        VstInt32 type;
        VstInt32 byteSize;
        VstInt32 deltaFrames; /* sample offset in the next block */
        VstInt32 flags;
        char data[16];
    } VstEvent;

    /* A short MIDI message. */
    typedef struct VstMidiEvent
    {
        VstInt32 type;        /* kVstMidiType */
        VstInt32 byteSize;    /* sizeof(VstMidiEvent) */
        VstInt32 deltaFrames; /* sample offset in the next block */
        VstInt32 flags;
        VstInt32 noteLength;
        VstInt32 noteOffset;
        char midiData[4]; /* status and up to two data bytes, last byte 0 */
        char detune;
        char noteOffVelocity;
        char reserved1;
        char reserved2;
    } VstMidiEvent;

    /* A list of events; the host allocates it with room for numEvents pointers. It is valid during
     * the effProcessEvents call only (and until the end of the next process call). */
    typedef struct VstEvents
    {
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[2]; /* numEvents entries */
    } VstEvents;

    /* Key event for the editor (effEditKeyDown / effEditKeyUp). */
    typedef struct VstKeyCode
    {
        VstInt32 character;
        unsigned char virt;
        unsigned char modifier;
    } VstKeyCode;

    /* Speaker arrangement types used here. */
    enum VstSpeakerArrangementType
    {
        kSpeakerArrEmpty = -1,
        kSpeakerArrMono = 0,
        kSpeakerArrStereo = 1
    };

    typedef struct VstSpeakerProperties
    {
        float azimuth;
        float elevation;
        float radius;
        float reserved;
        char name[64];
        VstInt32 type;
        char future[28];
    } VstSpeakerProperties;

    /* numChannels speakers follow; hosts may allocate more than the eight declared here. */
    typedef struct VstSpeakerArrangement
    {
        VstInt32 type;
        VstInt32 numChannels;
        VstSpeakerProperties speakers[8];
    } VstSpeakerArrangement;

    /* The entry each plug-in library exports as "VSTPluginMain" (and as "main"). Called by the host
     * on its GUI thread. Returns the effect, owned by the plug-in until effClose, or NULL. */
    typedef AEffect* (*VstPluginEntryProc)(audioMasterCallback host);

#ifdef __cplusplus
}
#endif

#if defined(__x86_64__)
#ifdef __cplusplus
#define VORN_VST_ASSERT static_assert
#else
#define VORN_VST_ASSERT _Static_assert
#endif
VORN_VST_ASSERT(sizeof(AEffect) == 192, "AEffect size");
VORN_VST_ASSERT(offsetof(AEffect, magic) == 0, "magic");
VORN_VST_ASSERT(offsetof(AEffect, dispatcher) == 8, "dispatcher");
VORN_VST_ASSERT(offsetof(AEffect, process) == 16, "process");
VORN_VST_ASSERT(offsetof(AEffect, setParameter) == 24, "setParameter");
VORN_VST_ASSERT(offsetof(AEffect, getParameter) == 32, "getParameter");
VORN_VST_ASSERT(offsetof(AEffect, numPrograms) == 40, "numPrograms");
VORN_VST_ASSERT(offsetof(AEffect, numParams) == 44, "numParams");
VORN_VST_ASSERT(offsetof(AEffect, numInputs) == 48, "numInputs");
VORN_VST_ASSERT(offsetof(AEffect, numOutputs) == 52, "numOutputs");
VORN_VST_ASSERT(offsetof(AEffect, flags) == 56, "flags");
VORN_VST_ASSERT(offsetof(AEffect, resvd1) == 64, "resvd1");
VORN_VST_ASSERT(offsetof(AEffect, resvd2) == 72, "resvd2");
VORN_VST_ASSERT(offsetof(AEffect, initialDelay) == 80, "initialDelay");
VORN_VST_ASSERT(offsetof(AEffect, realQualities) == 84, "realQualities");
VORN_VST_ASSERT(offsetof(AEffect, offQualities) == 88, "offQualities");
VORN_VST_ASSERT(offsetof(AEffect, ioRatio) == 92, "ioRatio");
VORN_VST_ASSERT(offsetof(AEffect, object) == 96, "object");
VORN_VST_ASSERT(offsetof(AEffect, user) == 104, "user");
VORN_VST_ASSERT(offsetof(AEffect, uniqueID) == 112, "uniqueID");
VORN_VST_ASSERT(offsetof(AEffect, version) == 116, "version");
VORN_VST_ASSERT(offsetof(AEffect, processReplacing) == 120, "processReplacing");
VORN_VST_ASSERT(offsetof(AEffect, processDoubleReplacing) == 128, "processDoubleReplacing");
VORN_VST_ASSERT(offsetof(AEffect, future) == 136, "future");
VORN_VST_ASSERT(sizeof(ERect) == 8, "ERect size");
VORN_VST_ASSERT(offsetof(ERect, left) == 2 && offsetof(ERect, bottom) == 4 &&
                    offsetof(ERect, right) == 6,
                "ERect fields");
VORN_VST_ASSERT(sizeof(VstEvent) == 32, "VstEvent size");
VORN_VST_ASSERT(sizeof(VstMidiEvent) == 32, "VstMidiEvent size");
VORN_VST_ASSERT(offsetof(VstMidiEvent, deltaFrames) == 8, "deltaFrames");
VORN_VST_ASSERT(offsetof(VstMidiEvent, midiData) == 24, "midiData");
VORN_VST_ASSERT(offsetof(VstMidiEvent, detune) == 28, "detune");
VORN_VST_ASSERT(offsetof(VstEvents, reserved) == 8, "VstEvents reserved");
VORN_VST_ASSERT(offsetof(VstEvents, events) == 16, "VstEvents events");
VORN_VST_ASSERT(sizeof(VstEvents) == 32, "VstEvents size");
VORN_VST_ASSERT(sizeof(VstKeyCode) == 8, "VstKeyCode size");
VORN_VST_ASSERT(sizeof(VstSpeakerProperties) == 112, "VstSpeakerProperties size");
VORN_VST_ASSERT(offsetof(VstSpeakerProperties, name) == 16, "speaker name");
VORN_VST_ASSERT(offsetof(VstSpeakerProperties, type) == 80, "speaker type");
VORN_VST_ASSERT(offsetof(VstSpeakerArrangement, speakers) == 8, "speakers");
VORN_VST_ASSERT(sizeof(VstSpeakerArrangement) == 904, "VstSpeakerArrangement size");
#undef VORN_VST_ASSERT
#endif
