// The built-in editor under a real X server (Xvfb): opened as a child of a foreign X window, it
// shows the pixels the headless back end renders, a click from xdotool changes its page, and a
// value typed into the module loaded as a host loads it reaches the parameter.
#include "pitch/effect/TonrakEditorSetup.h"
#include "pitch/effect/TonrakEffect.h"
#include "pitch/gui/TnEditor.h"
#include "pitch/gui/TnEditorWindow.h"
#include "pitch/gui/TnView.h"
#include "platform/win32/Win32Platform.h"
#include "tools/host/Plugin.h"
#include "tools/testing/X11Support.h"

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
    vorn::testing::idleFor(ms, [a] { a->dispatcher(a, effEditIdle, 0, 0, nullptr, 0.0f); });
}

// A mapped top-level window standing for the host's editor frame.
xcb_window_t makeHostFrame(xcb_connection_t* c)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t frame = xcb_generate_id(c);
    uint32_t white = screen->white_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, frame, screen->root, 20, 20, 600, 480, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                      &white);
    xcb_map_window(c, frame);
    xcb_flush(c);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return frame;
}

bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

TEST(TonrakX11Test, EditorInsideAForeignWindow)
{
    xcb_connection_t* c = vorn::testing::connectDisplay();
    if (c == nullptr)
        GTEST_SKIP() << "no X display";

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

    xcb_window_t frame = makeHostFrame(c);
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

// Control-click on a dial, as the information page says, gives its default under X11 too.
TEST(TonrakX11Test, ControlClickResetsADial)
{
    xcb_connection_t* c = vorn::testing::connectDisplay();
    if (c == nullptr)
        GTEST_SKIP() << "no X display";
    xcb_window_t frame = makeHostFrame(c);
    const std::string id = std::to_string(frame);
    {
        std::string error;
        auto plugin = vorn::host::Plugin::load(TONRAK_PATH, {}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        const VstInt32 gate = plugin->findParameter("Gate");
        ASSERT_GE(gate, 0);
        plugin->setParameter(gate, 0.9f);
        ASSERT_EQ(plugin->paramDisplay(gate), "-17");
        ASSERT_EQ(plugin->openEditor(reinterpret_cast<void*>(uintptr_t(frame))), 1);
        auto idle = [&](int ms)
        {
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end)
            {
                plugin->idleEditor();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        idle(200);
        // The Gate dial (420,90 40 x 40).
        ASSERT_TRUE(
            run("xdotool mousemove --window " + id + " 440 110 keydown ctrl click 1 keyup ctrl"));
        idle(300);
        EXPECT_EQ(plugin->paramDisplay(gate), "-50");
        plugin->closeEditor();
    }
    xcb_destroy_window(c, frame);
    xcb_flush(c);
    xcb_disconnect(c);
}

// Typing a value into the built module, as a user does in a host: click the value text, type,
// then end the entry with a key or a click elsewhere. The host sees the change as automation.
struct TypingCase
{
    const char* name;
    bool focusHostFirst; // the host's window holds the X focus before the click
    const char* typed;
    const char* end;     // xdotool arguments that end the entry ({frame}: the host's window)
    const char* display; // MinFreq's display text afterwards
};

void PrintTo(const TypingCase& t, std::ostream* os)
{
    *os << t.name;
}

class TonrakX11Typing : public ::testing::TestWithParam<TypingCase>
{
};

TEST_P(TonrakX11Typing, ValueTextTakesTypedValue)
{
    const TypingCase& t = GetParam();
    xcb_connection_t* c = vorn::testing::connectDisplay();
    if (c == nullptr)
        GTEST_SKIP() << "no X display";
    xcb_window_t frame = makeHostFrame(c);
    const std::string id = std::to_string(frame);
    if (t.focusHostFirst)
    {
        ASSERT_TRUE(run("xdotool windowfocus --sync " + id));
    }
    else // the server's default: keys go to the window under the pointer
    {
        xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT,
                            XCB_CURRENT_TIME);
        free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
    {
        std::string error;
        auto plugin = vorn::host::Plugin::load(TONRAK_PATH, {}, &error);
        ASSERT_NE(plugin, nullptr) << error;
        const VstInt32 minFreq = plugin->findParameter("MinFreq");
        ASSERT_EQ(minFreq, 0);
        const std::string before = plugin->paramDisplay(minFreq);
        ASSERT_EQ(plugin->openEditor(reinterpret_cast<void*>(uintptr_t(frame))), 1);
        auto idle = [&](int ms)
        {
            auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
            while (std::chrono::steady_clock::now() < end)
            {
                plugin->idleEditor();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        };
        idle(300);
        plugin->clearCalls();

        // MinFreq's value text on page 1.
        ASSERT_TRUE(run("xdotool mousemove --window " + id + " 305 141 click 1"));
        idle(300);
        EXPECT_EQ(plugin->countCalls(audioMasterAutomate), 0u) << "the entry ended at once";
        ASSERT_TRUE(run(std::string("xdotool type --delay 30 ") + t.typed));
        idle(200);
        // The edit box lies over the value text (280,135 60x15): white, with the typed digits.
        const std::string shot = std::string("tonrak_x11_typing_") + t.name + ".png";
        ASSERT_TRUE(run("import -window " + id + " " + shot));
        int w = 0, h = 0;
        std::vector<uint32_t> got;
        ASSERT_TRUE(readPng(shot.c_str(), w, h, got));
        ASSERT_GE(w, 550);
        int white = 0, dark = 0;
        for (int y = 135; y < 150; ++y)
            for (int x = 280; x < 340; ++x)
            {
                uint32_t p = got[size_t(y) * w + x] & 0xFFFFFF;
                white += p == 0xFFFFFF;
                dark += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) < 200;
            }
        EXPECT_GT(white, 60 * 15 / 2);
        EXPECT_GT(dark, 10);
        std::string end = t.end;
        if (size_t at = end.find("{frame}"); at != std::string::npos)
            end.replace(at, 7, id);
        ASSERT_TRUE(run("xdotool " + end));
        idle(300);

        EXPECT_EQ(plugin->paramDisplay(minFreq), t.display == nullptr ? before : t.display);
        std::vector<vorn::host::HostCall> automated;
        for (const auto& call : plugin->calls())
            if (call.opcode == audioMasterAutomate)
                automated.push_back(call);
        if (t.display == nullptr)
        {
            EXPECT_TRUE(automated.empty());
        }
        else
        {
            // The old value, then the new one.
            ASSERT_EQ(automated.size(), 2u);
            EXPECT_EQ(automated[0].index, minFreq);
            EXPECT_EQ(automated[1].index, minFreq);
            EXPECT_NE(automated[0].opt, automated[1].opt);
            EXPECT_EQ(automated[1].opt, plugin->getParameter(minFreq));
        }

        // Keys typed after the entry ended change nothing.
        ASSERT_TRUE(run("xdotool type --delay 30 9"));
        idle(200);
        EXPECT_EQ(plugin->paramDisplay(minFreq), t.display == nullptr ? before : t.display);
        plugin->closeEditor();
    }
    xcb_destroy_window(c, frame);
    xcb_flush(c);
    xcb_disconnect(c);
}

INSTANTIATE_TEST_SUITE_P(
    Entries, TonrakX11Typing,
    ::testing::Values(TypingCase{"Return", false, "300", "key Return", "300"},
                      TypingCase{"ReturnHostFocused", true, "300", "key Return", "300"},
                      TypingCase{"Escape", false, "300", "key Escape", nullptr},
                      // A click on the graph, away from every value text.
                      TypingCase{"ClickElsewhere", true, "1000",
                                 "mousemove --window {frame} 80 200 click 1", "1000"}),
    [](const ::testing::TestParamInfo<TypingCase>& p) { return std::string(p.param.name); });
} // namespace
