// Reference counting and aggregation.
#include "platform/com/CUnknown.h"

namespace
{
// Gives an aggregatable object its own identity and atomic count. The constructor and destructor
// also keep a module-wide tally, which ObjectCount reports.
std::atomic<long> liveObjects{0};
} // namespace

HRESULT GetInterface(IUnknown* p, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = p;
    p->AddRef();
    return S_OK;
}

CUnknown::CUnknown(const char* name, IUnknown* outer)
    : m_inner(this), m_pUnknown(outer != nullptr ? outer : &m_inner), m_pName(name)
{
    liveObjects.fetch_add(1);
}

CUnknown::~CUnknown()
{
    liveObjects.fetch_sub(1);
}

HRESULT CUnknown::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    // An outer object controls the inner one through this pointer, so it must be m_inner, not the
    // owner.
    if (riid == IID_IUnknown)
        return GetInterface(&m_inner, ppv);
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CUnknown::NonDelegatingAddRef()
{
    return static_cast<ULONG>(m_cRef.fetch_add(1) + 1);
}

ULONG CUnknown::NonDelegatingRelease()
{
    // fetch_sub returns the value before the subtraction, so 1 gives 0 here and only one thread
    // sees the last release.
    const long count = m_cRef.fetch_sub(1) - 1;
    if (count == 0)
    {
        // a guard count so that a destructor's own AddRef/Release pairs do not recurse
        m_cRef.store(1);
        delete this;
        return 0;
    }
    return static_cast<ULONG>(count > 0 ? count : 0);
}

long CUnknown::ObjectCount()
{
    return liveObjects.load();
}
