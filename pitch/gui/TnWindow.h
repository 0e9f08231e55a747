// Message-handler base of the framework's windows: decoded Win32 messages to virtual handlers,
// the shared window and dialog procedures, and window helpers.
#pragma once

#include "platform/win32/Win32.h"

#include <cstdint>

// Common root of both faces of a window object; it carries nothing else.
class TnInterface
{
public:
    virtual ~TnInterface() = default;
};

// The module instance handed to window classes and dialogs (set by the plug-in entry).
vorn::win32::HINSTANCE tnModuleInstance();
void tnSetModuleInstance(vorn::win32::HINSTANCE instance);

// The creation face.
class TnWindowMaker : public TnInterface
{
public:
    // Creates the window (as a child of parent) unless it exists; the handle or NULL.
    virtual vorn::win32::HWND create(vorn::win32::HWND parent) = 0;
    virtual const char* getWindowClassName() = 0;
    virtual void fillCreateParams(vorn::win32::CREATESTRUCTA& params) = 0;
};

// The message face. GUI thread only.
class TnWindow : public TnInterface
{
public:
    using HWND = vorn::win32::HWND;
    using WPARAM = vorn::win32::WPARAM;
    using LPARAM = vorn::win32::LPARAM;
    using LRESULT = vorn::win32::LRESULT;
    using UINT = vorn::win32::UINT;

    virtual LRESULT handleActivate(unsigned state, unsigned minimized, LPARAM other);
    virtual LRESULT handleAppMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT handleCaptureChanged(LPARAM gaining);
    virtual LRESULT handleClose();
    virtual LRESULT handleCommand(unsigned id, unsigned code, LPARAM control);
    virtual LRESULT handleCreate(LPARAM params);
    virtual LRESULT handleCtlColorEdit(WPARAM dc, LPARAM control);
    virtual LRESULT handleCtlColorStatic(WPARAM dc, LPARAM control);
    virtual LRESULT handleDeviceChange(uint32_t event, uint32_t data);
    virtual LRESULT handleDestroy();
    virtual LRESULT handleEnable(WPARAM enabled);
    virtual LRESULT handleEraseBackground(WPARAM dc);
    virtual LRESULT handleGetDlgCode(LPARAM msg);
    virtual LRESULT handleGetMinMaxInfo(LPARAM info);
    virtual LRESULT handleInitDialog(WPARAM focus, LPARAM param);
    virtual LRESULT handleKeyDown(uint32_t key, uint32_t data);
    virtual LRESULT handleKeyUp(uint32_t key, uint32_t data);
    virtual LRESULT handleKillFocus(WPARAM gaining);
    virtual LRESULT handleLButtonDown(WPARAM keys, int x, int y);
    virtual LRESULT handleLButtonUp(WPARAM keys, int x, int y);
    virtual LRESULT handleMouseMove(WPARAM keys, int x, int y);
    virtual LRESULT handleNcCreate(LPARAM params);
    virtual LRESULT handleNotify(uint32_t control, LPARAM header);
    virtual LRESULT handlePaint();
    virtual LRESULT handleRButtonDown(WPARAM keys, int x, int y);
    virtual LRESULT handleRButtonUp(WPARAM keys, int x, int y);
    virtual LRESULT handleSetFocus(WPARAM losing);
    virtual LRESULT handleShowWindow(uint32_t shown, uint32_t status);
    virtual LRESULT handleSize(unsigned type, unsigned width, unsigned height);
    virtual LRESULT handleSysCommand(uint32_t command, int x, int y);
    virtual LRESULT handleTimer(uint32_t id, LPARAM callback);
    virtual LRESULT handleUserMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT defaultHandler(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // Decodes a message and calls its handler.
    LRESULT dispatch(UINT message, WPARAM wParam, LPARAM lParam);

    HWND handle() const { return hwnd; }
    void setHandle(HWND window) { hwnd = window; }

    // Helpers; each clears the handle when the window is gone.
    bool destroy();
    bool isWindow();
    void invalidate();
    // Window rectangle in screen coordinates; negative extents become 0.
    void windowRect(int& x, int& y, int& width, int& height);
    void centreOnScreen();
    void centreOnParent();
    LRESULT setCheck(WPARAM state);
    LRESULT getCheck();
    LRESULT currentSelection();
    LRESULT select(WPARAM index);
    LRESULT addString(const char* text);

    // The procedure of every framework window and subclassed control.
    static LRESULT windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The procedure of framework dialogs.
    static vorn::win32::INT_PTR dialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    HWND hwnd = nullptr;
};
