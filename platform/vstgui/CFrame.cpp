// Frame: window class, painting from the off-screen picture, mouse routing, idle.
#include "platform/vstgui/CFrame.h"

#include "platform/vstgui/CBitmap.h"
#include "platform/vstgui/CControl.h"
#include "platform/vstgui/CDrawContext.h"
#include "platform/win32/Win32Platform.h"

namespace w = vorn::win32;

namespace
{

// Runs a child window whose pixels come from an off-screen picture. Window messages enter
// windowProc, which finds the frame through the window's user data and passes them to handle; that
// routes mouse input to the views and answers paint requests by copying the picture. The views are
// drawn in redrawDirty, which repaints the whole picture when something is dirty and then
// invalidates the window. mouseView ties a press to its moves and its release, and endMouse clears
// it when the drag ends.
constexpr const char* kFrameClass = "VornGuiFrame";

bool registerFrameClass(w::WNDPROC proc)
{
    // Stays false when registration fails, so the next frame tries again; once true, later frames
    // share the class.
    static bool registered = false;
    if (!registered)
    {
        w::WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = proc;
        wc.lpszClassName = kFrameClass;
        wc.hCursor = w::LoadCursorA(nullptr, w::IDC_ARROW);
        registered = w::RegisterClassExA(&wc) != 0;
    }
    return registered;
}

long buttonsOf(w::WPARAM keys)
{
    long buttons = 0;
    if (keys & w::MK_LBUTTON)
        buttons |= kLButton;
    if (keys & w::MK_RBUTTON)
        buttons |= kRButton;
    if (keys & w::MK_SHIFT)
        buttons |= kShift;
    if (keys & w::MK_CONTROL)
        buttons |= kControl;
    return buttons;
}

} // namespace

// Each early return leaves window null, which isOpen reports as failure. The picture is made
// before the window because messages already arrive while CreateWindowExA runs.
CFrame::CFrame(const CRect& rect, void* parent, AEffGUIEditor* owner) : size(rect), editor(owner)
{
    if (parent == nullptr || !registerFrameClass(&CFrame::windowProc))
    {
        return;
    }
    context = new CDrawContext(size.width(), size.height());
    if (!context->isValid())
    {
        return;
    }
    window = w::CreateWindowExA(0, kFrameClass, "", w::WS_CHILD | w::WS_VISIBLE, size.left,
                                size.top, size.width(), size.height(), static_cast<w::HWND>(parent),
                                nullptr, nullptr, this);
}

CFrame::~CFrame()
{
    // A drag still running has an open edit gesture; it must be closed while the control still
    // exists.
    if (mouseView != nullptr)
    {
        if (auto* control = dynamic_cast<CControl*>(mouseView))
        {
            control->endEdit();
        }
        mouseView = nullptr;
    }
    if (window != nullptr)
    {
        // DestroyWindow sends messages of its own; with the user data cleared, windowProc hands
        // them to DefWindowProcA instead of this half-destroyed frame.
        w::SetWindowLongPtrA(window, w::GWLP_USERDATA, 0);
        w::DestroyWindow(window);
        window = nullptr;
    }
    for (auto it = views.rbegin(); it != views.rend(); ++it)
    {
        delete *it;
    }
    views.clear();
    if (background != nullptr)
    {
        background->forget();
    }
    delete context;
}

void CFrame::setBackground(CBitmap* bitmap)
{
    // Taking the new reference before dropping the old one keeps the bitmap alive when the same
    // one is set again.
    if (bitmap != nullptr)
    {
        bitmap->remember();
    }
    if (background != nullptr)
    {
        background->forget();
    }
    background = bitmap;
    allDirty = true;
}

// The destructor deletes each entry, so a view must come from new and be added only once.
bool CFrame::addView(CView* view)
{
    if (view == nullptr)
    {
        return false;
    }
    view->attached(this);
    views.push_back(view);
    allDirty = true;
    return true;
}

CView* CFrame::getView(int index) const
{
    return index >= 0 && index < getNbViews() ? views[static_cast<std::size_t>(index)] : nullptr;
}

void CFrame::redrawDirty()
{
    if (context == nullptr || !context->isValid())
    {
        return;
    }
    bool dirty = allDirty;
    for (CView* view : views)
    {
        dirty = dirty || view->isDirty();
    }
    if (!dirty)
    {
        return;
    }
    const CRect all(0, 0, size.width(), size.height());
    context->setFillColor(kBlackCColor);
    context->drawRect(all, kDrawFilled);
    if (background != nullptr)
    {
        background->draw(context, all);
    }
    for (CView* view : views)
    {
        view->draw(context);
        view->setDirty(false);
    }
    allDirty = false;
    if (window != nullptr)
    {
        // No erase is asked for, since the copy in WM_PAINT covers the whole window.
        w::InvalidateRect(window, nullptr, w::FALSE);
    }
}

void CFrame::idle()
{
    // Drawing first lets the paint request it causes be handled in the message pass that follows.
    redrawDirty();
    w::platform::processMessages(0);
}

void CFrame::endMouse(const CPoint& where, long buttons)
{
    CView* view = mouseView;
    // Cleared before the call, so a capture change arriving during onMouseUp finds no view and
    // cannot end the drag twice.
    mouseView = nullptr;
    if (view != nullptr)
    {
        view->onMouseUp(where, buttons);
    }
}

w::LRESULT CFrame::windowProc(w::HWND hwnd, w::UINT message, w::WPARAM wParam, w::LPARAM lParam)
{
    if (message == w::WM_NCCREATE)
    {
        auto* create = reinterpret_cast<w::CREATESTRUCTA*>(lParam);
        // lpCreateParams is the frame pointer given to CreateWindowExA; messages sent before this
        // one find null and get default handling.
        w::SetWindowLongPtrA(hwnd, w::GWLP_USERDATA,
                             reinterpret_cast<w::LONG_PTR>(create->lpCreateParams));
        return w::TRUE;
    }
    auto* self = reinterpret_cast<CFrame*>(w::GetWindowLongPtrA(hwnd, w::GWLP_USERDATA));
    if (self == nullptr)
    {
        return w::DefWindowProcA(hwnd, message, wParam, lParam);
    }
    if (self->window == nullptr)
    {
        self->window = hwnd; // messages sent while CreateWindowExA runs
    }
    return self->handle(message, wParam, lParam);
}

w::LRESULT CFrame::handle(w::UINT message, w::WPARAM wParam, w::LPARAM lParam)
{
    // The macros keep the sign: during capture the pointer can be left of or above the window,
    // giving values such as -50.
    const CPoint where(w::GET_X_LPARAM(lParam), w::GET_Y_LPARAM(lParam));
    switch (message)
    {
    case w::WM_PAINT:
    {
        // Must precede BeginPaint, which validates the window; an invalidation made afterwards
        // would cause another paint.
        redrawDirty();
        w::PAINTSTRUCT paint;
        w::HDC dc = w::BeginPaint(window, &paint);
        if (dc != nullptr && context != nullptr)
        {
            w::BitBlt(dc, 0, 0, size.width(), size.height(), context->getSystemContext(), 0, 0,
                      w::SRCCOPY);
        }
        w::EndPaint(window, &paint);
        return 0;
    }
    case w::WM_LBUTTONDOWN:
    {
        const long buttons = buttonsOf(wParam) | kLButton;
        if (mouseView != nullptr)
        {
            endMouse(lastMouse, buttons);
        }
        for (auto it = views.rbegin(); it != views.rend(); ++it)
        {
            CView* view = *it;
            if (!view->takesMouse() || !view->hitTest(where))
            {
                continue;
            }
            if (view->onMouseDown(where, buttons))
            {
                mouseView = view;
                lastMouse = where;
                w::SetCapture(window);
            }
            // The topmost hit view alone is asked; if it does not keep the mouse, views beneath it
            // still get nothing.
            break;
        }
        redrawDirty();
        return 0;
    }
    case w::WM_MOUSEMOVE:
        if (mouseView != nullptr)
        {
            lastMouse = where;
            mouseView->onMouseMoved(where, buttonsOf(wParam));
            redrawDirty();
        }
        return 0;
    case w::WM_LBUTTONUP:
        if (mouseView != nullptr)
        {
            endMouse(where, buttonsOf(wParam));
            // endMouse has already cleared mouseView, so the WM_CAPTURECHANGED that this release
            // sends does nothing.
            if (w::GetCapture() == window)
            {
                w::ReleaseCapture();
            }
            redrawDirty();
        }
        return 0;
    case w::WM_CAPTURECHANGED:
        if (mouseView != nullptr)
        {
            // This message carries no pointer position, so the last known point is used.
            endMouse(lastMouse, 0);
            redrawDirty();
        }
        return 0;
    default:
        return w::DefWindowProcA(window, message, wParam, lParam);
    }
}
