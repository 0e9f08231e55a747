// X11 back end on libxcb: a native window per root (a child of the host's window, or a
// top-level dialog transient for the host), put_image presentation and X events as input.
// libxcb reports protocol errors as events, so nothing here can end the host process.
#include "platform/win32/src/Internal.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

namespace vorn::win32::detail
{

namespace
{

// One xcb connection carries everything: the Backend overrides send requests on it, and waitEvents
// drains the events that come back. The root record's native pointer holds the window and its
// graphics context, while byWindow leads from a window id in an event back to the record's handle.
// From there handle turns X events into inputMouse, inputKey, inputExpose and inputFocusLost
// calls. createNative has to succeed before a root can be drawn, moved or focused, since those
// overrides do nothing useful while native is null. Focus state is shared by setKeyboardFocus,
// destroyNative and the focus-out case.
struct Native
{
    xcb_window_t window = 0;
    xcb_gcontext_t gc = 0;
};

class X11Backend final : public Backend
{
public:
    // Takes over the connection, which the destructor closes. The screen pointer lies inside the
    // connection's setup data and is valid no longer than that.
    X11Backend(xcb_connection_t* c, xcb_screen_t* s) : conn(c), screen(s)
    {
        wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // xcb reports the limit in units of four bytes, so a reported 65535 means 262140 bytes.
        maxRequestBytes = xcb_get_maximum_request_length(conn) * 4;
        loadKeymap();
        cursorFont = xcb_generate_id(conn);
        xcb_open_font(conn, cursorFont, 6, "cursor");
    }

    ~X11Backend() override
    {
        if (wakeFd >= 0)
            close(wakeFd);
        // Closing the connection makes the server release the cursors, font and windows created on
        // it, so they are not freed one by one.
        xcb_disconnect(conn);
    }

    bool isHeadless() const override { return false; }

    bool createNative(WindowRecord& root) override
    {
        auto* n = new Native;
        n->window = xcb_generate_id(conn);
        // A foreign root becomes a child of the host's window, so its x and y count from that
        // window and not from the screen.
        xcb_window_t parent = root.foreign ? xcb_window_t(root.foreign) : screen->root;
        uint32_t mask = XCB_CW_EVENT_MASK;
        // The server delivers only the event kinds selected here, so a new input case in handle
        // may need its mask bit added too.
        uint32_t events = XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS |
                          XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION |
                          XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                          XCB_EVENT_MASK_FOCUS_CHANGE;
        // The checked form waits for the server's answer, so a bad parent is noticed here and not
        // as a later event. X also refuses a width or height of zero, hence the minimum of 1.
        xcb_void_cookie_t cookie = xcb_create_window_checked(
            conn, XCB_COPY_FROM_PARENT, n->window, parent, int16_t(root.x), int16_t(root.y),
            uint16_t(std::max(1, root.width)), uint16_t(std::max(1, root.height)), 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, mask, &events);
        if (xcb_generic_error_t* error = xcb_request_check(conn, cookie))
        {
            free(error); // for example a host window id that does not exist
            delete n;
            return false;
        }
        n->gc = xcb_generate_id(conn);
        xcb_create_gc(conn, n->gc, n->window, 0, nullptr);
        if (!root.foreign)
        {
            xcb_change_property(conn, XCB_PROP_MODE_REPLACE, n->window, XCB_ATOM_WM_NAME,
                                XCB_ATOM_STRING, 8, uint32_t(root.text.size()), root.text.data());
            if (WindowRecord* owner = rootOf(lookup(root.owner)))
                if (auto* on = static_cast<Native*>(owner->native))
                {
                    xcb_window_t top = topLevelOf(on->window);
                    xcb_change_property(conn, XCB_PROP_MODE_REPLACE, n->window,
                                        XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 32, 1, &top);
                }
        }
        root.native = n;
        // Stores the handle, not the record's address, so every event looks the record up afresh.
        // The window is still unmapped here; configureNative shows it.
        byWindow[n->window] = root.self;
        xcb_flush(conn);
        return true;
    }

    void destroyNative(WindowRecord& root) override
    {
        auto* n = static_cast<Native*>(root.native);
        if (n == nullptr)
            return;
        // Must run while the window still exists: it hands the keys back and clears focusWindow,
        // which would otherwise keep the id of a destroyed window.
        if (focusWindow == n->window)
            setKeyboardFocus(nullptr);
        // Events for this window that are still queued now find no record in rootFor and are
        // dropped.
        byWindow.erase(n->window);
        xcb_free_gc(conn, n->gc);
        xcb_destroy_window(conn, n->window);
        xcb_flush(conn);
        delete n;
        root.native = nullptr;
    }

    void configureNative(WindowRecord& root) override
    {
        auto* n = static_cast<Native*>(root.native);
        if (n == nullptr)
            return;
        // The order has to follow the mask bits below: x, y, width, height. A negative position
        // such as -5 survives the cast, because the server reads the low 16 bits as signed.
        uint32_t values[4] = {uint32_t(root.x), uint32_t(root.y), uint32_t(std::max(1, root.width)),
                              uint32_t(std::max(1, root.height))};
        xcb_configure_window(conn, n->window,
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                                 XCB_CONFIG_WINDOW_HEIGHT,
                             values);
        if (root.visible)
            xcb_map_window(conn, n->window);
        else
            xcb_unmap_window(conn, n->window);
        xcb_flush(conn);
    }

    void present(WindowRecord& root, const platform::Image& picture) override
    {
        auto* n = static_cast<Native*>(root.native);
        if (n == nullptr || picture.width <= 0 || picture.height <= 0)
            return;
        size_t rowBytes = size_t(picture.width) * 4;
        // The 64 bytes leave room for the request header. With a limit of 262144 and a picture 800
        // wide, a row takes 3200 bytes and 81 rows fit, so 600 rows go out as seven bands of 81
        // and a last one of 33. The minimum of 1 keeps the loop advancing.
        size_t rowsPerRequest = std::max<size_t>(1, (maxRequestBytes - 64) / rowBytes);
        for (int y = 0; y < picture.height; y += int(rowsPerRequest))
        {
            int rows = int(std::min<size_t>(rowsPerRequest, size_t(picture.height - y)));
            xcb_put_image(conn, XCB_IMAGE_FORMAT_Z_PIXMAP, n->window, n->gc,
                          uint16_t(picture.width), uint16_t(rows), 0, int16_t(y), 0,
                          screen->root_depth, uint32_t(rowBytes * size_t(rows)),
                          reinterpret_cast<const uint8_t*>(picture.pixels.data() +
                                                           size_t(y) * size_t(picture.width)));
        }
        xcb_flush(conn);
    }

    void setCursor(WindowRecord& root, HCURSOR cursor) override
    {
        auto* n = static_cast<Native*>(root.native);
        if (n == nullptr)
            return;
        int kind = cursorKind(cursor);
        uint16_t glyph = kind == 2 ? 152 : kind == 3 ? 60 : 68; // xterm, hand2, left_ptr
        // Cursors are created on first use and kept by glyph for the life of the connection.
        auto found = cursors.find(glyph);
        xcb_cursor_t c = 0;
        if (found == cursors.end())
        {
            c = xcb_generate_id(conn);
            // In the cursor font the mask of a shape directly follows it, so glyph 68 takes 69 as
            // its mask. The colours are black on a white outline.
            xcb_create_glyph_cursor(conn, c, cursorFont, cursorFont, glyph, uint16_t(glyph + 1), 0,
                                    0, 0, 0xFFFF, 0xFFFF, 0xFFFF);
            cursors[glyph] = c;
        }
        else
        {
            c = found->second;
        }
        xcb_change_window_attributes(conn, n->window, XCB_CW_CURSOR, &c);
        xcb_flush(conn);
    }

    void setKeyboardFocus(WindowRecord* root) override
    {
        auto* n = root ? static_cast<Native*>(root->native) : nullptr;
        if (n != nullptr)
        {
            // Ask for the current owner only when no window here holds the focus. Going from host
            // to window A to window B keeps the host as previousFocus; asking again at B would
            // record A.
            if (focusWindow == 0)
            {
                xcb_get_input_focus_reply_t* reply =
                    xcb_get_input_focus_reply(conn, xcb_get_input_focus(conn), nullptr);
                previousFocus = reply ? reply->focus : 0;
                free(reply);
            }
            focusWindow = n->window;
            // If the window stops being viewable while focused, the server passes the focus to its
            // parent.
            xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT, n->window, XCB_CURRENT_TIME);
        }
        else if (focusWindow != 0)
        {
            // Give the keys back to whoever had them, so the host's shortcuts work again.
            focusWindow = 0;
            xcb_set_input_focus(conn, XCB_INPUT_FOCUS_PARENT,
                                previousFocus ? previousFocus
                                              : xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT),
                                XCB_CURRENT_TIME);
        }
        xcb_flush(conn);
    }

    POINT rootOrigin(WindowRecord& root) override
    {
        auto* n = static_cast<Native*>(root.native);
        if (n == nullptr)
            return POINT{root.x, root.y};
        // Asks the server, because x and y of a child window are relative to its parent and the
        // host may have moved. The stored position is the fallback when no reply comes.
        xcb_translate_coordinates_reply_t* reply = xcb_translate_coordinates_reply(
            conn, xcb_translate_coordinates(conn, n->window, screen->root, 0, 0), nullptr);
        POINT p{root.x, root.y};
        if (reply != nullptr)
            p = POINT{reply->dst_x, reply->dst_y};
        free(reply);
        return p;
    }

    SIZE screenSize() override { return SIZE{screen->width_in_pixels, screen->height_in_pixels}; }

    void waitEvents(int timeoutMs) override
    {
        if (xcb_connection_has_error(conn))
        {
            // The server is gone: nothing will arrive, but a modal loop must not spin.
            if (timeoutMs > 0)
                usleep(useconds_t(timeoutMs) * 1000);
            return;
        }
        // Requests still in the output buffer must leave before the wait, or the server could not
        // act on them meanwhile.
        xcb_flush(conn);
        pollfd fds[2] = {{xcb_get_file_descriptor(conn), POLLIN, 0}, {wakeFd, POLLIN, 0}};
        // A timeout of 0 skips the wait and just drains what is there; a negative one waits
        // without limit. poll ignores a negative descriptor, so a failed eventfd does no harm
        // here.
        if (timeoutMs != 0)
            poll(fds, 2, timeoutMs);
        uint64_t value = 0;
        if (wakeFd >= 0)
            while (read(wakeFd, &value, sizeof value) > 0)
            {
            }
        while (xcb_generic_event_t* event = xcb_poll_for_event(conn))
        {
            handle(event);
            free(event);
        }
    }

    // Raises the eventfd counter so that a poll in waitEvents returns. Several wakes before the
    // next drain merge into one.
    void wake() override
    {
        uint64_t one = 1;
        if (wakeFd >= 0)
            (void)!write(wakeFd, &one, sizeof one);
    }

private:
    // Climbs until the parent is the root window, at the cost of one round trip per level. A
    // failed query or the 32-level cap returns the window reached so far.
    xcb_window_t topLevelOf(xcb_window_t w)
    {
        for (int depth = 0; depth < 32; ++depth)
        {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr);
            if (tree == nullptr)
                return w;
            xcb_window_t parent = tree->parent, rootWindow = tree->root;
            free(tree);
            if (parent == rootWindow || parent == 0)
                return w;
            w = parent;
        }
        return w;
    }

    WindowRecord* rootFor(xcb_window_t w)
    {
        auto it = byWindow.find(w);
        return it == byWindow.end() ? nullptr : lookup(it->second);
    }

    static WPARAM keysFrom(uint16_t state)
    {
        WPARAM keys = 0;
        if (state & XCB_MOD_MASK_SHIFT)
            keys |= MK_SHIFT;
        if (state & XCB_MOD_MASK_CONTROL)
            keys |= MK_CONTROL;
        if (state & XCB_BUTTON_MASK_1)
            keys |= MK_LBUTTON;
        if (state & XCB_BUTTON_MASK_3)
            keys |= MK_RBUTTON;
        return keys;
    }

    // Fetches the whole table once, as a flat array with perCode entries per keycode starting at
    // minKeycode. Without a reply perCode stays 0 and key ignores all keys.
    void loadKeymap()
    {
        const xcb_setup_t* setup = xcb_get_setup(conn);
        minKeycode = setup->min_keycode;
        int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* reply = xcb_get_keyboard_mapping_reply(
            conn, xcb_get_keyboard_mapping(conn, setup->min_keycode, uint8_t(count)), nullptr);
        if (reply == nullptr)
            return;
        perCode = reply->keysyms_per_keycode;
        xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(reply);
        keysyms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(reply));
        free(reply);
    }

    void key(const xcb_key_press_event_t& e, bool down)
    {
        // With minKeycode 8 and perCode 7, keycode 38 starts at (38 - 8) * 7 = 210; entry 210 is
        // the plain symbol and 211 the shifted one.
        size_t index = size_t(e.detail - minKeycode) * perCode;
        if (perCode == 0 || index >= keysyms.size())
            return;
        bool shift = (e.state & XCB_MOD_MASK_SHIFT) != 0;
        xcb_keysym_t sym = keysyms[index];
        // An empty second entry means Shift changes nothing, so the plain symbol is used.
        xcb_keysym_t shifted = perCode > 1 && keysyms[index + 1] ? keysyms[index + 1] : sym;
        xcb_keysym_t typed = shift ? shifted : sym;
        int vk = 0;
        char ch = 0;
        // The key code comes from the unshifted symbol and the character from typed: on a US
        // layout Shift+1 gives code '1' with character '!'.
        if (sym >= 'a' && sym <= 'z')
            vk = int(sym - 'a' + 'A');
        else if (sym >= '0' && sym <= '9')
            vk = int(sym);
        else if (sym == ' ')
            vk = VK_SPACE;
        else if (sym == '.')
            vk = 0xBE;
        else if (sym == '-')
            vk = 0xBD;
        else if (sym == ',')
            vk = 0xBC;
        switch (sym)
        {
        case 0xff0d:
            vk = VK_RETURN;
            break;
        case 0xff1b:
            vk = VK_ESCAPE;
            break;
        case 0xff08:
            vk = VK_BACK;
            ch = 8;
            break;
        case 0xff09:
            vk = VK_TAB;
            break;
        case 0xff51:
            vk = VK_LEFT;
            break;
        case 0xff52:
            vk = VK_UP;
            break;
        case 0xff53:
            vk = VK_RIGHT;
            break;
        case 0xff54:
            vk = VK_DOWN;
            break;
        case 0xff50:
            vk = VK_HOME;
            break;
        case 0xff57:
            vk = VK_END;
            break;
        case 0xffff:
            vk = VK_DELETE;
            break;
        default:
            break;
        }
        // Keysyms in this range equal their Latin-1 codes. Special keys such as 0xff08 lie above
        // it, so the 8 set for backspace is kept.
        if (typed >= 0x20 && typed < 0x100)
            ch = char(typed);
        if (vk == 0 && ch != 0)
            vk = 0xE0; // a character without a key code of its own
        // Keys with neither code nor character, such as Shift alone, end here. A release carries
        // the same code as its press but no character.
        if (vk != 0)
            inputKey(down, vk, down ? ch : 0);
    }

    void handle(xcb_generic_event_t* event)
    {
        // The top bit marks events sent by another client; masking it treats them like the
        // server's own.
        switch (event->response_type & 0x7F)
        {
        case XCB_EXPOSE:
        {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (WindowRecord* r = rootFor(e->window))
                inputExpose(*r);
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            bool press = (event->response_type & 0x7F) == XCB_BUTTON_PRESS;
            WindowRecord* r = rootFor(e->event);
            if (r == nullptr || (e->detail != 1 && e->detail != 3))
                break;
            UINT m = e->detail == 1 ? (press ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                    : (press ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            // X reports the button state from just before the event. A left press therefore lacks
            // its own button and a release still has it, so the lines below add or remove it.
            WPARAM keys = keysFrom(e->state);
            if (press)
                keys |= e->detail == 1 ? MK_LBUTTON : MK_RBUTTON;
            else
                keys &= ~(e->detail == 1 ? MK_LBUTTON : MK_RBUTTON);
            inputMouse(*r, e->event_x, e->event_y, m, keys);
            break;
        }
        case XCB_MOTION_NOTIFY:
        {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            if (WindowRecord* r = rootFor(e->event))
                inputMouse(*r, e->event_x, e->event_y, WM_MOUSEMOVE, keysFrom(e->state));
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            key(*reinterpret_cast<xcb_key_press_event_t*>(event),
                (event->response_type & 0x7F) == XCB_KEY_PRESS);
            break;
        case XCB_FOCUS_OUT:
        {
            auto* e = reinterpret_cast<xcb_focus_out_event_t*>(event);
            // Inferior: the focus moved into a child. Pointer: the window only had the keys
            // because the pointer was in it while the focus was an ancestor or PointerRoot;
            // setKeyboardFocus itself causes one on the window it focuses.
            if (e->mode != XCB_NOTIFY_MODE_NORMAL || e->detail == XCB_NOTIFY_DETAIL_INFERIOR ||
                e->detail == XCB_NOTIFY_DETAIL_POINTER)
                break;
            if (WindowRecord* r = rootFor(e->event))
            {
                // When focus moves between two windows of this back end, focusWindow already names
                // the new one and must stay. Otherwise it is cleared, so a later
                // setKeyboardFocus(nullptr) does not pull the focus away from its new owner.
                if (focusWindow == e->event)
                    focusWindow = 0;
                inputFocusLost(*r);
            }
            break;
        }
        default:
            break; // errors (type 0) and other events are ignored
        }
    }

    xcb_connection_t* conn;
    xcb_screen_t* screen;
    int wakeFd = -1;
    size_t maxRequestBytes = 262144;
    std::map<xcb_window_t, HWND> byWindow;
    xcb_font_t cursorFont = 0;
    std::map<uint16_t, xcb_cursor_t> cursors;
    // Zero while no window here holds the focus; previousFocus has meaning only when this is set.
    xcb_window_t focusWindow = 0;
    xcb_window_t previousFocus = 0;
    int minKeycode = 8;
    int perCode = 0;
    std::vector<xcb_keysym_t> keysyms;
};

} // namespace

std::unique_ptr<Backend> makeX11Backend()
{
    xcb_connection_t* conn = xcb_connect(nullptr, nullptr);
    if (conn == nullptr || xcb_connection_has_error(conn))
    {
        // A failed connect still returns an object that has to be released.
        if (conn != nullptr)
            xcb_disconnect(conn);
        return nullptr;
    }
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    // present sends four bytes per pixel at the root depth, which shallower screens do not match.
    if (screen == nullptr || screen->root_depth < 24)
    {
        xcb_disconnect(conn);
        return nullptr;
    }
    return std::make_unique<X11Backend>(conn, screen);
}

} // namespace vorn::win32::detail
