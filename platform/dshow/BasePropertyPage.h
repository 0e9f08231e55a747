// Base class of a property page: IPropertyPage over a dialog template of the page's module.
// UI thread only.
#pragma once

#include "platform/com/CUnknown.h"
#include "platform/dshow/PropertyPage.h"

class CBasePropertyPage : public IPropertyPage, public CUnknown
{
public:
    // dialogId and titleId name the page's dialog template and title string, registered under
    // ModuleInstance().
    CBasePropertyPage(const char* name, IUnknown* outer, int dialogId, int titleId);
    ~CBasePropertyPage() override;

    DECLARE_IUNKNOWN
    HRESULT NonDelegatingQueryInterface(REFIID riid, void** ppv) override;
    // The last release drops the site and the objects (SetPageSite(null), SetObjects(0)) before
    // the page deletes itself.
    ULONG NonDelegatingRelease() override;

    // The instance under which this module registers its templates and strings.
    static vorn::win32::HINSTANCE ModuleInstance();

    // Hooks for the page class.
    virtual HRESULT OnConnect(IUnknown*) { return S_OK; }
    virtual HRESULT OnDisconnect() { return S_OK; }
    virtual HRESULT OnActivate() { return S_OK; }
    virtual HRESULT OnDeactivate() { return S_OK; }
    virtual HRESULT OnApplyChanges() { return S_OK; }
    // The dialog procedure; FALSE leaves a message to the dialog's default handling.
    virtual vorn::win32::INT_PTR OnReceiveMessage(vorn::win32::HWND window,
                                                  vorn::win32::UINT message,
                                                  vorn::win32::WPARAM wParam,
                                                  vorn::win32::LPARAM lParam);

    // IPropertyPage. E_UNEXPECTED: SetPageSite with a site while one is set, or null while none
    // is; Activate while active; Deactivate, Show or Move while not active; Apply without an
    // object or a site. E_POINTER for null pointers, E_INVALIDARG for a count above 1 or a
    // Show command other than SW_SHOW, SW_SHOWNORMAL or SW_HIDE.
    HRESULT SetPageSite(IPropertyPageSite* site) override;
    HRESULT Activate(vorn::win32::HWND parent, const vorn::win32::RECT* rect, BOOL modal) override;
    HRESULT Deactivate() override;
    HRESULT GetPageInfo(PROPPAGEINFO* info) override;
    HRESULT SetObjects(ULONG count, IUnknown** objects) override;
    HRESULT Show(unsigned int command) override;
    HRESULT Move(const vorn::win32::RECT* rect) override;
    HRESULT IsPageDirty() override;
    // Calls OnApplyChanges only when dirty; success clears the dirty flag.
    HRESULT Apply() override;
    HRESULT Help(LPCOLESTR) override { return E_NOTIMPL; }
    HRESULT TranslateAccelerator(vorn::win32::MSG*) override { return E_NOTIMPL; }

protected:
    vorn::win32::HWND m_hwnd = nullptr; // the page's dialog while active
    bool m_bDirty = false;
    IPropertyPageSite* m_pPageSite = nullptr;
    bool m_bObjectSet = false;

private:
    static vorn::win32::INT_PTR DialogProc(vorn::win32::HWND window, vorn::win32::UINT message,
                                           vorn::win32::WPARAM wParam, vorn::win32::LPARAM lParam);

    int m_DialogId;
    int m_TitleId;
};
