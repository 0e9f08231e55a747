// The built-in editor under a real X server (Xvfb): opened as a child of a foreign X window, it
// shows the pixels the headless back end renders, and a click from xdotool changes its page.
#include "pitch/effect/TonrakEditorSetup.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/gui/TnEditor.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"

#include <gtest/gtest.h>
#include <png.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vorn::win32;

namespace
{
VstIntPtr host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

bool readPng(const char* path, int& w, int& h, std::vector<uint32_t>& argb)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path))
        return false;
    image.format = PNG_FORMAT_BGRA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr))
        return false;
    w = int(image.width);
    h = int(image.height);
    argb.resize(size_t(w) * h);
    for (size_t i = 0; i < argb.size(); ++i)
        argb[i] = uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                  uint32_t(bytes[i * 4 + 2]) << 16;
    return true;
}

// Idle calls as a host makes them.
void idleFor(AEffect* a, int ms)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(TonrakX11Test, EditorInsideAForeignWindow)
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        GTEST_SKIP() << "no X display";
    xcb_connection_t* c = nullptr;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(c))
            break;
        xcb_disconnect(c);
        c = nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (c == nullptr)
        GTEST_SKIP() << "X display does not answer";

    // The headless picture of the same editor.
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
    platform::Image expected;
    {
        TonrakEffect effect(host);
        ASSERT_TRUE(attachTonrakEditor(&effect));
        AEffect* a = effect.getAeffect();
        ASSERT_EQ(
            a->dispatcher(a, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x51)), 0.0f), 1);
        platform::processMessages();
        auto* editor = static_cast<TnEditor*>(effect.getEditor());
        expected = platform::screenshot(editor->editorWindow()->handle());
        a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
        platform::processMessages();
    }
    ASSERT_EQ(expected.width, 550);

    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t frame = xcb_generate_id(c);
    uint32_t white = screen->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, 20, 20, 600, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(c, frame);
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::X11));
    {
        TonrakEffect effect(host);
        ASSERT_TRUE(attachTonrakEditor(&effect));
        AEffect* a = effect.getAeffect();
        ASSERT_EQ(
            a->dispatcher(a, effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(frame)), 0.0f),
            1);
        idleFor(a, 400);

        // Our window is a child of the host's, of the editor's size.
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, frame), nullptr);
        ASSERT_NE(tree, nullptr);
        ASSERT_GE(xcb_query_tree_children_length(tree), 1);
        xcb_window_t child = xcb_query_tree_children(tree)[0];
        free(tree);
        xcb_get_geometry_reply_t* g =
            xcb_get_geometry_reply(c, xcb_get_geometry(c, child), nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, 550);
        EXPECT_EQ(g->height, 437);
        free(g);

        const std::string shot = "tonrak_x11.png";
        ASSERT_EQ(std::system(("import -window " + std::to_string(frame) + " " + shot).c_str()), 0);
        int w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(readPng(shot.c_str(), w, h, got));
        ASSERT_GE(w, 550);
        ASSERT_GE(h, 437);
        int differing = 0;
        for (int y = 0; y < 437; ++y)
            for (int x = 0; x < 550; ++x)
                differing += (got[size_t(y) * w + x] & 0xFFFFFF) !=
                             (expected.pixels[size_t(y) * 550 + x] & 0xFFFFFF);
        EXPECT_EQ(differing, 0);

        // A click on the second page selector shows page 2.
        auto* editor = static_cast<TnEditor*>(effect.getEditor());
        const std::string click =
            "xdotool mousemove --window " + std::to_string(frame) + " 100 412 click 1";
        ASSERT_EQ(std::system(click.c_str()), 0);
        for (int i = 0; i < 50 && editor->view()->currentPage() != 2; ++i)
            idleFor(a, 20);
        EXPECT_EQ(editor->view()->currentPage(), 2);
        a->dispatcher(a, effEditClose, 0, 0, nullptr, 0.0f);
        platform::processMessages();
    }
    xcb_destroy_window(c, frame);
    xcb_flush(c);
    xcb_disconnect(c);
    ASSERT_TRUE(platform::selectBackend(platform::BackendKind::Headless));
}
} // namespace
