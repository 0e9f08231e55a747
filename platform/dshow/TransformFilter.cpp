// Transform filter base and its two pins.
#include "platform/dshow/TransformFilter.h"

#include <new>

// Carries samples from an input pin through Transform to an output pin, and lets a derived filter
// take part in each connection step. The pins mostly combine a base-class call with a call to the
// filter. A sample enters at the input pin's Receive, which holds m_csReceive while the filter's
// Receive gets an output buffer, transforms into it and delivers it. Flushes take m_csFilter
// instead. Stop needs both locks and takes m_csFilter first. The input must be connected before
// the output, because output types are checked against the input's current type.
CTransformInputPin::CTransformInputPin(const char* name, CTransformFilter* filter, HRESULT* phr,
                                       const char* pinName)
    : CBaseInputPin(name, filter, &filter->m_csFilter, phr, pinName), m_pTransformFilter(filter)
{
}

HRESULT CTransformInputPin::CheckConnect(IPin* pin)
{
    const HRESULT hr = m_pTransformFilter->CheckConnect(PINDIR_INPUT, pin);
    return FAILED(hr) ? hr : CBaseInputPin::CheckConnect(pin);
}

HRESULT CTransformInputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_INPUT);
    return CBaseInputPin::BreakConnect();
}

HRESULT CTransformInputPin::CompleteConnect(IPin* pin)
{
    const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_INPUT, pin);
    return FAILED(hr) ? hr : CBaseInputPin::CompleteConnect(pin);
}

// Anything but S_OK from the filter, S_FALSE included, ends the check and is returned as it is.
HRESULT CTransformInputPin::CheckMediaType(const CMediaType* type)
{
    HRESULT hr = m_pTransformFilter->CheckInputType(type);
    if (hr != S_OK)
        return hr;
    // With the output already connected, a new input type must also convert to the output's
    // current type, or the existing connection would be left with a pair the filter cannot handle.
    CTransformOutputPin* out = m_pTransformFilter->m_pOutput;
    if (out != nullptr && out->IsConnected())
        hr = m_pTransformFilter->CheckTransform(type, &out->CurrentMediaType());
    return hr;
}

HRESULT CTransformInputPin::SetMediaType(const CMediaType* type)
{
    const HRESULT hr = CBaseInputPin::SetMediaType(type);
    return FAILED(hr) ? hr : m_pTransformFilter->SetMediaType(PINDIR_INPUT, type);
}

HRESULT CTransformInputPin::Receive(IMediaSample* sample)
{
    CAutoLock lock(&m_pTransformFilter->m_csReceive);
    // S_FALSE is a success code, yet it must stop the sample here too. A FAILED test would let it
    // through to the filter.
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    return m_pTransformFilter->Receive(sample);
}

HRESULT CTransformInputPin::EndOfStream()
{
    CAutoLock lock(&m_pTransformFilter->m_csReceive);
    const HRESULT hr = CBaseInputPin::EndOfStream();
    if (hr != S_OK)
        return hr;
    return m_pTransformFilter->EndOfStream();
}

// Does not take m_csReceive: a Receive in progress holds that lock and may be blocked downstream,
// so waiting for it could hold up the very flush that is to release it.
HRESULT CTransformInputPin::BeginFlush()
{
    CAutoLock lock(&m_pTransformFilter->m_csFilter);
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    // The input pin enters its flushing state before the flush travels downstream; EndFlush goes
    // the other way and reopens this pin last.
    CBaseInputPin::BeginFlush();
    return m_pTransformFilter->BeginFlush();
}

HRESULT CTransformInputPin::EndFlush()
{
    CAutoLock lock(&m_pTransformFilter->m_csFilter);
    if (!IsConnected())
        return VFW_E_NOT_CONNECTED;
    const HRESULT hr = m_pTransformFilter->EndFlush();
    CBaseInputPin::EndFlush();
    return hr;
}

HRESULT CTransformInputPin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    CBasePin::NewSegment(start, stop, rate);
    return m_pTransformFilter->NewSegment(start, stop, rate);
}

CTransformOutputPin::CTransformOutputPin(const char* name, CTransformFilter* filter, HRESULT* phr,
                                         const char* pinName)
    : CBaseOutputPin(name, filter, &filter->m_csFilter, phr, pinName), m_pTransformFilter(filter)
{
}

// Here the base check runs before the filter's, the reverse of the input pin's order.
HRESULT CTransformOutputPin::CheckConnect(IPin* pin)
{
    CTransformInputPin* in = m_pTransformFilter->m_pInput;
    if (in == nullptr || !in->IsConnected())
        return E_UNEXPECTED;
    const HRESULT hr = CBaseOutputPin::CheckConnect(pin);
    return FAILED(hr) ? hr : m_pTransformFilter->CheckConnect(PINDIR_OUTPUT, pin);
}

HRESULT CTransformOutputPin::BreakConnect()
{
    m_pTransformFilter->BreakConnect(PINDIR_OUTPUT);
    return CBaseOutputPin::BreakConnect();
}

HRESULT CTransformOutputPin::CompleteConnect(IPin* pin)
{
    const HRESULT hr = m_pTransformFilter->CompleteConnect(PINDIR_OUTPUT, pin);
    return FAILED(hr) ? hr : CBaseOutputPin::CompleteConnect(pin);
}

HRESULT CTransformOutputPin::DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props)
{
    return m_pTransformFilter->DecideBufferSize(allocator, props);
}

HRESULT CTransformOutputPin::CheckMediaType(const CMediaType* type)
{
    CTransformInputPin* in = m_pTransformFilter->m_pInput;
    if (in == nullptr || !in->IsConnected())
        return E_UNEXPECTED;
    return m_pTransformFilter->CheckTransform(&in->CurrentMediaType(), type);
}

HRESULT CTransformOutputPin::SetMediaType(const CMediaType* type)
{
    const HRESULT hr = CBaseOutputPin::SetMediaType(type);
    return FAILED(hr) ? hr : m_pTransformFilter->SetMediaType(PINDIR_OUTPUT, type);
}

HRESULT CTransformOutputPin::GetMediaType(int position, CMediaType* type)
{
    CTransformInputPin* in = m_pTransformFilter->m_pInput;
    // VFW_S_NO_MORE_ITEMS is a success code, so a caller listing types sees an empty list, not an
    // error.
    if (in == nullptr || !in->IsConnected())
        return VFW_S_NO_MORE_ITEMS;
    return m_pTransformFilter->GetMediaType(position, type);
}

// The base receives only the address of m_csFilter. Members are constructed after the base, so the
// lock cannot be used until the base constructor has returned.
CTransformFilter::CTransformFilter(const char* name, IUnknown* outer, REFCLSID clsid)
    : CBaseFilter(name, outer, &m_csFilter, clsid)
{
}

CTransformFilter::~CTransformFilter()
{
    delete m_pInput;
    delete m_pOutput;
}

// Both pins are made together or neither is kept. Stop and Pause rely on this: they test only
// m_pInput for null before using m_pOutput, so a derived constructor that makes the pins must make
// both.
CBasePin* CTransformFilter::GetPin(int n)
{
    if (m_pInput == nullptr)
    {
        HRESULT hr = S_OK;
        m_pInput = new (std::nothrow) CTransformInputPin("input", this, &hr, "In");
        // The allocation can give null and the pin's constructor can report failure through hr, so
        // both are tested.
        if (m_pInput == nullptr || FAILED(hr))
        {
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
        m_pOutput = new (std::nothrow) CTransformOutputPin("output", this, &hr, "Out");
        if (m_pOutput == nullptr || FAILED(hr))
        {
            delete m_pOutput;
            m_pOutput = nullptr;
            delete m_pInput;
            m_pInput = nullptr;
            return nullptr;
        }
    }
    if (n == 0)
        return m_pInput;
    if (n == 1)
        return m_pOutput;
    return nullptr;
}

HRESULT CTransformFilter::Stop()
{
    CAutoLock lock(&m_csFilter);
    if (m_State == State_Stopped)
        return S_OK;
    // Matches the condition in Pause: StartStreaming is called only with both pins connected, so
    // without them StopStreaming is not called either.
    if (m_pInput == nullptr || !m_pInput->IsConnected() || !m_pOutput->IsConnected())
    {
        m_State = State_Stopped;
        return S_OK;
    }
    m_pInput->Inactive();
    // wait for a Receive in progress before the output's buffers go
    CAutoLock receive(&m_csReceive);
    m_pOutput->Inactive();
    // Runs under both locks with both pins inactive, so no Receive coming through the input pin
    // can overlap it. The state becomes stopped even when this fails, and the failure is still
    // returned.
    const HRESULT hr = StopStreaming();
    m_State = State_Stopped;
    return hr;
}

HRESULT CTransformFilter::Pause()
{
    CAutoLock lock(&m_csFilter);
    // Only the step from stopped to paused starts streaming; pausing a running filter does not.
    // StartStreaming comes before the base class changes state, so a failure leaves the filter
    // stopped.
    if (m_State == State_Stopped && m_pInput != nullptr && m_pInput->IsConnected() &&
        m_pOutput->IsConnected())
    {
        const HRESULT hr = StartStreaming();
        if (FAILED(hr))
            return hr;
    }
    return CBaseFilter::Pause();
}

HRESULT CTransformFilter::Transform(IMediaSample*, IMediaSample*)
{
    return E_UNEXPECTED;
}

// On success the caller owns a reference to *out and must release it. The output is marked as a
// discontinuity if the input is, or if m_bSampleSkipped says the previous output was dropped.
HRESULT CTransformFilter::InitializeOutputSample(IMediaSample* sample, IMediaSample** out)
{
    HRESULT hr = m_pOutput->GetDeliveryBuffer(out, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    REFERENCE_TIME start = 0;
    REFERENCE_TIME stop = 0;
    // A missing stop time is passed on as missing, not as the value GetTime fills in. Without any
    // time, the output's times are not set.
    hr = sample->GetTime(&start, &stop);
    if (hr == S_OK)
        (*out)->SetTime(&start, &stop);
    else if (hr == VFW_S_NO_STOP_TIME)
        (*out)->SetTime(&start, nullptr);
    (*out)->SetSyncPoint(sample->IsSyncPoint() == S_OK);
    (*out)->SetPreroll(sample->IsPreroll() == S_OK);
    (*out)->SetDiscontinuity(sample->IsDiscontinuity() == S_OK || m_bSampleSkipped);
    LONGLONG mediaStart = 0;
    LONGLONG mediaStop = 0;
    if (sample->GetMediaTime(&mediaStart, &mediaStop) == S_OK)
        (*out)->SetMediaTime(&mediaStart, &mediaStop);
    return S_OK;
}

HRESULT CTransformFilter::Receive(IMediaSample* sample)
{
    if (m_pOutput == nullptr || !m_pOutput->IsConnected())
        return VFW_E_NOT_CONNECTED;
    IMediaSample* out = nullptr;
    HRESULT hr = InitializeOutputSample(sample, &out);
    if (FAILED(hr))
        return hr;
    hr = Transform(sample, out);
    if (FAILED(hr))
    {
        out->Release();
        return hr;
    }
    if (hr == S_OK)
    {
        hr = m_pOutput->Deliver(out);
        // InitializeOutputSample has already read the flag for this sample. If sample 2 is dropped
        // and 3 delivered, 3 carries the discontinuity and 4 does so only if its own input does.
        m_bSampleSkipped = false;
    }
    else
    {
        // S_FALSE: nothing to deliver for this sample
        m_bSampleSkipped = true;
        // Returned from Receive, S_FALSE would tell the upstream filter to stop sending, so a
        // dropped sample reports S_OK.
        hr = S_OK;
    }
    out->Release();
    return hr;
}

HRESULT CTransformFilter::EndOfStream()
{
    return m_pOutput != nullptr ? m_pOutput->DeliverEndOfStream() : VFW_E_NOT_CONNECTED;
}

// An unconnected output is no error: there is nothing downstream to flush, and the input pin's
// flush still succeeds.
HRESULT CTransformFilter::BeginFlush()
{
    return (m_pOutput != nullptr && m_pOutput->IsConnected()) ? m_pOutput->DeliverBeginFlush()
                                                              : S_OK;
}

HRESULT CTransformFilter::EndFlush()
{
    return (m_pOutput != nullptr && m_pOutput->IsConnected()) ? m_pOutput->DeliverEndFlush() : S_OK;
}

HRESULT CTransformFilter::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return (m_pOutput != nullptr && m_pOutput->IsConnected())
               ? m_pOutput->DeliverNewSegment(start, stop, rate)
               : S_OK;
}
