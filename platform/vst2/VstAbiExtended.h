// The rest of the VST 2.4 binary interface that a general-purpose wrapper (JUCE) uses:
// time info, pin properties, the full speaker set, SysEx events and remaining constants.
#pragma once

#include "platform/vst2/VstAbi.h"

/* The interface version this header describes. A macro because wrappers use it outside any
 * namespace the header is included in. */
#ifndef kVstVersion
#define kVstVersion 2400
#endif

#ifdef __cplusplus
extern "C"
{
#endif

    /* Some wrappers name the host opcode enum by this name. */
    typedef enum AudioMasterOpcodes AudioMasterOpcodesX;

    /* Further host opcodes. */
    enum AudioMasterOpcodesExtended
    {
        audioMasterVendorSpecific = 35
    };

    /* Further dispatcher opcodes. */
    enum AEffectOpcodesExtended
    {
        effKeysRequired = 57,
        effGetCurrentMidiProgram = 63,
        effSetTotalSampleToProcess = 73
    };

    /* effSetProcessPrecision values. */
    enum VstProcessPrecision
    {
        kVstProcessPrecision32 = 0,
        kVstProcessPrecision64 = 1
    };

    /* Transport and musical position, returned by audioMasterGetTime. The host owns it; it is
     * valid until the next audioMasterGetTime call on the same thread. */
    typedef struct VstTimeInfo
    {
        double samplePos;
        double sampleRate;
        double nanoSeconds;
        double ppqPos;
        double tempo;
        double barStartPos;
        double cycleStartPos;
        double cycleEndPos;
        VstInt32 timeSigNumerator;
        VstInt32 timeSigDenominator;
        VstInt32 smpteOffset;
        VstInt32 smpteFrameRate; /* VstSmpteFrameRate */
        VstInt32 samplesToNextClock;
        VstInt32 flags; /* VstTimeInfoFlags */
    } VstTimeInfo;

    enum VstTimeInfoFlags
    {
        kVstTransportChanged = 1,
        kVstTransportPlaying = 1 << 1,
        kVstTransportCycleActive = 1 << 2,
        kVstTransportRecording = 1 << 3,
        kVstAutomationWriting = 1 << 6,
        kVstAutomationReading = 1 << 7,
        kVstNanosValid = 1 << 8,
        kVstPpqPosValid = 1 << 9,
        kVstTempoValid = 1 << 10,
        kVstBarsValid = 1 << 11,
        kVstCyclePosValid = 1 << 12,
        kVstTimeSigValid = 1 << 13,
        kVstSmpteValid = 1 << 14,
        kVstClockValid = 1 << 15
    };

    enum VstSmpteFrameRate
    {
        kVstSmpte24fps = 0,
        kVstSmpte25fps = 1,
        kVstSmpte2997fps = 2,
        kVstSmpte30fps = 3,
        kVstSmpte2997dfps = 4,
        kVstSmpte30dfps = 5,
        kVstSmpteFilm16mm = 6,
        kVstSmpteFilm35mm = 7,
        kVstSmpte239fps = 10,
        kVstSmpte249fps = 11,
        kVstSmpte599fps = 12,
        kVstSmpte60fps = 13
    };

    /* A SysEx message; sysexDump is owned by the sender and valid during the call. */
    typedef struct VstMidiSysexEvent
    {
        VstInt32 type;     /* kVstSysExType */
        VstInt32 byteSize; /* sizeof(VstMidiSysexEvent) */
        VstInt32 deltaFrames;
        VstInt32 flags;
        VstInt32 dumpBytes;
        VstIntPtr resvd1;
        char* sysexDump;
        VstIntPtr resvd2;
    } VstMidiSysexEvent;

    enum VstStringSizesExtended
    {
        kVstMaxLabelLen = 64,
        kVstMaxShortLabelLen = 8
    };

    /* effGetInputProperties / effGetOutputProperties answer. */
    typedef struct VstPinProperties
    {
        char label[kVstMaxLabelLen];
        VstInt32 flags; /* VstPinPropertiesFlags */
        VstInt32 arrangementType;
        char shortLabel[kVstMaxShortLabelLen];
        char future[48];
    } VstPinProperties;

    enum VstPinPropertiesFlags
    {
        kVstPinIsActive = 1 << 0,
        kVstPinIsStereo = 1 << 1,
        kVstPinUseSpeaker = 1 << 2
    };

    /* Speaker arrangement types beyond mono and stereo (numbered on from kSpeakerArrStereo). */
    enum VstSpeakerArrangementTypeExtended
    {
        kSpeakerArrUserDefined = -2,
        kSpeakerArrStereoSurround = 2,
        kSpeakerArrStereoCenter,
        kSpeakerArrStereoSide,
        kSpeakerArrStereoCLfe,
        kSpeakerArr30Cine,
        kSpeakerArr30Music,
        kSpeakerArr31Cine,
        kSpeakerArr31Music,
        kSpeakerArr40Cine,
        kSpeakerArr40Music,
        kSpeakerArr41Cine,
        kSpeakerArr41Music,
        kSpeakerArr50,
        kSpeakerArr51,
        kSpeakerArr60Cine,
        kSpeakerArr60Music,
        kSpeakerArr61Cine,
        kSpeakerArr61Music,
        kSpeakerArr70Cine,
        kSpeakerArr70Music,
        kSpeakerArr71Cine,
        kSpeakerArr71Music,
        kSpeakerArr80Cine,
        kSpeakerArr80Music,
        kSpeakerArr81Cine,
        kSpeakerArr81Music,
        kSpeakerArr102,
        kNumSpeakerArr
    };

    /* VstSpeakerProperties.type */
    enum VstSpeakerType
    {
        kSpeakerUndefined = 0x7fffffff,
        kSpeakerM = 0,
        kSpeakerL,
        kSpeakerR,
        kSpeakerC,
        kSpeakerLfe,
        kSpeakerLs,
        kSpeakerRs,
        kSpeakerLc,
        kSpeakerRc,
        kSpeakerS,
        kSpeakerCs = kSpeakerS,
        kSpeakerSl,
        kSpeakerSr,
        kSpeakerTm,
        kSpeakerTfl,
        kSpeakerTfc,
        kSpeakerTfr,
        kSpeakerTrl,
        kSpeakerTrc,
        kSpeakerTrr,
        kSpeakerLfe2
    };

#ifdef __cplusplus
}
#endif

#if defined(__x86_64__) && defined(__cplusplus)
static_assert(sizeof(VstTimeInfo) == 88, "VstTimeInfo size");
static_assert(offsetof(VstTimeInfo, timeSigNumerator) == 64, "VstTimeInfo signature");
static_assert(offsetof(VstTimeInfo, flags) == 84, "VstTimeInfo flags");
static_assert(sizeof(VstMidiSysexEvent) == 48, "VstMidiSysexEvent size");
static_assert(offsetof(VstMidiSysexEvent, sysexDump) == 32, "sysexDump");
static_assert(sizeof(VstPinProperties) == 128, "VstPinProperties size");
static_assert(offsetof(VstPinProperties, shortLabel) == 72, "shortLabel");
#endif
