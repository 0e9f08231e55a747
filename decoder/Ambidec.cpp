// The decoder filter.
#include "decoder/Ambidec.h"

#include "decoder/AmbidecPayload.h"
#include "decoder/AmbidecSettings.h"
#include "decoder/AudioSourceA52.h"
#include "decoder/AudioSourceDTS.h"
#include "platform/com/ComRuntime.h"

#include <cmath>
#include <new>

namespace
{
// One accepted major type and subtype. CheckInputType compares both against the same row, so a mix
// taken from two rows is refused: MPEG2_PES with DOLBY_AC3 passes, MPEG2_PES with WAVE_AC3 does
// not. A pair added here also belongs in kInputPinTypes of the module's setup data, which
// announces the same list.
struct TypePair
{
    const GUID* major;
    const GUID* sub;
};

// clang-format off
constexpr TypePair kInputTypes[] = {
    {&MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_DOLBY_AC3},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_WAVE_AC3},
    {&MEDIATYPE_DVD_ENCRYPTED_PACK, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_MPEG2_PACK, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_MPEG2_PES, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_DTS},
    {&MEDIATYPE_Audio, &MEDIASUBTYPE_WAVE_DTS},
};
// clang-format on

int clampGain(int dB)
{
    // Bounds the linear factor computed from the result to 0.1 (-20 dB) through 10 (+20 dB).
    return dB <= -20 ? -20 : (dB >= 20 ? 20 : dB);
}
} // namespace

// A constructor failure shows only in *phr: the object is still returned then, so the caller has
// to look at both the pointer and the code.
CUnknown* CAmbidec::CreateInstance(IUnknown* outer, HRESULT* phr)
{
    auto* filter = new (std::nothrow) CAmbidec(outer, phr);
    if (filter == nullptr && phr != nullptr)
        *phr = E_OUTOFMEMORY;
    return filter;
}

CAmbidec::CAmbidec(IUnknown* outer, HRESULT* phr)
    : CTransformFilter("Ambidec", outer, CLSID_Ambidec)
{
    HRESULT local = S_OK;
    // The pins write through phr, so a null argument is redirected to a local and the checks below
    // work either way.
    if (phr == nullptr)
        phr = &local;
    *phr = S_OK;
    // These defaults double as fallbacks for the registry reads further down.
    m_Settings.SpeakerMode = 1;
    m_Settings.VoiceExpand = 0;
    m_dbGain = 12;

    m_pInput = new (std::nothrow) CTransformInputPin("Ambidec input", this, phr, "In");
    if (m_pInput == nullptr)
    {
        *phr = E_OUTOFMEMORY;
        // Each early return leaves m_bConstructed false, which keeps the destructor from storing
        // the defaults over the user's values.
        return;
    }
    if (FAILED(*phr))
        return;
    m_pOutput = new (std::nothrow) CTransformOutputPin("Ambidec output", this, phr, "Out");
    if (m_pOutput == nullptr || FAILED(*phr))
    {
        if (m_pOutput == nullptr)
            *phr = E_OUTOFMEMORY;
        delete m_pOutput;
        m_pOutput = nullptr;
        delete m_pInput;
        m_pInput = nullptr;
        return;
    }

    // The current value is passed as the default too, so a missing or mistyped registry entry
    // leaves the member unchanged.
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "SpeakerMode", &m_Settings.SpeakerMode,
                     m_Settings.SpeakerMode);
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "VoiceExpand", &m_Settings.VoiceExpand,
                     m_Settings.VoiceExpand);
    ReadSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "dbGain", &m_dbGain, m_dbGain);
    // The registry may hold any number, so it is clamped before the factor is derived: a stored 40
    // becomes 20 dB, factor 10.
    m_dbGain = clampGain(m_dbGain);
    m_Settings.GainFactor = std::pow(10.0, m_dbGain / 20.0);
    // Set last, once the settings hold what was loaded; from here on the destructor may write them
    // back.
    m_bConstructed = true;
}

CAmbidec::~CAmbidec()
{
    delete m_pSource;
    m_pSource = nullptr;
    // an object that never finished construction must not overwrite the stored settings
    if (m_bConstructed)
    {
        // Negative numbers survive the unsigned cast: a gain of -5 is stored as 0xFFFFFFFB, and
        // ReadSettingDword casts it back to -5.
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "SpeakerMode",
                          static_cast<DWORD>(m_Settings.SpeakerMode));
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "VoiceExpand",
                          static_cast<DWORD>(m_Settings.VoiceExpand));
        WriteSettingDword(HKEY_CURRENT_USER, kAmbidecSettingsKey, "dbGain",
                          static_cast<DWORD>(m_dbGain));
    }
}

// Answers for the two interfaces this class adds and leaves the rest to the base class. The casts
// matter because each interface is a separate base subobject with its own address.
HRESULT CAmbidec::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IAmbidec)
        return GetInterface(static_cast<IAmbidec*>(this), ppv);
    if (riid == IID_ISpecifyPropertyPages)
        return GetInterface(static_cast<ISpecifyPropertyPages*>(this), ppv);
    return CTransformFilter::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CAmbidec::CheckInputType(const CMediaType* in)
{
    for (const TypePair& t : kInputTypes)
        if (*in->Type() == *t.major && *in->Subtype() == *t.sub)
            return S_OK;
    return VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CAmbidec::CheckTransform(const CMediaType* in, const CMediaType* out)
{
    // The output must be described by a wave format with 16-bit samples, which holds for PCM and
    // for bursts alike. An empty format block passes without the bit check.
    if (*out->FormatType() != FORMAT_WaveFormatEx)
        return VFW_E_TYPE_NOT_ACCEPTED;
    if (out->FormatLength() != 0)
    {
        // bits per sample lie in bytes 14-15; a shorter block cannot say 16 bits
        if (out->FormatLength() < 16 || out->Format() == nullptr)
            return VFW_E_TYPE_NOT_ACCEPTED;
        const BYTE* f = out->Format();
        // The field is little-endian and is put together from single bytes, so the block needs no
        // alignment: 0x10, 0x00 gives 16.
        if ((f[14] | (f[15] << 8)) != 16)
            return VFW_E_TYPE_NOT_ACCEPTED;
    }
    return CheckInputType(in);
}

HRESULT CAmbidec::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    if (!m_pInput->IsConnected())
        return E_UNEXPECTED;
    // Overrides whatever downstream asked for: 10 buffers of 0xC000 (49152) bytes. DecodePayload
    // takes a fresh buffer for each decode call, so one input sample can use several.
    props->cBuffers = kOutputBuffers;
    props->cbBuffer = kOutputBufferBytes;
    ALLOCATOR_PROPERTIES actual{};
    const HRESULT hr = allocator->SetProperties(props, &actual);
    if (FAILED(hr))
        return hr;
    // SetProperties may succeed and still grant less than requested, so the granted values are
    // checked as well.
    if (actual.cBuffers < kOutputBuffers || actual.cbBuffer < kOutputBufferBytes)
        return E_FAIL;
    return S_OK;
}

HRESULT CAmbidec::GetMediaType(int position, CMediaType* type)
{
    CAutoLock lock(&m_Lock);
    // The offered type comes from the source, which exists only after an input type has been set.
    // Just position 0 is filled, with the source's current format.
    if (!m_pInput->IsConnected() || m_pSource == nullptr)
        return VFW_S_NO_MORE_ITEMS;
    if (position < 0)
        return E_INVALIDARG;
    if (position > 0)
        return VFW_S_NO_MORE_ITEMS;
    return type->Set(*m_pSource->GetMediaType());
}

void CAmbidec::CopyWaveHeader(const CMediaType* type, WAVEFORMATEX* header)
{
    // only the bytes the block really holds; the rest stays zero
    WAVEFORMATEX h{};
    // A 40-byte extensible block is cut to its leading WAVEFORMATEX, and a 16-byte PCM block
    // leaves cbSize at zero.
    ULONG n = type->FormatLength();
    if (n > sizeof h)
        n = sizeof h;
    if (type->Format() != nullptr && n > 0)
        std::memcpy(&h, type->Format(), n);
    *header = h;
}

// For the output pin this only records the header that DeliverOutput uses for time stamps. For the
// input pin it replaces the audio source, and with it any partly collected frame.
HRESULT CAmbidec::SetMediaType(PIN_DIRECTION direction, const CMediaType* type)
{
    CAutoLock lock(&m_Lock);
    if (direction == PINDIR_OUTPUT)
    {
        if (type->FormatLength() != 0 && type->Format() != nullptr)
            CopyWaveHeader(type, &m_OutputFormat);
        return S_OK;
    }
    // The old source goes first, so a failure below leaves m_pSource null; Transform, EndOfStream
    // and GetMediaType all test for that.
    delete m_pSource;
    m_pSource = nullptr;
    const GUID& sub = *type->Subtype();
    if (sub == MEDIASUBTYPE_DOLBY_AC3 || sub == MEDIASUBTYPE_WAVE_AC3)
        m_pSource = new (std::nothrow) CAudioSourceA52();
    else if (sub == MEDIASUBTYPE_DTS || sub == MEDIASUBTYPE_WAVE_DTS)
        m_pSource = new (std::nothrow) CAudioSourceDTS();
    else
        return E_FAIL;
    if (m_pSource == nullptr)
        return E_UNEXPECTED;
    // Cleared first, so that an input without a wave header passes zeros to Init instead of the
    // previous stream's numbers.
    m_InputFormat = WAVEFORMATEX{};
    if (*type->FormatType() == FORMAT_WaveFormatEx)
        CopyWaveHeader(type, &m_InputFormat);
    // Tells FindPayload whether pack and PES headers may be present; the plain audio major type
    // has none to strip.
    m_bContainerInput = *type->Type() != MEDIATYPE_Audio;
    m_tNext = -1;
    m_pSource->Init(static_cast<int>(m_InputFormat.nSamplesPerSec), m_InputFormat.wBitsPerSample,
                    m_InputFormat.nChannels);
    return S_OK;
}

bool CAmbidec::IsOutputTypeAccepted(const CMediaType* type)
{
    if (m_pOutput == nullptr || !m_pOutput->IsConnected())
        return true;
    // ConnectedTo hands back a counted reference, released before the function returns.
    IPin* connected = nullptr;
    if (FAILED(m_pOutput->ConnectedTo(&connected)) || connected == nullptr)
        return false;
    bool accepted = false;
    bool asked = false;
    IPinConnection* dynamic = nullptr;
    if (SUCCEEDED(
            connected->QueryInterface(IID_IPinConnection, reinterpret_cast<void**>(&dynamic))) &&
        dynamic != nullptr)
    {
        // Only S_OK counts as a yes, because S_FALSE is a success code that means refusal.
        asked = dynamic->DynamicQueryAccept(type) == S_OK;
        accepted = asked;
        dynamic->Release();
    }
    if (!asked)
        accepted = connected->QueryAccept(type) == S_OK;
    connected->Release();
    return accepted;
}

// Runs with m_Lock held, through DecodePayload. On return *start has moved to the end of this
// sample, so the next one from the same input follows without a gap.
void CAmbidec::DeliverOutput(IMediaSample* out, int bytes, bool formatChanged,
                             REFERENCE_TIME* start, bool* discontinuity)
{
    if (formatChanged)
    {
        // A copy, because the source rebuilds its own type object in place at the next format
        // change.
        CMediaType type(*m_pSource->GetMediaType());
        if (IsOutputTypeAccepted(&type))
        {
            BeginFlush();
            EndFlush();
            // A type attached to a sample tells the downstream filter that the new format applies
            // from this sample on.
            out->SetMediaType(&type);
            // time stamps follow the new layout and rate from this sample on
            CopyWaveHeader(&type, &m_OutputFormat);
        }
        else
            m_Settings.SpeakerMode = 1; // the next frames come as stereo
    }

    const LONGLONG rate = m_OutputFormat.nSamplesPerSec;
    const LONGLONG channels = m_OutputFormat.nChannels;
    LONGLONG duration = -1;
    if (rate > 0)
    {
        // Timing mode 0 counts 1536 samples per output whatever its byte size, in 100 ns units: at
        // 48000 Hz, 15360000000 / 48000 = 320000, or 32 ms. Other modes derive the time from the
        // bytes: 2048 bytes of stereo are 512 sample frames, or 106666 units at 48000 Hz.
        if (m_pSource->GetTimingMode() == 0)
            duration = 15360000000LL / rate;
        else if (channels > 0)
            duration = (bytes / (2 * channels)) * UNITS / rate;
    }
    // Without a valid start or rate the sample goes out unstamped, and *start keeps its value.
    if (*start < 0 || duration < 0)
        out->SetTime(nullptr, nullptr);
    else
    {
        REFERENCE_TIME stop = *start + duration;
        out->SetTime(start, &stop);
        *start = stop;
    }
    // Cleared after use, so only the first output made from an input sample carries the mark.
    if (*discontinuity)
    {
        out->SetDiscontinuity(TRUE);
        *discontinuity = false;
    }
    out->SetSyncPoint(TRUE);
    out->SetActualDataLength(bytes);
    out->SetMediaTime(nullptr, nullptr);
    m_pOutput->Deliver(out);
}

void CAmbidec::DecodePayload(const BYTE* payload, int length, REFERENCE_TIME* start,
                             bool* discontinuity)
{
    static const BYTE none = 0;
    int consumed = 0;
    const bool drain = length == 0;
    // Each pass asks for one output sample and makes one Decode call, which reports how much input
    // it took. A drain has no input to use up and therefore leaves after a single pass.
    while (consumed < length || drain)
    {
        IMediaSample* out = nullptr;
        // Failure here, as when the graph stops or flushes, abandons the rest of the payload.
        if (FAILED(m_pOutput->GetDeliveryBuffer(&out, nullptr, nullptr, 0)) || out == nullptr)
            break;
        BYTE* buffer = nullptr;
        out->GetPointer(&buffer);
        int outputBytes = 0;
        bool formatChanged = false;
        const int taken = m_pSource->Decode(
            &m_Settings, drain ? &none : payload + consumed, drain ? 0 : length - consumed,
            reinterpret_cast<int16_t*>(buffer), out->GetSize(), &outputBytes, &formatChanged);
        consumed += taken > 0 ? taken : 0;
        if (outputBytes > 0 && outputBytes <= out->GetSize())
            DeliverOutput(out, outputBytes, formatChanged, start, discontinuity);
        // Drops this function's reference on each pass, delivered or not; a kept one would drain
        // the pool of buffers.
        out->Release();
        if (drain || (taken <= 0 && outputBytes <= 0))
            break; // a source that takes nothing and gives nothing would loop forever
    }
}

// Output is delivered from inside DecodePayload, since one input may give none or several samples.
// S_FALSE then tells the base class that it has nothing of its own to send.
HRESULT CAmbidec::Transform(IMediaSample* in, IMediaSample*)
{
    CAutoLock lock(&m_Lock);

    AM_MEDIA_TYPE* inband = nullptr;
    if (in->GetMediaType(&inband) == S_OK && inband != nullptr)
    {
        // Copied before the sample's structure is freed.
        CMediaType type(*inband);
        DeleteMediaType(inband);
        if (CheckInputType(&type) != S_OK)
            return VFW_E_INVALIDMEDIATYPE;
        // The pin passes the type on to this filter's SetMediaType, which takes m_Lock again; that
        // works because a critical section may be re-entered by its owner.
        m_pInput->SetMediaType(&type);
    }
    bool discontinuity = in->IsDiscontinuity() == S_OK;

    BYTE* data = nullptr;
    const HRESULT hr = in->GetPointer(&data);
    if (FAILED(hr))
        return hr;
    const LONG length = in->GetActualDataLength();
    if (data == nullptr || length <= 0 || m_pSource == nullptr)
        return S_FALSE;

    const PayloadSpan payload = FindPayload(data, length, m_bContainerInput);
    REFERENCE_TIME start = -1;
    REFERENCE_TIME stop = 0;
    const HRESULT t = in->GetTime(&start, &stop);
    // A missing stop time is fine, because durations are computed from the output. Any other
    // result means there is no usable start.
    if (t != S_OK && t != VFW_S_NO_STOP_TIME)
        start = -1;
    if (payload.length > 0)
        DecodePayload(data + payload.offset, payload.length, &start, &discontinuity);
    // Either the end of the last stamped output or, if nothing came out, this input's own start;
    // EndOfStream uses it for the final frame.
    m_tNext = start;
    return S_FALSE;
}

// The source holds back a frame completed by the very last input bytes, so it is drained before
// end of stream goes downstream. The inner block frees m_Lock before the base class call.
HRESULT CAmbidec::EndOfStream()
{
    {
        CAutoLock lock(&m_Lock);
        if (m_pSource != nullptr && m_pOutput->IsConnected())
        {
            bool discontinuity = false;
            REFERENCE_TIME start = m_tNext;
            DecodePayload(nullptr, 0, &start, &discontinuity);
            m_tNext = -1;
        }
    }
    return CTransformFilter::EndOfStream();
}

// The caller holds m_Lock. The dB value and the factor change together, so GetGain and the decoder
// agree: 25 is stored as 20 with factor 10, and 6 gives about 1.995.
void CAmbidec::SetGainLocked(int dB)
{
    if (dB == m_dbGain)
        return;
    m_dbGain = clampGain(dB);
    m_Settings.GainFactor = std::pow(10.0, m_dbGain / 20.0);
}

HRESULT CAmbidec::SetSpeakerMode(int mode)
{
    CAutoLock lock(&m_Lock);
    // Takes effect with the next decoded frame, as the lock keeps it out of a running Transform.
    // Mode 5 makes DecodeStream build bursts instead of PCM. The registry is written only in the
    // destructor.
    m_Settings.SpeakerMode = mode;
    return S_OK;
}

HRESULT CAmbidec::GetSpeakerMode(int* mode)
{
    if (mode == nullptr)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    *mode = m_Settings.SpeakerMode;
    return S_OK;
}

HRESULT CAmbidec::SetGain(int dB)
{
    CAutoLock lock(&m_Lock);
    SetGainLocked(dB);
    return S_OK;
}

HRESULT CAmbidec::GetGain(int* dB)
{
    if (dB == nullptr)
        return E_POINTER;
    CAutoLock lock(&m_Lock);
    *dB = m_dbGain;
    return S_OK;
}

HRESULT CAmbidec::GetPages(CAUUID* pages)
{
    if (pages == nullptr)
        return E_POINTER;
    pages->cElems = 1;
    // The caller frees this array with CoTaskMemFree, so it has to come from the COM task
    // allocator.
    pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(sizeof(GUID)));
    if (pages->pElems == nullptr)
    {
        pages->cElems = 0;
        return E_OUTOFMEMORY;
    }
    pages->pElems[0] = CLSID_DTSProperties;
    return S_OK;
}
