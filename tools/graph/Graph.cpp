// Source and sink filters of the graph runner, and the graph that wires them to a filter.
#include "tools/graph/Graph.h"

#include "platform/com/ComRuntime.h"
#include "platform/dshow/MediaSample.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace vorn::graph
{

// Builds a three-stage chain in which the caller pushes bytes in at one end and reads back what
// came out at the other. Graph owns a source and a sink and places the filter made by create
// between them. push fills a buffer from the source pin's allocator and delivers it to the filter;
// whatever the filter sends on reaches SinkPin::Receive, which records it in SinkFilter or hands
// it to the callback. The order is create, connect, run, then push, endOfStream or flush. The
// stream splitting at the end works on plain byte vectors and is independent of the graph.
class SourceFilter;

class SourcePin final : public CBaseOutputPin
{
public:
    SourcePin(CBaseFilter* filter, CCritSec* lock, HRESULT* phr)
        : CBaseOutputPin("source output", filter, lock, phr, "Out")
    {
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        // Only the exact type that connect stored is accepted, so the filter cannot negotiate the
        // source to something else.
        return *type == m_offered ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT GetMediaType(int position, CMediaType* type) override
    {
        if (position < 0)
            return E_INVALIDARG;
        if (position > 0)
            return VFW_S_NO_MORE_ITEMS;
        *type = m_offered;
        return S_OK;
    }
    // The buffer size requested here is the limit that push checks its length against, as the
    // Graph constructor sets both from the same maxSample.
    HRESULT DecideBufferSize(IMemAllocator* allocator, ALLOCATOR_PROPERTIES* props) override
    {
        props->cBuffers = 4;
        props->cbBuffer = m_maxSample;
        ALLOCATOR_PROPERTIES actual{};
        return allocator->SetProperties(props, &actual);
    }

    CMediaType m_offered;
    int m_maxSample = 65536;
};

class SourceFilter final : public CBaseFilter
{
public:
    SourceFilter() : CBaseFilter("source", nullptr, &m_lock, CLSID_NULL)
    {
        HRESULT hr = S_OK;
        m_pin = new SourcePin(this, &m_lock, &hr);
    }
    // The destructor body runs before the members are destroyed, so the pin goes while the lock it
    // was given still exists.
    ~SourceFilter() override { delete m_pin; }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }

    CCritSec m_lock;
    SourcePin* m_pin = nullptr;
};

class SinkPin final : public CBaseInputPin, public IPinConnection
{
public:
    // Both base classes bring in IUnknown; the macro supplies the single set of reference and
    // query methods, which delegate to the owner.
    DECLARE_IUNKNOWN

    SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr);

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        // With dynamicAccept off the request falls through to the base class, so a filter can be
        // tried against a sink that does not offer this interface.
        if (ppv != nullptr && riid == IID_IPinConnection && m_policy.dynamicAccept)
            return GetInterface(static_cast<IPinConnection*>(this), ppv);
        return CBaseInputPin::NonDelegatingQueryInterface(riid, ppv);
    }

    HRESULT CheckMediaType(const CMediaType* type) override
    {
        const WAVEFORMATEX* wf = waveFormatOf(*type);
        if (*type->Type() != MEDIATYPE_Audio || wf == nullptr || wf->wBitsPerSample != 16)
            return VFW_E_TYPE_NOT_ACCEPTED;
        // Bursts are decided before the channel check, so maxChannels does not limit them. With
        // maxChannels 2, a 6-channel PCM type is refused while a burst type depends on acceptSpdif
        // alone.
        if (wf->wFormatTag == WAVE_FORMAT_DOLBY_AC3_SPDIF)
            return m_policy.acceptSpdif ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
        if (wf->wFormatTag != WAVE_FORMAT_PCM && wf->wFormatTag != WAVE_FORMAT_EXTENSIBLE)
            return VFW_E_TYPE_NOT_ACCEPTED;
        return wf->nChannels >= 1 && wf->nChannels <= m_policy.maxChannels
                   ? S_OK
                   : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT DynamicQueryAccept(const AM_MEDIA_TYPE* type) override
    {
        if (type == nullptr)
            return E_POINTER;
        CMediaType mt(*type);
        // Counts refused types too, but not calls with a null pointer.
        ++dynamicQueries;
        return CheckMediaType(&mt) == S_OK ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
    }
    HRESULT SetMediaType(const CMediaType* type) override;
    HRESULT Receive(IMediaSample* sample) override;
    HRESULT EndOfStream() override;
    HRESULT BeginFlush() override;
    HRESULT EndFlush() override;

    SinkFilter* m_sink;
    SinkPolicy m_policy;
    int dynamicQueries = 0;
};

class SinkFilter final : public CBaseFilter
{
public:
    SinkFilter() : CBaseFilter("sink", nullptr, &m_lock, CLSID_NULL)
    {
        HRESULT hr = S_OK;
        m_pin = new SinkPin(this, &m_lock, &hr);
    }
    ~SinkFilter() override { delete m_pin; }

    int GetPinCount() override { return 1; }
    CBasePin* GetPin(int n) override { return n == 0 ? m_pin : nullptr; }

    CCritSec m_lock;
    SinkPin* m_pin = nullptr;
    std::vector<ReceivedSample> received;
    SampleCallback callback;
    std::vector<CMediaType> types;
    std::vector<std::string> events;
};

SinkPin::SinkPin(SinkFilter* filter, CCritSec* lock, HRESULT* phr)
    : CBaseInputPin("sink input", filter, lock, phr, "In"), m_sink(filter)
{
}

// Puts the connection type in the sink's list ahead of any in-band type, which is what lets
// Receive use the last entry as the type in force.
HRESULT SinkPin::SetMediaType(const CMediaType* type)
{
    m_sink->types.push_back(*type);
    return CBaseInputPin::SetMediaType(type);
}

HRESULT SinkPin::Receive(IMediaSample* sample)
{
    // Compared with S_OK and not tested with FAILED, so a success code such as S_FALSE also keeps
    // the sample out of the record and goes back to the sender.
    const HRESULT hr = CBaseInputPin::Receive(sample);
    if (hr != S_OK)
        return hr;
    ReceivedSample r;
    AM_MEDIA_TYPE* type = nullptr;
    if (sample->GetMediaType(&type) == S_OK && type != nullptr)
    {
        // GetMediaType hands over an allocated type that the receiver must free, so it is copied
        // into r before DeleteMediaType.
        r.type = CMediaType(*type);
        DeleteMediaType(type);
        m_sink->types.push_back(*r.type);
        m_mt = *r.type;
    }
    // The newest entry is the type in force. After the connection type alone the index is 0; a
    // sample with an in-band type makes it 1, and later samples without a type stay at 1.
    r.typeIndex = static_cast<int>(m_sink->types.size()) - 1;
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    const LONG n = std::max<LONG>(sample->GetActualDataLength(), 0);
    // A copy is made only for recording; the callback reads the sample's buffer directly through
    // p.
    if (!m_sink->callback)
        r.data.assign(p, p + n);
    REFERENCE_TIME start = 0, stop = 0;
    const HRESULT t = sample->GetTime(&start, &stop);
    // A sample with a start but no stop reports VFW_S_NO_STOP_TIME, so hasStart is set and hasStop
    // is not. Read r.stop only when hasStop is true.
    r.hasStart = t == S_OK || t == VFW_S_NO_STOP_TIME;
    r.hasStop = t == S_OK;
    r.start = start;
    r.stop = stop;
    r.discontinuity = sample->IsDiscontinuity() == S_OK;
    r.syncPoint = sample->IsSyncPoint() == S_OK;
    if (m_sink->callback)
        m_sink->callback(r, p, static_cast<std::size_t>(n), m_sink->types.back());
    else
        m_sink->received.push_back(std::move(r));
    return S_OK;
}

HRESULT SinkPin::EndOfStream()
{
    // Recorded before the base class acts, here and in the two flush methods, so an event is
    // listed even if the base call then fails.
    m_sink->events.emplace_back("end-of-stream");
    return CBaseInputPin::EndOfStream();
}

HRESULT SinkPin::BeginFlush()
{
    m_sink->events.emplace_back("begin-flush");
    return CBaseInputPin::BeginFlush();
}

HRESULT SinkPin::EndFlush()
{
    m_sink->events.emplace_back("end-flush");
    return CBaseInputPin::EndFlush();
}

Graph::Graph(SinkPolicy policy, int maxSample) : m_maxSample(maxSample)
{
    m_source = new SourceFilter();
    // A new filter starts with a reference count of zero. This reference belongs to the graph, and
    // the matching Release in the destructor lets the filter delete itself.
    m_source->AddRef();
    m_source->m_pin->m_maxSample = maxSample;
    m_sink = new SinkFilter();
    m_sink->AddRef();
    // Must be in place before connect, because the pin reads the policy whenever it is asked about
    // a type.
    m_sink->m_pin->m_policy = policy;
}

Graph::~Graph()
{
    // Pins refuse to disconnect while their filter is running, so stopping comes first.
    stop();
    if (m_filter != nullptr)
    {
        IPin* in = nullptr;
        IPin* out = nullptr;
        if (m_filter->FindPin("In", &in) == S_OK)
        {
            // Disconnect clears only its own side of a connection, so both ends of both links are
            // called. Connected pins hold references to each other; left connected, they would
            // keep the filters alive after the releases below.
            in->Disconnect();
            in->Release();
        }
        if (m_filter->FindPin("Out", &out) == S_OK)
        {
            out->Disconnect();
            out->Release();
        }
    }
    m_source->m_pin->Disconnect();
    m_sink->m_pin->Disconnect();
    if (m_filter != nullptr)
        m_filter->Release();
    m_source->Release();
    m_sink->Release();
}

HRESULT Graph::create(REFCLSID clsid)
{
    return CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IBaseFilter,
                            reinterpret_cast<void**>(&m_filter));
}

HRESULT Graph::connect(const CMediaType& inputType)
{
    if (m_filter == nullptr)
        return E_UNEXPECTED;
    // Set before Connect, since the source pin compares proposed types with it during the
    // connection.
    m_source->m_pin->m_offered = inputType;
    IPin* in = nullptr;
    IPin* out = nullptr;
    HRESULT hr = m_filter->FindPin("In", &in);
    if (SUCCEEDED(hr))
        hr = m_filter->FindPin("Out", &out);
    if (SUCCEEDED(hr))
        hr = m_source->m_pin->Connect(in, &inputType);
    // The input side is connected first because a filter's output types usually follow from its
    // input type. The null type leaves the choice to the two pins. If this step fails, the source
    // link stays in place until the destructor.
    if (SUCCEEDED(hr))
        hr = out->Connect(m_sink->m_pin, nullptr);
    if (in != nullptr)
        in->Release();
    if (out != nullptr)
        out->Release();
    return hr;
}

HRESULT Graph::run()
{
    // Started from the sink upwards, so that each receiver is running before anything upstream can
    // send to it; stop goes the other way.
    HRESULT hr = m_sink->Run(0);
    if (SUCCEEDED(hr) && m_filter != nullptr)
        hr = m_filter->Run(0);
    if (SUCCEEDED(hr))
        hr = m_source->Run(0);
    return hr;
}

HRESULT Graph::stop()
{
    m_source->Stop();
    if (m_filter != nullptr)
        m_filter->Stop();
    m_sink->Stop();
    return S_OK;
}

// Needs a connected and running graph, because the allocator gives out buffers only while the
// source pin is active. A length of 0 is allowed and sends an empty sample, in which case data is
// not read.
HRESULT Graph::push(const BYTE* data, int length, const PushOptions& options)
{
    if (length < 0 || length > m_maxSample)
        return E_INVALIDARG;
    SourcePin* pin = m_source->m_pin;
    IMediaSample* sample = nullptr;
    HRESULT hr = pin->GetDeliveryBuffer(&sample, nullptr, nullptr, 0);
    if (FAILED(hr))
        return hr;
    BYTE* p = nullptr;
    sample->GetPointer(&p);
    if (length > 0)
        std::copy(data, data + length, p);
    sample->SetActualDataLength(length);
    if (options.start)
    {
        REFERENCE_TIME start = *options.start;
        REFERENCE_TIME stop = options.stop.value_or(0);
        // A stop time counts only together with a start. Start alone passes a null stop, which the
        // sink sees as hasStop false.
        sample->SetTime(&start, options.stop ? &stop : nullptr);
    }
    sample->SetDiscontinuity(options.discontinuity);
    sample->SetSyncPoint(TRUE);
    if (options.type != nullptr)
        sample->SetMediaType(const_cast<CMediaType*>(options.type));
    hr = pin->Deliver(sample);
    // Drops push's own reference whether or not delivery succeeded; without it the buffer would
    // never return to the allocator and later pushes would run out.
    sample->Release();
    return hr;
}

HRESULT Graph::endOfStream()
{
    return m_source->m_pin->DeliverEndOfStream();
}

HRESULT Graph::flush()
{
    HRESULT hr = m_source->m_pin->DeliverBeginFlush();
    if (SUCCEEDED(hr))
        hr = m_source->m_pin->DeliverEndFlush();
    return hr;
}

void Graph::setSampleCallback(SampleCallback callback)
{
    // An empty function switches the sink back to recording; samples already recorded are kept.
    m_sink->callback = std::move(callback);
}

const std::vector<ReceivedSample>& Graph::received() const
{
    return m_sink->received;
}

const std::vector<CMediaType>& Graph::types() const
{
    return m_sink->types;
}

const std::vector<std::string>& Graph::events() const
{
    return m_sink->events;
}

namespace
{
// Length of the program-stream unit at data[pos] (pack header, system header or PES packet),
// or 0 when no complete unit starts there.
std::size_t unitLength(const std::vector<BYTE>& d, std::size_t pos, bool* isPes)
{
    *isPes = false;
    // A unit begins with the bytes 00 00 01 and an id, so four bytes must be present before any
    // are examined.
    if (pos + 4 > d.size() || d[pos] != 0 || d[pos + 1] != 0 || d[pos + 2] != 1)
        return 0;
    const BYTE id = d[pos + 3];
    if (id == 0xBA)
    {
        if (pos + 14 > d.size())
            return 0;
        // The low three bits of the last fixed byte count the stuffing bytes that follow: 0xF8
        // gives 14 bytes, 0xFB gives 17.
        return 14 + (d[pos + 13] & 7);
    }
    if (id < 0xBB)
        return 0;
    if (pos + 6 > d.size())
        return 0;
    // The big-endian length counts the bytes after the 6-byte start. Bytes 07 EC mean 2028, so the
    // unit is 2034 bytes, which with a 14-byte pack header fills a 2,048-byte pack.
    const std::size_t len = 6 + ((std::size_t{d[pos + 4]} << 8) | d[pos + 5]);
    *isPes = id != 0xBB;
    // A packet cut off by the end of the data yields 0, so it is never returned as a shortened
    // piece.
    return pos + len <= d.size() ? len : 0;
}
} // namespace

std::vector<Piece> splitPieces(const std::vector<BYTE>& data, Split how, int size)
{
    std::vector<Piece> pieces;
    if (how == Split::Bytes || how == Split::Packs)
    {
        // A size below 1 becomes 1, as the loop would otherwise not advance. The last piece may be
        // short: 5000 bytes in packs give 2048, 2048 and 904.
        const std::size_t step =
            how == Split::Packs ? 2048 : static_cast<std::size_t>(std::max(size, 1));
        for (std::size_t pos = 0; pos < data.size(); pos += step)
            pieces.push_back(Piece{pos, std::min(data.size() - pos, step)});
        return pieces;
    }
    std::size_t pos = 0;
    while (pos < data.size())
    {
        bool isPes = false;
        const std::size_t len = unitLength(data, pos, &isPes);
        if (len == 0)
        {
            ++pos; // resynchronise on the next start code
            continue;
        }
        if (isPes)
            pieces.push_back(Piece{pos, len});
        // Headers are stepped over whole, so bytes inside them are not mistaken for a start code.
        pos += len;
    }
    return pieces;
}

std::vector<std::vector<BYTE>> splitStream(const std::vector<BYTE>& data, Split how, int size)
{
    std::vector<std::vector<BYTE>> pieces;
    for (const Piece& p : splitPieces(data, how, size))
        pieces.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(p.offset),
                            data.begin() + static_cast<std::ptrdiff_t>(p.offset + p.length));
    return pieces;
}

} // namespace vorn::graph
