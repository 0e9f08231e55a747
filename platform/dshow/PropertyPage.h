// Property-page interfaces: a page that a host shows in its frame, and the host's site for it.
// Both run on the host's UI thread. Window types come from the window layer.
#pragma once

#include "platform/com/ComTypes.h"
#include "platform/dshow/Guids.h" // IID_IPropertyPage, IID_IPropertyPageSite
#include "platform/win32/Win32.h"

using LPOLESTR = WCHAR*;
using LPCOLESTR = const WCHAR*;
using LCID = vorn::win32::LCID;

// What a page tells its host about itself. The strings are CoTaskMemAlloc'd; the caller frees
// them with CoTaskMemFree. size is the page's size in pixels.
struct PROPPAGEINFO
{
    ULONG cb;
    LPOLESTR pszTitle;
    vorn::win32::SIZE size;
    LPOLESTR pszDocString;
    LPOLESTR pszHelpFile;
    DWORD dwHelpContext;
};

inline constexpr DWORD PROPPAGESTATUS_DIRTY = 0x1;
inline constexpr DWORD PROPPAGESTATUS_VALIDATE = 0x2;
inline constexpr DWORD PROPPAGESTATUS_CLEAN = 0x4;

// The host's side of a page.
class IPropertyPageSite : public IUnknown
{
public:
    // PROPPAGESTATUS_* bits: the page became dirty or clean.
    virtual HRESULT OnStatusChange(DWORD flags) = 0;
    virtual HRESULT GetLocaleID(LCID* locale) = 0;
    virtual HRESULT GetPageContainer(IUnknown** container) = 0;
    virtual HRESULT TranslateAccelerator(vorn::win32::MSG* msg) = 0;

protected:
    ~IPropertyPageSite() = default;
};

// A page: a child dialog inside the host's window, bound to the objects it edits.
class IPropertyPage : public IUnknown
{
public:
    // The page keeps a reference to the site; null releases it.
    virtual HRESULT SetPageSite(IPropertyPageSite* site) = 0;
    // Creates the page's window as a child of parent, placed at *rect.
    virtual HRESULT Activate(vorn::win32::HWND parent, const vorn::win32::RECT* rect,
                             BOOL modal) = 0;
    // Destroys the page's window.
    virtual HRESULT Deactivate() = 0;
    virtual HRESULT GetPageInfo(PROPPAGEINFO* info) = 0;
    // count 1 binds the page to objects[0]; count 0 unbinds it.
    virtual HRESULT SetObjects(ULONG count, IUnknown** objects) = 0;
    virtual HRESULT Show(unsigned int command) = 0;
    virtual HRESULT Move(const vorn::win32::RECT* rect) = 0;
    // S_OK when the page holds changes not yet applied, else S_FALSE.
    virtual HRESULT IsPageDirty() = 0;
    virtual HRESULT Apply() = 0;
    virtual HRESULT Help(LPCOLESTR helpDirectory) = 0;
    virtual HRESULT TranslateAccelerator(vorn::win32::MSG* msg) = 0;

protected:
    ~IPropertyPage() = default;
};
