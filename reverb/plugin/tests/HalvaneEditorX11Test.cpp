// The Halvane VST 2 editor under a real X server (Xvfb), loaded by the host harness and opened
// into a foreign window: a host that closes the editor and unloads the effect straight away, or
// unloads with the editor still open, while one of the editor's windows is open (About, a menu,
// the file chooser) or none.
#include "tools/host/Plugin.h"
#include "tools/testing/X11Support.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using vorn::host::Plugin;

namespace
{

// The atoms a window manager registers. Xvfb alone has none of them, and a plug-in's window
// code that asks for one that does not exist gets an X error, which ends a host without an
// error handler of its own.
void registerWindowManagerAtoms(xcb_connection_t* c)
{
    for (const char* name :
         {"WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "WM_CHANGE_STATE", "WM_STATE",
          "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_STATE_ABOVE",
          "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
          "_MOTIF_WM_HINTS", "_NET_FRAME_EXTENTS"})
        free(xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
}

std::string windowName(xcb_connection_t* c, xcb_window_t w)
{
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr);
    std::string name;
    if (r != nullptr)
        name.assign(static_cast<const char*>(xcb_get_property_value(r)),
                    static_cast<size_t>(xcb_get_property_value_length(r)));
    free(r);
    return name;
}

// Names of the top-level windows on screen other than the host's frame ("" for a nameless one,
// such as a menu).
std::vector<std::string> shownTopLevels(xcb_connection_t* c, xcb_window_t frame)
{
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    std::vector<std::string> names;
    for (xcb_window_t w : vorn::testing::children(c, root))
    {
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
        const bool shown = a != nullptr && a->map_state == XCB_MAP_STATE_VIEWABLE;
        free(a);
        if (shown && w != frame)
            names.push_back(windowName(c, w));
    }
    return names;
}

void idleFor(Plugin& plugin, int ms)
{
    vorn::testing::idleFor(ms, [&] { plugin.idleEditor(); });
}

// Idles until a top-level window of ours is on screen (and a little more, so it has painted).
bool idleUntilShown(Plugin& plugin, xcb_connection_t* c, xcb_window_t frame,
                    const std::string& name)
{
    for (int i = 0; i < 300; ++i)
    {
        idleFor(plugin, 20);
        for (const auto& shown : shownTopLevels(c, frame))
            if (name.empty() || shown == name)
            {
                idleFor(plugin, 200);
                return true;
            }
    }
    return false;
}

struct OpenWindow
{
    const char* label;
    int x, y;          // the header button clicked, in the editor (none when negative)
    const char* keys;  // then typed into the menu it opens, if any
    const char* title; // the window that must then be on screen ("" any)
};

// Editor 640 wide: the preset button spans the header's middle, the menu button its right end.
const OpenWindow openWindows[] = {
    {"NoWindow", -1, -1, nullptr, nullptr},
    {"About", 616, 20, "Down Return", "About Vorn Digital HALVANE"},
    {"MainMenu", 616, 20, nullptr, ""},
    {"PresetMenu", 320, 20, nullptr, ""},
    {"ImportChooser", 320, 20, "Up Return", "Please select the preset file you want to import..."},
};

struct Case
{
    OpenWindow window;
    bool editorClosedFirst; // effEditClose, then effClose; else effClose with the editor open
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.window.label
        << (c.editorClosedFirst ? ", editor closed first" : ", editor still open");
}

class HalvaneEditorX11Test : public testing::TestWithParam<Case>
{
protected:
    void SetUp() override
    {
        host = vorn::testing::connectDisplay();
        if (host == nullptr)
            GTEST_SKIP() << "no X display";
        // Settings and preset folders out of the user's configuration.
        config = std::filesystem::temp_directory_path() /
                 ("halvane-x11-config-" + std::to_string(getpid()));
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        registerWindowManagerAtoms(host);
        xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
        frame = xcb_generate_id(host);
        const uint32_t white = screen->white_pixel;
        xcb_create_window(host, XCB_COPY_FROM_PARENT, frame, screen->root, 0, 0, 640, 480, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL,
                          &white);
        xcb_map_window(host, frame);
        xcb_flush(host);
        free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
    }

    void TearDown() override
    {
        if (host == nullptr)
            return;
        xcb_destroy_window(host, frame);
        xcb_disconnect(host);
        std::filesystem::remove_all(config);
    }

    xcb_connection_t* host = nullptr;
    xcb_window_t frame = 0;
    std::filesystem::path config;
};

TEST_P(HalvaneEditorX11Test, HostClosesAndUnloadsAtOnce)
{
    const Case& c = GetParam();
    // Hosts link Xlib themselves, and many keep plug-in libraries loaded: both stay loaded here
    // after the harness unloads the effect, so that the leak checker sees what they hold.
    ASSERT_NE(dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL), nullptr);
    ASSERT_NE(dlopen(HALVANE_VST2_PATH, RTLD_NOW | RTLD_LOCAL), nullptr);
    std::string error;
    auto plugin = Plugin::load(HALVANE_VST2_PATH, {}, &error);
    ASSERT_NE(plugin, nullptr) << error;
    ERect rect{};
    ASSERT_TRUE(plugin->editorRect(&rect));
    ASSERT_EQ(plugin->openEditor(reinterpret_cast<void*>(std::uintptr_t(frame))), 1);
    idleFor(*plugin, 500);
    ASSERT_EQ(vorn::testing::children(host, frame).size(), 1u);
    ASSERT_TRUE(shownTopLevels(host, frame).empty());

    if (c.window.x >= 0)
    {
        const std::string click = "xdotool mousemove --window " + std::to_string(frame) + " " +
                                  std::to_string(c.window.x) + " " + std::to_string(c.window.y) +
                                  " click 1";
        ASSERT_EQ(std::system(click.c_str()), 0);
        if (c.window.keys != nullptr)
        {
            ASSERT_TRUE(idleUntilShown(*plugin, host, frame, ""));
            ASSERT_EQ(std::system((std::string("xdotool key ") + c.window.keys).c_str()), 0);
        }
        ASSERT_TRUE(idleUntilShown(*plugin, host, frame, c.window.title))
            << "no window \"" << c.window.title << "\" opened";
    }

    // No idle call from here on: the host closes and unloads at once.
    if (c.editorClosedFirst)
    {
        plugin->closeEditor();
        free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
        EXPECT_TRUE(vorn::testing::children(host, frame).empty());
        const auto shown = shownTopLevels(host, frame);
        EXPECT_TRUE(shown.empty()) << "still shown: \"" << shown.front() << "\"";
    }
    plugin.reset();
    free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr));
    EXPECT_TRUE(vorn::testing::children(host, frame).empty());
    EXPECT_TRUE(shownTopLevels(host, frame).empty());
}

std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& window : openWindows)
        for (bool editorClosedFirst : {true, false})
            all.push_back({window, editorClosedFirst});
    return all;
}

INSTANTIATE_TEST_SUITE_P(Windows, HalvaneEditorX11Test, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& param)
                         {
                             return std::string(param.param.window.label) +
                                    (param.param.editorClosedFirst ? "_EditorClosedFirst"
                                                                   : "_EditorStillOpen");
                         });

} // namespace
