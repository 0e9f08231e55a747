// Run-time classes, message maps, dialog-backed windows and the application object.
#include "platform/mfc/Afx.h"

#include <map>

namespace win = vorn::win32;

namespace
{
// Connects native dialogs to C++ objects and routes their messages through chained handler tables.
// WM_INITDIALOG stores the object both in this handle map and in the window's user data;
// DialogProc uses the user data to find the object for later messages, while FromHandlePermanent
// uses the map. The two must be set and cleared together, which happens on WM_NCDESTROY or in the
// CWnd destructor. Commands that a window does not handle fall through to the single application
// object, which registers itself on construction.
std::map<win::HWND, CWnd*>& permanentMap()
{
    static std::map<win::HWND, CWnd*> map;
    return map;
}

CWinApp* gApp = nullptr;
const char gResourceTag = 0;

const AFX_MSGMAP kEmptyMap = {nullptr, nullptr, 0};
} // namespace

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    // Compares descriptor addresses, not names, so each class needs exactly one descriptor. The
    // walk starts at this, so a class counts as derived from itself.
    for (const CRuntimeClass* c = this; c != nullptr; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};
const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", &CObject::classCObject};
const CRuntimeClass CWnd::classCWnd = {"CWnd", &CCmdTarget::classCCmdTarget};

const CRuntimeClass* CObject::GetRuntimeClass() const
{
    return &classCObject;
}

bool CObject::IsKindOf(const CRuntimeClass* cls) const
{
    return GetRuntimeClass()->IsDerivedFrom(cls);
}

const CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    return &classCCmdTarget;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return &kEmptyMap;
}

bool CCmdTarget::DispatchMapped(win::UINT message, win::UINT id)
{
    // Tables run from most derived to base and the first match wins, so a derived entry hides a
    // base entry for the same message. The id counts only for WM_COMMAND.
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr; map = map->pBaseMap)
        for (int i = 0; i < map->nCount; ++i)
        {
            const AFX_MSGMAP_ENTRY& e = map->lpEntries[i];
            if (e.nMessage == message && (message != win::WM_COMMAND || e.nID == id))
            {
                (this->*e.pfn)();
                return true;
            }
        }
    return false;
}

const CRuntimeClass* CWnd::GetRuntimeClass() const
{
    return &classCWnd;
}

CWnd::~CWnd()
{
    if (m_hWnd != nullptr)
    {
        permanentMap().erase(m_hWnd);
        // With the user data cleared, DialogProc finds null and returns FALSE instead of calling a
        // destroyed object.
        win::SetWindowLongPtrA(m_hWnd, win::GWLP_USERDATA, 0);
    }
}

CWnd* CWnd::FromHandlePermanent(win::HWND window)
{
    auto it = permanentMap().find(window);
    return it == permanentMap().end() ? nullptr : it->second;
}

CWnd* CWnd::GetParent() const
{
    return FromHandlePermanent(win::GetParent(m_hWnd));
}

win::DWORD CWnd::GetStyle() const
{
    return win::DWORD(win::GetWindowLongPtrA(m_hWnd, win::GWL_STYLE));
}

void CWnd::CenterWindow()
{
    win::RECT r{};
    if (!win::GetWindowRect(m_hWnd, &r))
        return;
    int w = r.right - r.left, h = r.bottom - r.top;
    int x = (win::GetSystemMetrics(win::SM_CXSCREEN) - w) / 2;
    int y = (win::GetSystemMetrics(win::SM_CYSCREEN) - h) / 2;
    // A 400-pixel window on a 1920-pixel screen goes to x = 760. One 2000 wide would get -40 and
    // is placed at 0, keeping its top-left corner visible.
    win::SetWindowPos(m_hWnd, nullptr, x < 0 ? 0 : x, y < 0 ? 0 : y, 0, 0,
                      win::SWP_NOSIZE | win::SWP_NOZORDER);
}

win::BOOL CWnd::OnInitDialog()
{
    return win::TRUE;
}

win::INT_PTR CWnd::DialogProc(win::HWND window, win::UINT message, win::WPARAM wParam,
                              win::LPARAM lParam)
{
    // Attachment must come before the lookup below, so that OnInitDialog already runs with a valid
    // m_hWnd.
    if (message == win::WM_INITDIALOG)
    {
        auto* wnd = reinterpret_cast<CWnd*>(lParam);
        wnd->m_hWnd = window;
        permanentMap()[window] = wnd;
        win::SetWindowLongPtrA(window, win::GWLP_USERDATA, lParam);
    }
    auto* wnd = reinterpret_cast<CWnd*>(win::GetWindowLongPtrA(window, win::GWLP_USERDATA));
    // Messages that arrive before WM_INITDIALOG have no object yet and get the default handling.
    if (wnd == nullptr)
        return win::FALSE;
    win::INT_PTR result = wnd->OnDialogMessage(message, wParam, lParam);
    // Detaching waits until the handler has returned, so the handler can still use m_hWnd for this
    // last message.
    if (message == win::WM_NCDESTROY)
    {
        permanentMap().erase(window);
        win::SetWindowLongPtrA(window, win::GWLP_USERDATA, 0);
        wnd->m_hWnd = nullptr;
    }
    return result;
}

win::INT_PTR CWnd::OnDialogMessage(win::UINT message, win::WPARAM wParam, win::LPARAM)
{
    switch (message)
    {
    case win::WM_INITDIALOG:
        return OnInitDialog();
    case win::WM_DESTROY:
        // Handlers take no arguments and return nothing, so the result is FALSE whether or not one
        // ran.
        DispatchMapped(message, 0);
        return win::FALSE;
    case win::WM_COMMAND:
    {
        // The low word of wParam holds the command id; the high word is the notification code and
        // is ignored.
        win::UINT id = win::LOWORD(wParam);
        if (DispatchMapped(message, id))
            return win::TRUE;
        return AfxGetApp() != nullptr && AfxGetApp()->DispatchMapped(message, id) ? win::TRUE
                                                                                  : win::FALSE;
    }
    default:
        return win::FALSE;
    }
}

CWinApp::CWinApp()
{
    gApp = this;
}

CWinApp::~CWinApp()
{
    // Only the registered object clears the pointer, so destroying an earlier one leaves a later
    // one in place.
    if (gApp == this)
        gApp = nullptr;
}

const AFX_MSGMAP* CWinApp::GetMessageMap() const
{
    static const AFX_MSGMAP_ENTRY entries[] = {
        {win::WM_COMMAND, ID_HELP, static_cast<AFX_PMSG>(&CWinApp::OnHelp)},
    };
    // The qualified call fetches the base table directly; a virtual call would re-enter this
    // function. The count must match the entries array.
    static const AFX_MSGMAP map = {CCmdTarget::GetMessageMap(), entries, 1};
    return &map;
}

CWinApp* AfxGetApp()
{
    return gApp;
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return -1;
    // The result is not used: ExitInstance runs even after FALSE and supplies the exit code.
    app->InitInstance();
    return app->ExitInstance();
}

win::BOOL AfxEnableControlContainer()
{
    return win::TRUE;
}

win::HINSTANCE AfxGetResourceHandle()
{
    // The address of a private static serves as a unique, non-null handle; it is not a loaded
    // module.
    return reinterpret_cast<win::HINSTANCE>(const_cast<char*>(&gResourceTag));
}
