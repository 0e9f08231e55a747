// The AC-3/DTS decoder filter: strips container headers, feeds an audio source and delivers
// PCM or IEC 61937 bursts with time stamps and dynamic format changes.
#pragma once

#include "decoder/AudioSource.h"
#include "decoder/IAmbidec.h"
#include "platform/dshow/TransformFilter.h"

class CAmbidec final : public CTransformFilter, public IAmbidec, public ISpecifyPropertyPages
{
public:
    DECLARE_IUNKNOWN

    // Class-factory creation: E_OUTOFMEMORY in *phr and null when allocation fails.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // Writes the settings back to the registry (only for a fully constructed object).
    ~CAmbidec() override;

    HRESULT Transform(IMediaSample* in, IMediaSample* out) override;
    HRESULT CheckInputType(const CMediaType* in) override;
    HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    HRESULT GetMediaType(int position, CMediaType* type) override;
    HRESULT SetMediaType(PIN_DIRECTION direction, const CMediaType* type) override;
    // Delivers a frame completed by the last input bytes, then passes end of stream on.
    HRESULT EndOfStream() override;

    HRESULT SetSpeakerMode(int mode) override;
    HRESULT GetSpeakerMode(int* mode) override;
    HRESULT SetGain(int dB) override;
    HRESULT GetGain(int* dB) override;

    HRESULT GetPages(CAUUID* pages) override;

    // True when downstream takes the type now (IPinConnection, else QueryAccept), or when the
    // output is not connected.
    bool IsOutputTypeAccepted(const CMediaType* type);

    static constexpr int kOutputBuffers = 10;
    static constexpr int kOutputBufferBytes = 0xC000;

private:
    CAmbidec(IUnknown* outer, HRESULT* phr);

    // Decodes payload from the source into output samples until it is used up (length 0:
    // only a frame completed earlier). start is the running time stamp (-1 for none).
    void DecodePayload(const BYTE* payload, int length, REFERENCE_TIME* start, bool* discontinuity);
    // Time-stamps and delivers one filled output sample.
    void DeliverOutput(IMediaSample* out, int bytes, bool formatChanged, REFERENCE_TIME* start,
                       bool* discontinuity);
    void SetGainLocked(int dB);
    static void CopyWaveHeader(const CMediaType* type, WAVEFORMATEX* header);

    WAVEFORMATEX m_InputFormat{};
    WAVEFORMATEX m_OutputFormat{};
    DecoderSettings m_Settings;
    int m_dbGain = 12;
    CCritSec m_Lock;
    CAudioSource* m_pSource = nullptr;
    bool m_bContainerInput = false;
    REFERENCE_TIME m_tNext = -1; // where the next output after end of input would start
    bool m_bConstructed = false;
};
