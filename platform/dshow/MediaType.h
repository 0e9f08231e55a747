// Media types: the C-layout AM_MEDIA_TYPE, the owning CMediaType, and the wave formats.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/dshow/Guids.h"

// Wave format tags.
inline constexpr WORD WAVE_FORMAT_PCM = 0x0001;
inline constexpr WORD WAVE_FORMAT_DOLBY_AC3_SPDIF = 0x0092;
inline constexpr WORD WAVE_FORMAT_AC3 = 0x2000;
inline constexpr WORD WAVE_FORMAT_DTS = 0x2001;
inline constexpr WORD WAVE_FORMAT_EXTENSIBLE = 0xFFFE;

// Channel-mask bits of WAVEFORMATEXTENSIBLE.
inline constexpr DWORD SPEAKER_FRONT_LEFT = 0x1;
inline constexpr DWORD SPEAKER_FRONT_RIGHT = 0x2;
inline constexpr DWORD SPEAKER_FRONT_CENTER = 0x4;
inline constexpr DWORD SPEAKER_LOW_FREQUENCY = 0x8;
inline constexpr DWORD SPEAKER_BACK_LEFT = 0x10;
inline constexpr DWORD SPEAKER_BACK_RIGHT = 0x20;
inline constexpr DWORD SPEAKER_BACK_CENTER = 0x100;

#pragma pack(push, 1)
// 18 bytes, packed, little-endian as stored in files and format blocks.
struct WAVEFORMATEX
{
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize; // bytes of extension after these 18
};

// 40 bytes: WAVEFORMATEX with cbSize 22 and the extension.
struct WAVEFORMATEXTENSIBLE
{
    WAVEFORMATEX Format;
    union
    {
        WORD wValidBitsPerSample;
        WORD wSamplesPerBlock;
        WORD wReserved;
    } Samples;
    DWORD dwChannelMask;
    GUID SubFormat;
};
#pragma pack(pop)
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(WAVEFORMATEXTENSIBLE) == 40);

// The plain media type record passed between pins. The format block pbFormat (cbFormat bytes)
// is allocated with CoTaskMemAlloc and freed with FreeMediaType; pUnk is unused (null).
struct AM_MEDIA_TYPE
{
    GUID majortype;
    GUID subtype;
    BOOL bFixedSizeSamples;
    BOOL bTemporalCompression;
    ULONG lSampleSize;
    GUID formattype;
    IUnknown* pUnk;
    ULONG cbFormat;
    BYTE* pbFormat;
};

// Frees the format block (and releases pUnk) and clears both; the record itself stays.
void FreeMediaType(AM_MEDIA_TYPE& mt);
// FreeMediaType, then CoTaskMemFree of the record (one made by CreateMediaType). Null is fine.
void DeleteMediaType(AM_MEDIA_TYPE* mt);
// Deep copy into *dst (whose old contents are not freed). E_OUTOFMEMORY leaves no block.
HRESULT CopyMediaType(AM_MEDIA_TYPE* dst, const AM_MEDIA_TYPE* src);
// A CoTaskMemAlloc'd deep copy, or null when memory runs out; free with DeleteMediaType.
AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* src);

// An AM_MEDIA_TYPE that owns its format block: copies are deep, destruction frees it.
// Not thread-safe; one owner at a time.
class CMediaType : public AM_MEDIA_TYPE
{
public:
    // All GUIDs null, fixed-size samples of 1 byte, no format block.
    CMediaType();
    explicit CMediaType(const GUID* majorType);
    CMediaType(const AM_MEDIA_TYPE& other);
    CMediaType(const CMediaType& other);
    CMediaType& operator=(const AM_MEDIA_TYPE& other);
    CMediaType& operator=(const CMediaType& other);
    ~CMediaType();

    // Same types, same format type and identical format blocks.
    bool operator==(const CMediaType& other) const;
    bool operator!=(const CMediaType& other) const { return !(*this == other); }

    // Deep copy; E_OUTOFMEMORY when the format block cannot be allocated (type then empty).
    HRESULT Set(const AM_MEDIA_TYPE& other);
    // False when the major type is null.
    bool IsValid() const;

    const GUID* Type() const { return &majortype; }
    void SetType(const GUID* type) { majortype = *type; }
    const GUID* Subtype() const { return &subtype; }
    void SetSubtype(const GUID* type) { subtype = *type; }
    const GUID* FormatType() const { return &formattype; }
    void SetFormatType(const GUID* type) { formattype = *type; }

    BOOL IsFixedSize() const { return bFixedSizeSamples; }
    BOOL IsTemporalCompressed() const { return bTemporalCompression; }
    ULONG GetSampleSize() const { return bFixedSizeSamples ? lSampleSize : 0; }
    // Fixed-size samples of size bytes (0 means variable size).
    void SetSampleSize(ULONG size);
    void SetVariableSize() { bFixedSizeSamples = FALSE; }
    void SetTemporalCompression(BOOL compressed) { bTemporalCompression = compressed; }

    // The format block (null when none) and its size; valid until the block changes.
    BYTE* Format() const { return pbFormat; }
    ULONG FormatLength() const { return cbFormat; }
    // Copies length bytes into a new block; false (block unchanged) when memory runs out.
    BOOL SetFormat(const BYTE* format, ULONG length);
    // A new zero-filled block of length bytes replacing the old one; null when memory runs out.
    BYTE* AllocFormatBuffer(ULONG length);
    // Resizes keeping the common prefix (new bytes zero); null (block unchanged) on failure.
    BYTE* ReallocFormatBuffer(ULONG length);
    // Drops the format block.
    void ResetFormatBuffer();
    // Clears everything back to the default-constructed state.
    void InitMediaType();
};

// The wave format of a type, or null unless the format type is FORMAT_WaveFormatEx and the
// block holds at least the 18 bytes of WAVEFORMATEX. Valid while the block is unchanged.
const WAVEFORMATEX* waveFormatOf(const AM_MEDIA_TYPE& mt);
