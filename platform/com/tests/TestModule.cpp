// A loadable module with two classes for the COM layer's tests: a counter that can be
// aggregated, and a class whose construction always fails.
#include "platform/com/ClassFactory.h"
#include "platform/com/ComRuntime.h"
#include "platform/com/tests/TestInterfaces.h"

#include <new>

namespace
{
// Supplies a module's class table and its registration entry points, with one class that works and
// one that reports failure. Each g_Templates row ties a class id to a static CreateInstance, which
// returns the object and reports errors through phr. DllRegisterServer and DllUnregisterServer
// walk the same table, so a new row is registered and removed without further code.
class CCounter final : public CUnknown, public ICounter
{
public:
    DECLARE_IUNKNOWN

    explicit CCounter(IUnknown* outer) : CUnknown("counter", outer) {}

    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override
    {
        if (ppv != nullptr && riid == IID_ICounter)
            return GetInterface(static_cast<ICounter*>(this), ppv);
        return CUnknown::NonDelegatingQueryInterface(riid, ppv);
    }
    int Next() override { return ++value; }

    // Writes phr only on failure, so the caller must set it to a success code first.
    static CUnknown* CreateInstance(IUnknown* outer, HRESULT* phr)
    {
        auto* p = new (std::nothrow) CCounter(outer);
        if (p == nullptr)
            *phr = E_OUTOFMEMORY;
        return p;
    }

private:
    int value = 0;
};

// The constructor reports E_FAIL but the object still exists, so a creator must check phr as well
// as the pointer.
class CBroken final : public CUnknown
{
public:
    explicit CBroken(HRESULT* phr) : CUnknown("broken", nullptr) { *phr = E_FAIL; }

    static CUnknown* CreateInstance(IUnknown*, HRESULT* phr)
    {
        return new (std::nothrow) CBroken(phr);
    }
};
} // namespace

const CFactoryTemplate g_Templates[] = {
    {"Counter", &CLSID_TestCounter, CCounter::CreateInstance, nullptr, nullptr},
    {"Broken", &CLSID_TestBroken, CBroken::CreateInstance, nullptr, nullptr},
};
// Must equal the number of rows in g_Templates.
const int g_cTemplates = 2;

HRESULT DllRegisterServer()
{
    // The function's own address identifies the module whose path is registered.
    const std::string path = ModulePathOf(reinterpret_cast<const void*>(&DllRegisterServer));
    for (const auto& t : g_Templates)
    {
        const HRESULT hr = RegisterInprocServer(*t.m_ClsID, t.m_Name, path.c_str());
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

HRESULT DllUnregisterServer()
{
    for (const auto& t : g_Templates)
        UnregisterInprocServer(*t.m_ClsID);
    return S_OK;
}
