// X11 helpers for tests that embed an editor in a window of their own under Xvfb.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace vorn::testing
{

// A connection to $DISPLAY, or nullptr when there is none. Xvfb refuses for a moment while it
// resets after its previous client has left, so a refused connection is retried for 2 s.
inline xcb_connection_t* connectDisplay()
{
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0)
        return nullptr;
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(c))
            return c;
        xcb_disconnect(c);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return nullptr;
}

// The children of window w, bottom first.
inline std::vector<xcb_window_t> children(xcb_connection_t* c, xcb_window_t w)
{
    std::vector<xcb_window_t> out;
    xcb_query_tree_reply_t* r = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
    if (r != nullptr)
    {
        xcb_window_t* list = xcb_query_tree_children(r);
        out.assign(list, list + xcb_query_tree_children_length(r));
    }
    std::free(r);
    return out;
}

// Calls idle() every 10 ms for ms milliseconds, as a host's idle timer would.
template <typename Idle> void idleFor(int ms, Idle idle)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end)
    {
        idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace vorn::testing
