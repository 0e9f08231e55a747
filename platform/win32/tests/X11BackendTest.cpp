// X11 back end under a real X server (Xvfb): an embedded window shows exactly the pixels of
// the headless back end, and a click from xdotool arrives as button messages.
#include "platform/win32/Win32Platform.h"
#include "tools/testing/X11Support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace vorn::win32;

namespace
{

// Runs the X11 back end on a live display and checks it from outside, through a second X
// connection that plays the host program. That connection creates a frame window, whose id is cast
// to HWND and given to makeScene as the parent. The two connections are not ordered with each
// other, so a round trip on the host's side must finish before the back end uses the frame, and
// pumpFor then gives events time to arrive. Clicks on the scene are collected in gMessages. A test
// that runs to its end destroys its windows and selects the headless back end again; without a
// display the tests skip.
std::vector<std::string> gMessages;

LRESULT sceneProc(HWND w, UINT m, WPARAM wp, LPARAM lp)
{
    if (m == WM_PAINT)
    {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(w, &ps);
        HBRUSH red = CreateSolidBrush(RGB(200, 30, 40));
        HBRUSH blue = CreateSolidBrush(RGB(20, 40, 220));
        // Right edges are exclusive, so the halves meet at x = 60 without a gap and cover all 120
        // by 50 pixels. The picture therefore does not depend on what was there before.
        RECT left{0, 0, 60, 50}, right{60, 0, 120, 50};
        FillRect(dc, &left, red);
        FillRect(dc, &right, blue);
        // Keeps both fills visible behind the centred text, which lies across the colour boundary.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        RECT all{0, 0, 120, 50};
        DrawTextA(dc, "Xvfb 42", -1, &all, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
        EndPaint(w, &ps);
        DeleteObject(red);
        DeleteObject(blue);
        return 0;
    }
    if (m == WM_LBUTTONDOWN || m == WM_LBUTTONUP)
        gMessages.push_back(std::string(m == WM_LBUTTONDOWN ? "down " : "up ") +
                            std::to_string(GET_X_LPARAM(lp)) + "," +
                            std::to_string(GET_Y_LPARAM(lp)));
    return DefWindowProcA(w, m, wp, lp);
}

// Creates the scene at the parent's origin, so scene and parent coordinates agree. The class is
// registered on the first call only, whichever test makes it. The parent may be a made-up number
// for the headless back end or an X window id for X11.
HWND makeScene(HWND parent)
{
    static bool registered = false;
    if (!registered)
    {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = sceneProc;
        wc.lpszClassName = "X11Scene";
        RegisterClassExA(&wc);
        registered = true;
    }
    return CreateWindowExA(0, "X11Scene", "", WS_CHILD | WS_VISIBLE, 0, 0, 120, 50, parent, nullptr,
                           nullptr, nullptr);
}

bool readPng(const char* path, int& w, int& h, std::vector<uint32_t>& argb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    // The format has to be set before PNG_IMAGE_SIZE, which depends on it. On a little-endian
    // machine the bytes B, G, R, A read as 0xAARRGGBB: RGB(200, 30, 40) is stored as 28 1E C8 FF
    // and becomes 0xFFC81E28.
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return false;
    // The outputs are written only after the whole picture was read, so a failure leaves them
    // unchanged.
    w = int(image.width);
    h = int(image.height);
    argb.resize(size_t(w) * h);
    std::memcpy(argb.data(), bytes.data(), bytes.size());
    return true;
}

// One connection for the whole run: Xvfb resets when its last client leaves, and a connection
// made during the reset fails. NULL when no display answers.
xcb_connection_t* hostConnection()
{
    // The first result is kept even when it is null, so later tests skip without trying to connect
    // again.
    static xcb_connection_t* connection = vorn::testing::connectDisplay();
    return connection;
}

// Keeps dispatching until the time is up, even if nothing arrives. A single pass would not do,
// because the X server delivers events at its own pace. Loops that wait for a condition call this
// in short steps and stop early.
void pumpFor(int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
        platform::processMessages(20);
}

TEST(X11BackendTest, EmbeddedWindowMatchesHeadlessAndReceivesClicks)
{
    xcb_connection_t* host = hostConnection();
    if (host == nullptr)
        GTEST_SKIP() << "no X display";

    // The reference picture from the headless back end.
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
    HWND reference = makeScene(reinterpret_cast<HWND>(uintptr_t(0x77)));
    platform::processMessages();
    platform::Image expected = platform::screenshot(reference);
    DestroyWindow(reference);
    // The comparison below uses 120 as the row length of this picture, so another width would
    // misalign it.
    ASSERT_EQ(expected.width, 120);

    // A foreign top-level window plays the host's editor frame.
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    xcb_window_t frame = xcb_generate_id(host);
    // The server paints the frame's uncovered area in this colour, which is checked later at (150,
    // 80), outside the scene.
    uint32_t white = screen->white_pixel;
    xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 40, 30, 200, 120, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(host, frame);
    xcb_flush(host);
    // The server handles one connection's requests in order, so this reply proves that the frame
    // exists and other clients can use its id.
    free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr)); // round trip

    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::X11));
    HWND scene = makeScene(reinterpret_cast<HWND>(uintptr_t(frame)));
    ASSERT_NE(scene, nullptr);
    pumpFor(300);

    std::string shot = "x11_embedded.png";
    // Grabs the frame, not the scene, so the picture holds both our pixels and the host's own
    // area.
    std::string grab = "import -window " + std::to_string(frame) + " " + shot;
    ASSERT_EQ(std::system(grab.c_str()), 0);
    int w = 0, h = 0;
    std::vector<uint32_t> got;
    ASSERT_TRUE(readPng(shot.c_str(), w, h, got));
    ASSERT_GE(w, 120);
    ASSERT_GE(h, 50);
    int differing = 0;
    // The rows of the two pictures have different lengths, w and 120. The mask drops alpha,
    // leaving only the colours to compare.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 120; ++x)
            if ((got[size_t(y) * w + x] & 0xFFFFFF) !=
                (expected.pixels[size_t(y) * 120 + x] & 0xFFFFFF))
                ++differing;
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(got[size_t(80) * w + 150] & 0xFFFFFF, 0xFFFFFFu); // the host's own area

    gMessages.clear();
    // The position is relative to the frame; the scene sits at its origin, so the messages must
    // carry the same 30,20.
    std::string click = "xdotool mousemove --window " + std::to_string(frame) + " 30 20 click 1";
    ASSERT_EQ(std::system(click.c_str()), 0);
    // Waits at most about one second (50 * 20 ms) and stops once both messages are in.
    for (int i = 0; i < 50 && gMessages.size() < 2; ++i)
        pumpFor(20);
    EXPECT_EQ(gMessages, (std::vector<std::string>{"down 30,20", "up 30,20"}));

    // The scene goes first: destroying an X window also destroys its subwindows, which would take
    // our window away from under the back end.
    DestroyWindow(scene);
    platform::processMessages();
    xcb_destroy_window(host, frame);
    xcb_flush(host);
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
}

// Asks the server which window has the keyboard focus and returns 0 if there is no reply. Waiting
// for the reply also makes this a round trip, so some callers use it only to have their earlier
// requests processed.
xcb_window_t inputFocus(xcb_connection_t* c)
{
    xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    xcb_window_t w = r ? r->focus : 0;
    free(r);
    return w;
}

// Returns the lowest child in stacking order, or 0 if there is none or the query fails. The tests
// use it on a frame that holds only our embedded window, to learn that window's X id.
xcb_window_t firstChild(xcb_connection_t* c, xcb_window_t w)
{
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    xcb_window_t child = 0;
    if (r != nullptr && xcb_query_tree_children_length(r) > 0)
        child = xcb_query_tree_children(r)[0];
    free(r);
    return child;
}

// The X keyboard focus is taken only while a window that takes keys has the focus, and typed
// keys reach it as characters; a FocusOut (the user clicks into the host) takes our focus away.
TEST(X11BackendTest, KeyboardFocusOnlyForWindowsThatTakeKeys)
{
    xcb_connection_t* host = hostConnection();
    if (host == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::X11));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    xcb_window_t frame = xcb_generate_id(host);
    xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(host, frame);
    // The frame is mapped before this because X refuses the focus to a window that is not
    // viewable.
    xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, frame, XCB_CURRENT_TIME);
    inputFocus(host); // a round trip: the frame exists before our connection uses it

    HWND scene = makeScene(reinterpret_cast<HWND>(uintptr_t(frame)));
    ASSERT_NE(scene, nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, scene,
                                nullptr, nullptr, nullptr);
    ASSERT_NE(edit, nullptr);
    pumpFor(200);
    xcb_window_t ours = firstChild(host, frame);
    ASSERT_NE(ours, 0u);
    // Merely creating the scene and the edit window must not take the keyboard from the host.
    EXPECT_EQ(inputFocus(host), frame);

    SetFocus(scene); // a window without keys leaves the X focus alone
    pumpFor(50);
    EXPECT_EQ(inputFocus(host), frame);
    SetFocus(edit);
    pumpFor(50);
    // The X focus goes to the embedded window directly below the frame, although the Win32 focus
    // is on the edit window inside the scene.
    EXPECT_EQ(inputFocus(host), ours);
    // No target window is named, so the keys go wherever the X focus is; text in the edit window
    // shows that the focus really moved.
    ASSERT_EQ(std::system("xdotool type --delay 20 '4.5'"), 0);
    char text[32] = {};
    for (int i = 0; i < 50 && GetWindowTextLengthA(edit) < 3; ++i)
        pumpFor(20);
    GetWindowTextA(edit, text, sizeof text);
    EXPECT_STREQ(text, "4.5");
    SetFocus(scene); // keys go back to the host
    pumpFor(50);
    EXPECT_EQ(inputFocus(host), frame);

    SetFocus(edit);
    pumpFor(50);
    // The host takes the focus back by itself, so our side can learn of it only through the event.
    xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, frame, XCB_CURRENT_TIME);
    // No reply is awaited here, so the request must be flushed or it could stay in the client's
    // buffer.
    xcb_flush(host);
    for (int i = 0; i < 50 && GetFocus() != nullptr; ++i)
        pumpFor(20);
    EXPECT_EQ(GetFocus(), nullptr);

    DestroyWindow(scene);
    platform::processMessages();
    xcb_destroy_window(host, frame);
    xcb_flush(host);
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
}

// Taking the X focus while the pointer is over our window: the server tells the window that it
// loses the keys it had through the pointer (a FocusOut of detail Pointer). That is no loss of
// focus, so the edit window keeps the focus and gets the typed keys, whether the host's window
// or PointerRoot had the focus before.
TEST(X11BackendTest, FocusTakenUnderThePointerStays)
{
    xcb_connection_t* host = hostConnection();
    if (host == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::X11));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    // With PointerRoot as the focus, keys go to the window under the pointer, so our window
    // already receives them before it asks for the focus.
    for (bool hostFocused : {false, true})
    {
        SCOPED_TRACE(hostFocused ? "host window focused" : "PointerRoot");
        xcb_window_t frame = xcb_generate_id(host);
        xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        xcb_map_window(host, frame);
        xcb_set_input_focus(host, XCB_INPUT_FOCUS_POINTER_ROOT,
                            hostFocused ? frame : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                            XCB_CURRENT_TIME);
        inputFocus(host); // round trip

        HWND scene = makeScene(reinterpret_cast<HWND>(uintptr_t(frame)));
        ASSERT_NE(scene, nullptr);
        HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE, 10, 10, 80, 20, scene,
                                    nullptr, nullptr, nullptr);
        ASSERT_NE(edit, nullptr);
        pumpFor(100);
        // (20, 15) lies inside the edit window, which covers 10 to 89 across and 10 to 29 down.
        // The pointer has to be there before SetFocus, or the case under test does not arise.
        std::string move = "xdotool mousemove --window " + std::to_string(frame) + " 20 15";
        ASSERT_EQ(std::system(move.c_str()), 0);
        pumpFor(50);
        SetFocus(edit);
        // Leaves time for the pointer's FocusOut to arrive; treating it as a real loss would have
        // cleared the focus by the next check.
        pumpFor(100);
        EXPECT_EQ(GetFocus(), edit);
        EXPECT_EQ(inputFocus(host), firstChild(host, frame));
        ASSERT_EQ(std::system("xdotool type --delay 20 '12'"), 0);
        for (int i = 0; i < 50 && GetWindowTextLengthA(edit) < 2; ++i)
            pumpFor(20);
        char text[32] = {};
        GetWindowTextA(edit, text, sizeof text);
        EXPECT_STREQ(text, "12");

        DestroyWindow(scene);
        platform::processMessages();
        xcb_destroy_window(host, frame);
        xcb_flush(host);
    }
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
}

// A dialog over an embedded editor is a top-level window, transient for the host's top level.
TEST(X11BackendTest, DialogIsTransientForTheHostTopLevel)
{
    xcb_connection_t* host = hostConnection();
    if (host == nullptr)
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::X11));
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    xcb_window_t frame = xcb_generate_id(host);
    xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 300, 200, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_window_t inner = xcb_generate_id(host); // the host nests its editor frame
    xcb_create_window(host, XCB_COPY_FROM_PARENT, inner, frame, 10, 10, 200, 150, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(host, inner);
    xcb_map_window(host, frame);
    inputFocus(host); // round trip
    // The scene sits two levels deep, in inner within frame. The back end has to climb past inner
    // to find the window directly below the root.
    HWND scene = makeScene(reinterpret_cast<HWND>(uintptr_t(inner)));
    ASSERT_NE(scene, nullptr);
    static const DialogItemTemplate items[] = {
        {1, "Button", "OK", BS_DEFPUSHBUTTON, 10, 10, 50, 14}};
    static const DialogTemplate dialog = {
        "Transient test", WS_POPUP | WS_CAPTION, 100, 40, "MS Shell Dlg", 8, items, 1};
    RegisterDialogTemplate(nullptr, 77, &dialog);
    HWND d = CreateDialogParamA(nullptr, MAKEINTRESOURCEA(77), scene, nullptr, 0);
    ASSERT_NE(d, nullptr);
    ShowWindow(d, SW_SHOW);
    pumpFor(100);

    // Our top-level windows: children of the root other than the host's frame.
    xcb_query_tree_reply_t* tree =
        xcb_query_tree_reply(host, xcb_query_tree(host, screen->root), nullptr);
    ASSERT_NE(tree, nullptr);
    xcb_window_t* children = xcb_query_tree_children(tree);
    int found = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree); ++i)
    {
        xcb_get_property_reply_t* name = xcb_get_property_reply(
            host, xcb_get_property(host, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64),
            nullptr);
        std::string title;
        // The property value has no terminating zero, so the title is built from its length.
        if (name != nullptr)
            title.assign(static_cast<const char*>(xcb_get_property_value(name)),
                         size_t(xcb_get_property_value_length(name)));
        free(name);
        if (title != "Transient test")
            continue;
        ++found;
        xcb_get_property_reply_t* transient =
            xcb_get_property_reply(host,
                                   xcb_get_property(host, 0, children[i], XCB_ATOM_WM_TRANSIENT_FOR,
                                                    XCB_ATOM_WINDOW, 0, 1),
                                   nullptr);
        ASSERT_NE(transient, nullptr);
        // One window id is 4 bytes; an absent property has length 0 and must stop the test before
        // the value is read.
        ASSERT_EQ(xcb_get_property_value_length(transient), 4);
        EXPECT_EQ(*static_cast<xcb_window_t*>(xcb_get_property_value(transient)), frame);
        free(transient);
    }
    // The child list points into this reply, so it can be freed only after the loop.
    free(tree);
    EXPECT_EQ(found, 1);

    // The dialog goes before the scene that owns it.
    DestroyWindow(d);
    DestroyWindow(scene);
    RegisterDialogTemplate(nullptr, 77, nullptr);
    platform::processMessages();
    // The server destroys inner together with the frame, so it needs no call of its own.
    xcb_destroy_window(host, frame);
    xcb_flush(host);
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
}

} // namespace
