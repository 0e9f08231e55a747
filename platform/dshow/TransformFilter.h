// A one-input, one-output filter base whose Receive hands each input sample to Transform.
#pragma once

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/BasePins.h"

class CTransformFilter;

// The input pin: checks types with the filter, forwards samples, flushing and end of stream.
class CTransformInputPin : public CBaseInputPin
{
public:
    CTransformInputPin(const char* name, CTransformFilter* filter, HRESULT* phr,
                       const char* pinName);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pin) override;
    // The filter's CheckInputType (and CheckTransform against a connected output).
    HRESULT CheckMediaType(const CMediaType* type) override;
    // Records the type, then the filter's SetMediaType for the input.
    HRESULT SetMediaType(const CMediaType* type) override;
    // Under the filter's receive lock: the base checks, then the filter's Receive.
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;
    HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override;

protected:
    CTransformFilter* m_pTransformFilter;
};

// The output pin: offers the filter's types and lets it size the buffers.
class CTransformOutputPin : public CBaseOutputPin
{
public:
    CTransformOutputPin(const char* name, CTransformFilter* filter, HRESULT* phr,
                        const char* pinName);

    HRESULT CheckConnect(IPin* pin) override;
    HRESULT BreakConnect() override;
    HRESULT CompleteConnect(IPin* pin) override;
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override;
    // E_UNEXPECTED until the input is connected, then the filter's CheckTransform.
    HRESULT CheckMediaType(const CMediaType* type) override;
    HRESULT SetMediaType(const CMediaType* type) override;
    // VFW_S_NO_MORE_ITEMS until the input is connected, then the filter's GetMediaType.
    HRESULT GetMediaType(int position, CMediaType* type) override;

protected:
    CTransformFilter* m_pTransformFilter;
};

// Derived filters implement the type checks, buffer sizing, output types and Transform.
// m_csFilter guards state and connections; m_csReceive is held around every Receive and
// EndOfStream on the streaming thread.
class CTransformFilter : public CBaseFilter
{
public:
    CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid);
    // Deletes the pins.
    ~CTransformFilter() override;

    int GetPinCount() override { return 2; }
    // Creates the pins on first use unless the derived constructor made them.
    CBasePin* GetPin(int n) override;

    HRESULT Stop() override;
    HRESULT Pause() override;

    virtual HRESULT CheckInputType(const CMediaType* in) = 0;
    virtual HRESULT CheckTransform(const CMediaType* in, const CMediaType* out) = 0;
    virtual HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) = 0;
    virtual HRESULT GetMediaType(int position, CMediaType* type) = 0;

    // in -> out; S_OK delivers out, S_FALSE drops it, a failure is returned from Receive.
    virtual HRESULT Transform(IMediaSample* in, IMediaSample* out);
    virtual HRESULT StartStreaming() { return S_OK; }
    virtual HRESULT StopStreaming() { return S_OK; }
    virtual HRESULT SetMediaType(PIN_DIRECTION, const CMediaType*) { return S_OK; }
    virtual HRESULT CheckConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    virtual HRESULT BreakConnect(PIN_DIRECTION) { return S_OK; }
    virtual HRESULT CompleteConnect(PIN_DIRECTION, IPin*) { return S_OK; }
    // Gets an output sample carrying the input's times and flags, calls Transform, and
    // delivers or drops the output as Transform says.
    virtual HRESULT Receive(IMediaSample* sample);
    // Pass downstream through the output pin.
    virtual HRESULT EndOfStream();
    virtual HRESULT BeginFlush();
    virtual HRESULT EndFlush();
    virtual HRESULT NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate);

    CTransformInputPin* InputPin() const { return m_pInput; }
    CTransformOutputPin* OutputPin() const { return m_pOutput; }

protected:
    HRESULT InitializeOutputSample(IMediaSample* sample, IMediaSample** out);

    CCritSec m_csFilter;
    CCritSec m_csReceive;
    CTransformInputPin* m_pInput = nullptr;
    CTransformOutputPin* m_pOutput = nullptr;
    bool m_bSampleSkipped = false;

    friend class CTransformInputPin;
    friend class CTransformOutputPin;
};
