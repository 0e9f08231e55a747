// The property sheet dialog and its pages.
#include "platform/mfc/PropertySheet.h"

#include <algorithm>

namespace win = vorn::win32;

namespace
{
constexpr int kMargin = 7;
constexpr int kButtonGap = 6;
constexpr int kSheetTemplate = 0x7F00; // the sheet's own template, under AfxGetResourceHandle()

// Buttons from left to right; sized by the template (50 x 14 dialog units).
// clang-format off
const win::DialogItemTemplate kButtons[] = {
    {win::IDOK, "Button", "OK", win::BS_DEFPUSHBUTTON | win::WS_TABSTOP, 0, 0, 50, 14},
    {win::IDCANCEL, "Button", "Cancel", win::BS_PUSHBUTTON | win::WS_TABSTOP, 0, 0, 50, 14},
    {ID_APPLY_NOW, "Button", "Apply", win::BS_PUSHBUTTON | win::WS_TABSTOP | win::WS_DISABLED, 0, 0, 50, 14},
    {IDHELP, "Button", "Help", win::BS_PUSHBUTTON | win::WS_TABSTOP, 0, 0, 50, 14},
};
// clang-format on
constexpr int kButtonIds[] = {win::IDOK, win::IDCANCEL, ID_APPLY_NOW, IDHELP};

win::RECT clientRectOf(win::HWND parent, win::HWND child)
{
    win::RECT r{};
    win::GetWindowRect(child, &r);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ScreenToClient(parent, &a);
    win::ScreenToClient(parent, &b);
    return win::RECT{a.x, a.y, b.x, b.y};
}
} // namespace

const CRuntimeClass CPropertyPage::classCPropertyPage = {"CPropertyPage", &CWnd::classCWnd};
const CRuntimeClass CPropertySheet::classCPropertySheet = {"CPropertySheet", &CWnd::classCWnd};

CPropertyPage::CPropertyPage(win::UINT templateId) : m_psp{0, templateId, nullptr} {}

const CRuntimeClass* CPropertyPage::GetRuntimeClass() const
{
    return &classCPropertyPage;
}

const AFX_MSGMAP* CPropertyPage::GetMessageMap() const
{
    return CWnd::GetMessageMap();
}

win::BOOL CPropertyPage::OnApply()
{
    OnOK();
    return win::TRUE;
}

void CPropertyPage::SetModified(win::BOOL changed)
{
    if (m_pSheet != nullptr)
        m_pSheet->PageModified(this, changed != 0);
    else
        m_bModified = changed != 0;
}

CPropertySheet::CPropertySheet(const char* caption, CWnd* parent, win::UINT selectPage)
    : m_psh{PSH_HASHELP}, m_strCaption(caption ? caption : ""), m_pParentWnd(parent),
      m_nStartPage(selectPage)
{
}

const CRuntimeClass* CPropertySheet::GetRuntimeClass() const
{
    return &classCPropertySheet;
}

void CPropertySheet::AddPage(CPropertyPage* page)
{
    if (page == nullptr)
        return;
    page->m_pSheet = this;
    m_pages.push_back(page);
    if (m_hWnd != nullptr)
    {
        win::TCITEMA item{win::TCIF_TEXT, 0, 0, const_cast<char*>(""), 0, 0, 0};
        if (page->m_psp.dwFlags & PSP_USETITLE)
            item.pszText = const_cast<char*>(page->m_psp.pszTitle);
        win::SendMessageA(GetTabControl(), win::TCM_INSERTITEMA, m_pages.size() - 1,
                          win::LPARAM(&item));
    }
}

win::INT_PTR CPropertySheet::DoModal()
{
    static const win::DialogTemplate sheet = {
        "",
        win::DS_MODALFRAME | win::WS_CAPTION | win::WS_SYSMENU,
        200,
        100,
        "MS Shell Dlg",
        8,
        kButtons,
        4};
    win::RegisterDialogTemplate(AfxGetResourceHandle(), kSheetTemplate, &sheet);
    win::InitCommonControls();
    win::HWND owner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    win::INT_PTR result =
        win::DialogBoxParamA(AfxGetResourceHandle(), win::MAKEINTRESOURCEA(kSheetTemplate), owner,
                             DialogProc, win::LPARAM(static_cast<CWnd*>(this)));
    m_nActive = -1;
    return result;
}

win::HWND CPropertySheet::GetTabControl() const
{
    return win::GetDlgItem(m_hWnd, AFX_IDC_TAB_CONTROL);
}

CPropertyPage* CPropertySheet::GetActivePage() const
{
    return m_nActive >= 0 && m_nActive < int(m_pages.size()) ? m_pages[size_t(m_nActive)] : nullptr;
}

win::RECT CPropertySheet::DisplayArea() const
{
    win::RECT r = clientRectOf(m_hWnd, GetTabControl());
    win::SendMessageA(GetTabControl(), win::TCM_ADJUSTRECT, win::FALSE, win::LPARAM(&r));
    return r;
}

win::BOOL CPropertySheet::OnInitDialog()
{
    win::SetWindowTextA(m_hWnd, m_strCaption.c_str());
    win::HFONT font =
        reinterpret_cast<win::HFONT>(win::SendMessageA(m_hWnd, win::WM_GETFONT, 0, 0));
    win::HWND tab = win::CreateWindowExA(
        0, win::WC_TABCONTROLA, "", win::WS_CHILD | win::WS_VISIBLE | win::TCS_MULTILINE, kMargin,
        kMargin, 10, 10, m_hWnd, reinterpret_cast<win::HMENU>(uintptr_t(AFX_IDC_TAB_CONTROL)),
        nullptr, nullptr);
    win::SendMessageA(tab, win::WM_SETFONT, win::WPARAM(font), win::FALSE);
    for (size_t i = 0; i < m_pages.size(); ++i)
    {
        CPropertyPage* page = m_pages[i];
        win::TCITEMA item{win::TCIF_TEXT, 0, 0, const_cast<char*>(""), 0, 0, 0};
        if ((page->m_psp.dwFlags & PSP_USETITLE) && page->m_psp.pszTitle)
            item.pszText = const_cast<char*>(page->m_psp.pszTitle);
        win::SendMessageA(tab, win::TCM_INSERTITEMA, i, win::LPARAM(&item));
    }
    if (!(m_psh.dwFlags & PSH_HASHELP))
        win::ShowWindow(win::GetDlgItem(m_hWnd, IDHELP), win::SW_HIDE);

    // Sizes: the display area holds the largest page template, and the tab control is at
    // least as wide as the button row.
    int pageW = 0, pageH = 0;
    for (CPropertyPage* page : m_pages)
        if (win::HWND probe = win::CreateDialogParamA(
                AfxGetResourceHandle(), win::MAKEINTRESOURCEA(int(page->m_psp.templateId)), nullptr,
                [](win::HWND, win::UINT, win::WPARAM, win::LPARAM) -> win::INT_PTR
                { return win::FALSE; },
                0))
        {
            win::RECT r{};
            win::GetClientRect(probe, &r);
            pageW = std::max(pageW, int(r.right));
            pageH = std::max(pageH, int(r.bottom));
            win::DestroyWindow(probe);
        }
    win::RECT button{};
    win::GetClientRect(win::GetDlgItem(m_hWnd, win::IDOK), &button);
    const int bw = button.right, bh = button.bottom;
    const int row = 4 * bw + 3 * kButtonGap;
    win::RECT tabRect{0, 0, pageW, pageH};
    win::SendMessageA(tab, win::TCM_ADJUSTRECT, win::TRUE, win::LPARAM(&tabRect));
    const int tabW = std::max(int(tabRect.right - tabRect.left), row);
    const int tabH = tabRect.bottom - tabRect.top;
    win::MoveWindow(tab, kMargin, kMargin, tabW, tabH, win::FALSE);
    const int y = kMargin + tabH + kMargin;
    int x = kMargin + tabW - bw;
    for (int i = 3; i >= 0; --i, x -= bw + kButtonGap)
        win::MoveWindow(win::GetDlgItem(m_hWnd, kButtonIds[i]), x, y, bw, bh, win::FALSE);
    win::RECT sheet{};
    win::GetWindowRect(m_hWnd, &sheet);
    win::MoveWindow(m_hWnd, sheet.left, sheet.top, kMargin + tabW + kMargin, y + bh + kMargin,
                    win::FALSE);

    if (!m_pages.empty())
    {
        int start = m_nStartPage < m_pages.size() ? int(m_nStartPage) : 0;
        win::SendMessageA(tab, win::TCM_SETCURSEL, win::WPARAM(start), 0);
        ActivatePage(start);
    }
    return win::TRUE;
}

bool CPropertySheet::ActivatePage(int index)
{
    CPropertyPage* page = m_pages[size_t(index)];
    if (page->m_hWnd == nullptr)
    {
        win::CreateDialogParamA(AfxGetResourceHandle(),
                                win::MAKEINTRESOURCEA(int(page->m_psp.templateId)), m_hWnd,
                                DialogProc, win::LPARAM(static_cast<CWnd*>(page)));
        if (page->m_hWnd == nullptr)
            return false;
        win::RECT area = DisplayArea();
        win::SetWindowPos(page->m_hWnd, nullptr, area.left, area.top, 0, 0,
                          win::SWP_NOSIZE | win::SWP_NOZORDER);
    }
    int previous = m_nActive;
    m_nActive = index;
    if (!page->OnSetActive())
    {
        m_nActive = previous;
        return false;
    }
    if (previous >= 0 && previous != index && m_pages[size_t(previous)]->m_hWnd)
        win::ShowWindow(m_pages[size_t(previous)]->m_hWnd, win::SW_HIDE);
    win::ShowWindow(page->m_hWnd, win::SW_SHOW);
    win::SendMessageA(GetTabControl(), win::TCM_SETCURSEL, win::WPARAM(index), 0);
    return true;
}

void CPropertySheet::PageModified(CPropertyPage* page, bool modified)
{
    page->m_bModified = modified;
    bool any = std::any_of(m_pages.begin(), m_pages.end(),
                           [](CPropertyPage* p) { return p->m_bModified; });
    if (m_hWnd != nullptr)
        win::EnableWindow(win::GetDlgItem(m_hWnd, ID_APPLY_NOW), any ? win::TRUE : win::FALSE);
}

void CPropertySheet::ApplyAll()
{
    for (CPropertyPage* page : m_pages)
        if (page->m_hWnd != nullptr)
            page->OnApply();
}

win::INT_PTR CPropertySheet::OnDialogMessage(win::UINT message, win::WPARAM wParam,
                                             win::LPARAM lParam)
{
    if (message == win::WM_COMMAND)
    {
        CPropertyPage* active = GetActivePage();
        switch (win::LOWORD(wParam))
        {
        case win::IDOK:
            if (active != nullptr && !active->OnKillActive())
                return win::TRUE;
            ApplyAll();
            win::EndDialog(m_hWnd, win::IDOK);
            return win::TRUE;
        case ID_APPLY_NOW:
            if (active != nullptr && !active->OnKillActive())
                return win::TRUE;
            ApplyAll();
            if (active != nullptr && m_hWnd != nullptr)
                active->OnSetActive();
            return win::TRUE;
        case win::IDCANCEL:
            for (CPropertyPage* page : m_pages)
                if (page->m_hWnd != nullptr)
                    page->OnCancel();
            win::EndDialog(m_hWnd, win::IDCANCEL);
            return win::TRUE;
        default:
            break;
        }
    }
    if (message == win::WM_NOTIFY && lParam != 0)
    {
        auto* header = reinterpret_cast<const win::NMHDR*>(lParam);
        if (header->hwndFrom == GetTabControl())
        {
            CPropertyPage* active = GetActivePage();
            if (header->code == win::TCN_SELCHANGING)
                return active != nullptr && !active->OnKillActive() ? win::TRUE : win::FALSE;
            if (header->code == win::TCN_SELCHANGE)
            {
                int index = int(win::SendMessageA(GetTabControl(), win::TCM_GETCURSEL, 0, 0));
                if (index >= 0 && index < int(m_pages.size()) && !ActivatePage(index))
                    win::SendMessageA(GetTabControl(), win::TCM_SETCURSEL, win::WPARAM(m_nActive),
                                      0);
                return win::TRUE;
            }
        }
    }
    return CWnd::OnDialogMessage(message, wParam, lParam);
}
