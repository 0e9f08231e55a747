// Tolvex.so loaded by the host harness under an X server: the editor opens as a child of a
// foreign window, shows its background picture and takes a click from xdotool as automation.
#include "tools/host/Plugin.h"
#include "tools/testing/X11Support.h"

#include <gtest/gtest.h>
#include <png.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

using vorn::host::Plugin;

namespace
{

bool readPng(const std::string& path, int& w, int& h, std::vector<std::uint32_t>& argb)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return false;
    image.format = PNG_FORMAT_BGRA;
    argb.assign(PNG_IMAGE_SIZE(image) / 4, 0);
    if (!png_image_finish_read(&image, nullptr, argb.data(), 0, nullptr))
        return false;
    w = int(image.width);
    h = int(image.height);
    return true;
}

void idleFor(Plugin& plugin, int ms)
{
    vorn::testing::idleFor(ms, [&] { plugin.idleEditor(); });
}

TEST(TolvexEditorX11Test, OpensAsChildOfAForeignWindow)
{
    xcb_connection_t* host = vorn::testing::connectDisplay();
    if (host == nullptr)
        GTEST_SKIP() << "no X display";
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    const xcb_window_t frame = xcb_generate_id(host);
    const uint32_t white = screen->white_pixel;
    xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 20, 20, 400, 260, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(host, frame);
    xcb_flush(host);
    free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr)); // round trip

    // Keep the module loaded after the harness closes it, as hosts keep plug-in libraries: the
    // window layer's process-wide state (X connection, font library) is not released on unload.
    void* keep = dlopen(TOLVEX_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(keep, nullptr);
    std::string error;
    auto plugin = Plugin::load(TOLVEX_MODULE, {}, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ERect rect{};
    ASSERT_TRUE(plugin->editorRect(&rect));
    ASSERT_EQ(plugin->openEditor(reinterpret_cast<void*>(std::uintptr_t(frame))), 1);
    idleFor(*plugin, 300);

    const std::vector<xcb_window_t> ours = vorn::testing::children(host, frame);
    ASSERT_EQ(ours.size(), 1u);
    xcb_get_geometry_reply_t* g =
        xcb_get_geometry_reply(host, xcb_get_geometry(host, ours[0]), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, rect.right - rect.left);
    EXPECT_EQ(g->height, rect.bottom - rect.top);
    free(g);

    // The window shows the background picture where no view or bar draws.
    const std::string shot = "tolvex_editor_x11.png";
    ASSERT_EQ(std::system(("import -window " + std::to_string(ours[0]) + " " + shot).c_str()), 0);
    int w = 0, h = 0, bw = 0, bh = 0;
    std::vector<std::uint32_t> got, background;
    ASSERT_TRUE(readPng(shot, w, h, got));
    ASSERT_TRUE(readPng(TOLVEX_BITMAPS "/128.png", bw, bh, background));
    ASSERT_EQ(w, 340);
    ASSERT_EQ(bw, 340);
    int differing = 0;
    for (int y = 60; y < 66; ++y)
        for (int x = 0; x < 340; ++x)
            differing +=
                (got[size_t(y) * w + x] & 0xFFFFFF) != (background[size_t(y) * bw + x] & 0xFFFFFF);
    EXPECT_EQ(differing, 0);

    // A real click on the ISP switch: one gesture, the parameter and the latency follow.
    plugin->clearCalls();
    ASSERT_EQ(
        std::system(
            ("xdotool mousemove --window " + std::to_string(ours[0]) + " 170 105 click 1").c_str()),
        0);
    for (int i = 0; i < 100 && plugin->countCalls(audioMasterEndEdit) == 0; ++i)
        idleFor(*plugin, 20);
    EXPECT_EQ(plugin->getParameter(3), 1.0f);
    EXPECT_EQ(plugin->countCalls(audioMasterBeginEdit), 1u);
    EXPECT_EQ(plugin->countCalls(audioMasterEndEdit), 1u);
    EXPECT_EQ(plugin->latency(), 66);

    plugin->closeEditor();
    idleFor(*plugin, 50);
    free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
    EXPECT_TRUE(vorn::testing::children(host, frame).empty());
    plugin.reset();
    xcb_destroy_window(host, frame);
    xcb_flush(host);
    xcb_disconnect(host);
}

} // namespace
