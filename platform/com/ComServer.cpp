// The module entry points that serve the module's template table.
#include "platform/com/ClassFactory.h"

#include <new>

// Serves the module's template table: a class id is matched against g_Templates, and the first
// match gets a new factory. The module may unload once the counts kept by CUnknown and
// CClassFactory are both 0.
HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IID_IClassFactory)
        return E_NOINTERFACE;
    for (int i = 0; i < g_cTemplates; ++i)
    {
        if (!g_Templates[i].IsClassID(clsid))
            continue;
        auto* factory = new (std::nothrow) CClassFactory(&g_Templates[i]);
        if (factory == nullptr)
            return E_OUTOFMEMORY;
        // Holds the new factory, which starts at 0, during the query. The release then leaves the
        // caller's reference, or deletes the factory if the query failed.
        factory->AddRef();
        const HRESULT hr = factory->QueryInterface(riid, ppv);
        factory->Release();
        return hr;
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT DllCanUnloadNow()
{
    return (CUnknown::ObjectCount() == 0 && CClassFactory::LockCount() == 0) ? S_OK : S_FALSE;
}
