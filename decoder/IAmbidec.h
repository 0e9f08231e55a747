// The decoder filter's identifiers and its private settings interface.
#pragma once

#include "platform/com/ComTypes.h"

// clang-format off
inline constexpr CLSID CLSID_Ambidec{0x4BAFB1ED, 0xC690, 0x49D2, {0x8D, 0x69, 0xE7, 0xB2, 0x14, 0x3A, 0x3F, 0xD9}};
inline constexpr IID IID_IAmbidec{0x4BAFB1EC, 0xC690, 0x49D2, {0x8D, 0x69, 0xE7, 0xB2, 0x14, 0x3A, 0x3F, 0xD9}};
inline constexpr CLSID CLSID_DTSProperties{0x4BAFB1EB, 0xC690, 0x49D2, {0x8D, 0x69, 0xE7, 0xB2, 0x14, 0x3A, 0x3F, 0xD9}};
// clang-format on

// Speaker mode and gain of a decoder filter object. Any thread; the setters wait while an
// input sample is being decoded, so a change applies between two samples.
class IAmbidec : public IUnknown
{
public:
    // 0 mono, 1 stereo, 2 Dolby Surround, 3 quadro, 4 5.1, 5 S/PDIF. Stored as given; modes
    // outside 0-5 decode as stereo. Takes effect with the next frame.
    virtual HRESULT SetSpeakerMode(int mode) = 0;
    // E_POINTER for null.
    virtual HRESULT GetSpeakerMode(int* mode) = 0;
    // Gain in whole dB, clamped to -20..20.
    virtual HRESULT SetGain(int dB) = 0;
    // E_POINTER for null.
    virtual HRESULT GetGain(int* dB) = 0;

protected:
    ~IAmbidec() = default;
};
