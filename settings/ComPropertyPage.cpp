// The sheet page around a COM property page, and its empty dialog template.
#include "settings/ComPropertyPage.h"
#include "platform/com/ComRuntime.h"
#include "settings/ComPropertySheet.h"

namespace win = vorn::win32;

namespace
{
// An empty child dialog; its caption is the hosted page's title.
const win::DialogTemplate kEmptyPage = {nullptr, win::DS_SETFONT, 7, 9, "Gulim", 9, nullptr, 0};

// UTF-16 to the ANSI code page (Windows-1252 here): characters it lacks become '?'.
std::string toAnsi(const WCHAR* text)
{
    // Stops at the terminator and yields an empty string for null, so a page without a title needs
    // no check by the caller.
    std::string out;
    for (; text != nullptr && *text != 0; ++text)
        out += *text < 0x100 ? char(*text) : '?';
    return out;
}
} // namespace

const CRuntimeClass CComPropertyPage::classCComPropertyPage = {"CComPropertyPage",
                                                               &CPropertyPage::classCPropertyPage};

// CPropertyPage needs the template id at once, but the template itself only has to be registered
// before the dialog is made, so doing that in the body is early enough.
CComPropertyPage::CComPropertyPage(IPropertyPage* page) : CPropertyPage(kTemplateId), m_pPage(page)
{
    // The static initializer runs on the first construction only, so several pages share one
    // registration; the comma expression just turns the call into a value to store.
    static const bool registered =
        (win::RegisterDialogTemplate(AfxGetResourceHandle(), kTemplateId, &kEmptyPage), true);
    (void)registered;
    m_pPage->AddRef();
    PROPPAGEINFO info{};
    if (SUCCEEDED(m_pPage->GetPageInfo(&info)))
    {
        // The title is copied before its memory is freed. The three strings belong to the caller
        // of GetPageInfo, so each has to be given back with CoTaskMemFree.
        m_strCaption = toAnsi(info.pszTitle);
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    m_psp.dwFlags |= PSP_USETITLE;
    // The page header points into m_strCaption, so the string must not change or go away while the
    // sheet uses this page.
    m_psp.pszTitle = m_strCaption.c_str();
}

CComPropertyPage::~CComPropertyPage()
{
    m_pPage->Release();
}

const CRuntimeClass* CComPropertyPage::GetRuntimeClass() const
{
    return &classCComPropertyPage;
}

const AFX_MSGMAP* CComPropertyPage::GetMessageMap() const
{
    // WM_DESTROY is the one message handled here; everything else goes on to the map of
    // CPropertyPage.
    static const AFX_MSGMAP_ENTRY entries[] = {
        {win::WM_DESTROY, 0, static_cast<AFX_PMSG>(&CComPropertyPage::OnDestroy)},
    };
    static const AFX_MSGMAP map = {CPropertyPage::GetMessageMap(), entries, 1};
    return &map;
}

win::BOOL CComPropertyPage::OnInitDialog()
{
    CPropertyPage::OnInitDialog();
    PROPPAGEINFO info{};
    if (SUCCEEDED(m_pPage->GetPageInfo(&info)))
    {
        CoTaskMemFree(info.pszTitle);
        CoTaskMemFree(info.pszDocString);
        CoTaskMemFree(info.pszHelpFile);
    }
    // The strings are freed above because only the size is wanted here. A size of 200 by 100 gives
    // {0, 0, 200, 100}; if GetPageInfo fails, the zeroed info gives an empty rectangle.
    // ResizeToPage later replaces this size.
    win::RECT r{0, 0, info.size.cx, info.size.cy};
    m_pPage->Activate(m_hWnd, &r, win::FALSE);
    m_pPage->Show(unsigned(win::SW_SHOW));
    return win::TRUE;
}

void CComPropertyPage::OnDestroy()
{
    CWnd::OnDestroy();
    // Pairs with Activate in OnInitDialog. Child windows still exist during WM_DESTROY, so the
    // hosted page can take down its own window itself.
    m_pPage->Deactivate();
}

win::BOOL CComPropertyPage::OnSetActive()
{
    SetModified(m_pPage->IsPageDirty() == S_OK ? win::TRUE : win::FALSE);
    // ResizeToPage exists only on CComPropertySheet, so the runtime class is checked before the
    // downcast; in another kind of sheet the page keeps its size.
    if (CWnd* parent = GetParent();
        parent != nullptr && parent->IsKindOf(&CComPropertySheet::classCComPropertySheet))
        static_cast<CComPropertySheet*>(parent)->ResizeToPage(this);
    CPropertyPage::OnSetActive();
    return win::TRUE;
}

win::BOOL CComPropertyPage::OnKillActive()
{
    // Clears the mark for the page being left; OnSetActive asks the hosted page again when the
    // user comes back.
    SetModified(win::FALSE);
    return CPropertyPage::OnKillActive();
}

void CComPropertyPage::OnOK()
{
    if (m_pPage->IsPageDirty() == S_OK)
        m_pPage->Apply();
    SetModified(win::FALSE);
}
