// Common controls: the trackbar ("msctls_trackbar32") and the tab control ("SysTabControl32").
#include "platform/win32/src/Gdi.h"

#include <algorithm>
#include <string>
#include <vector>

namespace vorn::win32
{
namespace detail
{

// Draws and runs a trackbar and a tab control as ordinary window procedures. Each procedure looks
// up its window's record, takes the control's state from it through stateOf and answers control
// messages from that state. User input changes the state, marks the window for repainting and
// tells the parent with SendMessageA; WM_PAINT later redraws the whole control. The parent's
// handler runs inside that send and may destroy the control, so the record must be looked up again
// before it is used after a send. Windows of either class can be created only once
// InitCommonControls has registered them.
void registerBuiltinClass(const char* name, WNDPROC proc, HCURSOR cursor, bool keys);

namespace
{

// Surface colours are 0xAARRGGBB, while a COLORREF keeps red in its low byte, so these constants
// must not be passed to SetTextColor or CreateSolidBrush.
constexpr uint32_t kFace = 0xFFF0F0F0u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kFrame = 0xFF7A7A7Au;
constexpr uint32_t kDark = 0xFF333333u;
constexpr uint32_t kAccent = 0xFF0078D7u;

// Creates the state on first use, so no WM_CREATE handling is needed. The cast is unchecked: a
// window must be used with the same T for its whole life. The reference dies with the record.
template <class T> T& stateOf(WindowRecord& record)
{
    if (!record.control)
        record.control = std::make_unique<T>();
    return static_cast<T&>(*record.control);
}

// Outlines a rectangle with edges one pixel thick that lie inside it: x = 3 and w = 10 puts the
// right edge in column 12.
void frame(Surface& s, int x, int y, int w, int h, uint32_t colour)
{
    fillSurface(s, x, y, w, 1, colour);
    fillSurface(s, x, y + h - 1, w, 1, colour);
    fillSurface(s, x, y, 1, h, colour);
    fillSurface(s, x + w - 1, y, 1, h, colour);
}

// ---- Trackbar ------------------------------------------------------------------------------

struct TrackbarState : ControlState
{
    int minimum = 0;
    int maximum = 100;
    int position = 0;
    int pageSize = 20;
    bool dragging = false;
    bool paging = false;
    // Without this offset the thumb's start would jump to the pointer on the first move of a drag.
    int grab = 0; // pointer offset within the thumb while dragging
};

constexpr int kThumb = 11; // thumb thickness along the track
constexpr int kMargin = 2;

bool vertical(const WindowRecord& r)
{
    return (r.style & TBS_VERT) != 0;
}

// Number of pixels the thumb's start can travel, not the window's length: 115 pixels give 115 - 11
// - 4 = 100. It is at least 1 even in a tiny window, because positionAt divides by it.
int trackLength(const WindowRecord& r)
{
    int length = vertical(r) ? r.height : r.width;
    return std::max(1, length - kThumb - 2 * kMargin);
}

// Start of the thumb along the track, in client pixels.
int thumbStart(const WindowRecord& r, const TrackbarState& st)
{
    // The lower bound of 1 avoids a division by zero when minimum and maximum are equal. With
    // range 0..100, position 50 and a track of 100, the thumb starts at 2 + 50 = 52.
    int span = std::max(1, st.maximum - st.minimum);
    return kMargin + (st.position - st.minimum) * trackLength(r) / span;
}

// Inverse of thumbStart: turns a pixel for the thumb's start into the nearest position. Pixels
// beyond either end are clamped, so the result stays in the range. Adding length / 2 rounds: with
// range 0..5 and a track of 100, offset 29 gives (145 + 50) / 100 = 1 and offset 30 gives 200 /
// 100 = 2.
int positionAt(const WindowRecord& r, const TrackbarState& st, int pixel)
{
    int span = st.maximum - st.minimum;
    int length = trackLength(r);
    int offset = std::clamp(pixel - kMargin, 0, length);
    return st.minimum + (offset * span + length / 2) / length;
}

// Only the two thumb codes carry a position, cut to 16 bits, so -5 arrives as 0xFFFB. For the
// other codes the high word is 0 and the parent has to ask with TBM_GETPOS.
void trackNotify(WindowRecord& r, WORD code, int position)
{
    if (r.parent == nullptr)
        return;
    WPARAM w = MAKEWPARAM(code, (code == TB_THUMBTRACK || code == TB_THUMBPOSITION) ? position : 0);
    SendMessageA(r.parent, vertical(r) ? WM_VSCROLL : WM_HSCROLL, w, LPARAM(r.self));
}

// Moves the thumb; true when the position changed.
bool trackSet(WindowRecord& r, TrackbarState& st, int position)
{
    // std::clamp needs minimum <= maximum, which TBM_SETRANGE ensures by sorting its two values.
    // The parent is not told here; callers that act for the user do that themselves.
    position = std::clamp(position, st.minimum, st.maximum);
    if (position == st.position)
        return false;
    st.position = position;
    InvalidateRect(r.self, nullptr, FALSE);
    return true;
}

void trackPaint(HWND window, WindowRecord& r, TrackbarState& st)
{
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    Surface& s = r.surface;
    fillSurface(s, 0, 0, s.width, s.height, kFace);
    bool v = vertical(r);
    int across = v ? s.width : s.height;
    int centre = across / 2;
    // Half a thumb past the margin, so the channel and the ticks line up with the thumb's middle:
    // at the minimum the thumb covers pixels 2 to 12 and the first tick is at 7.
    int start = kMargin + kThumb / 2;
    int length = trackLength(r);
    // The channel.
    if (v)
        frame(s, centre - 2, start, 4, length + 1, kFrame);
    else
        frame(s, start, centre - 2, length + 1, 4, kFrame);
    // Ticks at every position, on the sides the style asks for.
    bool ticks = (r.style & TBS_NOTICKS) == 0;
    bool both = (r.style & TBS_BOTH) != 0;
    int span = std::max(1, st.maximum - st.minimum);
    // Leaves room for ticks on both sides. In a control 30 pixels across, the thumb covers 6..23,
    // the near ticks 1..3 and the far ticks 26..28, which keeps pixels 0 and 29 free for the focus
    // frame.
    int thumbAcross = std::max(4, across - 12);
    if (ticks && (r.style & TBS_AUTOTICKS))
        for (int p = 0; p <= span; ++p)
        {
            int at = start + p * length / span;
            int far = centre + thumbAcross / 2 + 2;
            int near = centre - thumbAcross / 2 - 5;
            if (v)
            {
                fillSurface(s, far, at, 3, 1, kDark);
                if (both)
                    fillSurface(s, near, at, 3, 1, kDark);
            }
            else
            {
                fillSurface(s, at, far, 1, 3, kDark);
                if (both)
                    fillSurface(s, at, near, 1, 3, kDark);
            }
        }
    // The thumb.
    int t = thumbStart(r, st);
    uint32_t fill = st.dragging ? 0xFFCCE4F7u : kAccent;
    if (v)
    {
        fillSurface(s, centre - thumbAcross / 2, t, thumbAcross, kThumb, fill);
        frame(s, centre - thumbAcross / 2, t, thumbAcross, kThumb, kDark);
    }
    else
    {
        fillSurface(s, t, centre - thumbAcross / 2, kThumb, thumbAcross, fill);
        frame(s, t, centre - thumbAcross / 2, kThumb, thumbAcross, kDark);
    }
    if (GetFocus() == window)
        frame(s, 0, 0, s.width, s.height, 0xFF999999u);
    EndPaint(window, &ps);
}

LRESULT trackbarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    TrackbarState& st = stateOf<TrackbarState>(*record);
    switch (message)
    {
    case TBM_GETPOS:
        return st.position;
    case TBM_GETRANGEMIN:
        return st.minimum;
    case TBM_GETRANGEMAX:
        return st.maximum;
    // The redraw flag in wParam is not read: the window is repainted whenever the position
    // changes. The parent gets no message for a position set this way.
    case TBM_SETPOS:
        trackSet(*record, st, int(lParam));
        return 0;
    case TBM_SETRANGE:
    {
        // Both ends are signed 16-bit values and may come in either order. The page size is reset
        // to a fifth of the range, at least 1 (0..100 gives 20, 0..3 gives 1), so a page size of
        // the caller's own must be set after the range.
        int low = GET_X_LPARAM(lParam), high = GET_Y_LPARAM(lParam);
        st.minimum = std::min(low, high);
        st.maximum = std::max(low, high);
        st.pageSize = std::max(1, (st.maximum - st.minimum) / 5);
        st.position = std::clamp(st.position, st.minimum, st.maximum);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case TBM_SETPAGESIZE:
    {
        int old = st.pageSize;
        st.pageSize = std::max(1, int(lParam));
        return old;
    }
    case TBM_GETPAGESIZE:
        return st.pageSize;
    case WM_LBUTTONDOWN:
    {
        SetFocus(window);
        SetCapture(window);
        int along = vertical(*record) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        int t = thumbStart(*record, st);
        if (along >= t && along < t + kThumb)
        {
            st.dragging = true;
            st.grab = along - t;
            InvalidateRect(window, nullptr, FALSE);
            return 0;
        }
        // Beside the thumb: one page towards the pointer.
        st.paging = true;
        // Position 50 with a page of 20 goes to 30 for a click before the thumb. The page code is
        // sent even when the position is already at the limit.
        bool before = along < t;
        trackSet(*record, st, st.position + (before ? -st.pageSize : st.pageSize));
        trackNotify(*record, before ? TB_PAGEUP : TB_PAGEDOWN, st.position);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st.dragging)
        {
            // The coordinates are signed, so a captured pointer left of or above the window gives
            // a negative value, which positionAt turns into the minimum. Moves that stay within
            // one position send nothing.
            int along = vertical(*record) ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
            if (trackSet(*record, st, positionAt(*record, st, along - st.grab)))
                trackNotify(*record, TB_THUMBTRACK, st.position);
        }
        return 0;
    case WM_LBUTTONUP:
    {
        // Copied before the flags are cleared, because the messages below still depend on how the
        // press began. ReleaseCapture also leads to WM_CAPTURECHANGED, which clears the flags as
        // well.
        bool dragged = st.dragging, paged = st.paging;
        st.dragging = st.paging = false;
        if (GetCapture() == window)
            ReleaseCapture();
        InvalidateRect(window, nullptr, FALSE);
        if (dragged)
            trackNotify(*record, TB_THUMBPOSITION, st.position);
        // The parent may have destroyed the trackbar while handling TB_THUMBPOSITION. The lookup
        // comes first so that neither the old record nor st is touched in that case.
        if ((dragged || paged) && lookup(window) != nullptr)
            trackNotify(*lookup(window), TB_ENDTRACK, st.position);
        return 0;
    }
    case WM_CAPTURECHANGED:
        st.dragging = st.paging = false;
        return 0;
    case WM_KEYDOWN:
    {
        int p = st.position;
        WORD code;
        switch (int(wParam))
        {
        case VK_UP:
        case VK_LEFT:
            code = TB_LINEUP, p -= 1;
            break;
        case VK_DOWN:
        case VK_RIGHT:
            code = TB_LINEDOWN, p += 1;
            break;
        case VK_PRIOR:
            code = TB_PAGEUP, p -= st.pageSize;
            break;
        case VK_NEXT:
            code = TB_PAGEDOWN, p += st.pageSize;
            break;
        case VK_HOME:
            code = TB_TOP, p = st.minimum;
            break;
        case VK_END:
            code = TB_BOTTOM, p = st.maximum;
            break;
        default:
            return 0;
        }
        // p may lie outside the range here and is clamped: 95 plus a page of 20 becomes 100 when
        // the maximum is 100. The code is sent even if the position did not move.
        trackSet(*record, st, p);
        trackNotify(*record, code, st.position);
        return 0;
    }
    case WM_KEYUP:
        // Must list the same keys as WM_KEYDOWN, so that the parent gets TB_ENDTRACK for the keys
        // that sent it a code and for no others.
        switch (int(wParam))
        {
        case VK_UP:
        case VK_LEFT:
        case VK_DOWN:
        case VK_RIGHT:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END:
            trackNotify(*record, TB_ENDTRACK, st.position);
            break;
        default:
            break;
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // trackPaint draws the focus frame according to GetFocus, so a focus change needs a
        // repaint.
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS;
    case WM_PAINT:
        trackPaint(window, *record, st);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- Tab control ---------------------------------------------------------------------------

constexpr int kTabHeight = 22;
constexpr int kBorder = 4;

struct TabState : ControlState
{
    std::vector<std::string> items;
    // Index into items, or -1 while there are no tabs.
    int selection = -1;
};

// Left and right edges of each tab.
std::vector<std::pair<int, int>> tabEdges(HWND window, WindowRecord& r, const TabState& st)
{
    // Edges are half-open and adjoining: text widths of 20 and 50 give tabs 2..42 (the minimum
    // width of 40) and 42..108. Painting and hit testing both call this, so clicks match what is
    // drawn, whatever the font.
    std::vector<std::pair<int, int>> edges;
    HDC dc = GetDC(window);
    SelectObject(dc, r.font ? HGDIOBJ(r.font) : HGDIOBJ(defaultFont()));
    int x = 2;
    for (const std::string& item : st.items)
    {
        RECT m{0, 0, 0, 0};
        DrawTextA(dc, item.c_str(), int(item.size()), &m, DT_CALCRECT | DT_SINGLELINE);
        int w = std::max(40, int(m.right - m.left) + 16);
        edges.emplace_back(x, x + w);
        x += w;
    }
    ReleaseDC(window, dc);
    return edges;
}

LRESULT notifyTab(WindowRecord& r, UINT code)
{
    // The header lives on the stack, which works because SendMessageA returns only after the
    // parent has handled it; the parent must not keep the pointer. Without a parent the answer is
    // 0, which lets a tab change go ahead.
    NMHDR header{r.self, uintptr_t(r.id), code};
    return r.parent ? SendMessageA(r.parent, WM_NOTIFY, WPARAM(r.id), LPARAM(&header)) : 0;
}

LRESULT tabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    TabState& st = stateOf<TabState>(*record);
    switch (message)
    {
    case TCM_GETITEMCOUNT:
        return LRESULT(st.items.size());
    case TCM_INSERTITEMA:
    {
        auto* item = reinterpret_cast<const TCITEMA*>(lParam);
        if (item == nullptr)
            return -1;
        // An index past the end appends. The text is copied, and an item without text becomes an
        // empty label.
        size_t at = std::min(size_t(wParam), st.items.size());
        st.items.insert(st.items.begin() + long(at),
                        (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : "");
        // The first tab becomes the selected one. Later the index moves along with its tab: with
        // selection 1, inserting at 1 makes it 2, still the same tab.
        if (st.selection < 0)
            st.selection = 0;
        else if (int(at) <= st.selection)
            ++st.selection;
        InvalidateRect(window, nullptr, FALSE);
        return LRESULT(at);
    }
    case TCM_GETCURSEL:
        return st.selection;
    case TCM_SETCURSEL:
    {
        int old = st.selection;
        // An index out of range leaves the selection alone. A change made here sends the parent
        // neither TCN_SELCHANGING nor TCN_SELCHANGE.
        if (int(wParam) < 0 || int(wParam) >= int(st.items.size()))
            return -1;
        st.selection = int(wParam);
        InvalidateRect(window, nullptr, FALSE);
        return old;
    }
    case TCM_ADJUSTRECT:
    {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (r == nullptr)
            return 0;
        // For wParam FALSE, a window rectangle of 0, 0, 200, 100 becomes the display area 4, 26,
        // 196, 96; TRUE undoes exactly that.
        int sign = wParam ? -1 : 1;
        r->left += sign * kBorder;
        r->right -= sign * kBorder;
        r->top += sign * (kTabHeight + kBorder);
        r->bottom -= sign * kBorder;
        return 0;
    }
    case WM_LBUTTONDOWN:
    {
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        if (y >= kTabHeight)
            return 0;
        auto edges = tabEdges(window, *record, st);
        for (size_t i = 0; i < edges.size(); ++i)
            if (x >= edges[i].first && x < edges[i].second && int(i) != st.selection)
            {
                if (notifyTab(*record, TCN_SELCHANGING) != 0)
                    return 0;
                // The parent may have destroyed the window while answering, so record and st may
                // no longer be used.
                WindowRecord* again = lookup(window);
                if (again == nullptr)
                    return 0;
                // Stored before TCN_SELCHANGE is sent, so a parent that asks with TCM_GETCURSEL in
                // its handler gets the new tab.
                stateOf<TabState>(*again).selection = int(i);
                InvalidateRect(window, nullptr, FALSE);
                notifyTab(*again, TCN_SELCHANGE);
                return 0;
            }
        return 0;
    }
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Surface& s = record->surface;
        fillSurface(s, 0, 0, s.width, s.height, kFace);
        frame(s, 0, kTabHeight - 1, s.width, s.height - kTabHeight + 1, kFrame);
        fillSurface(s, 1, kTabHeight, s.width - 2, s.height - kTabHeight - 1, kWhite);
        auto edges = tabEdges(window, *record, st);
        // tabEdges selected the font into the context it got from GetDC; the paint context needs
        // it too, or the text might not fit the measured tabs.
        SelectObject(dc, record->font ? HGDIOBJ(record->font) : HGDIOBJ(defaultFont()));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
        for (size_t i = 0; i < edges.size(); ++i)
        {
            bool selected = int(i) == st.selection;
            int top = selected ? 0 : 2;
            int l = edges[i].first, w = edges[i].second - edges[i].first;
            fillSurface(s, l, top, w, kTabHeight - top, selected ? kWhite : kFace);
            frame(s, l, top, w, kTabHeight - top + (selected ? 1 : 0), kFrame);
            // The selected tab's frame reaches one row lower, to row 22. Clearing rows 21 and 22
            // between its sides removes its bottom edge and the page's top line, so tab and page
            // join; this has to come after the frame is drawn.
            if (selected)
                fillSurface(s, l + 1, kTabHeight - 1, w - 2, 2, kWhite);
            RECT r{l, top, l + w, kTabHeight};
            DrawTextA(dc, st.items[i].c_str(), int(st.items[i].size()), &r,
                      DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace
} // namespace detail

void InitCommonControls()
{
    detail::registerBuiltinClasses();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    // The last argument (keys) is true for the trackbar, which handles WM_KEYDOWN and WM_KEYUP,
    // and false for the tab control, whose procedure has no key handling.
    detail::registerBuiltinClass(TRACKBAR_CLASSA, detail::trackbarProc, arrow, true);
    detail::registerBuiltinClass(WC_TABCONTROLA, detail::tabProc, arrow, false);
}

} // namespace vorn::win32
