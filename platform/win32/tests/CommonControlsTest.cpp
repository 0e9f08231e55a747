// Trackbar and tab control on the headless back end: the notifications a drag, a page click and
// keys send, range clamping, tab changes that the parent may refuse; child order and strings;
// how automatic radio buttons look and check one another.
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <string>
#include <vector>

using namespace vorn::win32;

namespace
{
std::vector<std::string> gNotes;
LRESULT gRefuseTabChange = 0;

LRESULT parentProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_HSCROLL || m == WM_VSCROLL)
    {
        char note[32];
        std::snprintf(note, sizeof note, "%c%u:%u", m == WM_HSCROLL ? 'h' : 'v',
                      unsigned(LOWORD(wp)), unsigned(HIWORD(wp)));
        gNotes.emplace_back(note);
        return 0;
    }
    if (m == WM_NOTIFY)
    {
        auto* header = reinterpret_cast<const NMHDR*>(lp);
        gNotes.push_back(header->code == TCN_SELCHANGING ? "changing" : "change");
        return header->code == TCN_SELCHANGING ? gRefuseTabChange : 0;
    }
    return DefWindowProcA(w, m, wp, lp);
}

class CommonControlsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
        InitCommonControls();
        static bool registered = false;
        if (!registered)
        {
            WNDCLASSEXA wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = parentProc;
            wc.lpszClassName = "ControlsTestParent";
            ASSERT_NE(RegisterClassExA(&wc), 0);
            registered = true;
        }
        parent = CreateWindowExA(0, "ControlsTestParent", "", WS_VISIBLE, 0, 0, 400, 300, nullptr,
                                 nullptr, nullptr, nullptr);
        gNotes.clear();
        gRefuseTabChange = 0;
    }
    void TearDown() override { DestroyWindow(parent); }

    void pump() { platform::processMessages(); }

    HWND parent = nullptr;
};
} // namespace

TEST_F(CommonControlsTest, TrackbarDragPagesAndKeys)
{
    // Horizontal, 0..10 over 115 pixels: 10 pixels a step (2 margin + 11 thumb).
    HWND bar = CreateWindowExA(0, TRACKBAR_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 115, 30,
                               parent, reinterpret_cast<HMENU>(uintptr_t(7)), nullptr, nullptr);
    ASSERT_NE(bar, nullptr);
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, 10));
    SendMessageA(bar, TBM_SETPOS, TRUE, 2);
    EXPECT_TRUE(gNotes.empty()); // setting the position tells nobody

    // Drag the thumb (at 22..33) by 30 pixels, then release.
    headless::mouseDown(10 + 27, 25);
    pump();
    headless::mouseMove(10 + 37, 25, MK_LBUTTON);
    headless::mouseMove(10 + 57, 25, MK_LBUTTON);
    pump();
    headless::mouseUp(10 + 57, 25);
    pump();
    EXPECT_EQ(gNotes, (std::vector<std::string>{"h5:3", "h5:5", "h4:5", "h8:0"}));
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 5);

    // A click beside the thumb pages by a fifth of the range; release ends it.
    gNotes.clear();
    headless::mouseDown(10 + 110, 25);
    headless::mouseUp(10 + 110, 25);
    pump();
    EXPECT_EQ(gNotes, (std::vector<std::string>{"h3:0", "h8:0"}));
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 7);

    // Keys: each press sends its code, each release TB_ENDTRACK; the ends clamp.
    gNotes.clear();
    SetFocus(bar);
    headless::keyDown(VK_END);
    headless::keyUp(VK_END);
    headless::keyDown(VK_RIGHT);
    headless::keyUp(VK_RIGHT);
    headless::keyDown(VK_HOME);
    pump();
    EXPECT_EQ(gNotes, (std::vector<std::string>{"h7:0", "h8:0", "h1:0", "h8:0", "h6:0"}));
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 0);

    // Range: reversed bounds are ordered, positions clamped.
    SendMessageA(bar, TBM_SETRANGE, TRUE, MAKELPARAM(40, 0));
    EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageA(bar, TBM_GETRANGEMAX, 0, 0), 40);
    SendMessageA(bar, TBM_SETPOS, TRUE, 99);
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 40);
    SendMessageA(bar, TBM_SETPOS, TRUE, -5);
    EXPECT_EQ(SendMessageA(bar, TBM_GETPOS, 0, 0), 0);
}

TEST_F(CommonControlsTest, TabChangesTheParentMayRefuse)
{
    HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, parent,
                               nullptr, nullptr, nullptr);
    ASSERT_NE(tab, nullptr);
    for (const char* name : {"One", "Two"})
    {
        TCITEMA item{TCIF_TEXT, 0, 0, const_cast<char*>(name), 0, 0, 0};
        SendMessageA(tab, TCM_INSERTITEMA, 9, LPARAM(&item));
    }
    EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);

    gRefuseTabChange = TRUE;
    headless::mouseDown(80, 10); // the second tab
    pump();
    EXPECT_EQ(gNotes, std::vector<std::string>{"changing"});
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
    gRefuseTabChange = FALSE;
    headless::mouseDown(80, 10);
    pump();
    EXPECT_EQ(gNotes, (std::vector<std::string>{"changing", "changing", "change"}));
    EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);

    // The display area and back.
    RECT r{10, 20, 310, 220};
    SendMessageA(tab, TCM_ADJUSTRECT, FALSE, LPARAM(&r));
    EXPECT_GT(r.top, 20 + 10);
    EXPECT_LT(r.right, 310);
    SendMessageA(tab, TCM_ADJUSTRECT, TRUE, LPARAM(&r));
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
    EXPECT_EQ(r.right, 310);
    EXPECT_EQ(r.bottom, 220);
}

TEST_F(CommonControlsTest, ChildOrderAndStrings)
{
    HWND a =
        CreateWindowExA(0, "Static", "a", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
    HWND b =
        CreateWindowExA(0, "Static", "b", WS_CHILD, 0, 0, 1, 1, parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), nullptr);
    DestroyWindow(a);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), b);

    static const char text[] = "Output";
    HINSTANCE module = reinterpret_cast<HINSTANCE>(uintptr_t(0x1234));
    RegisterStringResource(module, 102, text);
    char buffer[4];
    EXPECT_EQ(LoadStringA(module, 102, buffer, int(sizeof buffer)), 3);
    EXPECT_STREQ(buffer, "Out");
    EXPECT_EQ(LoadStringA(module, 103, buffer, int(sizeof buffer)), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(LoadStringA(nullptr, 102, buffer, int(sizeof buffer)), 0);
}

TEST_F(CommonControlsTest, AutomaticRadioButtonsAreRingsWithADot)
{
    // Two automatic radio buttons and a check box, each 13 pixels high so that its mark fills
    // the height: a radio button is a ring (its box's corners keep the face colour) with a dot
    // when checked; clicking one checks it and unchecks the other.
    auto button = [&](int id, DWORD type, int y)
    {
        return CreateWindowExA(0, "Button", "Choice", WS_CHILD | WS_VISIBLE | type, 10, y, 80, 13,
                               parent, reinterpret_cast<HMENU>(uintptr_t(id)), nullptr, nullptr);
    };
    HWND one = button(1, BS_AUTORADIOBUTTON, 10);
    HWND two = button(2, BS_AUTORADIOBUTTON, 30);
    HWND box = button(3, BS_AUTOCHECKBOX, 50);
    SendMessageA(one, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageA(box, BM_SETCHECK, BST_CHECKED, 0);
    auto look = [&](int x, int y)
    {
        pump();
        const platform::Image shot = platform::screenshot(parent);
        return shot.pixels[size_t(y) * size_t(shot.width) + size_t(x)];
    };
    constexpr uint32_t face = 0xFFF0F0F0u, ink = 0xFF333333u, white = 0xFFFFFFFFu;
    struct Point
    {
        int x, y;
        uint32_t colour;
    };
    const Point checkedRadio[] = {{10, 10, face},      {22, 22, face}, {10, 16, ink},
                                  {16, 10, ink},       {16, 16, ink},  {16, 12, white},
                                  {16 + 4, 16, white}, {10, 22, face}};
    for (const Point& p : checkedRadio)
        EXPECT_EQ(look(p.x, p.y), p.colour) << p.x << "," << p.y;
    EXPECT_EQ(look(16, 36), white); // unchecked: no dot
    EXPECT_EQ(look(10, 36), ink);
    EXPECT_EQ(look(10, 30), face);
    EXPECT_EQ(look(10, 50), ink); // the check box stays a square
    EXPECT_EQ(look(16, 56), ink);

    headless::mouseDown(40, 36);
    headless::mouseUp(40, 36);
    pump();
    EXPECT_EQ(SendMessageA(two, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageA(one, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageA(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(look(16, 36), ink);
    EXPECT_EQ(look(16, 16), white);
}
