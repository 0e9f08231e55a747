// Message dispatch, the window and dialog procedures, and window helpers.
#include "pitch/gui/TnWindow.h"

#include <exception>

using namespace vorn::win32;

namespace
{
HINSTANCE gModuleInstance = nullptr;
} // namespace

HINSTANCE tnModuleInstance()
{
    return gModuleInstance;
}

void tnSetModuleInstance(HINSTANCE instance)
{
    gModuleInstance = instance;
}

// Default handlers pass the message on with its arguments joined again.
LRESULT TnWindow::handleActivate(unsigned state, unsigned minimized, LPARAM other)
{
    return defaultHandler(WM_ACTIVATE, MAKEWPARAM(int(state), int(minimized)), other);
}
LRESULT TnWindow::handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultHandler(message, wParam, lParam);
}
LRESULT TnWindow::handleCaptureChanged(LPARAM gaining)
{
    return defaultHandler(WM_CAPTURECHANGED, 0, gaining);
}
LRESULT TnWindow::handleClose()
{
    return defaultHandler(WM_CLOSE, 0, 0);
}
LRESULT TnWindow::handleCommand(unsigned id, unsigned code, LPARAM control)
{
    return defaultHandler(WM_COMMAND, MAKEWPARAM(int(id), int(code)), control);
}
LRESULT TnWindow::handleCreate(LPARAM params)
{
    return defaultHandler(WM_CREATE, 0, params);
}
LRESULT TnWindow::handleCtlColorEdit(WPARAM dc, LPARAM control)
{
    return defaultHandler(WM_CTLCOLOREDIT, dc, control);
}
LRESULT TnWindow::handleCtlColorStatic(WPARAM dc, LPARAM control)
{
    return defaultHandler(WM_CTLCOLORSTATIC, dc, control);
}
LRESULT TnWindow::handleDeviceChange(uint32_t event, uint32_t data)
{
    return defaultHandler(WM_DEVICECHANGE, event, LPARAM(data));
}
LRESULT TnWindow::handleDestroy()
{
    return defaultHandler(WM_DESTROY, 0, 0);
}
LRESULT TnWindow::handleEnable(WPARAM enabled)
{
    return defaultHandler(WM_ENABLE, enabled, 0);
}
LRESULT TnWindow::handleEraseBackground(WPARAM dc)
{
    return defaultHandler(WM_ERASEBKGND, dc, 0);
}
LRESULT TnWindow::handleGetDlgCode(LPARAM msg)
{
    return defaultHandler(WM_GETDLGCODE, 0, msg);
}
LRESULT TnWindow::handleGetMinMaxInfo(LPARAM info)
{
    return defaultHandler(WM_GETMINMAXINFO, 0, info);
}
LRESULT TnWindow::handleInitDialog(WPARAM focus, LPARAM param)
{
    return defaultHandler(WM_INITDIALOG, focus, param);
}
LRESULT TnWindow::handleKeyDown(uint32_t key, uint32_t data)
{
    return defaultHandler(WM_KEYDOWN, key, LPARAM(data));
}
LRESULT TnWindow::handleKeyUp(uint32_t key, uint32_t data)
{
    return defaultHandler(WM_KEYUP, key, LPARAM(data));
}
LRESULT TnWindow::handleKillFocus(WPARAM gaining)
{
    return defaultHandler(WM_KILLFOCUS, gaining, 0);
}
LRESULT TnWindow::handleLButtonDown(WPARAM keys, int x, int y)
{
    return defaultHandler(WM_LBUTTONDOWN, keys, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleLButtonUp(WPARAM keys, int x, int y)
{
    return defaultHandler(WM_LBUTTONUP, keys, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleMouseMove(WPARAM keys, int x, int y)
{
    return defaultHandler(WM_MOUSEMOVE, keys, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleNcCreate(LPARAM params)
{
    return defaultHandler(WM_NCCREATE, 0, params);
}
LRESULT TnWindow::handleNotify(uint32_t control, LPARAM header)
{
    return defaultHandler(WM_NOTIFY, control, header);
}
LRESULT TnWindow::handlePaint()
{
    return defaultHandler(WM_PAINT, 0, 0);
}
LRESULT TnWindow::handleRButtonDown(WPARAM keys, int x, int y)
{
    return defaultHandler(WM_RBUTTONDOWN, keys, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleRButtonUp(WPARAM keys, int x, int y)
{
    return defaultHandler(WM_RBUTTONUP, keys, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleSetFocus(WPARAM losing)
{
    return defaultHandler(WM_SETFOCUS, losing, 0);
}
LRESULT TnWindow::handleShowWindow(uint32_t shown, uint32_t status)
{
    return defaultHandler(WM_SHOWWINDOW, shown, LPARAM(status));
}
LRESULT TnWindow::handleSize(unsigned type, unsigned width, unsigned height)
{
    return defaultHandler(WM_SIZE, type, MAKELPARAM(int(width), int(height)));
}
LRESULT TnWindow::handleSysCommand(uint32_t command, int x, int y)
{
    return defaultHandler(WM_SYSCOMMAND, command, MAKELPARAM(x, y));
}
LRESULT TnWindow::handleTimer(uint32_t id, LPARAM callback)
{
    return defaultHandler(WM_TIMER, id, callback);
}
LRESULT TnWindow::handleUserMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return defaultHandler(message, wParam, lParam);
}

LRESULT TnWindow::dispatch(UINT message, WPARAM w, LPARAM l)
{
    int x = GET_X_LPARAM(l), y = GET_Y_LPARAM(l);
    switch (message)
    {
    case WM_ACTIVATE:
        return handleActivate(LOWORD(w), HIWORD(w), l);
    case WM_CAPTURECHANGED:
        return handleCaptureChanged(l);
    case WM_CLOSE:
        return handleClose();
    case WM_COMMAND:
        return handleCommand(LOWORD(w), HIWORD(w), l);
    case WM_CREATE:
        return handleCreate(l);
    case WM_CTLCOLOREDIT:
        return handleCtlColorEdit(w, l);
    case WM_CTLCOLORSTATIC:
        return handleCtlColorStatic(w, l);
    case WM_DEVICECHANGE:
        return handleDeviceChange(uint32_t(w), uint32_t(l));
    case WM_DESTROY:
        return handleDestroy();
    case WM_ENABLE:
        return handleEnable(w);
    case WM_ERASEBKGND:
        return handleEraseBackground(w);
    case WM_GETDLGCODE:
        return handleGetDlgCode(l);
    case WM_GETMINMAXINFO:
        return handleGetMinMaxInfo(l);
    case WM_INITDIALOG:
        return handleInitDialog(w, l);
    case WM_KEYDOWN:
        return handleKeyDown(uint32_t(w), uint32_t(l));
    case WM_KEYUP:
        return handleKeyUp(uint32_t(w), uint32_t(l));
    case WM_KILLFOCUS:
        return handleKillFocus(w);
    case WM_LBUTTONDOWN:
        return handleLButtonDown(w, x, y);
    case WM_LBUTTONUP:
        return handleLButtonUp(w, x, y);
    case WM_MOUSEMOVE:
        return handleMouseMove(w, x, y);
    case WM_NCCREATE:
        return handleNcCreate(l);
    case WM_NOTIFY:
        return handleNotify(uint32_t(w), l);
    case WM_PAINT:
        return handlePaint();
    case WM_RBUTTONDOWN:
        return handleRButtonDown(w, x, y);
    case WM_RBUTTONUP:
        return handleRButtonUp(w, x, y);
    case WM_SETFOCUS:
        return handleSetFocus(w);
    case WM_SHOWWINDOW:
        return handleShowWindow(uint32_t(w), uint32_t(l));
    case WM_SIZE:
        return handleSize(LOWORD(w), LOWORD(uintptr_t(l)), HIWORD(uintptr_t(l)));
    case WM_SYSCOMMAND:
        return handleSysCommand(uint32_t(w), x, y);
    case WM_TIMER:
        return handleTimer(uint32_t(w), l);
    default:
        if (message >= WM_USER && message < WM_APP)
            return handleUserMessage(message, w, l);
        if (message >= WM_APP && message < 0xC000)
            return handleAppMessage(message, w, l);
        return defaultHandler(message, w, l);
    }
}

LRESULT TnWindow::windowProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto* object = reinterpret_cast<TnWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (object == nullptr)
    {
        if (message != WM_NCCREATE)
            return DefWindowProcA(window, message, w, l);
        auto* params = reinterpret_cast<CREATESTRUCTA*>(l);
        object = params ? static_cast<TnWindow*>(params->lpCreateParams) : nullptr;
        if (object == nullptr)
            return -1; // no object is attached
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(object));
        object->hwnd = window;
    }
    try
    {
        return object->dispatch(message, w, l);
    }
    catch (...)
    {
        return -1;
    }
}

INT_PTR TnWindow::dialogProc(HWND window, UINT message, WPARAM w, LPARAM l)
{
    auto* object = reinterpret_cast<TnWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (object == nullptr)
    {
        if (message != WM_INITDIALOG)
            return 0;
        object = reinterpret_cast<TnWindow*>(l);
        if (object == nullptr)
            return 0;
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(object));
        object->hwnd = window;
    }
    try
    {
        return INT_PTR(int32_t(object->dispatch(message, w, l)));
    }
    catch (...)
    {
        return -1;
    }
}

bool TnWindow::destroy()
{
    if (hwnd == nullptr || !IsWindow(hwnd) || DestroyWindow(hwnd))
    {
        hwnd = nullptr;
        return true;
    }
    return false;
}

bool TnWindow::isWindow()
{
    if (hwnd != nullptr && !IsWindow(hwnd))
        hwnd = nullptr;
    return hwnd != nullptr;
}

void TnWindow::invalidate()
{
    if (isWindow())
        InvalidateRect(hwnd, nullptr, FALSE);
}

void TnWindow::windowRect(int& x, int& y, int& width, int& height)
{
    RECT r{0, 0, 0, 0};
    if (isWindow())
        GetWindowRect(hwnd, &r);
    x = r.left < r.right ? r.left : r.right;
    y = r.top < r.bottom ? r.top : r.bottom;
    width = r.right > r.left ? r.right - r.left : 0;
    height = r.bottom > r.top ? r.bottom - r.top : 0;
}

void TnWindow::centreOnScreen()
{
    int x, y, w, h;
    windowRect(x, y, w, h);
    if (hwnd == nullptr)
        return;
    int nx = (GetSystemMetrics(SM_CXFULLSCREEN) - w) / 2;
    int ny = (GetSystemMetrics(SM_CYFULLSCREEN) - h) / 2;
    SetWindowPos(hwnd, nullptr, nx < 0 ? 0 : nx, ny < 0 ? 0 : ny, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void TnWindow::centreOnParent()
{
    if (!isWindow())
        return;
    HWND parent = GetParent(hwnd);
    if (parent == nullptr || !IsWindow(parent))
    {
        centreOnScreen();
        return;
    }
    RECT p{0, 0, 0, 0};
    GetWindowRect(parent, &p);
    int x, y, w, h;
    windowRect(x, y, w, h);
    auto place = [](int start, int extent, int size, int limit)
    {
        int v = start + (extent - size) / 2;
        if (v > limit - size)
            v = limit - size;
        return v < 0 ? 0 : v;
    };
    int nx = place(p.left, p.right - p.left, w, GetSystemMetrics(SM_CXFULLSCREEN));
    int ny = place(p.top, p.bottom - p.top, h, GetSystemMetrics(SM_CYFULLSCREEN));
    SetWindowPos(hwnd, nullptr, nx, ny, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

LRESULT TnWindow::setCheck(WPARAM state)
{
    return SendMessageA(hwnd, BM_SETCHECK, state, 0);
}
LRESULT TnWindow::getCheck()
{
    return SendMessageA(hwnd, BM_GETCHECK, 0, 0);
}
LRESULT TnWindow::currentSelection()
{
    return SendMessageA(hwnd, CB_GETCURSEL, 0, 0);
}
LRESULT TnWindow::select(WPARAM index)
{
    return SendMessageA(hwnd, CB_SETCURSEL, index, 0);
}
LRESULT TnWindow::addString(const char* text)
{
    return SendMessageA(hwnd, CB_ADDSTRING, 0, LPARAM(text));
}
