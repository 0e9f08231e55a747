// Base pins: connection, negotiation, transport and allocator choice.
#include "platform/dshow/BasePins.h"

#include "platform/dshow/BaseFilter.h"
#include "platform/dshow/MediaSample.h"

// Connects two pins, agrees on a media type and an allocator, and then moves samples from the
// output pin to the input pin. Connect checks the other pin and offers types through
// AttemptConnection, which the other side answers in ReceiveConnection; each side ends in
// CompleteConnect, where an output pin chooses the allocator. While streaming, GetDeliveryBuffer
// draws samples from that allocator and Deliver passes them to Receive. Connect, ReceiveConnection
// and Disconnect hold the filter lock and refuse to work unless the filter is stopped.
// BreakConnect lets go of what CheckConnect and CompleteConnect acquired.
CBasePin::CBasePin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT*,
                   const char* pinName, PIN_DIRECTION direction)
    : CUnknown(name, nullptr), m_pFilter(filter), m_pLock(lock), m_dir(direction),
      m_pinName(pinName != nullptr ? pinName : "")
{
}

CBasePin::~CBasePin()
{
    if (m_Connected != nullptr)
        m_Connected->Release();
}

HRESULT CBasePin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv != nullptr && riid == IID_IPin)
        return GetInterface(static_cast<IPin*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

// Forwards to the filter, so a client holding just a pin keeps the whole filter alive. The pin has
// no lifetime count of its own, and the filter must own and destroy it.
ULONG CBasePin::NonDelegatingAddRef()
{
    return m_pFilter->AddRef();
}

ULONG CBasePin::NonDelegatingRelease()
{
    return m_pFilter->Release();
}

bool CBasePin::IsStopped() const
{
    return m_pFilter->State() == State_Stopped;
}

HRESULT CBasePin::GetMediaType(int position, CMediaType*)
{
    // VFW_S_NO_MORE_ITEMS is a success code, so a loop over types must stop on anything other than
    // S_OK rather than on FAILED.
    return position < 0 ? E_INVALIDARG : VFW_S_NO_MORE_ITEMS;
}

HRESULT CBasePin::SetMediaType(const CMediaType* type)
{
    return m_mt.Set(*type);
}

// Two pins of the same direction cannot connect. The output pin extends this check with its search
// for IMemInputPin.
HRESULT CBasePin::CheckConnect(IPin* pin)
{
    PIN_DIRECTION other = PINDIR_INPUT;
    if (FAILED(pin->QueryDirection(&other)))
        return E_FAIL;
    return other == m_dir ? E_INVALIDARG : S_OK;
}

// Checks the type on this side, records the peer and the type, then asks the peer to accept and
// finally completes this side. Any failure undoes the record, so the next type starts from an
// unconnected pin. It does not call BreakConnect, because an output pin would then lose the
// IMemInputPin that CheckConnect fetched once for all attempts.
HRESULT CBasePin::AttemptConnection(IPin* receivePin, const CMediaType* type)
{
    HRESULT hr = CheckMediaType(type);
    // CheckMediaType may refuse with a success code such as S_FALSE. That is turned into an error
    // here, because callers test the result with SUCCEEDED.
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
    // The peer and type are set before ReceiveConnection and CompleteConnect, so overrides running
    // inside those calls can already read them.
    m_Connected = receivePin;
    m_Connected->AddRef();
    hr = SetMediaType(type);
    if (SUCCEEDED(hr))
    {
        hr = receivePin->ReceiveConnection(static_cast<IPin*>(this), type);
        if (SUCCEEDED(hr))
        {
            hr = CompleteConnect(receivePin);
            if (SUCCEEDED(hr))
                return S_OK;
            // The peer has accepted by now and holds a reference to this pin, so it must be told
            // to let go as well.
            receivePin->Disconnect();
        }
    }
    // the caller breaks the connection once no type is left to try
    m_Connected->Release();
    m_Connected = nullptr;
    m_mt.InitMediaType();
    return FAILED(hr) ? hr : VFW_E_TYPE_NOT_ACCEPTED;
}

// Runs CheckConnect once, then tries types until one attempt succeeds. Each exit with a failure
// after CheckConnect goes through BreakConnect, which releases the interface an output pin
// obtained there. When a list of types was tried, the individual errors are dropped in favour of
// VFW_E_NO_ACCEPTABLE_TYPES.
HRESULT CBasePin::Connect(IPin* receivePin, const AM_MEDIA_TYPE* type)
{
    if (receivePin == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected != nullptr)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(receivePin);
    if (FAILED(hr))
    {
        BreakConnect();
        return hr;
    }
    // A complete type is tried alone; otherwise the receiving pin's types, then ours, that
    // match the partial type.
    const bool complete = type != nullptr && type->majortype != GUID_NULL &&
                          type->subtype != GUID_NULL && type->formattype != GUID_NULL;
    if (complete)
    {
        CMediaType mt(*type);
        hr = AttemptConnection(receivePin, &mt);
        if (FAILED(hr))
            BreakConnect();
        return hr;
    }
    // GUID_NULL acts as a wildcard, and a null type matches everything. With a major type set and
    // a GUID_NULL subtype, for example, every offered subtype of that major type is tried. The
    // format type plays no part in the match.
    auto matches = [&](const CMediaType& mt)
    {
        return type == nullptr ||
               ((type->majortype == GUID_NULL || type->majortype == mt.majortype) &&
                (type->subtype == GUID_NULL || type->subtype == mt.subtype));
    };
    for (int pass = 0; pass < 2; ++pass)
    {
        // The bound stops a pin that never reports the end of its list: at most indexes 0 to 63
        // are tried in each pass.
        for (int i = 0; i < 64; ++i)
        {
            CMediaType mt;
            if (pass == 0)
            {
                AM_MEDIA_TYPE offered{};
                if (receivePin->GetMediaTypeAt(i, &offered) != S_OK)
                    break;
                // mt takes its own copy, so the offered type's format memory can be freed before
                // the attempt.
                mt = offered;
                FreeMediaType(offered);
            }
            else if (GetMediaType(i, &mt) != S_OK)
                break;
            if (matches(mt) && SUCCEEDED(AttemptConnection(receivePin, &mt)))
                return S_OK;
        }
    }
    BreakConnect();
    return VFW_E_NO_ACCEPTABLE_TYPES;
}

// The peer's half of AttemptConnection. It repeats the direction and type checks from this side,
// and on failure leaves the pin unconnected with an empty type, so the connector can offer another
// one.
HRESULT CBasePin::ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type)
{
    if (connector == nullptr || type == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    if (m_Connected != nullptr)
        return VFW_E_ALREADY_CONNECTED;
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    HRESULT hr = CheckConnect(connector);
    if (FAILED(hr))
    {
        BreakConnect();
        return hr;
    }
    CMediaType mt(*type);
    if (CheckMediaType(&mt) != S_OK)
    {
        BreakConnect();
        return VFW_E_TYPE_NOT_ACCEPTED;
    }
    m_Connected = connector;
    m_Connected->AddRef();
    hr = SetMediaType(&mt);
    if (SUCCEEDED(hr))
        hr = CompleteConnect(connector);
    if (FAILED(hr))
    {
        // Runs while m_Connected is still set, as it does in Disconnect, so an override can still
        // reach the peer it is leaving.
        BreakConnect();
        m_Connected->Release();
        m_Connected = nullptr;
        m_mt.InitMediaType();
    }
    return hr;
}

// Undoes this side alone; the peer keeps its reference until its own Disconnect is called. S_FALSE
// means there was nothing to undo.
HRESULT CBasePin::Disconnect()
{
    CAutoLock lock(m_pLock);
    if (!IsStopped())
        return VFW_E_NOT_STOPPED;
    if (m_Connected == nullptr)
        return S_FALSE;
    BreakConnect();
    m_Connected->Release();
    m_Connected = nullptr;
    m_mt.InitMediaType();
    return S_OK;
}

HRESULT CBasePin::ConnectedTo(IPin** pin)
{
    if (pin == nullptr)
        return E_POINTER;
    // no lock: streaming threads ask while holding their own locks, and the connection only
    // changes while the filter is stopped
    *pin = m_Connected;
    if (m_Connected == nullptr)
        return VFW_E_NOT_CONNECTED;
    m_Connected->AddRef();
    return S_OK;
}

HRESULT CBasePin::ConnectionMediaType(AM_MEDIA_TYPE* type)
{
    if (type == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // The output is cleared even on this failure, so the caller never reads stale format pointers.
    if (m_Connected == nullptr)
    {
        *type = AM_MEDIA_TYPE{};
        return VFW_E_NOT_CONNECTED;
    }
    return CopyMediaType(type, &m_mt);
}

HRESULT CBasePin::QueryDirection(PIN_DIRECTION* direction)
{
    if (direction == nullptr)
        return E_POINTER;
    *direction = m_dir;
    return S_OK;
}

HRESULT CBasePin::QueryId(const char** id)
{
    if (id == nullptr)
        return E_POINTER;
    *id = m_pinName.c_str();
    return S_OK;
}

// Reduces every refusal, including error codes from CheckMediaType, to S_FALSE. Nothing is
// recorded, so asking does not change the connection.
HRESULT CBasePin::QueryAccept(const AM_MEDIA_TYPE* type)
{
    if (type == nullptr)
        return E_POINTER;
    CMediaType mt(*type);
    return CheckMediaType(&mt) == S_OK ? S_OK : S_FALSE;
}

// Exposes the virtual GetMediaType to the other pin, which is how Connect reads the peer's list.
// On success the caller owns the copy and frees it with FreeMediaType.
HRESULT CBasePin::GetMediaTypeAt(int index, AM_MEDIA_TYPE* type)
{
    if (type == nullptr)
        return E_POINTER;
    CMediaType mt;
    const HRESULT hr = GetMediaType(index, &mt);
    if (hr != S_OK)
        return FAILED(hr) ? hr : VFW_S_NO_MORE_ITEMS;
    return CopyMediaType(type, &mt);
}

HRESULT CBasePin::NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    m_tStart = start;
    m_tStop = stop;
    m_dRate = rate;
    return S_OK;
}

CBaseInputPin::CBaseInputPin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                             const char* pinName)
    : CBasePin(name, filter, lock, phr, pinName, PINDIR_INPUT)
{
}

// Releases the allocator without decommitting it, since other holders may still be using it.
CBaseInputPin::~CBaseInputPin()
{
    if (m_pAllocator != nullptr)
        m_pAllocator->Release();
}

HRESULT CBaseInputPin::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv != nullptr && riid == IID_IMemInputPin)
        return GetInterface(static_cast<IMemInputPin*>(this), ppv);
    return CBasePin::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CBaseInputPin::GetAllocator(IMemAllocator** allocator)
{
    if (allocator == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // Created on first request. The reference from Create stays with the pin and the AddRef below
    // is the caller's, so a new allocator leaves here with two.
    if (m_pAllocator == nullptr)
    {
        const HRESULT hr = CMemAllocator::Create(&m_pAllocator);
        if (FAILED(hr))
        {
            *allocator = nullptr;
            return hr;
        }
    }
    *allocator = m_pAllocator;
    m_pAllocator->AddRef();
    return S_OK;
}

HRESULT CBaseInputPin::NotifyAllocator(IMemAllocator* allocator, BOOL readOnly)
{
    if (allocator == nullptr)
        return E_POINTER;
    CAutoLock lock(m_pLock);
    // AddRef comes before Release because the output pin often hands back the very allocator
    // GetAllocator returned. Releasing first could destroy it if the pin held the last reference.
    allocator->AddRef();
    if (m_pAllocator != nullptr)
        m_pAllocator->Release();
    m_pAllocator = allocator;
    m_bReadOnly = readOnly != FALSE;
    return S_OK;
}

HRESULT CBaseInputPin::GetAllocatorRequirements(ALLOCATOR_PROPERTIES*)
{
    return E_NOTIMPL;
}

// The order decides the answer when several states hold: stopped wins over flushing, and flushing
// over end of stream. Since flushing gives S_FALSE, callers must test for S_OK and not for
// SUCCEEDED.
HRESULT CBaseInputPin::CheckStreaming()
{
    if (IsStopped())
        return VFW_E_WRONG_STATE;
    if (m_bFlushing)
        return S_FALSE;
    if (m_bAtEndOfStream)
        return VFW_E_SAMPLE_REJECTED_EOS;
    return S_OK;
}

HRESULT CBaseInputPin::Receive(IMediaSample* sample)
{
    if (sample == nullptr)
        return E_POINTER;
    const HRESULT hr = CheckStreaming();
    if (hr != S_OK)
        return hr;
    AM_MEDIA_TYPE* type = nullptr;
    if (sample->GetMediaType(&type) == S_OK && type != nullptr)
    {
        // Copied first so that the sample's type can be deleted before the check, which leaves one
        // path to free it.
        CMediaType mt(*type);
        DeleteMediaType(type);
        if (CheckMediaType(&mt) != S_OK)
            return VFW_E_INVALIDMEDIATYPE;
    }
    return S_OK;
}

HRESULT CBaseInputPin::EndOfStream()
{
    const HRESULT hr = CheckStreaming();
    // From here on Receive rejects samples, until EndFlush, Inactive or a new connection cycle's
    // stop clears the flag.
    if (hr == S_OK)
        m_bAtEndOfStream = true;
    return hr;
}

// While the flag is set, Receive and EndOfStream answer S_FALSE. Derived pins that hold queued
// data or pass the stream on must add that work themselves.
HRESULT CBaseInputPin::BeginFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = true;
    return S_OK;
}

HRESULT CBaseInputPin::EndFlush()
{
    CAutoLock lock(m_pLock);
    m_bFlushing = false;
    // A flush also cancels an earlier end of stream, so samples are accepted again, for example
    // after a seek.
    m_bAtEndOfStream = false;
    return S_OK;
}

HRESULT CBaseInputPin::BreakConnect()
{
    if (m_pAllocator != nullptr)
    {
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    return S_OK;
}

// Clears the stream flags so the next run starts fresh, even if the stop came in the middle of a
// flush. The allocator is kept for that run; only BreakConnect or a replacement gives it up.
HRESULT CBaseInputPin::Inactive()
{
    m_bAtEndOfStream = false;
    m_bFlushing = false;
    return m_pAllocator != nullptr ? m_pAllocator->Decommit() : S_OK;
}

CBaseOutputPin::CBaseOutputPin(const char* name, CBaseFilter* filter, CCritSec* lock, HRESULT* phr,
                               const char* pinName)
    : CBasePin(name, filter, lock, phr, pinName, PINDIR_OUTPUT)
{
}

CBaseOutputPin::~CBaseOutputPin()
{
    // The derived parts are already gone, so this names the version that runs. The base destructor
    // releases m_Connected afterwards.
    CBaseOutputPin::BreakConnect();
}

HRESULT CBaseOutputPin::CheckConnect(IPin* pin)
{
    HRESULT hr = CBasePin::CheckConnect(pin);
    if (FAILED(hr))
        return hr;
    // Already fetched by an earlier check; a second query would overwrite the pointer and lose its
    // reference.
    if (m_pInputPin != nullptr)
        return S_OK;
    hr = pin->QueryInterface(IID_IMemInputPin, reinterpret_cast<void**>(&m_pInputPin));
    if (FAILED(hr))
    {
        m_pInputPin = nullptr;
        return E_NOINTERFACE;
    }
    return S_OK;
}

// The allocator is stored straight into m_pAllocator, together with the reference DecideAllocator
// obtained.
HRESULT CBaseOutputPin::CompleteConnect(IPin*)
{
    return DecideAllocator(m_pInputPin, &m_pAllocator);
}

HRESULT CBaseOutputPin::BreakConnect()
{
    if (m_pAllocator != nullptr)
    {
        // Decommit comes before Release, because the input pin may hold the allocator too and it
        // would otherwise stay committed.
        m_pAllocator->Decommit();
        m_pAllocator->Release();
        m_pAllocator = nullptr;
    }
    if (m_pInputPin != nullptr)
    {
        m_pInputPin->Release();
        m_pInputPin = nullptr;
    }
    return S_OK;
}

// Makes up to two attempts: the input pin's allocator, then one created here. Each must pass
// DecideBufferSize and be accepted by NotifyAllocator. An error from the first attempt is replaced
// by the outcome of the second, and on failure the output is null with no reference left behind.
HRESULT CBaseOutputPin::DecideAllocator(IMemInputPin* pin, IMemAllocator** allocator)
{
    if (pin == nullptr)
        return E_POINTER;
    *allocator = nullptr;
    ALLOCATOR_PROPERTIES props{};
    // The result is ignored because the requirements are optional. CBaseInputPin answers E_NOTIMPL
    // and leaves props at zero, so cbAlign goes from 0 to 1 below.
    pin->GetAllocatorRequirements(&props);
    if (props.cbAlign == 0)
        props.cbAlign = 1;
    HRESULT hr = pin->GetAllocator(allocator);
    if (SUCCEEDED(hr))
    {
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr))
            hr = pin->NotifyAllocator(*allocator, FALSE);
        if (SUCCEEDED(hr))
            return S_OK;
    }
    // Drop the refused allocator before Create writes a new pointer over it.
    if (*allocator != nullptr)
    {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    hr = CMemAllocator::Create(allocator);
    if (SUCCEEDED(hr))
    {
        hr = DecideBufferSize(*allocator, &props);
        if (SUCCEEDED(hr))
            hr = pin->NotifyAllocator(*allocator, FALSE);
    }
    if (FAILED(hr) && *allocator != nullptr)
    {
        (*allocator)->Release();
        *allocator = nullptr;
    }
    return hr;
}

// Buffers can be handed out once the allocator is committed. A failure here makes the filter's
// Pause fail.
HRESULT CBaseOutputPin::Active()
{
    return m_pAllocator != nullptr ? m_pAllocator->Commit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::Inactive()
{
    return m_pAllocator != nullptr ? m_pAllocator->Decommit() : VFW_E_NO_ALLOCATOR;
}

HRESULT CBaseOutputPin::GetDeliveryBuffer(IMediaSample** sample, REFERENCE_TIME* start,
                                          REFERENCE_TIME* stop, DWORD flags)
{
    if (sample == nullptr)
        return E_POINTER;
    *sample = nullptr;
    if (m_pAllocator == nullptr)
        return VFW_E_NO_ALLOCATOR;
    return m_pAllocator->GetBuffer(sample, start, stop, flags);
}

// Returns the input pin's answer unchanged, so a sender sees S_FALSE while the receiver is
// flushing and should test for S_OK.
HRESULT CBaseOutputPin::Deliver(IMediaSample* sample)
{
    if (m_pInputPin == nullptr)
        return VFW_E_NOT_CONNECTED;
    return m_pInputPin->Receive(sample);
}

// Stream events go to the peer's IPin, while samples go through IMemInputPin.
HRESULT CBaseOutputPin::DeliverEndOfStream()
{
    return m_Connected != nullptr ? m_Connected->EndOfStream() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverBeginFlush()
{
    return m_Connected != nullptr ? m_Connected->BeginFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverEndFlush()
{
    return m_Connected != nullptr ? m_Connected->EndFlush() : VFW_E_NOT_CONNECTED;
}

HRESULT CBaseOutputPin::DeliverNewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate)
{
    return m_Connected != nullptr ? m_Connected->NewSegment(start, stop, rate)
                                  : VFW_E_NOT_CONNECTED;
}
