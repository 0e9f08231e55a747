// Property-page base: dialog creation, page info, object binding and the dialog procedure.
#include "platform/dshow/BasePropertyPage.h"
#include "platform/com/ComRuntime.h"

namespace win = vorn::win32;

namespace
{
// One per module: this file is compiled into each module that has pages.
const char moduleTag = 0;

// Widens byte by byte without a code page, so "Ab" takes three units: two characters and the
// terminator. The caller owns the memory and frees it with CoTaskMemFree; null means the
// allocation failed.
LPOLESTR copyToWide(const char* text)
{
    size_t n = 0;
    while (text[n] != 0)
        ++n;
    auto* wide = static_cast<WCHAR*>(CoTaskMemAlloc((n + 1) * sizeof(WCHAR)));
    if (wide == nullptr)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        wide[i] = WCHAR(static_cast<unsigned char>(text[i]));
    wide[n] = 0;
    return wide;
}

// Handles nothing, so the measuring dialog in GetPageInfo runs without a page behind it.
win::INT_PTR measureProc(win::HWND, win::UINT, win::WPARAM, win::LPARAM)
{
    return win::FALSE;
}
} // namespace

CBasePropertyPage::CBasePropertyPage(const char* name, IUnknown* outer, int dialogId, int titleId)
    : CUnknown(name, outer), m_DialogId(dialogId), m_TitleId(titleId)
{
}

CBasePropertyPage::~CBasePropertyPage()
{
    // A page released while active takes its dialog with it, so no message reaches a freed page.
    if (m_hwnd != nullptr)
    {
        // Clearing the pointer first makes DialogProc ignore messages sent during DestroyWindow,
        // when the derived part of the page no longer exists.
        win::SetWindowLongPtrA(m_hwnd, win::GWLP_USERDATA, 0);
        win::DestroyWindow(m_hwnd);
    }
}

// The address of this module's own tag stands in as the instance handle, so dialogs and strings
// are looked up in the module that contains the page.
win::HINSTANCE CBasePropertyPage::ModuleInstance()
{
    return reinterpret_cast<win::HINSTANCE>(const_cast<char*>(&moduleTag));
}

HRESULT CBasePropertyPage::NonDelegatingQueryInterface(REFIID riid, void** ppv)
{
    if (ppv == nullptr)
        return E_POINTER;
    if (riid == IID_IPropertyPage)
        return GetInterface(static_cast<IPropertyPage*>(this), ppv);
    return CUnknown::NonDelegatingQueryInterface(riid, ppv);
}

ULONG CBasePropertyPage::NonDelegatingRelease()
{
    const long count = m_cRef.fetch_sub(1) - 1;
    if (count != 0)
        return static_cast<ULONG>(count > 0 ? count : 0);
    // A guard count, so that releases made while letting go cannot delete the page twice.
    m_cRef.store(1);
    SetPageSite(nullptr);
    // Done before delete so that the derived class's OnDisconnect still runs. It runs even if no
    // object was set or it was already disconnected, so overrides must tolerate repeated calls.
    SetObjects(0, nullptr);
    delete this;
    return 0;
}

// Holds one reference to the site. Replacing a site takes a call with null first; a second site is
// refused with E_UNEXPECTED.
HRESULT CBasePropertyPage::SetPageSite(IPropertyPageSite* site)
{
    if (site != nullptr)
    {
        if (m_pPageSite != nullptr)
            return E_UNEXPECTED;
        m_pPageSite = site;
        m_pPageSite->AddRef();
        return S_OK;
    }
    if (m_pPageSite == nullptr)
        return E_UNEXPECTED;
    IPropertyPageSite* old = m_pPageSite;
    // The member is cleared before Release, so a call back into the page no longer finds the
    // departing site.
    m_pPageSite = nullptr;
    old->Release();
    return S_OK;
}

// The page travels to DialogProc as the creation parameter. OnActivate runs while the page has its
// window but before Move and Show, so controls can be filled before they are displayed.
HRESULT CBasePropertyPage::Activate(win::HWND parent, const win::RECT* rect, BOOL)
{
    if (rect == nullptr)
        return E_POINTER;
    if (m_hwnd != nullptr)
        return E_UNEXPECTED;
    win::HWND dialog =
        win::CreateDialogParamA(ModuleInstance(), win::MAKEINTRESOURCEA(m_DialogId), parent,
                                DialogProc, reinterpret_cast<win::LPARAM>(this));
    if (dialog == nullptr)
        return E_OUTOFMEMORY;
    m_hwnd = dialog;
    OnActivate();
    Move(rect);
    return Show(win::SW_SHOWNORMAL);
}

HRESULT CBasePropertyPage::Deactivate()
{
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    // Runs while the window still exists, so an override can read its controls.
    OnDeactivate();
    win::HWND dialog = m_hwnd;
    m_hwnd = nullptr;
    win::DestroyWindow(dialog);
    return S_OK;
}

HRESULT CBasePropertyPage::GetPageInfo(PROPPAGEINFO* info)
{
    if (info == nullptr)
        return E_POINTER;
    char title[256];
    win::LoadStringA(ModuleInstance(), win::UINT(m_TitleId), title, int(sizeof title));
    // Allocated before info is written, so running out of memory leaves the caller's structure
    // untouched. On success the title belongs to the caller.
    LPOLESTR wideTitle = copyToWide(title);
    if (wideTitle == nullptr)
        return E_OUTOFMEMORY;
    // The size of the dialog as the template makes it.
    win::SIZE size{0, 0};
    // If the probe cannot be created, the size stays 0 by 0 and the call still succeeds.
    if (win::HWND probe = win::CreateDialogParamA(
            ModuleInstance(), win::MAKEINTRESOURCEA(m_DialogId), nullptr, measureProc, 0))
    {
        win::RECT r{};
        win::GetWindowRect(probe, &r);
        size = win::SIZE{r.right - r.left, r.bottom - r.top};
        win::DestroyWindow(probe);
    }
    info->cb = sizeof(PROPPAGEINFO);
    info->pszTitle = wideTitle;
    info->size = size;
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
}

// Accepts one object or none. A failed OnConnect leaves m_bObjectSet false, which makes Apply
// refuse to run.
HRESULT CBasePropertyPage::SetObjects(ULONG count, IUnknown** objects)
{
    if (count == 1)
    {
        if (objects == nullptr || objects[0] == nullptr)
            return E_POINTER;
        const HRESULT hr = OnConnect(objects[0]);
        m_bObjectSet = SUCCEEDED(hr);
        return hr;
    }
    if (count == 0)
    {
        m_bObjectSet = false;
        return OnDisconnect();
    }
    return E_INVALIDARG;
}

HRESULT CBasePropertyPage::Show(unsigned int command)
{
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    if (command != unsigned(win::SW_SHOW) && command != unsigned(win::SW_SHOWNORMAL) &&
        command != unsigned(win::SW_HIDE))
        return E_INVALIDARG;
    win::ShowWindow(m_hwnd, int(command));
    win::InvalidateRect(m_hwnd, nullptr, win::TRUE);
    return S_OK;
}

HRESULT CBasePropertyPage::Move(const win::RECT* rect)
{
    if (rect == nullptr)
        return E_POINTER;
    if (m_hwnd == nullptr)
        return E_UNEXPECTED;
    // MoveWindow wants a width and height, not edges: left 10 and right 210 give a width of 200.
    win::MoveWindow(m_hwnd, rect->left, rect->top, rect->right - rect->left,
                    rect->bottom - rect->top, win::TRUE);
    return S_OK;
}

HRESULT CBasePropertyPage::IsPageDirty()
{
    // Both answers are success codes, so callers must compare with S_OK.
    return m_bDirty ? S_OK : S_FALSE;
}

HRESULT CBasePropertyPage::Apply()
{
    if (!m_bObjectSet || m_pPageSite == nullptr)
        return E_UNEXPECTED;
    if (!m_bDirty)
        return S_OK;
    const HRESULT hr = OnApplyChanges();
    // The dirty flag survives a failed OnApplyChanges, so Apply can be tried again.
    if (SUCCEEDED(hr))
        m_bDirty = false;
    return hr;
}

win::INT_PTR CBasePropertyPage::OnReceiveMessage(win::HWND, win::UINT, win::WPARAM, win::LPARAM)
{
    // FALSE tells the dialog manager that the message was not handled and gets default processing.
    return win::FALSE;
}

win::INT_PTR CBasePropertyPage::DialogProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                                           win::LPARAM lParam)
{
    if (message == win::WM_INITDIALOG)
        win::SetWindowLongPtrA(window, win::GWLP_USERDATA, lParam);
    auto* page =
        reinterpret_cast<CBasePropertyPage*>(win::GetWindowLongPtrA(window, win::GWLP_USERDATA));
    // Messages can arrive before WM_INITDIALOG has stored the page, and after the destructor has
    // cleared it.
    if (page == nullptr)
        return win::FALSE;
    if (message == win::WM_INITDIALOG)
        page->m_hwnd = window; // OnInitDialog-time handlers may use the window already
    return page->OnReceiveMessage(window, message, wParam, lParam);
}
