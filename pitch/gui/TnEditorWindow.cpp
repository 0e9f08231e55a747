// The editor window: canvas copy on paint, mouse routing to the view, cursor kinds.
#include "pitch/gui/TnEditorWindow.h"

#include "pitch/gui/TnEditorView.h"

using namespace vorn::win32;

namespace
{
// Loaded once per process on first use.
HCURSOR cursorFor(int kind)
{
    // A function-local static runs LoadCursorA only the first time control reaches it; the system
    // owns these shared cursors, so nothing here destroys them.
    static HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    static HCURSOR hand = LoadCursorA(nullptr, IDC_HAND);
    static HCURSOR beam = LoadCursorA(nullptr, IDC_IBEAM);
    return kind == 2 ? hand : kind == 3 ? beam : arrow;
}
} // namespace

TnEditorWindow::TnEditorWindow(TnEditorView* shownView) : view(shownView), edit(shownView)
{
    // Binding gives the view a way back to this window; the destructor undoes it.
    if (view != nullptr)
        view->setWindow(this);
}

TnEditorWindow::~TnEditorWindow()
{
    // The window goes first, while the view is still bound and virtual calls still reach this
    // class; from the base destructor they no longer would.
    destroy();
    // The view may have been bound to another window since, and that binding must survive.
    if (view != nullptr && view->window() == this)
        view->setWindow(nullptr);
}

void TnEditorWindow::fillCreateParams(CREATESTRUCTA& params)
{
    params.style = LONG(WS_CHILD | WS_VISIBLE);
    params.cx = view ? view->viewWidth() : 0;
    params.cy = view ? view->viewHeight() : 0;
}

LRESULT TnEditorWindow::handleCreate(LPARAM params)
{
    defaultHandler(WM_CREATE, 0, params);
    if (view == nullptr)
        return 0;
    // The size is read only after the start page is shown, so a size that depends on the page is
    // the one the canvas gets.
    view->showStartPage();
    view->setEditing(false);
    int w = view->viewWidth(), h = view->viewHeight();
    if (!surface || surface->width() != w || surface->height() != h)
        surface = std::make_unique<TnCanvas>(w, h);
    // A new canvas holds no picture yet, so the whole view is drawn before the first paint copies
    // it.
    view->redrawAll(*surface);
    return 0;
}

LRESULT TnEditorWindow::handlePaint()
{
    // The view brings the canvas up to date before the copy below, otherwise the screen would lag
    // one paint behind.
    if (view != nullptr && surface)
        view->paint(*surface);
    PAINTSTRUCT ps;
    // BeginPaint validates the update region, so it runs even without a canvas; skipping it would
    // make Windows send WM_PAINT again and again.
    HDC dc = BeginPaint(hwnd, &ps);
    if (surface)
        BitBlt(dc, 0, 0, surface->width(), surface->height(), surface->getDC(), 0, 0, SRCCOPY);
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT TnEditorWindow::handleLButtonDown(WPARAM keys, int x, int y)
{
    SetFocus(hwnd);
    // The capture keeps moves and the release coming here when the pointer leaves the window
    // during a drag.
    if (view != nullptr && view->leftDown(keys & MK_SHIFT, keys & MK_CONTROL, x, y))
        SetCapture(hwnd);
    updateCursor(x, y);
    return 0;
}

LRESULT TnEditorWindow::handleRButtonDown(WPARAM keys, int x, int y)
{
    SetFocus(hwnd);
    if (view != nullptr && view->rightDown(keys & MK_SHIFT, keys & MK_CONTROL, x, y))
        SetCapture(hwnd);
    updateCursor(x, y);
    return 0;
}

LRESULT TnEditorWindow::handleLButtonUp(WPARAM keys, int x, int y)
{
    // ReleaseCapture makes Windows send WM_CAPTURECHANGED, whose handler sets the arrow;
    // updateCursor therefore comes afterwards to restore the cursor for this position.
    if (view != nullptr && view->leftUp(keys & MK_SHIFT, keys & MK_CONTROL, x, y))
        ReleaseCapture();
    updateCursor(x, y);
    return 0;
}

LRESULT TnEditorWindow::handleRButtonUp(WPARAM keys, int x, int y)
{
    if (view != nullptr && view->rightUp(keys & MK_SHIFT, keys & MK_CONTROL, x, y))
        ReleaseCapture();
    updateCursor(x, y);
    return 0;
}

LRESULT TnEditorWindow::handleMouseMove(WPARAM keys, int x, int y)
{
    if (view != nullptr)
        view->mouseMove(keys & MK_SHIFT, x, y);
    updateCursor(x, y);
    return 0;
}

LRESULT TnEditorWindow::lostMouse()
{
    // On focus loss the capture may still be held. Releasing it can re-enter this method through
    // handleCaptureChanged, which works because the view forgets its captured control once told.
    ReleaseCapture();
    if (view != nullptr)
        view->captureLost();
    setCursorKind(1);
    return 0;
}

LRESULT TnEditorWindow::handleCaptureChanged(LPARAM)
{
    return lostMouse();
}

LRESULT TnEditorWindow::handleKillFocus(WPARAM)
{
    return lostMouse();
}

void TnEditorWindow::updateCursor(int x, int y)
{
    if (view != nullptr)
        setCursorKind(view->cursorAt(x, y));
}

void TnEditorWindow::setCursorKind(int kind)
{
    // The view may answer 0 for an arrow; folding it into 1 keeps the comparison with lastCursor
    // meaningful.
    if (kind != 2 && kind != 3)
        kind = 1;
    // Without a window nothing is recorded, so the same kind is applied by a later call once the
    // window exists.
    if (kind == lastCursor || !isWindow())
        return;
    SetClassLongPtrA(hwnd, GCLP_HCURSOR, LONG_PTR(cursorFor(kind)));
    lastCursor = kind;
}

void TnEditorWindow::startTextEntry(int x, int y, int width, int height, const TnFontResource* font,
                                    int index)
{
    edit.startTextEntry(x, y, width, height, font, index);
}
