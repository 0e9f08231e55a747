// Frame of the GUI kit: the editor's window, a child of the host's window, holding the views.
#pragma once

#include "platform/vstgui/GuiTypes.h"
#include "platform/win32/Win32.h"

#include <vector>

class AEffGUIEditor;
class CBitmap;
class CDrawContext;
class CView;

// GUI thread only. Views are drawn in the order they were added (later ones on top) into an
// off-screen picture that the window shows; a redraw pass draws the background and every view
// again whenever one of them is dirty. Mouse presses go to the topmost view that takes them;
// a view that keeps the mouse gets the moves and the release, or a release at the last point
// when the capture is lost.
class CFrame
{
public:
    // parent: the host's native window (an X11 window id) or one of our windows. The window is
    // made at once; isOpen tells whether that worked.
    CFrame(const CRect& size, void* parent, AEffGUIEditor* editor);
    // Ends a running edit gesture, deletes the views and destroys the window.
    ~CFrame();

    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    bool isOpen() const { return window != nullptr; }
    AEffGUIEditor* getEditor() const { return editor; }
    vorn::win32::HWND getSystemWindow() const { return window; }
    const CRect& getViewSize() const { return size; }

    // Remembered while set.
    void setBackground(CBitmap* bitmap);
    // Takes ownership.
    bool addView(CView* view);
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int index) const;

    // Draws again when a view is dirty and shows the result.
    void redrawDirty();
    // One idle pass: redraws dirty views, then runs the window layer's pending messages.
    void idle();
    // The off-screen picture (for tests and for views that read back).
    CDrawContext* getDrawContext() const { return context; }

private:
    static vorn::win32::LRESULT windowProc(vorn::win32::HWND window, vorn::win32::UINT message,
                                           vorn::win32::WPARAM wParam, vorn::win32::LPARAM lParam);
    vorn::win32::LRESULT handle(vorn::win32::UINT message, vorn::win32::WPARAM wParam,
                                vorn::win32::LPARAM lParam);
    void endMouse(const CPoint& where, long buttons);

    CRect size;
    AEffGUIEditor* editor;
    vorn::win32::HWND window = nullptr;
    CDrawContext* context = nullptr;
    CBitmap* background = nullptr;
    std::vector<CView*> views;
    CView* mouseView = nullptr;
    CPoint lastMouse;
    bool allDirty = true;
};
