// Media samples and the pooling allocator.
#include "platform/dshow/MediaSample.h"

#include <new>

CMediaSample::CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size)
    : m_pAllocator(allocator), m_pBuffer(buffer), m_cbBuffer(size)
{
}

CMediaSample::~CMediaSample()
{
    DeleteMediaType(m_pMediaType);
}

HRESULT CMediaSample::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IMediaSample)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CMediaSample::AddRef()
{
    return static_cast<ULONG>(m_cRef.fetch_add(1) + 1);
}

ULONG CMediaSample::Release()
{
    const long count = m_cRef.fetch_sub(1) - 1;
    if (count == 0)
    {
        ResetProperties();
        m_pAllocator->ReleaseBuffer(this);
    }
    return static_cast<ULONG>(count);
}

HRESULT CMediaSample::GetPointer(BYTE** buffer)
{
    if (buffer == nullptr)
        return E_POINTER;
    *buffer = m_pBuffer;
    return S_OK;
}

HRESULT CMediaSample::GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    if (start == nullptr || stop == nullptr)
        return E_POINTER;
    if (!m_bTimeValid)
        return VFW_E_SAMPLE_TIME_NOT_SET;
    *start = m_Start;
    if (!m_bStopValid)
    {
        *stop = m_Start + 1;
        return VFW_S_NO_STOP_TIME;
    }
    *stop = m_End;
    return S_OK;
}

HRESULT CMediaSample::SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop)
{
    m_bTimeValid = start != nullptr;
    m_bStopValid = start != nullptr && stop != nullptr;
    if (start != nullptr)
        m_Start = *start;
    if (m_bStopValid)
        m_End = *stop;
    return S_OK;
}

HRESULT CMediaSample::SetSyncPoint(BOOL sync)
{
    m_bSyncPoint = sync != FALSE;
    return S_OK;
}

HRESULT CMediaSample::SetPreroll(BOOL preroll)
{
    m_bPreroll = preroll != FALSE;
    return S_OK;
}

HRESULT CMediaSample::SetActualDataLength(LONG length)
{
    if (length < 0 || length > m_cbBuffer)
        return VFW_E_BUFFER_OVERFLOW;
    m_lActual = length;
    return S_OK;
}

HRESULT CMediaSample::GetMediaType(AM_MEDIA_TYPE** type)
{
    if (type == nullptr)
        return E_POINTER;
    *type = nullptr;
    if (m_pMediaType == nullptr)
        return S_FALSE;
    *type = CreateMediaType(m_pMediaType);
    return *type != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetMediaType(AM_MEDIA_TYPE* type)
{
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
    if (type == nullptr)
        return S_OK;
    m_pMediaType = CreateMediaType(type);
    return m_pMediaType != nullptr ? S_OK : E_OUTOFMEMORY;
}

HRESULT CMediaSample::SetDiscontinuity(BOOL discontinuity)
{
    m_bDiscontinuity = discontinuity != FALSE;
    return S_OK;
}

HRESULT CMediaSample::GetMediaTime(LONGLONG* start, LONGLONG* stop)
{
    if (start == nullptr || stop == nullptr)
        return E_POINTER;
    if (!m_bMediaTimeValid)
        return VFW_E_MEDIA_TIME_NOT_SET;
    *start = m_MediaStart;
    *stop = m_MediaEnd;
    return S_OK;
}

HRESULT CMediaSample::SetMediaTime(LONGLONG* start, LONGLONG* stop)
{
    if (start == nullptr)
    {
        m_bMediaTimeValid = false;
        return S_OK;
    }
    if (stop == nullptr)
        return E_POINTER;
    m_MediaStart = *start;
    m_MediaEnd = *stop;
    m_bMediaTimeValid = true;
    return S_OK;
}

void CMediaSample::ResetProperties()
{
    m_lActual = 0;
    m_bTimeValid = m_bStopValid = m_bMediaTimeValid = false;
    m_bSyncPoint = m_bPreroll = m_bDiscontinuity = false;
    DeleteMediaType(m_pMediaType);
    m_pMediaType = nullptr;
}

CMemAllocator::CMemAllocator(const char* name, IUnknown* outer) : CUnknown(name, outer) {}

CMemAllocator::~CMemAllocator()
{
    freeBuffers();
}

HRESULT CMemAllocator::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv != nullptr && riid == IID_IMemAllocator)
        return GetInterface(static_cast<IMemAllocator*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CMemAllocator::Create(IMemAllocator** allocator)
{
    if (allocator == nullptr)
        return E_POINTER;
    auto* a = new (std::nothrow) CMemAllocator("allocator", nullptr);
    *allocator = a;
    if (a == nullptr)
        return E_OUTOFMEMORY;
    a->AddRef();
    return S_OK;
}

HRESULT CMemAllocator::SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual)
{
    if (request == nullptr || actual == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_bCommitted || m_lOut > 0)
        return VFW_E_WRONG_STATE;
    const LONG align = request->cbAlign <= 0 ? 1 : request->cbAlign;
    if (request->cBuffers <= 0 || request->cbBuffer <= 0 || request->cbPrefix < 0 ||
        (align & (align - 1)) != 0 || request->cbBuffer > (1 << 26) || request->cBuffers > 1024)
        return E_INVALIDARG;
    m_props = *request;
    m_props.cbAlign = align;
    m_bPropsSet = true;
    *actual = m_props;
    return S_OK;
}

HRESULT CMemAllocator::GetProperties(ALLOCATOR_PROPERTIES* props)
{
    if (props == nullptr)
        return E_POINTER;
    std::lock_guard<std::mutex> lock(m_mutex);
    *props = m_props;
    return S_OK;
}

HRESULT CMemAllocator::Commit()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_bPropsSet)
        return VFW_E_SIZENOTSET;
    if (m_bCommitted)
        return S_OK;
    if (m_all.empty())
    {
        const std::size_t align = static_cast<std::size_t>(m_props.cbAlign);
        std::size_t stride = static_cast<std::size_t>(m_props.cbBuffer + m_props.cbPrefix);
        stride = (stride + align - 1) / align * align;
        try
        {
            m_memory.assign(stride * static_cast<std::size_t>(m_props.cBuffers) + align, 0);
            const auto base = reinterpret_cast<std::uintptr_t>(m_memory.data());
            const std::size_t offset = (align - base % align) % align;
            for (LONG i = 0; i < m_props.cBuffers; ++i)
            {
                BYTE* p = m_memory.data() + offset + stride * static_cast<std::size_t>(i) +
                          static_cast<std::size_t>(m_props.cbPrefix);
                m_all.push_back(new CMediaSample(this, p, m_props.cbBuffer));
            }
        }
        catch (const std::bad_alloc&)
        {
            for (CMediaSample* s : m_all)
                delete s;
            m_all.clear();
            m_memory.clear();
            return E_OUTOFMEMORY;
        }
        m_free = m_all;
    }
    m_bCommitted = true;
    return S_OK;
}

HRESULT CMemAllocator::Decommit()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bCommitted = false;
        if (m_lOut == 0)
            freeBuffers();
    }
    m_cv.notify_all();
    return S_OK;
}

void CMemAllocator::freeBuffers()
{
    for (CMediaSample* s : m_all)
        delete s;
    m_all.clear();
    m_free.clear();
    m_memory.clear();
    m_memory.shrink_to_fit();
}

HRESULT CMemAllocator::GetBuffer(IMediaSample** sample, REFERENCE_TIME*, REFERENCE_TIME*, DWORD)
{
    if (sample == nullptr)
        return E_POINTER;
    *sample = nullptr;
    CMediaSample* s = nullptr;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait(lock, [&] { return !m_bCommitted || !m_free.empty(); });
        if (!m_bCommitted)
            return VFW_E_NOT_COMMITTED;
        s = m_free.back();
        m_free.pop_back();
        ++m_lOut;
    }
    AddRef(); // each sample that is out keeps the allocator alive
    s->AddRef();
    *sample = s;
    return S_OK;
}

HRESULT CMemAllocator::ReleaseBuffer(IMediaSample* sample)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_free.push_back(static_cast<CMediaSample*>(sample));
        --m_lOut;
        if (!m_bCommitted && m_lOut == 0)
            freeBuffers();
    }
    m_cv.notify_one();
    Release();
    return S_OK;
}
