// Media samples and the memory allocator that pools them.
#pragma once

#include "platform/com/CUnknown.h"
#include "platform/dshow/Interfaces.h"

#include <condition_variable>
#include <mutex>
#include <vector>

class CMemAllocator;

// A sample of a CMemAllocator. Its count starts at 0 while pooled; GetBuffer hands it out with
// one reference and the last Release returns it to the allocator with its properties cleared.
// A sample is used by one thread at a time.
class CMediaSample final : public IMediaSample
{
public:
    CMediaSample(CMemAllocator* allocator, BYTE* buffer, LONG size);
    ~CMediaSample();
    CMediaSample(const CMediaSample&) = delete;
    CMediaSample& operator=(const CMediaSample&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetPointer(BYTE** buffer) override;
    LONG GetSize() override { return m_cbBuffer; }
    HRESULT GetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT SetTime(REFERENCE_TIME* start, REFERENCE_TIME* stop) override;
    HRESULT IsSyncPoint() override { return m_bSyncPoint ? S_OK : S_FALSE; }
    HRESULT SetSyncPoint(BOOL sync) override;
    HRESULT IsPreroll() override { return m_bPreroll ? S_OK : S_FALSE; }
    HRESULT SetPreroll(BOOL preroll) override;
    LONG GetActualDataLength() override { return m_lActual; }
    HRESULT SetActualDataLength(LONG length) override;
    HRESULT GetMediaType(AM_MEDIA_TYPE** type) override;
    HRESULT SetMediaType(AM_MEDIA_TYPE* type) override;
    HRESULT IsDiscontinuity() override { return m_bDiscontinuity ? S_OK : S_FALSE; }
    HRESULT SetDiscontinuity(BOOL discontinuity) override;
    HRESULT GetMediaTime(LONGLONG* start, LONGLONG* stop) override;
    HRESULT SetMediaTime(LONGLONG* start, LONGLONG* stop) override;

    // Back to the pooled state: no times, flags, type or data.
    void ResetProperties();

private:
    CMemAllocator* m_pAllocator;
    BYTE* m_pBuffer;
    LONG m_cbBuffer;
    LONG m_lActual = 0;
    REFERENCE_TIME m_Start = 0;
    REFERENCE_TIME m_End = 0;
    LONGLONG m_MediaStart = 0;
    LONGLONG m_MediaEnd = 0;
    bool m_bTimeValid = false;
    bool m_bStopValid = false;
    bool m_bMediaTimeValid = false;
    bool m_bSyncPoint = false;
    bool m_bPreroll = false;
    bool m_bDiscontinuity = false;
    AM_MEDIA_TYPE* m_pMediaType = nullptr;
    std::atomic<long> m_cRef{0};
};

// Pools cBuffers samples of cbBuffer bytes (plus prefix, aligned as asked). Thread-safe.
// Each sample that is out holds a reference on the allocator.
class CMemAllocator final : public CUnknown, public IMemAllocator
{
public:
    DECLARE_IUNKNOWN

    CMemAllocator(const char* name, IUnknown* outer);
    ~CMemAllocator() override;

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // VFW_E_ALREADY_COMMITTED-like failure (VFW_E_WRONG_STATE) while committed or while
    // samples are out; E_INVALIDARG for non-positive sizes or an alignment that is not a
    // power of two.
    HRESULT SetProperties(ALLOCATOR_PROPERTIES* request, ALLOCATOR_PROPERTIES* actual) override;
    HRESULT GetProperties(ALLOCATOR_PROPERTIES* props) override;
    // Allocates the buffers (VFW_E_SIZENOTSET before SetProperties).
    HRESULT Commit() override;
    // Wakes waiting GetBuffer calls; buffers are freed once every sample is back.
    HRESULT Decommit() override;
    HRESULT GetBuffer(IMediaSample** sample, REFERENCE_TIME* start, REFERENCE_TIME* stop,
                      DWORD flags) override;
    HRESULT ReleaseBuffer(IMediaSample* sample) override;

    // Creates an allocator with one reference in *allocator.
    static HRESULT Create(IMemAllocator** allocator);

private:
    void freeBuffers();

    std::mutex m_mutex;
    std::condition_variable m_cv;
    ALLOCATOR_PROPERTIES m_props{0, 0, 1, 0};
    bool m_bPropsSet = false;
    bool m_bCommitted = false;
    std::vector<CMediaSample*> m_free;
    std::vector<CMediaSample*> m_all;
    std::vector<BYTE> m_memory;
    long m_lOut = 0;
};
