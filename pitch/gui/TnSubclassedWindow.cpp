// Standard controls taken over by the framework's window procedure.
#include "pitch/gui/TnSubclassedWindow.h"

using namespace vorn::win32;

TnSubclassedWindow::~TnSubclassedWindow()
{
    if (isWindow())
    {
        restoreProcedure();
        DestroyWindow(hwnd);
    }
    hwnd = nullptr;
}

HWND TnSubclassedWindow::create(HWND parent)
{
    if (isWindow())
        return hwnd;
    hwnd = nullptr;
    CREATESTRUCTA params{
        nullptr,       tnModuleInstance(), nullptr, parent,  CW_USEDEFAULT, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT,      0,       nullptr, nullptr,       0};
    fillCreateParams(params);
    HWND window = CreateWindowExA(params.dwExStyle, getWindowClassName(), params.lpszName,
                                  DWORD(params.style), params.x, params.y, params.cx, params.cy,
                                  parent, params.hMenu, params.hInstance, nullptr);
    if (!IsWindow(window))
    {
        hwnd = nullptr;
        return nullptr;
    }
    hwnd = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(static_cast<TnWindow*>(this)));
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, LONG_PTR(&TnWindow::windowProc)));
    return afterSubclass();
}

void TnSubclassedWindow::restoreProcedure()
{
    if (isWindow() && previousProc != nullptr)
    {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, LONG_PTR(previousProc));
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    }
}

LRESULT TnSubclassedWindow::handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND parent = GetParent(hwnd);
    if (parent != nullptr && IsWindow(parent))
        return SendMessageA(parent, message, wParam, lParam);
    return defaultHandler(message, wParam, lParam);
}

LRESULT TnSubclassedWindow::handleCommand(unsigned id, unsigned code, LPARAM control)
{
    HWND parent = GetParent(hwnd);
    if (parent != nullptr && IsWindow(parent))
        return SendMessageA(parent, WM_COMMAND, MAKEWPARAM(int(id), int(code)), control);
    return defaultHandler(WM_COMMAND, MAKEWPARAM(int(id), int(code)), control);
}

LRESULT TnSubclassedWindow::defaultHandler(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CallWindowProcA(previousProc, hwnd, message, wParam, lParam);
}
