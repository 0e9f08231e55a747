// The property sheet for COM property pages: making the pages, sizing to them, tearing down.
#include "settings/ComPropertySheet.h"
#include "platform/com/ComRuntime.h"

#include <algorithm>
#include <new>

namespace win = vorn::win32;

namespace
{
// Turns the child's screen rectangle into client coordinates of parent, the form MoveWindow needs
// for a child. With the client origin at (100, 50), a child at (110, 70)-(210, 95) becomes (10,
// 20)-(110, 45).
win::RECT rectIn(win::HWND parent, win::HWND child)
{
    win::RECT r{};
    win::GetWindowRect(child, &r);
    win::POINT a{r.left, r.top}, b{r.right, r.bottom};
    win::ScreenToClient(parent, &a);
    win::ScreenToClient(parent, &b);
    return win::RECT{a.x, a.y, b.x, b.y};
}

// OnInitDialog depends on this order, because each button moves to the place of the entry before
// it. ResizeToPage uses the array only as the set of buttons to move.
constexpr int kButtonsRightToLeft[] = {IDHELP, ID_APPLY_NOW, win::IDCANCEL, win::IDOK};
} // namespace

const CRuntimeClass CComPropertySheet::classCComPropertySheet = {
    "CComPropertySheet", &CPropertySheet::classCPropertySheet};

CComPropertySheet::CComPropertySheet(const char* caption) : CPropertySheet(caption, nullptr, 0)
{
    // The site holds an uncounted pointer back to this sheet. The query gives m_pSite the one
    // reference that the destructor releases; if the allocation fails, m_pSite stays null and the
    // pages get a null site.
    auto* site = new (std::nothrow) CComPropertyPageSite(this);
    if (site != nullptr)
        site->NonDelegatingQueryInterface(IID_IPropertyPageSite,
                                          reinterpret_cast<void**>(&m_pSite));
    m_psh.dwFlags &= ~PSH_HASHELP;
}

CComPropertySheet::~CComPropertySheet()
{
    // GetNext moves pos on before the element is released or deleted, so the loop doesn't depend
    // on the object that has just gone.
    for (POSITION pos = m_providers.GetHeadPosition(); pos != nullptr;)
        m_providers.GetNext(pos)->Release();
    // The wrappers go before the site, because deleting them releases pages that were given that
    // site.
    for (POSITION pos = m_pages.GetHeadPosition(); pos != nullptr;)
        delete m_pages.GetNext(pos);
    m_providers.RemoveAll();
    m_pages.RemoveAll();
    if (m_pSite != nullptr)
        m_pSite->Release();
}

const CRuntimeClass* CComPropertySheet::GetRuntimeClass() const
{
    return &classCComPropertySheet;
}

const AFX_MSGMAP* CComPropertySheet::GetMessageMap() const
{
    static const AFX_MSGMAP map = {CPropertySheet::GetMessageMap(), nullptr, 0};
    return &map;
}

// Each way out settles the provider's reference: the early failures release it, and success leaves
// it in m_providers until the sheet is destroyed. Pages are made before the sheet has a window.
int CComPropertySheet::AddPages(ISpecifyPropertyPages* provider)
{
    if (provider == nullptr)
        return 0;
    CAUUID pages{0, nullptr};
    if (FAILED(provider->GetPages(&pages)))
    {
        provider->Release();
        return 0;
    }
    // SetObjects takes IUnknown pointers, so the provider is asked for that interface. This extra
    // reference is needed only during the loop and is released after it.
    IUnknown* object = nullptr;
    if (FAILED(provider->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&object))))
    {
        CoTaskMemFree(pages.pElems);
        provider->Release();
        return 0;
    }
    // The reference handed in stays with the list.
    m_providers.AddTail(provider);
    int count = 0;
    for (ULONG i = 0; i < pages.cElems; ++i)
    {
        IPropertyPage* page = nullptr;
        // An id that can't be created is skipped without giving up the ones after it, so the
        // result can be smaller than cElems.
        if (FAILED(CoCreateInstance(pages.pElems[i], nullptr, CLSCTX_ALL, IID_IPropertyPage,
                                    reinterpret_cast<void**>(&page))))
            continue;
        // Site and object are set before the wrapper exists, so they are in place by the time its
        // OnInitDialog activates the page.
        page->SetPageSite(m_pSite);
        page->SetObjects(1, &object);
        PROPPAGEINFO info{};
        if (SUCCEEDED(page->GetPageInfo(&info)))
        {
            CoTaskMemFree(info.pszTitle);
            CoTaskMemFree(info.pszDocString);
            CoTaskMemFree(info.pszHelpFile);
        }
        // The wrapper adds its own reference, so the count goes from 1 to 2 and the Release below
        // brings it back to 1. Without a wrapper that Release drops the creation reference and the
        // page is not counted.
        if (auto* wrapper = new (std::nothrow) CComPropertyPage(page))
        {
            AddPage(wrapper);
            // This list is what the destructor walks to delete the wrappers; one that was only
            // passed to AddPage would not be deleted there.
            m_pages.AddTail(wrapper);
            ++count;
        }
        page->Release();
    }
    CoTaskMemFree(pages.pElems);
    object->Release();
    return count;
}

win::BOOL CComPropertySheet::OnInitDialog()
{
    // The base class runs first, since the code below needs the sheet's buttons to exist.
    const win::BOOL result = CPropertySheet::OnInitDialog();
    if (!(GetStyle() & win::WS_CHILD))
        CenterWindow();
    // Right to left: Help is hidden and each other button takes the place of the one found
    // before it.
    bool havePlace = false;
    win::RECT place{};
    for (int id : kButtonsRightToLeft)
    {
        win::HWND button = win::GetDlgItem(m_hWnd, id);
        if (button == nullptr)
            continue;
        // The old rectangle is read before the button moves, because the next button needs it.
        // With left edges Help 300, Apply 220, Cancel 140 and OK 60, the result is Apply 300,
        // Cancel 220 and OK 140.
        win::RECT own = rectIn(m_hWnd, button);
        if (id == IDHELP)
            win::ShowWindow(button, win::SW_HIDE);
        else if (havePlace)
            win::MoveWindow(button, place.left, place.top, place.right - place.left,
                            place.bottom - place.top, win::TRUE);
        place = own;
        havePlace = true;
    }
    return result;
}

// Called by a page from OnSetActive, so the sheet is refitted at each page change. The sizes of
// sheet and tab control are read first; the growth dx, dy of the tab control is then applied to
// the buttons and to the sheet.
void CComPropertySheet::ResizeToPage(CComPropertyPage* page)
{
    if (page == nullptr || page->m_hWnd == nullptr || m_hWnd == nullptr)
        return;
    win::RECT sheet{};
    win::GetWindowRect(m_hWnd, &sheet);
    win::HWND tab = GetTabControl();
    win::RECT tabRect{};
    win::GetWindowRect(tab, &tabRect);

    // The wrapper's template is empty, so its first child is the hosted page's dialog. Without one
    // the page has no window to measure.
    win::HWND hosted = win::GetWindow(page->m_hWnd, win::GW_CHILD);
    if (hosted == nullptr)
        return;
    // Caption and frames would take room from the client area, and the size worked out below from
    // the controls would then be too small for them.
    win::SetWindowLongPtrA(hosted, win::GWL_STYLE,
                           win::GetWindowLongPtrA(hosted, win::GWL_STYLE) &
                               ~win::LONG_PTR(win::WS_CAPTION | win::WS_THICKFRAME));
    win::SetWindowLongPtrA(hosted, win::GWL_EXSTYLE,
                           win::GetWindowLongPtrA(hosted, win::GWL_EXSTYLE) &
                               ~win::LONG_PTR(win::WS_EX_DLGMODALFRAME));
    // Inside-out start values: the first visible control replaces all four. If there is none, left
    // stays greater than right, and the test after the loop turns the rectangle into zeros.
    win::RECT united{30000, 30000, -30000, -30000};
    for (win::HWND c = win::GetWindow(hosted, win::GW_CHILD); c != nullptr;
         c = win::GetWindow(c, win::GW_HWNDNEXT))
    {
        // The style bit: while the sheet is being made, no window of it is shown yet.
        if (!(win::GetWindowLongPtrA(c, win::GWL_STYLE) & win::LONG_PTR(win::WS_VISIBLE)))
            continue;
        win::RECT r = rectIn(hosted, c);
        united.left = std::min(united.left, r.left);
        united.top = std::min(united.top, r.top);
        united.right = std::max(united.right, r.right);
        united.bottom = std::max(united.bottom, r.bottom);
    }
    if (united.left > united.right)
        united = win::RECT{0, 0, 0, 0};
    // The left and top gaps are repeated at right and bottom, but with at least 4. Controls
    // spanning (7, 9)-(200, 150) give 207 by 159; with a left gap of 2 the width would be 204. No
    // visible controls give 4 by 4.
    const win::RECT bounds{0, 0, united.right + std::max(united.left, win::LONG(4)),
                           united.bottom + std::max(united.top, win::LONG(4))};

    // The tab control keeps its corner and takes the size that shows the bounds.
    win::RECT wanted = bounds;
    // TRUE asks for the window rectangle that surrounds a given display area. Its left and top can
    // be negative, so only the differences are used.
    win::SendMessageA(tab, win::TCM_ADJUSTRECT, win::TRUE, win::LPARAM(&wanted));
    const int newW = wanted.right - wanted.left, newH = wanted.bottom - wanted.top;
    // Either value can be negative, in which case the sheet shrinks. A tab control going from 300
    // to 340 wide gives dx = 40.
    const int dx = newW - (tabRect.right - tabRect.left);
    const int dy = newH - (tabRect.bottom - tabRect.top);
    win::RECT tabInSheet = rectIn(m_hWnd, tab);
    win::MoveWindow(tab, tabInSheet.left, tabInSheet.top, newW, newH, win::TRUE);
    win::SetWindowLongPtrA(tab, win::GWL_STYLE,
                           win::GetWindowLongPtrA(tab, win::GWL_STYLE) &
                               ~win::LONG_PTR(win::TCS_MULTILINE));

    if (bounds.right > 0 && bounds.bottom > 0)
    {
        win::MoveWindow(hosted, 0, 0, bounds.right, bounds.bottom, win::TRUE);
        win::RECT area = rectIn(m_hWnd, tab);
        // FALSE is the opposite direction: from the tab control's new window rectangle to its
        // display area, whose corner is where the wrapper goes.
        win::SendMessageA(tab, win::TCM_ADJUSTRECT, win::FALSE, win::LPARAM(&area));
        win::MoveWindow(page->m_hWnd, area.left, area.top, bounds.right, bounds.bottom, win::TRUE);
    }
    // Moving all buttons by the same amounts keeps their distance to the tab control's right and
    // bottom edges. The hidden Help button moves along too.
    for (int id : kButtonsRightToLeft)
        if (win::HWND button = win::GetDlgItem(m_hWnd, id))
        {
            win::RECT r = rectIn(m_hWnd, button);
            win::MoveWindow(button, r.left + dx, r.top + dy, r.right - r.left, r.bottom - r.top,
                            win::TRUE);
        }
    win::RECT origin = sheet;
    win::POINT corner{origin.left, origin.top};
    // MoveWindow takes screen coordinates for a top-level window but parent client coordinates for
    // a child, so only a child sheet has its corner converted.
    if (win::HWND parent = win::GetParent(m_hWnd); parent && (GetStyle() & win::WS_CHILD))
        win::ScreenToClient(parent, &corner);
    win::MoveWindow(m_hWnd, corner.x, corner.y, sheet.right - sheet.left + dx,
                    sheet.bottom - sheet.top + dy, win::TRUE);
    win::InvalidateRect(m_hWnd, nullptr, win::TRUE);
    win::UpdateWindow(m_hWnd);
}

void CComPropertySheet::NotifyDirty(bool dirty)
{
    // A report does not say which page sent it, so it is credited to the active page; with no
    // active page it is dropped.
    if (CPropertyPage* page = GetActivePage())
        page->SetModified(dirty ? win::TRUE : win::FALSE);
}
