// Built-in window classes ("Edit", "Button", "ComboBox", "Static") and template dialogs.
#include "platform/win32/src/Gdi.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace vorn::win32
{
namespace detail
{

void registerBuiltinClass(const char* name, WNDPROC proc, HCURSOR cursor, bool keys);

namespace
{

constexpr uint32_t kFace = 0xFFF0F0F0u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kFrame = 0xFF7A7A7Au;
constexpr uint32_t kSelection = 0xFF3399FFu;

template <class T> T& stateOf(WindowRecord& record)
{
    if (!record.control)
        record.control = std::make_unique<T>();
    return static_cast<T&>(*record.control);
}

void frame(Surface& s, int x, int y, int w, int h, uint32_t colour)
{
    fillSurface(s, x, y, w, 1, colour);
    fillSurface(s, x, y + h - 1, w, 1, colour);
    fillSurface(s, x, y, 1, h, colour);
    fillSurface(s, x + w - 1, y, 1, h, colour);
}

// Blends colour over the pixels that a disc of radius r centred at (cx, cy) covers, by 4 x 4
// samples a pixel, so that its edge is smooth.
void disc(Surface& s, float cx, float cy, float r, uint32_t colour)
{
    const int left = std::max(0, int(std::floor(cx - r)));
    const int right = std::min(s.width, int(std::ceil(cx + r)));
    const int top = std::max(0, int(std::floor(cy - r)));
    const int bottom = std::min(s.height, int(std::ceil(cy + r)));
    const int cr = int((colour >> 16) & 0xFF), cg = int((colour >> 8) & 0xFF),
              cb = int(colour & 0xFF);
    for (int y = top; y < bottom; ++y)
    {
        uint32_t* row = s.row(y);
        for (int x = left; x < right; ++x)
        {
            int inside = 0;
            for (int j = 0; j < 4; ++j)
                for (int i = 0; i < 4; ++i)
                {
                    const float dx = float(x) + (float(i) + 0.5f) / 4 - cx;
                    const float dy = float(y) + (float(j) + 0.5f) / 4 - cy;
                    inside += dx * dx + dy * dy <= r * r;
                }
            if (inside == 0)
                continue;
            const int a = inside * 255 / 16;
            const uint32_t d = row[x];
            const int dr = int((d >> 16) & 0xFF), dg = int((d >> 8) & 0xFF), db = int(d & 0xFF);
            row[x] = 0xFF000000u | (uint32_t(dr + (cr - dr) * a / 255) << 16) |
                     (uint32_t(dg + (cg - dg) * a / 255) << 8) | uint32_t(db + (cb - db) * a / 255);
        }
    }
}

// Draws text into a window DC with the window's font.
void text(HDC dc, WindowRecord& record, const std::string& t, RECT r, UINT format, COLORREF colour)
{
    SelectObject(dc, record.font ? HGDIOBJ(record.font) : HGDIOBJ(defaultFont()));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, colour);
    DrawTextA(dc, t.c_str(), int(t.size()), &r, format | DT_SINGLELINE | DT_VCENTER);
}

void notifyParent(WindowRecord& record, WORD code)
{
    if (record.parent != nullptr)
        SendMessageA(record.parent, WM_COMMAND, MAKEWPARAM(record.id, code), LPARAM(record.self));
}

// ---- Edit ----------------------------------------------------------------------------------

struct EditState : ControlState
{
    size_t selStart = 0;
    size_t selEnd = 0; // caret
};

void editReplaceSelection(WindowRecord& record, EditState& st, const std::string& with)
{
    size_t a = std::min(st.selStart, st.selEnd), b = std::max(st.selStart, st.selEnd);
    a = std::min(a, record.text.size());
    b = std::min(b, record.text.size());
    record.text.replace(a, b - a, with);
    st.selStart = st.selEnd = a + with.size();
}

LRESULT editProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    EditState& st = stateOf<EditState>(*record);
    switch (message)
    {
    case WM_SETTEXT:
        DefWindowProcA(window, message, wParam, lParam);
        st.selStart = st.selEnd = record->text.size();
        return TRUE;
    case EM_SETSEL:
    {
        size_t n = record->text.size();
        auto pos = [n](intptr_t v) { return v < 0 ? n : std::min(size_t(v), n); };
        st.selStart = pos(intptr_t(int(wParam)));
        st.selEnd = pos(intptr_t(int(lParam)));
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case EM_GETSEL:
        return MAKELPARAM(int(std::min(st.selStart, st.selEnd)),
                          int(std::max(st.selStart, st.selEnd)));
    case WM_CHAR:
    {
        char c = char(wParam);
        if (uint8_t(c) == VK_BACK)
        {
            if (st.selStart == st.selEnd && st.selEnd > 0)
                st.selStart = st.selEnd - 1;
            editReplaceSelection(*record, st, "");
        }
        else if (uint8_t(c) >= 32)
        {
            editReplaceSelection(*record, st, std::string(1, c));
        }
        else
        {
            return 0;
        }
        InvalidateRect(window, nullptr, FALSE);
        notifyParent(*record, EN_CHANGE);
        return 0;
    }
    case WM_KEYDOWN:
    {
        size_t n = record->text.size();
        switch (int(wParam))
        {
        case VK_LEFT:
            st.selEnd = st.selEnd > 0 ? st.selEnd - 1 : 0;
            st.selStart = st.selEnd;
            break;
        case VK_RIGHT:
            st.selEnd = std::min(n, st.selEnd + 1);
            st.selStart = st.selEnd;
            break;
        case VK_HOME:
            st.selStart = st.selEnd = 0;
            break;
        case VK_END:
            st.selStart = st.selEnd = n;
            break;
        case VK_DELETE:
            if (st.selStart == st.selEnd && st.selEnd < n)
                st.selEnd = st.selEnd + 1;
            editReplaceSelection(*record, st, "");
            notifyParent(*record, EN_CHANGE);
            break;
        default:
            return 0;
        }
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Surface& s = record->surface;
        fillSurface(s, 0, 0, s.width, s.height, kWhite);
        if (record->style & WS_BORDER)
            frame(s, 0, 0, s.width, s.height, kFrame);
        UINT align = (record->style & ES_CENTER)  ? DT_CENTER
                     : (record->style & ES_RIGHT) ? DT_RIGHT
                                                  : DT_LEFT;
        RECT r{2, 0, record->width - 2, record->height};
        // The selection is drawn as a highlight behind the whole text when it covers it.
        size_t a = std::min(st.selStart, st.selEnd), b = std::max(st.selStart, st.selEnd);
        bool focused = GetFocus() == window;
        COLORREF colour = RGB(0, 0, 0);
        if (focused && a == 0 && b >= record->text.size() && !record->text.empty())
        {
            RECT m = r;
            DrawTextA(dc, record->text.c_str(), -1, &m, DT_CALCRECT | DT_SINGLELINE);
            int w = m.right - m.left;
            int x = align == DT_CENTER  ? r.left + (r.right - r.left - w) / 2
                    : align == DT_RIGHT ? r.right - w
                                        : r.left;
            fillSurface(s, x, 1, w, s.height - 2, kSelection);
            colour = RGB(255, 255, 255);
        }
        text(dc, *record, record->text, r, align, colour);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- Button --------------------------------------------------------------------------------

struct ButtonState : ControlState
{
    WPARAM check = BST_UNCHECKED;
    bool pressed = false;
};

void buttonClicked(WindowRecord& record, ButtonState& st)
{
    DWORD type = record.style & BS_TYPEMASK;
    if (type == BS_AUTOCHECKBOX)
        st.check = st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON)
    {
        // Unchecks the other automatic radio buttons among the siblings.
        if (WindowRecord* parent = lookup(record.parent))
            for (HWND sibling : parent->children)
                if (WindowRecord* s = lookup(sibling);
                    s != nullptr && s != &record && s->cls == record.cls &&
                    (s->style & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
                {
                    stateOf<ButtonState>(*s).check = BST_UNCHECKED;
                    InvalidateRect(sibling, nullptr, FALSE);
                }
        st.check = BST_CHECKED;
    }
    InvalidateRect(record.self, nullptr, FALSE);
    notifyParent(record, BN_CLICKED);
}

// A group box: its caption on a frame; mouse and keys pass it by.
LRESULT groupBoxProc(HWND window, WindowRecord& record, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message)
    {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Surface& s = record.surface;
        fillSurface(s, 0, 0, s.width, s.height, kFace);
        RECT m{0, 0, 0, 0};
        SelectObject(dc, record.font ? HGDIOBJ(record.font) : HGDIOBJ(defaultFont()));
        DrawTextA(dc, record.text.c_str(), -1, &m, DT_CALCRECT | DT_SINGLELINE);
        int textHeight = m.bottom - m.top;
        frame(s, 0, textHeight / 2, s.width, s.height - textHeight / 2, 0xFFDCDCDCu);
        if (!record.text.empty())
        {
            fillSurface(s, 6, 0, m.right - m.left + 4, textHeight, kFace);
            text(dc, record, record.text, RECT{8, 0, s.width, textHeight}, DT_LEFT, RGB(0, 0, 0));
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

LRESULT buttonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    ButtonState& st = stateOf<ButtonState>(*record);
    if ((record->style & BS_TYPEMASK) == BS_GROUPBOX)
        return groupBoxProc(window, *record, message, wParam, lParam);
    switch (message)
    {
    case BM_SETCHECK:
        st.check = wParam;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case BM_GETCHECK:
        return LRESULT(st.check);
    case WM_LBUTTONDOWN:
        st.pressed = true;
        SetCapture(window);
        SetFocus(window);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONUP:
    {
        bool was = st.pressed;
        st.pressed = false;
        if (GetCapture() == window)
            ReleaseCapture();
        int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
        InvalidateRect(window, nullptr, FALSE);
        if (was && x >= 0 && y >= 0 && x < record->width && y < record->height)
            if (WindowRecord* again = lookup(window))
                buttonClicked(*again, stateOf<ButtonState>(*again));
        return 0;
    }
    case WM_CAPTURECHANGED:
        st.pressed = false;
        return 0;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_SPACE))
            buttonClicked(*record, st);
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Surface& s = record->surface;
        DWORD type = record->style & BS_TYPEMASK;
        fillSurface(s, 0, 0, s.width, s.height, kFace);
        COLORREF textColour = record->enabled ? RGB(0, 0, 0) : RGB(128, 128, 128);
        if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON)
        {
            if (st.pressed)
                fillSurface(s, 1, 1, s.width - 2, s.height - 2, 0xFFCCE4F7u);
            frame(s, 0, 0, s.width, s.height, type == BS_DEFPUSHBUTTON ? 0xFF0078D7u : kFrame);
            text(dc, *record, record->text, RECT{0, 0, s.width, s.height}, DT_CENTER, textColour);
        }
        else
        {
            int box = std::min(13, s.height);
            int top = (s.height - box) / 2;
            if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            {
                // a ring with a dot when checked
                const float c = float(box) / 2, cy = float(top) + c;
                disc(s, c, cy, c, 0xFF333333u);
                disc(s, c, cy, c - 1, kWhite);
                if (st.check == BST_CHECKED)
                    disc(s, c, cy, c - 3.5f, 0xFF333333u);
            }
            else
            {
                fillSurface(s, 0, top, box, box, kWhite);
                frame(s, 0, top, box, box, 0xFF333333u);
                if (st.check == BST_CHECKED)
                    fillSurface(s, 3, top + 3, box - 6, box - 6, 0xFF333333u);
            }
            text(dc, *record, record->text, RECT{box + 4, 0, s.width, s.height}, DT_LEFT,
                 textColour);
        }
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- ComboBox (drop-down list) ---------------------------------------------------------------
// The list does not drop down: a click or the arrow keys step through the items.

struct ComboState : ControlState
{
    std::vector<std::string> items;
    int selection = -1;
};

void comboSelect(WindowRecord& record, ComboState& st, int index)
{
    if (index == st.selection || index < 0 || index >= int(st.items.size()))
        return;
    st.selection = index;
    InvalidateRect(record.self, nullptr, FALSE);
    notifyParent(record, CBN_SELCHANGE);
}

LRESULT comboProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    ComboState& st = stateOf<ComboState>(*record);
    switch (message)
    {
    case CB_ADDSTRING:
        st.items.emplace_back(lParam ? reinterpret_cast<LPCSTR>(lParam) : "");
        return LRESULT(st.items.size() - 1);
    case CB_RESETCONTENT:
        st.items.clear();
        st.selection = -1;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case CB_GETCOUNT:
        return LRESULT(st.items.size());
    case CB_SETCURSEL:
    {
        int index = int(wParam);
        if (index < 0 || index >= int(st.items.size()))
        {
            st.selection = -1;
            InvalidateRect(window, nullptr, FALSE);
            return CB_ERR;
        }
        st.selection = index;
        InvalidateRect(window, nullptr, FALSE);
        return index;
    }
    case CB_GETCURSEL:
        return st.selection;
    case CB_GETLBTEXT:
    {
        int index = int(wParam);
        if (index < 0 || index >= int(st.items.size()) || lParam == 0)
            return CB_ERR;
        const std::string& t = st.items[size_t(index)];
        std::copy(t.begin(), t.end(), reinterpret_cast<char*>(lParam));
        reinterpret_cast<char*>(lParam)[t.size()] = 0;
        return LRESULT(t.size());
    }
    case WM_LBUTTONDOWN:
        SetFocus(window);
        if (!st.items.empty())
            comboSelect(*record, st, (st.selection + 1) % int(st.items.size()));
        return 0;
    case WM_KEYDOWN:
        if (wParam == WPARAM(VK_DOWN))
            comboSelect(*record, st, st.selection + 1);
        else if (wParam == WPARAM(VK_UP))
            comboSelect(*record, st, st.selection - 1);
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        Surface& s = record->surface;
        fillSurface(s, 0, 0, s.width, s.height, kWhite);
        frame(s, 0, 0, s.width, s.height, kFrame);
        int arrow = std::min(17, s.width);
        fillSurface(s, s.width - arrow, 1, arrow - 1, s.height - 2, kFace);
        for (int i = 0; i < 4; ++i)
            fillSurface(s, s.width - arrow / 2 - 4 + i, s.height / 2 - 2 + i, 8 - 2 * i, 1,
                        0xFF333333u);
        if (st.selection >= 0)
            text(dc, *record, st.items[size_t(st.selection)], RECT{3, 0, s.width - arrow, s.height},
                 DT_LEFT, RGB(0, 0, 0));
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// ---- Static --------------------------------------------------------------------------------

LRESULT staticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    if (message == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        fillSurface(record->surface, 0, 0, record->width, record->height, kFace);
        text(dc, *record, record->text, RECT{0, 0, record->width, record->height}, DT_LEFT,
             RGB(0, 0, 0));
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct TemplateKey
{
    HINSTANCE instance;
    int id;
    bool operator<(const TemplateKey& o) const
    {
        return instance != o.instance ? instance < o.instance : id < o.id;
    }
};

std::map<TemplateKey, const DialogTemplate*>& templates()
{
    static std::map<TemplateKey, const DialogTemplate*> table;
    return table;
}

constexpr const char* kDialogClass = "#32770";

} // namespace

LRESULT dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = lookup(window);
    if (record == nullptr)
        return 0;
    DLGPROC proc = record->dialogProc;
    INT_PTR answer = proc ? proc(window, message, wParam, lParam) : 0;
    if (message == WM_INITDIALOG || answer != 0)
        return answer;
    record = lookup(window);
    if (record == nullptr)
        return 0;
    switch (message)
    {
    case WM_CLOSE:
        SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
        return 0;
    case WM_NCDESTROY:
        DeleteObject(record->font); // the template font made with the dialog
        record->font = nullptr;
        return 0;
    case WM_PAINT:
    {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        fillSurface(record->surface, 0, 0, record->width, record->height, kFace);
        EndPaint(window, &ps);
        return 0;
    }
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void registerBuiltinClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    registerBuiltinClass("Edit", editProc, LoadCursorA(nullptr, IDC_IBEAM), true);
    registerBuiltinClass("Button", buttonProc, arrow, false);
    registerBuiltinClass("ComboBox", comboProc, arrow, true);
    registerBuiltinClass("Static", staticProc, arrow, false);
    registerBuiltinClass(kDialogClass, dialogWindowProc, arrow, true);
}

HWND createDialogFromTemplate(HINSTANCE instance, LPCSTR name, HWND parent, DLGPROC proc,
                              LPARAM initParam, bool modal)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    auto it = templates().find(TemplateKey{instance, int(uintptr_t(name))});
    if (it == templates().end() || it->second == nullptr)
        return nullptr;
    const DialogTemplate& t = *it->second;
    registerBuiltinClasses();
    // Dialog units: a quarter of the average character width, an eighth of the font height.
    int points = t.pointSize > 0 ? t.pointSize : 8;
    int baseX = 6 * points / 8, baseY = 13 * points / 8;
    auto px = [baseX](int du) { return du * baseX / 4; };
    auto py = [baseY](int du) { return du * baseY / 8; };
    bool child = !modal && t.caption == nullptr && parent != nullptr;
    DWORD style = (t.style & ~WS_VISIBLE) | (child ? WS_CHILD : WS_POPUP);
    int x = 0, y = 0;
    HWND dialog = CreateWindowExA(0, kDialogClass, t.caption ? t.caption : "", style, x, y,
                                  px(t.cx), py(t.cy), parent, nullptr, instance, nullptr);
    WindowRecord* record = lookup(dialog);
    if (record == nullptr)
        return nullptr;
    record->isDialog = true;
    record->dialogProc = proc;
    LOGFONTA lf{};
    lf.lfHeight = -(points * 96 + 36) / 72;
    lf.lfWeight = FW_NORMAL;
    HFONT font = CreateFontIndirectA(&lf);
    record->font = font;
    HWND firstTab = nullptr;
    for (int i = 0; i < t.itemCount; ++i)
    {
        const DialogItemTemplate& item = t.items[i];
        int h = py(item.cy);
        bool combo = item.className && std::string(item.className) == "ComboBox";
        if (combo)
            h = std::min(h, 21); // the closed box; the template height includes the list
        HWND control = CreateWindowExA(
            0, item.className, item.text ? item.text : "", item.style | WS_CHILD | WS_VISIBLE,
            px(item.x), py(item.y), px(item.cx), h, dialog,
            reinterpret_cast<HMENU>(uintptr_t(item.id)), instance, nullptr);
        if (control != nullptr)
        {
            SendMessageA(control, WM_SETFONT, WPARAM(font), FALSE);
            if (firstTab == nullptr && (item.style & WS_TABSTOP))
                firstTab = control;
        }
    }
    // The dialog procedure binds its object here (lParam); answering TRUE sets the focus.
    if (SendMessageA(dialog, WM_INITDIALOG, WPARAM(firstTab), initParam) != 0 && firstTab)
        SetFocus(firstTab);
    if (IsWindow(dialog) && (modal || (t.style & WS_VISIBLE)))
        ShowWindow(dialog, SW_SHOW);
    if (IsWindow(dialog) && modal && GetFocus() == nullptr)
        SetFocus(dialog);
    return IsWindow(dialog) ? dialog : nullptr;
}

} // namespace detail

void RegisterDialogTemplate(HINSTANCE instance, int id, const DialogTemplate* dialogTemplate)
{
    detail::templates()[detail::TemplateKey{instance, id}] = dialogTemplate;
}

} // namespace vorn::win32
