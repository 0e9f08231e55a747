// The page site.
#include "settings/ComPropertyPageSite.h"

// The object has no outer unknown. Whoever creates it on the heap takes the first counted
// reference through NonDelegatingQueryInterface.
CComPropertyPageSite::CComPropertyPageSite(IComPropertyPageDirty* dirty)
    : CUnknown("Property page site", nullptr), m_pDirty(dirty)
{
}

HRESULT CComPropertyPageSite::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IPropertyPageSite)
        return GetInterface(static_cast<IPropertyPageSite*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

HRESULT CComPropertyPageSite::OnStatusChange(DWORD flags)
{
    if (m_pDirty != nullptr)
    {
        // Two separate tests, not an else: with both flags set the listener hears true and then
        // false, so it ends up clean. Other flags reach nobody.
        if (flags & PROPPAGESTATUS_DIRTY)
            m_pDirty->NotifyDirty(true);
        if (flags & PROPPAGESTATUS_CLEAN)
            m_pDirty->NotifyDirty(false);
    }
    return S_OK;
}

HRESULT CComPropertyPageSite::GetLocaleID(LCID* locale)
{
    if (locale == nullptr)
        return E_POINTER;
    *locale = vorn::win32::GetUserDefaultLCID();
    return S_OK;
}

HRESULT CComPropertyPageSite::GetPageContainer(IUnknown**)
{
    // The argument is not touched, so null is accepted here.
    return E_NOTIMPL;
}

HRESULT CComPropertyPageSite::TranslateAccelerator(vorn::win32::MSG*)
{
    return E_NOTIMPL;
}
