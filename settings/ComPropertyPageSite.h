// The page site the sheet gives every hosted page: passes dirty and clean reports on to the
// sheet and answers the locale.
#pragma once

#include "platform/com/CUnknown.h"
#include "platform/dshow/PropertyPage.h"

// Told when the active page becomes dirty or clean.
class IComPropertyPageDirty
{
public:
    virtual void NotifyDirty(bool dirty) = 0;

protected:
    ~IComPropertyPageDirty() = default;
};

class CComPropertyPageSite final : public CUnknown, public IPropertyPageSite
{
public:
    // dirty is not counted; it must outlive the site's pages.
    explicit CComPropertyPageSite(IComPropertyPageDirty* dirty);

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;

    // PROPPAGESTATUS_DIRTY, then PROPPAGESTATUS_CLEAN, each passed on when set; S_OK.
    HRESULT OnStatusChange(DWORD flags) override;
    // E_POINTER for null, else the user's default locale.
    HRESULT GetLocaleID(LCID* locale) override;
    HRESULT GetPageContainer(IUnknown** container) override;
    HRESULT TranslateAccelerator(vorn::win32::MSG* msg) override;

private:
    IComPropertyPageDirty* m_pDirty;
};
