// Class factories made from a module's static table of templates, and the module entry points.
#pragma once

#include "platform/com/CUnknown.h"

struct AMOVIESETUP_FILTER;

// Makes one object (count 0) or returns null; sets *phr on failure (it arrives as S_OK).
using LPFNNewCOMObject = CUnknown* (*)(IUnknown* outer, HRESULT* phr);
// Called with TRUE when the module loads its table, FALSE when it unloads; may be null.
using LPFNInitRoutine = void (*)(BOOL loading, const CLSID* clsid);

// One creatable class of a module.
struct CFactoryTemplate
{
    const char* m_Name;
    const CLSID* m_ClsID;
    LPFNNewCOMObject m_lpfnNew;
    LPFNInitRoutine m_lpfnInit;
    const AMOVIESETUP_FILTER* m_pAMovieSetup_Filter; // null: not a filter

    bool IsClassID(REFCLSID clsid) const { return *m_ClsID == clsid; }
};

// Defined by each module: its class table, in registration order.
extern const CFactoryTemplate g_Templates[];
extern const int g_cTemplates;

#define VORN_COM_EXPORT extern "C" __attribute__((visibility("default")))

// Module entry points. DllGetClassObject and DllCanUnloadNow come from the vorn::com_server
// sources compiled into the module; the module defines the two registration calls.
// *ppv is null on every failure (CLASS_E_CLASSNOTAVAILABLE for an unknown class).
VORN_COM_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, void** ppv);
// S_OK when no object and no server lock is alive, else S_FALSE.
VORN_COM_EXPORT HRESULT DllCanUnloadNow();
VORN_COM_EXPORT HRESULT DllRegisterServer();
VORN_COM_EXPORT HRESULT DllUnregisterServer();

// The factory for one template; used by DllGetClassObject and by tests that create objects of
// a statically linked table. Starts with count 0.
class CClassFactory final : public IClassFactory
{
public:
    explicit CClassFactory(const CFactoryTemplate* t) : m_pTemplate(t) {}

    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override;
    HRESULT LockServer(BOOL lock) override;

    static long LockCount();

private:
    const CFactoryTemplate* m_pTemplate;
    std::atomic<long> m_cRef{0};
};
