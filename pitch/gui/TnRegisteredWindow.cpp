// Windows of the framework's registered class.
#include "pitch/gui/TnRegisteredWindow.h"

#include <cstdio>

using namespace vorn::win32;

// Creates a window of a class registered on demand and passes application and command messages up
// to the parent. create hands the object to Windows as the creation parameter, and the other
// methods work on the stored hwnd. The destructor calls destroy while this class's overrides are
// still in place; from a base destructor, virtual calls would no longer reach them.
TnRegisteredWindow::~TnRegisteredWindow()
{
    destroy();
}

HWND TnRegisteredWindow::create(HWND parent)
{
    // A live window is returned as it is; a stale handle is cleared before a new one is made.
    if (isWindow())
        return hwnd;
    hwnd = nullptr;
    CREATESTRUCTA params{
        nullptr,       tnModuleInstance(), nullptr, parent,  CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT,      0,       nullptr, nullptr,       0};
    fillCreateParams(params);
    // The handle is stored while WM_NCCREATE is processed.
    return CreateWindowExA(params.dwExStyle, getWindowClassName(), params.lpszName,
                           DWORD(params.style), params.x, params.y, params.cx, params.cy, parent,
                           params.hMenu, params.hInstance, static_cast<TnWindow*>(this));
}

const char* TnRegisteredWindow::getWindowClassName()
{
    if (className[0] == 0)
    {
        // The two addresses keep names apart when several modules in one process hold this code.
        // The filled buffer also marks the work as done, so later calls skip registration.
        std::snprintf(className, sizeof className, "TnWinClass_%p_%p",
                      static_cast<void*>(tnModuleInstance()),
                      reinterpret_cast<void*>(&TnWindow::windowProc));
        WNDCLASSEXA wc{};
        wc.cbSize = 80;
        wc.lpfnWndProc = &TnWindow::windowProc;
        wc.hInstance = tnModuleInstance();
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = className;
        RegisterClassExA(&wc); // a second registration of the same name fails harmlessly
    }
    return className;
}

LRESULT TnRegisteredWindow::handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // SendMessageA waits, so the parent's answer becomes this window's result.
    HWND parent = GetParent(hwnd);
    if (parent != nullptr && IsWindow(parent))
        return SendMessageA(parent, message, wParam, lParam);
    return defaultHandler(message, wParam, lParam);
}

LRESULT TnRegisteredWindow::handleCommand(unsigned id, unsigned code, LPARAM control)
{
    HWND parent = GetParent(hwnd);
    if (parent != nullptr && IsWindow(parent))
        return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(int(id), int(code)), control);
    return defaultHandler(WM_COMMAND, MAKEWPARAM(int(id), int(code)), control);
}

LRESULT TnRegisteredWindow::defaultHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}
