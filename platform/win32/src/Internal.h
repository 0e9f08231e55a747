// Shared internals of the window layer: window records, surfaces, the back-end contract.
#pragma once

#include "platform/win32/Win32.h"
#include "platform/win32/Win32Platform.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace vorn::win32::detail
{

// 32-bit pixel surface; rows top to bottom unless bottomUp.
struct Surface
{
    int width = 0;
    int height = 0;
    bool bottomUp = false;
    uint32_t* pixels = nullptr;
    std::unique_ptr<uint32_t[]> owned;

    bool allocate(int w, int h);
    uint32_t* row(int y) const
    {
        return pixels + size_t(bottomUp ? height - 1 - y : y) * size_t(width);
    }
};

static constexpr int kMaxSize = 16384;
inline int clampSize(int v)
{
    return v < 0 ? 0 : (v > kMaxSize ? kMaxSize : v);
}

struct ClassRecord
{
    std::string name;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool wantsKeys = false; // windows of this class take the native keyboard focus
};

struct ControlState
{
    virtual ~ControlState() = default;
};

struct WindowRecord
{
    HWND self = nullptr;
    std::shared_ptr<ClassRecord> cls;
    WNDPROC proc = nullptr;
    LONG_PTR userData = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0;
    HINSTANCE instance = nullptr;
    HWND parent = nullptr;                   // our parent window
    uintptr_t foreign = 0;                   // native parent of an embedded root
    HWND owner = nullptr;                    // owner of a dialog
    int x = 0, y = 0, width = 0, height = 0; // relative to the parent's client area
    std::string text;
    bool visible = false;
    bool enabled = true;
    bool destroying = false;
    std::vector<HWND> children; // bottom to top
    Surface surface;            // client pixels
    HFONT font = nullptr;
    std::unique_ptr<ControlState> control;
    // Dialogs.
    bool isDialog = false;
    DLGPROC dialogProc = nullptr;
    bool dialogEnded = false;
    INT_PTR dialogResult = 0;
    // Roots (no parent of ours).
    bool needsPresent = false;
    HCURSOR shownCursor = nullptr;
    void* native = nullptr; // back-end data

    bool isRoot() const { return parent == nullptr; }
};

WindowRecord* lookup(HWND window);
WindowRecord* rootOf(WindowRecord* record);
void markRootForPresent(WindowRecord* record);
// Resizes the client surface (contents cleared).
void resizeSurface(WindowRecord& record);
// Composes a window and its visible children into one picture.
platform::Image compose(WindowRecord& record);

// Input delivered by the back ends, in client coordinates of a root.
void inputMouse(WindowRecord& root, int x, int y, UINT message, WPARAM keys);
void inputKey(bool down, int virtualKey, char character);
// Native keyboard focus left our windows (for example, a click in the host).
void inputFocusLost(WindowRecord& root);
void inputExpose(WindowRecord& root);

// GDI internals used by the window code and the controls.
HDC createWindowDC(HWND window);
void releaseWindowDC(HDC dc);
Surface* surfaceOf(HDC dc);
// Fills a rectangle of a surface with an opaque colour (clipped to the surface).
void fillSurface(Surface& surface, int x, int y, int w, int h, uint32_t argb);
// The default GUI font (created on first use).
HFONT defaultFont();

// Built-in window classes.
void registerBuiltinClasses();
LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

class Backend
{
public:
    virtual ~Backend() = default;
    virtual bool isHeadless() const = 0;
    // Makes the native window of a root: a child of the foreign parent, or a top-level window.
    virtual bool createNative(WindowRecord& root) = 0;
    virtual void destroyNative(WindowRecord& root) = 0;
    // Position, size, visibility or caption of a root changed.
    virtual void configureNative(WindowRecord& root) = 0;
    virtual void present(WindowRecord& root, const platform::Image& picture) = 0;
    virtual void setCursor(WindowRecord& root, HCURSOR cursor) = 0;
    // Takes the native keyboard focus for a root, or gives it back (NULL).
    virtual void setKeyboardFocus(WindowRecord* root) = 0;
    // Screen position of a root's client origin.
    virtual POINT rootOrigin(WindowRecord& root) = 0;
    virtual SIZE screenSize() = 0;
    // Waits up to timeoutMs (-1: no limit) for native events or wake(), and delivers them.
    virtual void waitEvents(int timeoutMs) = 0;
    // Any thread: ends a wait.
    virtual void wake() = 0;
};

Backend& backend();
std::unique_ptr<Backend> makeHeadlessBackend();
// NULL when no display answers.
std::unique_ptr<Backend> makeX11Backend();

// Cursor handles of the system cursors: 1 arrow, 2 text beam, 3 hand.
int cursorKind(HCURSOR cursor);

} // namespace vorn::win32::detail
