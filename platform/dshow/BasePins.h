// Base pins: connection and type negotiation, input transport, output allocator choice.
#pragma once

#include "platform/com/CUnknown.h"
#include "platform/dshow/CritSec.h"
#include "platform/dshow/Interfaces.h"

#include <string>

class CBaseFilter;

// A pin of a CBaseFilter. It answers QueryInterface itself but its references count on the
// filter, so a pin lives as long as its filter. Connection calls take the filter lock.
class CBasePin : public CUnknown, public IPin
{
public:
    DECLARE_IUNKNOWN

    // name: debug label; pinName: the id QueryId answers. filter and lock outlive the pin.
    CBasePin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
             const char* pinName, PIN_DIRECTION direction);
    ~CBasePin() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // A pin has its own interfaces but counts on its filter.
    ULONG NonDelegatingAddRef() override;
    ULONG NonDelegatingRelease() override;

    HRESULT Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override;
    HRESULT ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override;
    HRESULT Disconnect() override;
    HRESULT ConnectedTo(IPin** pin) override;
    HRESULT ConnectionMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT QueryDirection(PIN_DIRECTION* direction) override;
    HRESULT QueryId(const char** id) override;
    HRESULT QueryAccept(const AM_MEDIA_TYPE* type) override;
    HRESULT GetMediaTypeAt(int index, AM_MEDIA_TYPE* type) override;
    HRESULT EndOfStream() override { return S_OK; }
    HRESULT BeginFlush() override = 0;
    HRESULT EndFlush() override = 0;
    // Records the segment; derived pins pass it on.
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

    // S_OK when this pin can take the type.
    virtual HRESULT CheckMediaType(const CMediaType* type) = 0;
    // Preferred type number position: S_OK, VFW_S_NO_MORE_ITEMS past the end, E_INVALIDARG
    // for a negative position. The base offers none.
    virtual HRESULT GetMediaType(int position, CMediaType* type);
    // Records the connection type.
    virtual HRESULT SetMediaType(const CMediaType* type);
    // Checks the direction of the other pin (VFW_E_INVALID_DIRECTION-like E_INVALIDARG).
    virtual HRESULT CheckConnect(IPin* pin);
    virtual HRESULT BreakConnect() { return S_OK; }
    virtual HRESULT CompleteConnect(IPin*) { return S_OK; }
    // Stopped -> paused, and back.
    virtual HRESULT Active() { return S_OK; }
    virtual HRESULT Inactive() { return S_OK; }

    bool IsConnected() const { return m_Connected != nullptr; }
    IPin* GetConnected() const { return m_Connected; }
    const CMediaType& CurrentMediaType() const { return m_mt; }
    const std::string& PinName() const { return m_pinName; }
    bool IsStopped() const;

protected:
    // Tries one complete type with receivePin (output side of Connect).
    HRESULT AttemptConnection(IPin* receivePin, const CMediaType* type);

    CBaseFilter* m_pFilter;
    CCritSec* m_pLock;
    IPin* m_Connected = nullptr;
    CMediaType m_mt;
    PIN_DIRECTION m_dir;
    std::string m_pinName;
    REFERENCE_TIME m_tStart = 0;
    REFERENCE_TIME m_tStop = 0;
    double m_dRate = 1.0;
};

// An input pin that receives samples through IMemInputPin.
class CBaseInputPin : public CBasePin, public IMemInputPin
{
public:
    DECLARE_IUNKNOWN

    CBaseInputPin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                  const char* pinName);
    ~CBaseInputPin() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    HRESULT GetAllocator(IMemAllocator** allocator) override;
    HRESULT NotifyAllocator(IMemAllocator* allocator, BOOL readOnly) override;
    HRESULT GetAllocatorRequirements(ALLOCATOR_PROPERTIES* props) override;
    // Checks the streaming state (VFW_E_WRONG_STATE stopped, S_FALSE flushing,
    // VFW_E_SAMPLE_REJECTED_EOS after end of stream) and an in-band type: a type the pin's
    // CheckMediaType refuses gives VFW_E_INVALIDMEDIATYPE. Derived pins process the sample
    // when it returns S_OK.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    HRESULT BreakConnect() override;
    HRESULT Inactive() override;

    bool IsFlushing() const { return m_bFlushing; }
    // Same checks as Receive without a sample.
    HRESULT CheckStreaming();

protected:
    IMemAllocator* m_pAllocator = nullptr;
    bool m_bReadOnly = false;
    bool m_bFlushing = false;
    bool m_bAtEndOfStream = false;
};

// An output pin that delivers into the connected pin's IMemInputPin.
class CBaseOutputPin : public CBasePin
{
public:
    CBaseOutputPin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                   const char* pinName);
    ~CBaseOutputPin() override;

    // Asks the other pin for IMemInputPin (E_NOINTERFACE without).
    HRESULT CheckConnect(IPin* pin) override;
    HRESULT CompleteConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    // Commit and decommit the allocator.
    HRESULT Active() override;
    HRESULT Inactive() override;

    // Output pins receive no stream calls.
    HRESULT EndOfStream() override { return E_UNEXPECTED; }
    HRESULT BeginFlush() override { return E_UNEXPECTED; }
    HRESULT EndFlush() override { return E_UNEXPECTED; }

    // Sets the allocator's properties for this connection.
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    // The downstream pin's allocator when it offers one, else a CMemAllocator; sized by
    // DecideBufferSize and announced with NotifyAllocator.
    virtual HRESULT DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator);

    // An empty sample (one reference for the caller); VFW_E_NO_ALLOCATOR when unconnected.
    virtual HRESULT GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                      REFERENCE_TIME* stop, DWORD flags);
    // Hands a sample to the connected pin; the caller keeps (and releases) its reference.
    virtual HRESULT Deliver(IMediaSample* sample);
    virtual HRESULT DeliverEndOfStream();
    virtual HRESULT DeliverBeginFlush();
    virtual HRESULT DeliverEndFlush();
    virtual HRESULT DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

protected:
    IMemAllocator* m_pAllocator = nullptr;
    IMemInputPin* m_pInputPin = nullptr;
};
