// Class factories over a template table.
#include "platform/com/ClassFactory.h"

#include <new>

namespace
{
// Creates objects through the function in a template and counts server locks. The lock count is
// shared by the module's factories, while each factory has its own reference count that starts at
// 0.
std::atomic<long> serverLocks{0};
} // namespace

HRESULT CClassFactory::QueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IClassFactory)
        return GetInterface(this, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CClassFactory::AddRef()
{
    return static_cast<ULONG>(m_cRef.fetch_add(1) + 1);
}

ULONG CClassFactory::Release()
{
    const long count = m_cRef.fetch_sub(1) - 1;
    if (count == 0)
        delete this;
    return static_cast<ULONG>(count);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    // an aggregated object hands out only its inner IUnknown
    if (outer != nullptr && riid != IID_IUnknown)
        return CLASS_E_NOAGGREGATION;
    // Stays S_OK when the template's function returns null without setting it; that case is
    // reported as E_OUTOFMEMORY.
    HRESULT hr = S_OK;
    CUnknown* object = m_pTemplate->m_lpfnNew(outer, &hr);
    if (object == nullptr)
        return FAILED(hr) ? hr : E_OUTOFMEMORY;
    // The object arrives with count 0. This reference makes it 1, a successful query makes it 2,
    // and the release below leaves 1 for the caller.
    object->NonDelegatingAddRef();
    if (SUCCEEDED(hr))
        hr = object->NonDelegatingQueryInterface(riid, ppv);
    object->NonDelegatingRelease(); // deletes the object when construction or the query failed
    if (FAILED(hr))
        *ppv = nullptr;
    return hr;
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    if (lock)
        serverLocks.fetch_add(1);
    else
        serverLocks.fetch_sub(1);
    return S_OK;
}

long CClassFactory::LockCount()
{
    return serverLocks.load();
}
